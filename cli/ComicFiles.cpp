/*
 * Opens the comics the command-line tools work on and saves documents, turning every failure into
 * a Cli::DataError that names a file. openIntoDocument first checks that the path is an existing,
 * readable file that is not a folder. It then opens the file through DocumentPackage when its path
 * or its first four bytes mark it as a document; otherwise it parses the file as comic data and
 * adds the pictures from the Images folder beside it. Either way, the comic's read problems are
 * printed as warnings. openComic runs the same steps on a local DocumentPackage and takes the
 * comic out of it.
 */
#include "ComicFiles.h"

#include "CSComic.h"
#include "DocumentPackage.h"
#include "FileFailure.h"

#include <QFile>
#include <QFileInfo>

namespace Cli {

namespace {

const QString kSalvage = QStringLiteral("salvage");

void checkReadableFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw DataError{path, QStringLiteral("no such file")};
    if (info.isDir())
        throw DataError{path, QStringLiteral("is a folder, not a comic")};
    if (!info.isReadable())
        throw DataError{path, QStringLiteral("cannot be read")};
}

void warnAboutReadProblems(const QString& path, const CSComic& comic)
{
    for (const QString& problem : comic.readProblems())
        warn(QStringLiteral("%1: %2").arg(path, problem));
}

void openDocumentFile(DocumentPackage& document, const QString& path, bool salvage)
{
    bool damaged = false;
    // openDocument calls this when it meets damage. The call is recorded, and the answer lets the
    // open go on only with --salvage.
    const auto question = [&] {
        damaged = true;
        return salvage;
    };
    if (!document.openDocument(path, question)) {
        // A file-system failure is reported first, with its reason, before the damage message and
        // the generic message.
        if (document.lastFailure().failed())
            throw fileError(document.lastFailure());
        // damaged without salvage means the open stopped because the question was answered no.
        if (damaged && !salvage)
            throw DataError{path, QStringLiteral("the document is damaged; --salvage opens what can be read")};
        throw DataError{path, QStringLiteral("cannot be opened: %1").arg(document.lastError())};
    }
    if (damaged)
        warn(QStringLiteral("%1: the document is damaged; using what could be read").arg(path));
}

CSComic* readComicDataFile(const QString& path)
{
    CSComic* comic = CSComic::comicFromFile(path);
    if (!comic)
        throw DataError{path, QStringLiteral("not a comic data file (it cannot be read as XML)")};
    DocumentPackage::addPicturesFromFolder(*comic, QFileInfo(path).absolutePath()
                                                      + QStringLiteral("/") + QLatin1String(DocumentPackage::kImagesFolder),
                                           false);
    return comic;
}

} // namespace

void ComicDeleter::operator()(CSComic* comic) const
{
    CSComic::destroy(comic);
}

Option salvageOption()
{
    return Option{kSalvage, QString(), QStringLiteral("open a damaged document as far as it reads")};
}

bool salvageRequested(const Arguments& arguments)
{
    return arguments.has(kSalvage);
}

bool isDocumentFile(const QString& path)
{
    if (DocumentPackage::isDocumentPath(path))
        return true;
    QFile file(path);
    // A file that cannot be opened, or is shorter than four bytes, does not count as a document.
    return file.open(QIODevice::ReadOnly) && file.read(4) == "pXnA";
}

void openIntoDocument(DocumentPackage& document, const QString& path, bool salvage)
{
    checkReadableFile(path);
    if (isDocumentFile(path))
        openDocumentFile(document, path, salvage);
    else
        document.setComic(readComicDataFile(path));
    warnAboutReadProblems(path, *document.comic());
}

DataError fileError(const FileFailure& failure)
{
    // Write failures are tested first. Any kind other than CannotRead is reported as a damaged or
    // foreign document.
    if (failure.isWriteFailure())
        return DataError{failure.path(), QStringLiteral("cannot be written: %1").arg(failure.reason())};
    if (failure.kind() == FileFailure::Kind::CannotRead)
        return DataError{failure.path(), QStringLiteral("cannot be read: %1").arg(failure.reason())};
    return DataError{failure.path(), QStringLiteral("damaged or not a document")};
}

void saveDocumentAs(DocumentPackage& document, const QString& path)
{
    if (document.saveDocument(path))
        return;
    if (document.lastFailure().failed())
        throw fileError(document.lastFailure());
    throw DataError{path, QStringLiteral("cannot be saved: %1").arg(document.lastError())};
}

ComicPointer openComic(const QString& path, bool salvage)
{
    DocumentPackage document;
    openIntoDocument(document, path, salvage);
    // The returned ComicPointer owns the comic taken from document and frees it through
    // CSComic::destroy.
    return ComicPointer(document.takeComic());
}

} // namespace Cli
