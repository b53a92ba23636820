#include "DocumentPackage.h"

#include "AtomicFileWriter.h"
#include "CSComic.h"
#include "CSPage.h"
#include "PAImage.h"
#include "SoundPlayer.h"
#include "TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>
#include <unistd.h>
#include <sys/stat.h>

namespace {

int s_openDocuments = 0;
int s_lastNumber = 0;
bool s_defaultRootUsed = false;

const QString kThumbnailPattern = QStringLiteral("^Page_[0-9]+\\.tif$");

QString thumbnailName(int pageNumber)
{
    return QStringLiteral("Page_%1.tif").arg(pageNumber);
}

// Two paths name the same file when device and inode agree, however the
// paths are spelled (links, "..", doubled separators).
bool isSameFile(const QString& a, const QString& b)
{
    struct stat first, second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Copies to a hidden name beside the target (never packed, even when left
// behind) and renames it over the target, so an old copy stays whole until
// the new one is.
bool copyFileReplacing(const QString& source, const QString& target)
{
    const QFileInfo info(target);
    const QString temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool isStorableName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\')
        && name.toUtf8().size() <= DocumentPackage::kMaxPictureNameBytes;
}

// The longest start of text that takes at most maxBytes of UTF-8, cut between characters.
QString truncatedToBytes(const QString& text, int maxBytes)
{
    QString result;
    int bytes = 0;
    for (int i = 0; i < text.size();) {
        const int length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(i, length).toUtf8().size());
        if (bytes + size > maxBytes)
            break;
        result += text.mid(i, length);
        bytes += size;
        i += length;
    }
    return result;
}

// A hard link where both lie on one file system, else a copy; either way
// the target appears whole or not at all.
bool linkOrCopy(const QString& source, const QString& target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    if (errno == EEXIST && isSameFile(source, target))
        return true;
    return copyFileReplacing(source, target);
}

QStringList plainFiles(const QString& folder)
{
    // Without QDir::Hidden, names that start with a dot are left out.
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

DocumentPackage::DocumentPackage() : DocumentPackage(TemporaryRoot::instance())
{
    s_defaultRootUsed = true;
    static const int stale = TemporaryRoot::instance().removeStaleFolders();
    Q_UNUSED(stale);
}

DocumentPackage::DocumentPackage(TemporaryRoot& root) : m_root(root), m_number(++s_lastNumber)
{
    ++s_openDocuments;
}

DocumentPackage::~DocumentPackage()
{
    m_undo.removeAllActions();
    if (m_comic)
        CSComic::destroy(m_comic);
    // Pictures handed out may still read from these folders; they go at exit.
    m_root.recordForDeletion(m_workingFolder);
    m_root.recordForDeletion(m_pictureCache);
    --s_openDocuments;
}

bool DocumentPackage::isDocumentPath(const QString& path)
{
    const auto named = [](const QString& name) { return name.endsWith(QLatin1String(kExtension), Qt::CaseInsensitive); };
    // A link counts by its own name or by its target's.
    const QFileInfo info(path);
    return named(path) || (info.isSymLink() && named(info.symLinkTarget()));
}

int DocumentPackage::openDocumentCount()
{
    return s_openDocuments;
}

void DocumentPackage::removeFoldersAtExit()
{
    if (s_defaultRootUsed)
        TemporaryRoot::instance().removeAtExit();
}

QString DocumentPackage::pictureCacheFolder()
{
    if (m_pictureCache.isEmpty())
        m_pictureCache = m_root.pictureCacheFolder(m_number);
    return m_pictureCache;
}

QString DocumentPackage::workingFolder()
{
    if (m_workingFolder.isEmpty())
        m_workingFolder = m_root.newWorkingFolder(m_number);
    return m_workingFolder;
}

void DocumentPackage::setComic(CSComic* comic)
{
    if (comic == m_comic)
        return;
    // Undo actions refer to the old comic's objects: they go first.
    m_undo.removeAllActions();
    if (m_comic)
        CSComic::destroy(m_comic);
    m_comic = comic;
    if (m_comic)
        m_comic->setUndoManager(&m_undo);
}

CSComic* DocumentPackage::takeComic()
{
    CSComic* comic = m_comic;
    m_undo.removeAllActions();
    if (comic)
        comic->setUndoManager(nullptr);
    m_comic = nullptr;
    return comic;
}

bool DocumentPackage::fail(const QString& reason)
{
    m_lastError = reason;
    return false;
}

bool DocumentPackage::fail(const FileFailure& failure)
{
    m_lastFailure = failure;
    return fail(failure.message());
}

// --- Opening ---------------------------------------------------------------------------

bool DocumentPackage::failOpening(OpenProblem problem, const QString& reason)
{
    m_openProblem = problem;
    return fail(reason);
}

bool DocumentPackage::openDocument(const QString& path, const DamagedFileQuestion& askWhenDamaged)
{
    m_lastError.clear();
    m_lastFailure = FileFailure();
    m_openProblem = OpenProblem::None;
    const QFileInfo info(path);
    if (!info.exists())
        return failOpening(OpenProblem::Missing, QStringLiteral("no such file"));
    if (info.isDir())
        return failOpening(OpenProblem::Folder, QStringLiteral("is a folder, not a document"));
    // Nor is a device or a pipe read, which might never end.
    if (!info.isFile())
        return failOpening(OpenProblem::NotADocument, QStringLiteral("is not a file"));
    if (info.size() == 0 && info.isReadable())
        return failOpening(OpenProblem::Empty, QStringLiteral("the file is empty"));
    const QString fresh = m_root.newWorkingFolder(m_number);
    if (fresh.isEmpty()) {
        m_lastFailure = FileFailure::cannotWrite(m_root.path(), QStringLiteral("no working folder can be made"));
        return failOpening(OpenProblem::CannotUnpack, m_lastFailure.message());
    }
    FileFailure failure;
    const QString thumbnailsPrefix = QLatin1String(kThumbnailsFolder) + u'/';
    const auto isThumbnail = [&thumbnailsPrefix](const QString& name) {
        static const QRegularExpression pattern(kThumbnailPattern);
        return name.startsWith(thumbnailsPrefix) && pattern.match(name.mid(thumbnailsPrefix.size())).hasMatch();
    };
    const QString comicData = fresh + u'/' + QLatin1String(kComicDataName);
    // What a damaged file offers is known before the user is asked: a file
    // whose comic data does not read has nothing to show.
    using OwnedComic = std::unique_ptr<CSComic, void (*)(CSComic*)>;
    OwnedComic salvaged(nullptr, CSComic::destroy);
    bool declined = false;
    DamagedFileQuestion askWhenUsable;
    if (askWhenDamaged) {
        askWhenUsable = [&] {
            salvaged.reset(CSComic::comicFromFile(comicData));
            if (!salvaged)
                return false;
            declined = !askWhenDamaged();
            return !declined;
        };
    }
    TarArchive::LeftInArchive inFile;
    if (!TarArchive::unpackArchive(path, fresh, askWhenUsable, &failure,
                                   m_thumbnailsStayInFile ? TarArchive::LeaveInArchive(isThumbnail)
                                                          : TarArchive::LeaveInArchive(),
                                   inFile)) {
        const bool holdsComicData = QFileInfo(comicData).isFile();
        // Asked nothing: whether there was something to take is told all the same.
        const bool salvageable = declined
            || (failure.isDamage() && !askWhenDamaged && holdsComicData
                && OwnedComic(CSComic::comicFromFile(comicData), CSComic::destroy));
        removeFolderTree(fresh);
        if (failure.isDamage()) {
            if (salvageable)
                return failOpening(OpenProblem::Damaged, QStringLiteral("the file is damaged"));
            if (holdsComicData)
                return failOpening(OpenProblem::NoComicData, QStringLiteral("the document holds no readable comic data"));
            return failOpening(OpenProblem::NotADocument, QStringLiteral("the file is damaged or not a document"));
        }
        m_lastFailure = failure;
        return failOpening(failure.isWriteFailure() ? OpenProblem::CannotUnpack : OpenProblem::CannotRead,
                           failure.message());
    }
    CSComic* comic = salvaged ? salvaged.release() : CSComic::comicFromFile(comicData);
    if (!comic) {
        removeFolderTree(fresh);
        return failOpening(OpenProblem::NoComicData, QStringLiteral("the document holds no readable comic data"));
    }
    addPicturesFromFolder(*comic, fresh + u'/' + QLatin1String(kImagesFolder), true);
    ThumbnailFiles thumbnails = readThumbnails(*comic, fresh + u'/' + QLatin1String(kThumbnailsFolder), inFile);
    replaceWorkingFolder(fresh);
    m_thumbnailFiles = std::move(thumbnails);
    m_thumbnailsInFile = std::move(inFile);
    setComic(comic);
    m_modified = false;
    m_filePath = path;
    return true;
}

void DocumentPackage::addPicturesFromFolder(CSComic& comic, const QString& folder, bool storedInPackage)
{
    for (const QString& name : plainFiles(folder)) {
        const RefPtr<PAImage> picture(new PAImage(folder + u'/' + name, false));
        picture->setStoredInPackage(storedInPackage);
        comic.addPicture(picture.get());
    }
    comic.attachPictures();
}

// Nothing is decoded: a page's thumbnail is decoded when something asks for
// its pixels, and one that is never asked for goes into the next save as
// the bytes it came with.
DocumentPackage::ThumbnailFiles DocumentPackage::readThumbnails(CSComic& comic, const QString& folder,
                                                                const TarArchive::LeftInArchive& inFile) const
{
    ThumbnailFiles files;
    const QStringList names = plainFiles(folder);
    const QSet<QString> present(names.begin(), names.end());
    std::map<QString, const TarArchive::Member*> members;
    for (const TarArchive::Member& member : inFile.members())
        members[QFileInfo(member.name).fileName()] = &member;
    for (int index = 0; index < comic.pageCount(); ++index) {
        const QString name = thumbnailName(index + 1);
        const auto member = members.find(name);
        if (!present.contains(name) && member == members.end())
            continue;
        const RefPtr<PAImage> thumbnail(new PAImage(folder + u'/' + name, false));
        if (!present.contains(name))
            thumbnail->setSourceRange(inFile.path(), member->second->offset, member->second->size);
        thumbnail->setStoredBottomUp(true);
        comic.pageAt(index)->setThumbnail(thumbnail.get());
        files[name] = thumbnail;
    }
    return files;
}

void DocumentPackage::replaceWorkingFolder(const QString& folder)
{
    m_root.recordForDeletion(m_workingFolder);
    m_workingFolder = folder;
}

// --- Saving ------------------------------------------------------------------------------

bool DocumentPackage::saveDocument(const QString& path)
{
    m_lastError.clear();
    m_lastFailure = FileFailure();
    if (!m_comic)
        return fail(QStringLiteral("there is no comic to save"));
    const QString folder = workingFolder();
    if (folder.isEmpty())
        return fail(QStringLiteral("no working folder can be made"));
    // The working folder's copy is scratch: the document file is flushed.
    if (!m_comic->saveToFile(folder + u'/' + QLatin1String(kComicDataName), XmlSupport::Durability::Scratch))
        return fail(QStringLiteral("the comic data cannot be written"));
    if (!storePictures() || !storeThumbnails())
        return false;
    if (!writeDocumentFile(path, unusedPictureFiles()))
        return false;
    playSound(u"savedsound3"_snd);
    m_modified = false;
    m_filePath = path;
    return true;
}

// Every picture of the table not yet in "Images" is put there (the flag
// saves looking at the file's contents: stored pictures are not copied again). Pictures no
// page uses are stored too, so an undo that brings them back still finds
// them, but a copy that fails for one of them does not stop the save.
bool DocumentPackage::storePictures()
{
    const QString images = workingFolder() + u'/' + QLatin1String(kImagesFolder);
    if (!QDir().mkpath(images))
        return fail(QStringLiteral("the picture folder cannot be made"));
    for (const auto& [name, picture] : m_comic->pictures()) {
        const bool used = m_comic->usesPicture(name);
        if (!isStorableName(name)) {
            if (used)
                return fail(QStringLiteral("the picture name \"%1\" cannot be stored in a document").arg(name));
            continue;
        }
        const QString target = images + u'/' + name;
        // A comic that came from another document has its flags set for that
        // one's folder.
        if (picture->isStoredInPackage() && QFileInfo(target).isFile())
            continue;
        const QString& source = picture->sourcePath();
        const bool stored = source.isEmpty() ? PAImage::ok(picture->save(target))
                                             : isSameFile(source, target) || copyFileReplacing(source, target);
        if (!stored) {
            if (used)
                return fail(QStringLiteral("the picture \"%1\" cannot be copied into the document")
                                .arg(source.isEmpty() ? name : source));
            continue;
        }
        picture->setStoredInPackage(true);
    }
    return true;
}

// Files in "Images" that no page uses stay in the working folder (for undo)
// but are left out of the archive.
QSet<QString> DocumentPackage::unusedPictureFiles() const
{
    QSet<QString> unused;
    const QString images = m_workingFolder + u'/' + QLatin1String(kImagesFolder);
    for (const QString& name : plainFiles(images)) {
        if (!m_comic->usesPicture(name))
            unused.insert(QLatin1String(kImagesFolder) + u'/' + name);
    }
    return unused;
}

// A page whose file already holds its thumbnail keeps the file untouched. A
// thumbnail that only moved to another page number takes its file's bytes
// along (linked to a hidden name before anything is written, so pages that
// trade places do not overwrite each other); any other is encoded. Pictures
// that still read from a file this save replaces or removes are decoded
// first. A thumbnail that cannot be written is left out: it is made again
// from the page, and an old one must not stand in for it.
bool DocumentPackage::storeThumbnails()
{
    const QString folder = workingFolder() + u'/' + QLatin1String(kThumbnailsFolder);
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the thumbnail folder cannot be made"));
    const QStringList present = plainFiles(folder);
    QSet<QString> existing(present.begin(), present.end());
    // Thumbnails left in the document file count as files of the folder,
    // unless something wrote into that file since.
    if (!m_thumbnailsInFile.members().empty() && !m_thumbnailsInFile.isIntact())
        forgetThumbnailsInFile();
    std::map<QString, TarArchive::Member> inFile;
    for (const TarArchive::Member& member : m_thumbnailsInFile.members()) {
        const QString name = QFileInfo(member.name).fileName();
        inFile[name] = member;
        existing.insert(name);
    }
    std::map<const PAImage*, QString> heldIn;
    for (const auto& [name, picture] : m_thumbnailFiles)
        heldIn.emplace(picture.get(), name);

    struct Change
    {
        QString name;
        RefPtr<PAImage> thumbnail;
        QString moving; // hidden link to the file that holds it, or empty: encode
        const TarArchive::Member* member = nullptr; // or its bytes in the document file
    };
    ThumbnailFiles files;
    TarArchive::Members staying;
    const auto stayInFile = [&staying](const TarArchive::Member& member, const QString& name) {
        TarArchive::Member renamed = member;
        renamed.name = QLatin1String(kThumbnailsFolder) + u'/' + name;
        staying.push_back(renamed);
    };
    std::vector<Change> changes;
    for (int index = 0; index < m_comic->pageCount(); ++index) {
        PAImage* thumbnail = m_comic->pageAt(index)->storedThumbnail();
        if (!thumbnail)
            continue;
        const QString name = thumbnailName(index + 1);
        const auto stored = m_thumbnailFiles.find(name);
        if (stored != m_thumbnailFiles.end() && stored->second.get() == thumbnail && existing.contains(name)) {
            files[name] = thumbnail;
            if (const auto member = inFile.find(name); member != inFile.end())
                stayInFile(member->second, name);
            continue;
        }
        changes.push_back({name, thumbnail, {}, nullptr});
    }

    // Nothing is written yet: every file still holds what it held.
    for (Change& change : changes) {
        const auto from = heldIn.find(change.thumbnail.get());
        if (from != heldIn.end() && inFile.count(from->second)) {
            change.member = &inFile[from->second];
            continue;
        }
        if (from != heldIn.end() && existing.contains(from->second)) {
            const QString moving = folder + QStringLiteral("/.") + change.name + QStringLiteral(".moving");
            QFile::remove(moving);
            if (linkOrCopy(folder + u'/' + from->second, moving)) {
                change.moving = moving;
                continue;
            }
        }
        change.thumbnail->reload();
    }
    std::set<const PAImage*> moved;
    for (const Change& change : changes) {
        if (!change.moving.isEmpty() || change.member)
            moved.insert(change.thumbnail.get());
    }
    for (const auto& [name, picture] : m_thumbnailFiles) {
        // Only the map holds it: nothing can ask for its pixels again.
        if (picture->retainCount() <= 1 || files.count(name) || moved.count(picture.get()))
            continue;
        const bool ownFile = picture->sourcePath() == folder + u'/' + name;
        const bool documentFile = picture->hasSourceRange() && inFile.count(name);
        if (!ownFile && !documentFile)
            continue;
        // Its file is replaced or removed, and a page held for an undo may
        // bring it back.
        picture->reload();
        picture->setSourcePath(QString());
    }

    for (const Change& change : changes) {
        const QString target = folder + u'/' + change.name;
        if (change.member) {
            // A file of the name would win over the bytes in the document file.
            QFile::remove(target);
            stayInFile(*change.member, change.name);
            files[change.name] = change.thumbnail;
            continue;
        }
        if (!change.moving.isEmpty()) {
            PAImage& thumbnail = *change.thumbnail;
            if (std::rename(QFile::encodeName(change.moving).constData(), QFile::encodeName(target).constData()) == 0) {
                if (!thumbnail.sourcePath().isEmpty())
                    thumbnail.setSourcePath(target);
                files[change.name] = change.thumbnail;
            } else {
                // Its old file may be gone by now: it is read from the link.
                if (!thumbnail.sourcePath().isEmpty() && !thumbnail.isLoaded()) {
                    thumbnail.setSourcePath(change.moving);
                    thumbnail.reload();
                    thumbnail.setSourcePath(QString());
                }
                QFile::remove(change.moving);
            }
            continue;
        }
        if (!change.thumbnail->isLoaded())
            continue;
        // The page keeps its own rows as they are; the file gets a flipped copy.
        const RefPtr<PAImage> flipped = change.thumbnail->copy(-1);
        if (!flipped)
            continue;
        flipped->flipVertically();
        // Removed first: the old file may be linked to a name another page took.
        QFile::remove(target);
        if (PAImage::ok(flipped->saveScratch(target)))
            files[change.name] = change.thumbnail;
    }
    m_thumbnailFiles = std::move(files);
    m_thumbnailsInFile.members() = std::move(staying);
    static const QRegularExpression pattern(kThumbnailPattern);
    for (const QString& name : present) {
        if (pattern.match(name).hasMatch() && !m_thumbnailFiles.count(name))
            QFile::remove(folder + u'/' + name);
    }
    return true;
}

bool DocumentPackage::writeDocumentFile(const QString& path, const QSet<QString>& leaveOut)
{
    AtomicFileWriter writer(path);
    if (!writer.open())
        return fail(FileFailure::cannotWrite(path, writer.errorString()));
    m_packed.clear();
    m_packFailure = FileFailure();
    if (!writeArchive(*writer.device(), leaveOut)) {
        writer.cancel();
        if (!writer.errorString().isEmpty())
            return fail(FileFailure::cannotWrite(path, writer.errorString()));
        // Bytes copied past the device fail without its knowing.
        if (m_packFailure.isWriteFailure() && m_packFailure.path().isEmpty())
            return fail(FileFailure::cannotWrite(path, m_packFailure.reason()));
        if (m_packFailure.failed())
            return fail(m_packFailure);
        return fail(QStringLiteral("the document cannot be written"));
    }
    // Thumbnails left in the old file are read from the new one from now on:
    // it is held open from before its rename.
    const int fd = m_thumbnailsInFile.members().empty() ? -1 : writer.duplicateHandle();
    if (!writer.commit()) {
        if (fd >= 0)
            ::close(fd);
        return fail(FileFailure::cannotWrite(path, writer.errorString()));
    }
    if (!m_thumbnailsInFile.members().empty())
        followThumbnailsInto(writer.targetPath(), fd, m_packed);
    return true;
}

bool DocumentPackage::writeArchive(QIODevice& out, const QSet<QString>& leaveOut)
{
    m_packed.clear();
    m_packFailure = FileFailure();
    return TarArchive::packFolder(m_workingFolder, out, leaveOut, m_thumbnailsInFile, &m_packed, &m_packFailure);
}

void DocumentPackage::followThumbnailsInto(const QString& file, int fd, const TarArchive::Members& members)
{
    std::map<QString, const TarArchive::Member*> landed;
    for (const TarArchive::Member& member : members)
        landed[member.name] = &member;
    TarArchive::Members moved;
    for (const TarArchive::Member& member : m_thumbnailsInFile.members()) {
        const auto found = landed.find(member.name);
        if (found == landed.end() || found->second->size != member.size)
            break;
        moved.push_back(*found->second);
    }
    if (moved.size() != m_thumbnailsInFile.members().size()) {
        // Not known where they went (a writer that kept no account): they
        // are drawn again.
        if (fd >= 0)
            ::close(fd);
        forgetThumbnailsInFile();
        return;
    }
    if (!m_thumbnailsInFile.hold(file, fd)) {
        forgetThumbnailsInFile();
        return;
    }
    m_thumbnailsInFile.members() = std::move(moved);
    for (const auto& [name, thumbnail] : m_thumbnailFiles) {
        const TarArchive::Member* member =
            m_thumbnailsInFile.find(QLatin1String(kThumbnailsFolder) + u'/' + name);
        if (member && thumbnail->hasSourceRange())
            thumbnail->setSourceRange(file, member->offset, member->size);
    }
}

// Thumbnails whose bytes can no longer be trusted lose their source: a page
// asking for one draws it again.
void DocumentPackage::forgetThumbnailsInFile()
{
    for (auto it = m_thumbnailFiles.begin(); it != m_thumbnailFiles.end();) {
        PAImage& thumbnail = *it->second;
        if (!thumbnail.hasSourceRange()) {
            ++it;
            continue;
        }
        // One with its pixels keeps them, and goes into the next save from there.
        const bool loaded = thumbnail.isLoaded();
        thumbnail.setSourcePath(QString());
        it = loaded ? std::next(it) : m_thumbnailFiles.erase(it);
    }
    m_thumbnailsInFile.clear();
}

// --- Snapshots ------------------------------------------------------------------------------

bool DocumentPackage::writeSnapshot(const QString& folder)
{
    SnapshotFiles files;
    if (!prepareSnapshot(folder, files))
        return false;
    if (!files.write())
        return files.failure().failed() ? fail(files.failure()) : fail(files.errorString());
    return true;
}

bool DocumentPackage::prepareSnapshot(const QString& folder, SnapshotFiles& files)
{
    m_lastError.clear();
    m_lastFailure = FileFailure();
    files = SnapshotFiles();
    if (!m_comic)
        return fail(QStringLiteral("there is no comic to save"));
    const QString working = workingFolder();
    if (working.isEmpty())
        return fail(QStringLiteral("no working folder can be made"));
    const QString images = folder + u'/' + QLatin1String(kImagesFolder);
    if (!QDir().mkpath(images))
        return fail(FileFailure::cannotWrite(images, QStringLiteral("the folder cannot be made")));
    // Pictures not stored yet are copied from their own files, leaving the
    // working folder to the next save; only one that lives in memory alone
    // is encoded here, into the working folder as a save would.
    const QString workingImages = working + u'/' + QLatin1String(kImagesFolder);
    for (const auto& [name, picture] : m_comic->pictures()) {
        if (!m_comic->usesPicture(name))
            continue;
        if (!isStorableName(name))
            return fail(QStringLiteral("the picture name \"%1\" cannot be stored in a document").arg(name));
        const QString target = images + u'/' + name;
        if (QFileInfo(target).isFile())
            continue;
        const QString stored = workingImages + u'/' + name;
        if (picture->isStoredInPackage() && QFileInfo(stored).isFile()) {
            files.m_pictures.push_back({stored, target, true});
            continue;
        }
        // Copied, never linked: the user's own file may be changed in place.
        if (!picture->sourcePath().isEmpty()) {
            files.m_pictures.push_back({picture->sourcePath(), target, false});
            continue;
        }
        if (!QDir().mkpath(workingImages) || !PAImage::ok(picture->save(stored)))
            return fail(QStringLiteral("the picture \"%1\" cannot be copied into the document").arg(name));
        picture->setStoredInPackage(true);
        files.m_pictures.push_back({stored, target, true});
    }
    const QString data = folder + u'/' + QLatin1String(kComicDataName);
    const QString temporary = folder + QStringLiteral("/.") + QLatin1String(kComicDataName) + QStringLiteral(".part");
    if (!m_comic->saveToFile(temporary)) {
        QFile::remove(temporary);
        return fail(FileFailure::cannotWrite(data, QStringLiteral("the comic data cannot be written")));
    }
    files.m_folder = folder;
    files.m_dataPart = temporary;
    return true;
}

bool DocumentPackage::SnapshotFiles::write(const std::atomic_bool* cancelled)
{
    m_error.clear();
    m_failure = FileFailure();
    if (m_dataPart.isEmpty()) {
        m_error = QStringLiteral("there is no comic data to write");
        return false;
    }
    for (const Picture& picture : m_pictures) {
        if (cancelled && cancelled->load()) {
            m_error = QStringLiteral("the autosave was stopped");
            QFile::remove(m_dataPart);
            return false;
        }
        if (!(picture.link ? linkOrCopy(picture.source, picture.target)
                           : copyFileReplacing(picture.source, picture.target))) {
            m_failure = FileFailure::cannotWrite(picture.target, QStringLiteral("the picture cannot be copied"));
            m_error = m_failure.message();
            QFile::remove(m_dataPart);
            return false;
        }
    }
    const QString data = m_folder + u'/' + QLatin1String(kComicDataName);
    if (std::rename(QFile::encodeName(m_dataPart).constData(), QFile::encodeName(data).constData()) != 0) {
        QFile::remove(m_dataPart);
        m_failure = FileFailure::cannotWrite(data, QStringLiteral("the comic data cannot be written"));
        m_error = m_failure.message();
        return false;
    }
    return true;
}

bool DocumentPackage::openSnapshot(const QString& folder, const QString& originalPath)
{
    m_lastError.clear();
    m_lastFailure = FileFailure();
    const QString data = folder + u'/' + QLatin1String(kComicDataName);
    if (!QFileInfo(data).isFile())
        return fail(QStringLiteral("the autosaved copy holds no comic data"));
    const QString fresh = m_root.newWorkingFolder(m_number);
    if (fresh.isEmpty())
        return fail(QStringLiteral("no working folder can be made"));
    const QString images = fresh + u'/' + QLatin1String(kImagesFolder);
    // The comic data (small) is copied, so that no later write of the
    // working folder can reach into the set, however it writes.
    bool copied = QDir().mkpath(images) && copyFileReplacing(data, fresh + u'/' + QLatin1String(kComicDataName));
    const QString savedImages = folder + u'/' + QLatin1String(kImagesFolder);
    for (const QString& name : plainFiles(savedImages)) {
        if (copied && isStorableName(name))
            copied = linkOrCopy(savedImages + u'/' + name, images + u'/' + name);
    }
    CSComic* comic = copied ? CSComic::comicFromFile(fresh + u'/' + QLatin1String(kComicDataName)) : nullptr;
    if (!comic) {
        removeFolderTree(fresh);
        return fail(copied ? QStringLiteral("the autosaved copy holds no readable comic data")
                           : QStringLiteral("the autosaved copy cannot be read"));
    }
    addPicturesFromFolder(*comic, images, true);
    replaceWorkingFolder(fresh);
    m_thumbnailFiles.clear();
    m_thumbnailsInFile.clear();
    setComic(comic);
    m_modified = true;
    m_filePath = originalPath;
    return true;
}

// --- Importing pictures ----------------------------------------------------------------------

PAImage* DocumentPackage::importPicture(const QString& path, bool copyIntoPackage)
{
    if (!m_comic)
        return nullptr;
    const RefPtr<PAImage> picture(new PAImage(path, copyIntoPackage));
    QSet<QString> taken;
    for (const auto& [name, existing] : m_comic->pictures())
        taken.insert(name);
    picture->setCacheName(storablePictureName(picture->cacheName(), taken));
    return m_comic->addPicture(picture.get()) ? picture.get() : nullptr;
}

QString DocumentPackage::storablePictureName(const QString& wanted, const QSet<QString>& taken)
{
    QString name = wanted;
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    }
    if (name.startsWith(u'.'))
        name[0] = u'_';
    if (name.isEmpty())
        name = QStringLiteral("Image");
    if (isStorableName(name) && !taken.contains(name))
        return name;

    const QString suffix = QFileInfo(name).suffix();
    const QString extension =
        !suffix.isEmpty() && suffix.toUtf8().size() <= 16 ? QLatin1Char('.') + suffix : QString();
    const QString base = name.left(name.size() - extension.size());
    for (int n = 1;; ++n) {
        const QString tag = QStringLiteral("~%1").arg(n) + extension;
        const QString candidate = truncatedToBytes(base, kMaxPictureNameBytes - int(tag.toUtf8().size())) + tag;
        if (!taken.contains(candidate))
            return candidate;
    }
}
