#pragma once

#include "ResourceNames.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class CSComic;
class CSElement;
class CSPage;
class CUndoManager;
class PAImage;
class QMimeData;

// The document a copy or paste works with: what the view takes from its
// DocumentPackage and hands over.
struct ClipboardDocument
{
    CSComic* comic = nullptr;
    // The package's working folder; pictures live in its "Images".
    QString workingFolder;
    // One per open document, across processes: decides "same document"
    // for the style entries.
    QUuid identity;
    // The document's title, for people ("$displayName").
    QString displayName;
    CUndoManager* undoManager = nullptr;
};

struct CopyResult
{
    // Null when nothing could be copied; then nothing may be cut either.
    std::unique_ptr<QMimeData> mime;
    // What was copied: the selection with parts replaced by their balloons.
    std::vector<CSElement*> elements;
    // Why nothing was copied (localised), empty when there was nothing to copy.
    QString message;

    bool ok() const { return mime != nullptr; }
};

// Where a paste lands: the current page and the page view's selection.
struct PasteTarget
{
    CSPage* page = nullptr;
    std::vector<CSElement*> selection;
};

struct PasteResult
{
    enum class Outcome {
        // Nothing usable on the clipboard: the caller beeps.
        Nothing,
        // Data of ours that was refused; message says why, nothing was added.
        Refused,
        Elements,
        Picture,
    };
    Outcome outcome = Outcome::Nothing;
    // Elements to select (in the page, or in the panel that took a picture).
    std::vector<CSElement*> selection;
    // The panel a pasted bitmap went into (the view's container for the
    // selection), null otherwise.
    CSElement* panel = nullptr;
    // The sound to play, when any.
    std::optional<SoundName> sound;
    // A localised message to show as an error box; it may come with a paste
    // that succeeded (a picture that could not be copied).
    QString message;
    // Exactly one element was pasted: the caller runs Paste style.
    bool runPasteStyle = false;
    // The picture a pasted bitmap became, for registerPicture.
    PAImage* picture = nullptr;

    bool added() const { return outcome == Outcome::Elements || outcome == Outcome::Picture; }
};

// Copy and paste of elements, their pictures and plain bitmaps, without a
// window: copy builds one QMimeData for the caller to put on the clipboard,
// paste reads any QMimeData (the clipboard belongs to every program, so
// nothing in it is trusted) and changes the document as one undo step.
class ComicClipboard
{
public:
    // Entry names shared with other running copies of the program.
    static const QString kElementFormat;  // "PAElementPboardType"
    static const QString kPictureFormat;  // "PAImagePboardType"
    static const QString kDocumentFormat; // "PADocumentPboardType"

    // Limits on what paste reads.
    static constexpr qsizetype kMaxElementBlockBytes = 64 * 1024 * 1024;
    static constexpr std::uint32_t kMaxElements = 10000;
    static constexpr std::uint32_t kMaxPicturePaths = 10000;
    static constexpr int kMaxPathLength = 4096;
    static constexpr qint64 kMaxPictureFileBytes = 512LL * 1024 * 1024;
    // The copied elements' picture is at most this many pixels a side.
    static constexpr int kMaxBitmapSide = 4096;

    // The selection as copied: in container order, a bubble or tail
    // replaced by its balloon, each element once.
    static std::vector<CSElement*> elementsToCopy(const std::vector<CSElement*>& selection);

    // Everything a copy of the selection puts on the clipboard: the element
    // block, the picture list (pictures held only in memory are written into
    // the working folder first), the elements drawn at zoom 1 times
    // devicePixelRatio, the words as plain text, for one element its style,
    // and the document's identity. No data when any part cannot be made.
    static CopyResult copy(const std::vector<CSElement*>& selection, const ClipboardDocument& document,
                           double devicePixelRatio = 1.0);

    // Whether the data holds something paste would try (elements or a picture).
    static bool canPaste(const QMimeData& mime);
    // Elements first, else a bitmap, else nothing. Opens one undo group on
    // the document's undo manager.
    static PasteResult paste(const QMimeData& mime, const PasteTarget& target, const ClipboardDocument& document);

    // Copies the picture's file into the working folder's "Images" at once
    // and re-points the picture to the copy. keepName: the file's own name
    // (made storable and unused); otherwise "Image_<counter><seconds><ext>",
    // the counter rising from 0 until the name is not among the comic's
    // pictures. Nothing is overwritten. On failure message (when given) gets
    // "$FileCopyFailed" with the file and the system's reason, and the
    // picture and comic are as they were.
    static bool importPictureFile(PAImage* picture, bool keepName, const ClipboardDocument& document,
                                  QString* message = nullptr);

    // The name importPictureFile gives a dropped file at the given second
    // since 1970: "Image_<counter><seconds><extension of sourcePath>", the
    // counter rising from 0 past every name in taken.
    static QString generatedPictureName(const QString& sourcePath, qint64 seconds, const QSet<QString>& taken);
};
