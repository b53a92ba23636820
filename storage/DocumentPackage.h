#pragma once

#include "CUndoManager.h"
#include "FileFailure.h"
#include "TarArchive.h"

#include "CRefCountObject.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <map>
#include <vector>

class CSComic;
class PAImage;
class QIODevice;
class TemporaryRoot;

// The document as stored: a ".comicdoc" file is the package folder packed
// with TarArchive, holding
//   "ComicData.pac"          the comic data file,
//   "Images/<cacheName>"     the pictures some page uses,
//   "Thumbnails/Page_<n>.tif" page thumbnails, numbered from 1 in page order.
// While the document is open the package lives unpacked in a working folder
// under the per-user TemporaryRoot.
//
// This is the whole of the document's logic without a window: the program's
// document object, the command-line tool and the tests all open and save
// through it. It owns the comic and its undo manager.
//
// Saving never harms the file that was there: the archive goes to
// "<file>.comictmp", is flushed to disk and renamed over the file in one
// step, and the folder is flushed after it. Files in the working folder are
// scratch and are not flushed one by one; a page whose thumbnail has not
// changed since it was read or written keeps its file as it is. Opening
// unpacks into a fresh working folder and takes it only when the comic
// reads, so a failed open leaves the open document as it was. Opening decodes
// no picture and no thumbnail: a page's thumbnail is decoded when something
// asks for it (CSPage::thumbnail).
class DocumentPackage
{
public:
    static constexpr const char* kExtension = ".comicdoc";
    static constexpr const char* kComicDataName = "ComicData.pac";
    static constexpr const char* kImagesFolder = "Images";
    static constexpr const char* kThumbnailsFolder = "Thumbnails";
    // Longest picture file name the archive can hold under "Images/".
    static constexpr int kMaxPictureNameBytes = TarArchive::kNameFieldSize - 7;

    using DamagedFileQuestion = TarArchive::DamagedArchiveQuestion;

    // A document under the process's temporary root; the first one of the
    // process also removes folders left behind by processes that are gone.
    DocumentPackage();
    explicit DocumentPackage(TemporaryRoot& root);
    virtual ~DocumentPackage();
    DocumentPackage(const DocumentPackage&) = delete;
    DocumentPackage& operator=(const DocumentPackage&) = delete;

    // Whether the path names a document: it (or the target of a link) ends
    // in ".comicdoc", in any case.
    static bool isDocumentPath(const QString& path);
    // Documents alive in this process.
    static int openDocumentCount();
    // Deletes the folders of every document of the process's root (at exit).
    static void removeFoldersAtExit();

    int documentNumber() const { return m_number; }
    // "ImageCache/doc<n>" and "doc<n>-<counter>" of the root, made on first
    // call; empty when the root cannot be used.
    QString pictureCacheFolder();
    QString workingFolder();

    // --- The comic ----------------------------------------------------------
    CSComic* comic() const { return m_comic; }
    CUndoManager& undoManager() { return m_undo; }
    // Takes the comic (the previous one is destroyed), gives it the undo
    // manager and forgets earlier undo actions.
    void setComic(CSComic* comic);
    // Hands the comic to the caller, who destroys it.
    CSComic* takeComic();

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // The file last opened or saved; empty for a new document.
    const QString& filePath() const { return m_filePath; }
    // Why the last open or save failed, for the message shown to the user.
    const QString& lastError() const { return m_lastError; }
    // The same when a file could not be read or written: which file and the
    // system's reason. A destination that cannot be written (a full disk) is
    // never the document's damage.
    const FileFailure& lastFailure() const { return m_lastFailure; }

    // What kept the last open from giving a comic, told apart as the user
    // is told. A damaged file is only offered for salvage when its comic
    // data reads: a file from which nothing usable comes (an empty file, a
    // picture or a text under the document's name, comic data cut short) is
    // refused without the question.
    enum class OpenProblem
    {
        None,
        Missing,
        Folder,
        Empty,
        // Nothing of a document could be read from it.
        NotADocument,
        // A package, but its comic data is missing or does not read.
        NoComicData,
        // Damaged, with comic data that reads, which was not taken: the user
        // declined, or no question was given.
        Damaged,
        // The file cannot be read (lastFailure has the system's reason).
        CannotRead,
        // The working folder takes no more (lastFailure says where and why).
        CannotUnpack,
    };
    OpenProblem lastOpenProblem() const { return m_openProblem; }

    // --- Opening and saving -------------------------------------------------
    // Whether opening leaves the page thumbnails in the document file rather
    // than unpacking them: the file is held open, a thumbnail is decoded from
    // its place in it when asked for, and a save copies unchanged ones from
    // there into the new file. Worth it where a document is opened to be
    // saved again at once (the command-line tool): a save then writes no
    // thumbnail file at all. Should the file be written to meanwhile (by
    // another program), its thumbnails are left out of the next save and
    // drawn again. Off by default.
    void setThumbnailsStayInFile(bool stay) { m_thumbnailsStayInFile = stay; }
    // Without a question a damaged file is refused.
    bool openDocument(const QString& path, const DamagedFileQuestion& askWhenDamaged = {});
    bool saveDocument(const QString& path);

    // --- Snapshots (autosave and recovery) ------------------------------------
    // Writes the document unpacked into folder: "ComicData.pac" (replaced by
    // renaming, so an interrupted write keeps the previous one) and
    // "Images/" with every picture a page uses, hard-linked from the working
    // folder where possible, else copied; pictures the folder already holds
    // are not written again. Pictures not stored in the package yet are
    // copied from their own files (the next save stores them in the
    // package); the path, the modified flag and the sounds stay as they are.
    bool writeSnapshot(const QString& folder);

    // The file work of a snapshot, free of the comic, so that it can run on
    // another thread: the pictures the folder does not hold yet are linked or
    // copied, then the comic data captured by prepareSnapshot replaces the
    // folder's. Files of the working folder are replaced by renaming, never
    // rewritten, so a copy reads a whole file or fails; one that fails (the
    // document closed meanwhile) leaves the folder's earlier snapshot whole.
    class SnapshotFiles
    {
    public:
        // Stops between two files when cancelled is set.
        bool write(const std::atomic_bool* cancelled = nullptr);
        const QString& errorString() const { return m_error; }
        const FileFailure& failure() const { return m_failure; }
        const QString& folder() const { return m_folder; }
        int pictureCount() const { return int(m_pictures.size()); }

    private:
        friend class DocumentPackage;
        QString m_folder;
        QString m_dataPart;
        struct Picture
        {
            QString source;
            QString target;
            // A file of the working folder, never rewritten: linked where it can be.
            bool link = false;
        };
        std::vector<Picture> m_pictures;
        QString m_error;
        FileFailure m_failure;
    };
    // The part of writeSnapshot that needs the comic: the comic data written
    // beside the folder's, and which picture files to copy; files describes
    // the rest. Nothing in folder changes yet but new hidden files.
    bool prepareSnapshot(const QString& folder, SnapshotFiles& files);
    // Opens a snapshot as the document of originalPath (may be empty),
    // modified. Pages have no thumbnails: the caller draws them. A failure
    // leaves the open document as it was.
    bool openSnapshot(const QString& folder, const QString& originalPath);

    // A picture of a file for the comic's table, named so that it fits the
    // archive and no other picture of the comic has the name. Null without
    // a comic. The comic's table holds the reference.
    PAImage* importPicture(const QString& path, bool copyIntoPackage = true);
    // The wanted name made storable: at most kMaxPictureNameBytes of UTF-8,
    // no folder separators, not hidden, and not one of taken. The extension
    // is kept.
    static QString storablePictureName(const QString& wanted, const QSet<QString>& taken);

    // Adds every file of folder (not hidden, not a folder) to the comic's
    // picture table under its file name, decoding nothing, and lets the pages
    // find their pictures.
    static void addPicturesFromFolder(CSComic& comic, const QString& folder, bool storedInPackage);

protected:
    // Writes the archive of the working folder; the seam through which tests
    // make writing fail.
    virtual bool writeArchive(QIODevice& out, const QSet<QString>& leaveOut);

private:
    bool fail(const QString& reason);
    bool fail(const FileFailure& failure);
    bool failOpening(OpenProblem problem, const QString& reason);
    bool storePictures();
    QSet<QString> unusedPictureFiles() const;
    bool storeThumbnails();
    bool writeDocumentFile(const QString& path, const QSet<QString>& leaveOut);
    // Which thumbnail the working folder's file of each name holds.
    using ThumbnailFiles = std::map<QString, RefPtr<PAImage>>;
    ThumbnailFiles readThumbnails(CSComic& comic, const QString& folder,
                                  const TarArchive::LeftInArchive& inFile) const;
    // After a save, thumbnails still in a document file are read from the
    // new one; members tells where they landed in it.
    void followThumbnailsInto(const QString& file, int fd, const TarArchive::Members& members);
    void forgetThumbnailsInFile();
    void replaceWorkingFolder(const QString& folder);

    TemporaryRoot& m_root;
    int m_number;
    QString m_pictureCache;
    QString m_workingFolder;
    CUndoManager m_undo;
    CSComic* m_comic = nullptr;
    bool m_modified = false;
    QString m_filePath;
    QString m_lastError;
    FileFailure m_lastFailure;
    OpenProblem m_openProblem = OpenProblem::None;
    // A page whose thumbnail is the one its file already holds keeps the file.
    ThumbnailFiles m_thumbnailFiles;
    bool m_thumbnailsStayInFile = false;
    // Thumbnail files not unpacked into the working folder, by their names
    // there, and the document file that holds them.
    TarArchive::LeftInArchive m_thumbnailsInFile;
    // What the last packing wrote where, and why it failed.
    TarArchive::Members m_packed;
    FileFailure m_packFailure;
};
