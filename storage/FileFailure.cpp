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
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool FileFailure::meansDiskFull(const QString& reason)
{
    const Cause cause = causeOf(reason);
    return cause == Cause::DiskFull || cause == Cause::QuotaExceeded;
}

FileFailure::Cause FileFailure::causeOf(const QString& reason)
{
    if (reason.isEmpty())
        return Cause::Other;
    static constexpr struct
    {
        int error;
        Cause cause;
    } kCauses[] = {
        {ENOSPC, Cause::DiskFull},           {EDQUOT, Cause::QuotaExceeded},   {EACCES, Cause::PermissionDenied},
        {EPERM, Cause::PermissionDenied},    {EROFS, Cause::ReadOnlyDisk},     {ENOENT, Cause::NoSuchFolder},
        {ENOTDIR, Cause::NoSuchFolder},      {ENAMETOOLONG, Cause::NameTooLong},
    };
    for (const auto& known : kCauses) {
        if (reason == systemReason(known.error) || reason == qt_error_string(known.error))
            return known.cause;
    }
    return Cause::Other;
}

QString FileFailure::shownReason(const QString& reason)
{
    switch (causeOf(reason)) {
    case Cause::Other:
        break;
    case Cause::DiskFull:
        return localizedString(u"$ReasonDiskFull"_key);
    case Cause::QuotaExceeded:
        return localizedString(u"$ReasonQuotaExceeded"_key);
    case Cause::PermissionDenied:
        return localizedString(u"$ReasonPermissionDenied"_key);
    case Cause::ReadOnlyDisk:
        return localizedString(u"$ReasonReadOnlyDisk"_key);
    case Cause::NoSuchFolder:
        return localizedString(u"$ReasonNoSuchFolder"_key);
    case Cause::NameTooLong:
        return localizedString(u"$ReasonNameTooLong"_key);
    }
    return reason;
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
    return QString();
}
