/*
 * Builds the text shown for a file that could not be written, choosing one of three localized
 * messages according to the failure reason, with the path in native separators.
 */
#include "OutputMessages.h"

#include "Resources.h"
#include "ResourceNames.h"

#include "FileFailure.h"

#include <QDir>

namespace OutputMessages {

QString notWritten(const QString& path, const QString& reason)
{
    const QString shown = QDir::toNativeSeparators(path);
    // A full disk is tested first, so it wins over the general message even though its reason is
    // not empty.
    if (FileFailure::meansDiskFull(reason))
        return localizedFormat(u"$ExportDiskFull"_key, shown);
    if (reason.isEmpty())
        return localizedFormat(u"$ExportNotWritten"_key, shown);
    return localizedFormat(u"$ExportFailed"_key, shown, FileFailure::shownReason(reason));
}

} // namespace OutputMessages
