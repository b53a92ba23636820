/*
 * Builds failures of the three kinds and formats their messages. It recognises a reason by
 * comparing its exact text with the C library's and Qt's wording for a fixed set of errno values,
 * so the same table answers causeOf, shownReason and meansDiskFull.
 */
#include "FileFailure.h"

#include "ResourceNames.h"
#include "Resources.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>

FileFailure FileFailure::damaged(const QString& path)
{
    return FileFailure(Kind::Damaged, path, QString());
}

FileFailure FileFailure::cannotRead(const QString& path, const QString& reason)
{
    return FileFailure(Kind::CannotRead, path, reason);
}

FileFailure FileFailure::cannotWrite(const QString& path, const QString& reason)
{
    return FileFailure(Kind::CannotWrite, path, reason);
}

QString FileFailure::systemReason(int errorNumber)
{
    // std::strerror returns text in the C library's current locale, which fromLocal8Bit decodes.
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool FileFailure::meansDiskFull(const QString& reason)
{
    // A full quota counts as a full disk, since both leave the destination unable to take more.
    const Cause cause = causeOf(reason);
    return cause == Cause::DiskFull || cause == Cause::QuotaExceeded;
}

namespace {

struct KnownCause
{
    int error;
    FileFailure::Cause cause;
    StringKey shown;
};

// Searched in order and the first match wins. EACCES and EPERM share one cause and text, as do
// ENOENT and ENOTDIR.
constexpr KnownCause kKnownCauses[] = {
    {ENOSPC, FileFailure::Cause::DiskFull, u"$ReasonDiskFull"_key},
    {EDQUOT, FileFailure::Cause::QuotaExceeded, u"$ReasonQuotaExceeded"_key},
    {EACCES, FileFailure::Cause::PermissionDenied, u"$ReasonPermissionDenied"_key},
    {EPERM, FileFailure::Cause::PermissionDenied, u"$ReasonPermissionDenied"_key},
    {EROFS, FileFailure::Cause::ReadOnlyDisk, u"$ReasonReadOnlyDisk"_key},
    {ENOENT, FileFailure::Cause::NoSuchFolder, u"$ReasonNoSuchFolder"_key},
    {ENOTDIR, FileFailure::Cause::NoSuchFolder, u"$ReasonNoSuchFolder"_key},
    {ENAMETOOLONG, FileFailure::Cause::NameTooLong, u"$ReasonNameTooLong"_key},
};

// The C library's words or Qt's for one of the known causes.
const KnownCause* knownCauseOf(const QString& reason)
{
    // An empty reason matches no entry and maps to Cause::Other or is shown as it stands.
    if (reason.isEmpty())
        return nullptr;
    for (const KnownCause& known : kKnownCauses) {
        // The whole reason must equal one wording. A reason with anything added, such as a path
        // before it, matches nothing. Both texts are rebuilt for each entry on every call.
        if (reason == FileFailure::systemReason(known.error) || reason == qt_error_string(known.error))
            return &known;
    }
    return nullptr;
}

} // namespace

FileFailure::Cause FileFailure::causeOf(const QString& reason)
{
    const KnownCause* known = knownCauseOf(reason);
    return known ? known->cause : Cause::Other;
}

QString FileFailure::shownReason(const QString& reason)
{
    const KnownCause* known = knownCauseOf(reason);
    // An unrecognised reason is returned unchanged, in the system's words.
    return known ? localizedString(known->shown) : reason;
}

QString FileFailure::message() const
{
    switch (m_kind) {
    case Kind::None:
        break;
    case Kind::Damaged:
        return QStringLiteral("%1 is damaged or not a document").arg(m_path);
    case Kind::CannotRead:
        return QStringLiteral("cannot read %1: %2").arg(m_path, m_reason);
    case Kind::CannotWrite:
        return QStringLiteral("cannot write %1: %2").arg(m_path, m_reason);
    }
    // Reached only for Kind::None, which gives an empty message.
    return QString();
}
