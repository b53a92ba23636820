/*
 * Implements "unpack", which extracts a document archive into a folder that does not exist or is
 * empty. If the extraction is refused, the command removes what it wrote. "--salvage" becomes the
 * answer to the archive reader's question about damage. The damaged flag records that the question
 * was asked, so a salvaged unpack ends with a warning.
 */
#include "CliCommand.h"
#include "ComicFiles.h"

#include "FileFailure.h"
#include "TarArchive.h"
#include "TemporaryRoot.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isEmptyFolder(const QString& path)
{
    // Hidden and system entries count, so a folder holding only a hidden file is not empty.
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Takes back what a refused unpacking wrote: the folder it made, or the
// contents of the empty folder it was given.
void removeUnpacked(const QString& folder, bool folderExisted)
{
    // A folder the unpacking created is removed whole. A folder that existed before was empty, so
    // only its contents are removed and the folder itself stays.
    if (!folderExisted) {
        removeFolderTree(folder);
        return;
    }
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        removeFolderTree(dir.filePath(name));
}

int unpackDocument(const Cli::Arguments& arguments)
{
    const QString document = arguments.positional[0];
    const QString folder = arguments.positional[1];
    const bool salvage = Cli::salvageRequested(arguments);
    const QFileInfo input(document);
    if (!input.isFile())
        throw Cli::DataError{document, input.exists() ? QStringLiteral("is not a file") : QStringLiteral("no such file")};
    const QFileInfo target(folder);
    // isSymLink is checked too, because a broken link reports exists() as false. Any link is
    // refused, even one that points to an empty folder.
    const bool existed = target.exists() || target.isSymLink();
    if (existed && (!target.isDir() || target.isSymLink() || !isEmptyFolder(folder)))
        throw Cli::DataError{folder, QStringLiteral("exists and is not an empty folder")};

    bool damaged = false;
    // Called by unpackArchive when it meets damage. Returning salvage decides whether it goes on
    // with what it can read or fails.
    const auto question = [&] {
        damaged = true;
        return salvage;
    };
    FileFailure failure;
    // On failure, the cleanup runs before either exception. A failure that is not damage goes out
    // through fileError, and damage without "--salvage" gets the hint to use it.
    if (!TarArchive::unpackArchive(document, folder, question, &failure)) {
        removeUnpacked(folder, existed);
        if (!failure.isDamage())
            throw Cli::fileError(failure);
        throw Cli::DataError{document, QStringLiteral("damaged or not a document; --salvage keeps what can be read")};
    }
    // Reached only when salvage let a damaged archive unpack.
    if (damaged)
        Cli::warn(QStringLiteral("%1: damaged; kept what could be read").arg(document));
    return Cli::kSuccess;
}

const Cli::CliCommandRegistration registration{Cli::CliCommand{
    QStringLiteral("unpack"),
    QStringLiteral("DOC FOLDER [--salvage]"),
    QStringLiteral("unpack a document into a package folder"),
    QStringLiteral("Unpacks the document DOC as it is into FOLDER, which must not exist or be empty.\n"
                   "Names that would lead outside FOLDER, links and devices are refused. A damaged\n"
                   "document is refused and nothing is left, unless --salvage keeps what could be read."),
    {Cli::salvageOption()},
    2,
    2,
    unpackDocument,
}};

} // namespace
