// Why a file could not be written, as the user is told it: the common causes
// in the program's language, whichever words (the C library's or Qt's) the
// reason came in; anything else in the system's own words.

#include "FileFailure.h"

#include "Resources.h"
#include "ResourceNames.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct KnownCause
{
    int error;
    FileFailure::Cause cause;
    StringKey key;
};

const KnownCause kKnownCauses[] = {
    {ENOSPC, FileFailure::Cause::DiskFull, u"$ReasonDiskFull"_key},
    {EDQUOT, FileFailure::Cause::QuotaExceeded, u"$ReasonQuotaExceeded"_key},
    {EACCES, FileFailure::Cause::PermissionDenied, u"$ReasonPermissionDenied"_key},
    {EPERM, FileFailure::Cause::PermissionDenied, u"$ReasonPermissionDenied"_key},
    {EROFS, FileFailure::Cause::ReadOnlyDisk, u"$ReasonReadOnlyDisk"_key},
    {ENOENT, FileFailure::Cause::NoSuchFolder, u"$ReasonNoSuchFolder"_key},
    {ENOTDIR, FileFailure::Cause::NoSuchFolder, u"$ReasonNoSuchFolder"_key},
    {ENAMETOOLONG, FileFailure::Cause::NameTooLong, u"$ReasonNameTooLong"_key},
};

} // namespace

TEST(FileFailureReasons, CommonCausesAreToldInTheUsersLanguage)
{
    initializeResources();
    for (const KnownCause& known : kKnownCauses) {
        for (const QString& reason : {FileFailure::systemReason(known.error), qt_error_string(known.error)}) {
            SCOPED_TRACE(reason.toStdString());
            EXPECT_EQ(FileFailure::causeOf(reason), known.cause);
            EXPECT_EQ(FileFailure::shownReason(reason), localizedString(known.key));
            EXPECT_EQ(FileFailure::meansDiskFull(reason),
                      known.cause == FileFailure::Cause::DiskFull || known.cause == FileFailure::Cause::QuotaExceeded);
        }
        // Every language has words of its own for it, none the system's.
        const QStringList texts = localizedStringInEveryLanguage(known.key);
        EXPECT_EQ(texts.size(), 6) << localizedString(known.key).toStdString();
        EXPECT_FALSE(texts.contains(FileFailure::systemReason(known.error)));
    }
}

TEST(FileFailureReasons, OtherReasonsKeepTheSystemsWords)
{
    initializeResources();
    for (const QString& reason : {FileFailure::systemReason(EIO), FileFailure::systemReason(EMFILE),
                                  QStringLiteral("Unable to write image"), QString()}) {
        SCOPED_TRACE(reason.toStdString());
        EXPECT_EQ(FileFailure::causeOf(reason), FileFailure::Cause::Other);
        EXPECT_EQ(FileFailure::shownReason(reason), reason);
        EXPECT_FALSE(FileFailure::meansDiskFull(reason));
    }
    // A reason that only contains a known one is not taken for it.
    const QString longer = FileFailure::systemReason(ENOSPC) + QStringLiteral(" (while writing the index)");
    EXPECT_EQ(FileFailure::shownReason(longer), longer);
}
