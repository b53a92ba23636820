/*
 * Implements "pack", which turns a package folder into a document archive as it stands.
 * packDocument checks both paths first. It then uses firstNameTooLong to refuse any entry whose
 * name the archive cannot hold, before anything is written. A missing comic data file only brings
 * a warning. The archive is written through an AtomicFileWriter, so an existing document is
 * replaced only when commit succeeds.
 */
#include "CliCommand.h"
#include "ComicFiles.h"

#include "AtomicFileWriter.h"
#include "DocumentPackage.h"
#include "TarArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// The first entry whose name relative to folder is longer than the
// archive's name field, or empty. The document itself, should it lie in
// the folder, is not packed and does not count.
QString firstNameTooLong(const QString& folder, const QString& document)
{
    // Names are measured in bytes after QFile::encodeName, not in characters, so a name with
    // non-ASCII letters can be too long with fewer characters. canonicalFilePath is empty while
    // the document does not exist yet; then no entry is skipped.
    const QDir root(folder);
    const QString documentFile = QFileInfo(document).canonicalFilePath();
    QDirIterator entries(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString name = root.relativeFilePath(entries.next());
        if (QFile::encodeName(name).size() > TarArchive::kNameFieldSize
            && (documentFile.isEmpty() || entries.fileInfo().canonicalFilePath() != documentFile))
            return name;
    }
    return QString();
}

int packDocument(const Cli::Arguments& arguments)
{
    const QString folder = arguments.positional[0];
    const QString document = arguments.positional[1];
    if (!QFileInfo(folder).isDir())
        throw Cli::DataError{folder, QStringLiteral("no such folder")};
    if (QFileInfo(document).isDir())
        throw Cli::DataError{document, QStringLiteral("is a folder")};
    // The name is bound in the if statement, so it lives only as long as the check that reports
    // it.
    if (const QString name = firstNameTooLong(folder, document); !name.isEmpty())
        throw Cli::DataError{folder, QStringLiteral("\"%1\" is longer than the %2 bytes an archive name may have")
                                         .arg(name)
                                         .arg(TarArchive::kNameFieldSize)};
    // A missing comic data file still lets the folder be packed, with a warning only.
    if (!QFileInfo(folder + u'/' + QLatin1String(DocumentPackage::kComicDataName)).isFile())
        Cli::warn(QStringLiteral("%1: holds no \"%2\"; the document will not open")
                      .arg(folder, QLatin1String(DocumentPackage::kComicDataName)));

    AtomicFileWriter writer(document);
    if (!writer.open())
        throw Cli::DataError{document, QStringLiteral("cannot be created: %1").arg(writer.errorString())};
    FileFailure failure;
    // A document made inside the folder holds neither itself nor the one it replaces.
    if (!TarArchive::packFolder(folder, *writer.device(), {}, &failure, {document})) {
        writer.cancel();
        if (failure.kind() == FileFailure::Kind::CannotRead)
            throw Cli::fileError(failure);
        throw Cli::DataError{document, QStringLiteral("cannot be written: %1")
                                           .arg(failure.reason().isEmpty() ? writer.errorString() : failure.reason())};
    }
    // Only a successful commit puts the new archive in place of any existing document.
    if (!writer.commit())
        throw Cli::DataError{document, QStringLiteral("cannot be written: %1").arg(writer.errorString())};
    return Cli::kSuccess;
}

const Cli::CliCommandRegistration registration{Cli::CliCommand{
    QStringLiteral("pack"),
    QStringLiteral("FOLDER DOC"),
    QStringLiteral("pack a package folder into a document"),
    QStringLiteral("Packs FOLDER as it is into the document DOC: the archive a document is, with\n"
                   "\"ComicData.pac\", \"Images\" and \"Thumbnails\" as the folder holds them. Hidden\n"
                   "files and symbolic links are left out, and so is DOC should it lie in FOLDER. An\n"
                   "existing DOC is replaced only once the new one is complete."),
    {},
    2,
    2,
    packDocument,
}};

} // namespace
