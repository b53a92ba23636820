/*
 * Builds and reads the program's clipboard data for comic elements and pictures. copy orders the
 * selection as containers hold it, replaces parts with their balloons, makes sure every picture
 * shown exists as a file in the working folder, then fills one QMimeData with the block, path
 * list, identity, rendered bitmap, words and optional style. paste prefers the element block: it
 * checks the path list and files, reads the block, maps each listed picture onto an existing or
 * newly copied document picture, then adds the elements to the page in one undo group. Otherwise a
 * bitmap becomes a new picture element.
 */
#include "ComicClipboard.h"

#include "CAGGraphics.h"
#include "CSComic.h"
#include "CSElement.h"
#include "CSElementBlock.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSSFXElement.h"
#include "CSSpeechElement.h"
#include "CSBubble.h"
#include "ClipboardCodecs.h"
#include "DocumentPackage.h"
#include "FileFailure.h"
#include "GraphicsParams.h"
#include "PAImage.h"
#include "PictureFiles.h"
#include "Resources.h"
#include "ScopedCurrentContext.h"
#include "StyleClipboard.h"
#include "editors/UndoGrouping.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

const QString ComicClipboard::kElementFormat = QStringLiteral("PAElementPboardType");
const QString ComicClipboard::kPictureFormat = QStringLiteral("PAImagePboardType");
const QString ComicClipboard::kDocumentFormat = QStringLiteral("PADocumentPboardType");

namespace {

using namespace PictureFiles;

constexpr SoundName kNewPhotoSound = u"r new photo"_snd;

// Encoded picture formats offered by other programs, the lossless ones first.
const char* const kBitmapFormats[] = {"image/png", "image/bmp", "image/tiff", "image/gif", "image/jpeg"};

// Every stored picture path here is this folder plus '/' and a name, whether it is read, written
// or listed.
QString imagesFolder(const ClipboardDocument& document)
{
    return document.workingFolder + u'/' + QLatin1String(DocumentPackage::kImagesFolder);
}

// The element and everything below it, parents first.
void collectTree(CSElement* element, std::vector<CSElement*>& out)
{
    out.push_back(element);
    for (CSElement* child : element->children())
        collectTree(child, out);
}

// Flattens several trees in the given order; an element held under two of the roots appears once
// per root.
std::vector<CSElement*> treeOf(const std::vector<CSElement*>& elements)
{
    std::vector<CSElement*> all;
    for (CSElement* element : elements)
        collectTree(element, all);
    return all;
}

// The names already used for pictures of the document: its table and the
// files of its "Images" folder, so that nothing is ever overwritten.
QSet<QString> takenPictureNames(const ClipboardDocument& document)
{
    // Hidden and system entries are listed too, so a name matching any file in the folder counts
    // as taken.
    QSet<QString> taken;
    if (document.comic)
        for (const auto& [name, picture] : document.comic->pictures())
            taken.insert(name);
    const QDir images(imagesFolder(document));
    for (const QString& name : images.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        taken.insert(name);
    return taken;
}

// The file that holds a picture of the document: its copy in "Images", else
// its source.
QString fileOfPicture(const PAImage* picture, const ClipboardDocument& document)
{
    // The stored copy is preferred; the source path is used only when no file of that cache name
    // is in the folder.
    const QString stored = imagesFolder(document) + u'/' + picture->cacheName();
    if (QFileInfo(stored).isFile())
        return stored;
    return picture->sourcePath();
}

void appendWords(const CSElement* element, QStringList& words)
{
    // A balloon gives each bubble's trimmed text and stops, so its children are not visited;
    // lettering likewise gives only its lettering text. Every other kind adds its own text, then
    // recurses into its children.
    if (element->elementKind() == CSElementKind::Balloon) {
        for (const CSBubble* bubble : static_cast<const CSSpeechElement*>(element)->subBalloons()) {
            const QString text = bubble->text().string().trimmed();
            if (!text.isEmpty())
                words.append(text);
        }
        return;
    }
    if (element->elementKind() == CSElementKind::Lettering) {
        const QString text = static_cast<const CSSFXElement*>(element)->letteringText().trimmed();
        if (!text.isEmpty())
            words.append(text);
        return;
    }
    const QString text = element->text().string().trimmed();
    if (!text.isEmpty())
        words.append(text);
    for (const CSElement* child : element->children())
        appendWords(child, words);
}

bool clippedByCopiedPanel(const CSElement* element, const std::vector<CSElement*>& copied)
{
    // Only a clip source that is a panel and is itself in the copied list counts; an element
    // clipped by an uncopied panel is handled on its own.
    const CSElement* source = element->isClipped() ? element->clipSource() : nullptr;
    return source && source->isPanel() && std::find(copied.begin(), copied.end(), source) != copied.end();
}

// The elements drawn as the page draws them, transparent around them.
QImage renderElements(const std::vector<CSElement*>& elements, const CSStylesheet* stylesheet, double devicePixelRatio)
{
    Rect bounds;
    bool first = true;
    for (const CSElement* element : elements) {
        const Rect r = element->visualBounds(stylesheet);
        // Bounds with a non-finite coordinate are left out of the union; when none remain a null
        // image is returned.
        if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
            continue;
        bounds = first ? r : unionRect(bounds, r);
        first = false;
    }
    if (first)
        return {};
    // Edges are rounded outward to whole units: bounds from 10.4 to 20.2 give x0 = 10 and a width
    // of 11.
    const double x0 = std::floor(bounds.minX());
    const double y0 = std::floor(bounds.minY());
    const double width = std::ceil(bounds.maxX()) - x0;
    const double height = std::ceil(bounds.maxY()) - y0;
    if (width < 1.0 || height < 1.0)
        return {};
    // The scale is the device ratio, lowered so neither side exceeds kMaxBitmapSide: an 8000 by
    // 2000 area at ratio 2 gets 4096 / 8000 = 0.512, giving 4096 by 1024 pixels.
    double scale = std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    const double side = ComicClipboard::kMaxBitmapSide;
    scale = std::min({scale, side / width, side / height});
    GraphicsParams params;
    params.width = float(std::clamp(std::ceil(width * scale), 1.0, side));
    params.height = float(std::clamp(std::ceil(height * scale), 1.0, side));
    params.deviceScaleX = params.deviceScaleY = float(scale);
    params.clearValue = 0;
    std::unique_ptr<CAGGraphics> context = CreateGraphicsContext(params);
    if (!context)
        return {};
    {
        // Drawing happens while this context is current; its pixels are read only after this scope
        // ends.
        ScopedCurrentContext current(context.get());
        // Page coordinates are shifted so the rounded bounds' corner lands at the image origin,
        // and scaled to device pixels.
        context->ScaleTransform(float(scale), float(scale));
        context->TranslateTransform(float(-x0), float(-y0));
        for (CSElement* element : elements) {
            // Elements clipped by a copied panel are skipped here because they are drawn inside
            // that panel's turn below.
            if (clippedByCopiedPanel(element, elements))
                continue;
            // A panel is drawn, then every listed element it clips, then its overlay, so clipped
            // content sits between the panel and its overlay; other kinds are drawn only when the
            // page draws them.
            if (element->isPanel()) {
                element->draw(stylesheet, false, float(scale));
                for (CSElement* clipped : elements)
                    if (clipped != element && clipped->isClipped() && clipped->clipSource() == element)
                        clipped->draw(stylesheet, false, float(scale));
                element->drawOverlay(stylesheet, false, float(scale));
            } else if (element->isDrawnByPage()) {
                element->draw(stylesheet, false, float(scale));
            }
        }
    }
    QImage image = context->copyImage();
    image.setDevicePixelRatio(scale);
    return image;
}

QString fileCopyFailed(const QString& file, const QString& reason)
{
    // Only the file's name, not its folder, appears in the message.
    return localizedFormat(u"$FileCopyFailed"_key, QFileInfo(file).fileName(), reason);
}

PAImage* newStoredPicture(const QString& path, CSComic* comic)
{
    const RefPtr<PAImage> picture(new PAImage(path, false));
    picture->setStoredInPackage(true);
    // A failed addPicture gives null, so the caller can remove the file it copied.
    if (!comic->addPicture(picture.get()))
        return nullptr;
    return picture.get();
}

// The elements in the order their containers hold them (a selection lists
// them in the order they were picked); ones the comic does not hold last.
std::vector<CSElement*> inContainerOrder(const std::vector<CSElement*>& elements, const CSComic& comic)
{
    // Each element starts at the largest size_t, so one found in no page sorts after every found
    // one, and stable_sort keeps those in selection order.
    std::map<const CSElement*, std::size_t> position;
    for (CSElement* element : elements)
        position.emplace(element, std::numeric_limits<std::size_t>::max());
    std::size_t next = 0;
    // Walks each page depth first, numbering every child in preorder: a container gets its number
    // before all of its contents.
    std::function<void(const CSElement*)> walk = [&](const CSElement* container) {
        for (const CSElement* child : container->children()) {
            const auto found = position.find(child);
            if (found != position.end())
                found->second = next;
            ++next;
            walk(child);
        }
    };
    for (int index = 0; index < comic.pageCount(); ++index)
        walk(comic.pageAt(index));
    std::vector<CSElement*> ordered = elements;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const CSElement* a, const CSElement* b) { return position[a] < position[b]; });
    return ordered;
}

} // namespace

// --- Copy --------------------------------------------------------------------------------

std::vector<CSElement*> ComicClipboard::elementsToCopy(const std::vector<CSElement*>& selection)
{
    // A bubble or tail with a master is replaced by it, and only the first occurrence is kept: a
    // balloon and its tail selected together yield the balloon once.
    std::vector<CSElement*> copied;
    for (CSElement* element : selection) {
        if (!element)
            continue;
        const CSElementKind kind = element->elementKind();
        if ((kind == CSElementKind::SubBalloon || kind == CSElementKind::Tail) && element->master())
            element = element->master();
        if (std::find(copied.begin(), copied.end(), element) == copied.end())
            copied.push_back(element);
    }
    return copied;
}

CopyResult ComicClipboard::copy(const std::vector<CSElement*>& selection, const ClipboardDocument& document,
                                double devicePixelRatio)
{
    // result.mime stays null on every early return, which ok() reports as nothing copied.
    CopyResult result;
    if (!document.comic)
        return result;
    // Ordering happens before parts are replaced, so a balloon takes the position of whichever of
    // it or its parts comes first.
    result.elements = elementsToCopy(inContainerOrder(selection, *document.comic));
    if (result.elements.empty())
        return result;
    // One element of a kind not allowed on a page ends the copy with no message and no data.
    for (const CSElement* element : result.elements)
        if (!ClipboardCodecs::mayStandOnPage(element))
            return result;

    // The pictures, each once, as files of the working folder.
    const QString images = imagesFolder(document);
    QStringList paths;
    std::vector<const PAImage*> listed;
    // Pictures are gathered over the whole trees, children included, each once by pointer.
    for (const CSElement* element : treeOf(result.elements)) {
        PAImage* picture = element->picture();
        if (!picture || std::find(listed.begin(), listed.end(), picture) != listed.end())
            continue;
        listed.push_back(picture);
        const QString stored = images + u'/' + picture->cacheName();
        // A picture already stored under its cache name is only listed; otherwise it is copied
        // from its source file, or, with no source, saved from memory and pointed at the new file.
        if (!QFileInfo(stored).isFile()) {
            QString reason;
            bool written = false;
            if (!makeFolder(images, &reason)) {
            } else if (!picture->sourcePath().isEmpty()) {
                written = copyToNewFile(picture->sourcePath(), stored, kMaxPictureFileBytes, &reason);
            } else {
                written = PAImage::ok(picture->save(stored, &reason));
                if (written)
                    picture->setSourcePath(stored);
            }
            // The first picture that cannot be written stops the copy, with a message naming its
            // source, or the target when it had none.
            if (!written) {
                result.message = fileCopyFailed(picture->sourcePath().isEmpty() ? stored : picture->sourcePath(),
                                                reason);
                return result;
            }
            picture->setStoredInPackage(true);
        }
        paths.append(stored);
    }

    std::vector<const CSElement*> constElements(result.elements.begin(), result.elements.end());
    const QByteArray block = CSElementBlock::write(constElements);
    // These are the limits paste enforces through readElementBlock and decodePictureList, so data
    // paste would refuse is never offered.
    if (block.size() > kMaxElementBlockBytes || result.elements.size() > kMaxElements
        || paths.size() > qsizetype(kMaxPicturePaths)) {
        result.message = localizedString(u"$CopyTooLarge"_key);
        return result;
    }

    auto mime = std::make_unique<QMimeData>();
    const CSStylesheet* stylesheet = document.comic->stylesheet();
    // The style entry uses the selection's own single element, before any part is replaced by its
    // balloon.
    if (selection.size() == 1) {
        const CSElement* element = selection.front();
        if (stylesheet) {
            if (std::optional<CopiedStyle> style = StyleClipboard::copyStyleOf(*stylesheet, *element)) {
                style->displayName = document.displayName;
                style->documentId = document.identity.toString(QUuid::WithoutBraces);
                StyleClipboard::writeTo(*mime, *style);
            }
        }
    }
    mime->setData(kElementFormat, block);
    mime->setData(kPictureFormat, ClipboardCodecs::encodePictureList(paths));
    // The identity lets paste tell whether the block came from this same document.
    mime->setData(kDocumentFormat, document.identity.toString(QUuid::WithoutBraces).toUtf8());
    // A failed render only leaves out the image entry; the rest of the data is still offered.
    const QImage picture = renderElements(result.elements, stylesheet, devicePixelRatio);
    if (!picture.isNull())
        mime->setImageData(picture);
    QStringList words;
    for (const CSElement* element : result.elements)
        appendWords(element, words);
    // Text is offered only when some element had words, one trimmed text per line.
    if (!words.isEmpty())
        mime->setText(words.join(u'\n'));
    result.mime = std::move(mime);
    return result;
}

// --- Paste -------------------------------------------------------------------------------

bool ComicClipboard::canPaste(const QMimeData& mime)
{
    // Only presence of a format is checked; paste may still refuse the data or find nothing
    // usable.
    if (mime.hasFormat(kElementFormat) || mime.hasImage())
        return true;
    for (const char* format : kBitmapFormats)
        if (mime.hasFormat(QLatin1String(format)))
            return true;
    return false;
}

namespace {

// Step 1: the element block and its pictures.
PasteResult pasteElements(const QMimeData& mime, const PasteTarget& target, const ClipboardDocument& document)
{
    PasteResult result;
    // With element data present, every early exit is a refusal with the same message, never
    // Nothing.
    result.outcome = PasteResult::Outcome::Refused;
    const QString refused = localizedString(u"$PasteRefused"_key);

    const QByteArray block = mime.data(ComicClipboard::kElementFormat);
    // A missing list counts as an empty one; a list present but malformed refuses the paste.
    std::optional<QStringList> paths = QStringList();
    if (mime.hasFormat(ComicClipboard::kPictureFormat)) {
        paths = ClipboardCodecs::decodePictureList(mime.data(ComicClipboard::kPictureFormat),
                                                   int(ComicClipboard::kMaxPicturePaths), ComicClipboard::kMaxPathLength);
    }
    if (!paths) {
        result.message = refused;
        return result;
    }
    // Every listed file that exists must be a picture before anything is read
    // or copied: no other file may enter the document.
    QStringList present;
    QStringList missing;
    for (const QString& path : *paths) {
        const QFileInfo info(path);
        // A symbolic link is checked even when its target is absent; only plain absences are set
        // aside as missing.
        if (!info.exists() && !info.isSymLink()) {
            missing.append(path);
            continue;
        }
        // One unacceptable file refuses the whole paste before the block is read.
        if (!isAcceptablePicture(path, ComicClipboard::kMaxPictureFileBytes)) {
            result.message = refused;
            return result;
        }
        present.append(path);
    }

    std::vector<CSElement*> elements =
        ClipboardCodecs::readElementBlock(block, ComicClipboard::kMaxElementBlockBytes, ComicClipboard::kMaxElements);
    if (elements.empty()) {
        result.message = refused;
        return result;
    }

    // Each listed picture becomes one of the document's: the one of the same
    // name when it holds the same bytes, else a copy under a free name.
    CSComic* comic = document.comic;
    std::map<QString, PAImage*> relink;
    QString copyFailure;
    // taken grows as names are used below, so two copies in this paste never get the same stored
    // name.
    QSet<QString> taken = takenPictureNames(document);
    // Only pictures the elements show are taken in.
    QSet<QString> shown;
    for (const CSElement* element : treeOf(elements))
        if (element->elementKind() == CSElementKind::Image)
            shown.insert(element->pictureName());
    for (const QString& path : present) {
        const QString name = QFileInfo(path).fileName();
        // Keyed by file name: the first listed path with a given name wins, later ones are
        // skipped, and names no image element shows are ignored.
        if (relink.count(name) || !shown.contains(name))
            continue;
        if (PAImage* known = comic->pictureNamed(name)) {
            // A picture of the same name is reused only when its file holds the same bytes;
            // otherwise the listed file is copied under a free name.
            if (sameBytes(fileOfPicture(known, document), path)) {
                relink[name] = known;
                continue;
            }
        }
        const QString images = imagesFolder(document);
        const QString storedName = DocumentPackage::storablePictureName(name, taken);
        const QString stored = images + u'/' + storedName;
        QString reason;
        if (!makeFolder(images, &reason)) {
        } else if (copyToNewFile(path, stored, ComicClipboard::kMaxPictureFileBytes, &reason)) {
            taken.insert(storedName);
            if (PAImage* picture = newStoredPicture(stored, comic)) {
                relink[name] = picture;
                continue;
            }
            // If the comic will not take the new picture, the copy is removed and the failure is
            // reported as the name already existing.
            QFile::remove(stored);
            reason = FileFailure::systemReason(EEXIST);
        }
        // Only the first failure is kept; the paste goes on and that message returns alongside the
        // added elements.
        if (copyFailure.isEmpty())
            copyFailure = fileCopyFailed(path, reason);
    }
    for (const QString& path : missing) {
        // A missing file matters only for a name an image shows, and only when no copy failure was
        // recorded first.
        if (copyFailure.isEmpty() && shown.contains(QFileInfo(path).fileName()))
            copyFailure = fileCopyFailed(path, FileFailure::systemReason(ENOENT));
    }

    // A name the list does not cover is this document's own picture only
    // when the elements came from this document.
    const bool sameDocument = !document.identity.isNull()
        && mime.data(ComicClipboard::kDocumentFormat) == document.identity.toString(QUuid::WithoutBraces).toUtf8();
    // A name in relink takes the chosen picture; a name the document already uses but the list did
    // not cover keeps that picture only for the same document, else is renamed to a free name.
    // Other names are left as they are.
    for (CSElement* element : treeOf(elements)) {
        if (element->elementKind() != CSElementKind::Image)
            continue;
        auto* image = static_cast<CSImageElement*>(element);
        const auto found = relink.find(image->imageName());
        if (found != relink.end()) {
            image->relinkPicture(found->second);
        } else if (PAImage* known = comic->pictureNamed(image->imageName())) {
            if (sameDocument) {
                image->relinkPicture(known);
            } else {
                const QString unused = DocumentPackage::storablePictureName(image->imageName(), taken);
                taken.insert(unused);
                image->renamePicture(unused);
            }
        }
    }

    {
        // One undo group spans every addition, on the document's manager when set, else the
        // page's.
        ScopedUndoGroup group(document.undoManager ? document.undoManager : target.page->undoManager());
        std::vector<CSElement*> unused;
        for (CSElement* element : elements) {
            element->setLocked(false);
            target.page->addChild(element);
            // An element the page did not take in (index below 0) is destroyed at the end rather
            // than selected.
            if (target.page->indexOfChild(element) < 0) {
                unused.push_back(element);
                continue;
            }
            result.selection.push_back(element);
            // Dependants are added to the page unlocked beside their element but are not selected.
            if (element->adoptsDependants())
                for (CSElement* part : element->dependants()) {
                    part->setLocked(false);
                    target.page->addChild(part);
                }
        }
        if (!unused.empty())
            CSElementBlock::destroy(unused);
    }
    // If the page took none, the outcome is Refused with the refusal message; otherwise any
    // recorded copy failure rides along.
    result.outcome = result.selection.empty() ? PasteResult::Outcome::Refused : PasteResult::Outcome::Elements;
    if (result.selection.empty())
        result.message = refused;
    else
        result.message = copyFailure;
    // A single pasted element lets the caller run the style paste.
    result.runPasteStyle = result.selection.size() == 1;
    return result;
}

// The encoded bytes of a bitmap on the clipboard: a lossless form first; a
// picture only offered decoded is encoded as PNG.
QByteArray bitmapBytes(const QMimeData& mime, QString* extension)
{
    // Formats are tried in kBitmapFormats order; an empty or oversized entry is skipped in favour
    // of the next.
    for (const char* format : kBitmapFormats) {
        const QString name = QLatin1String(format);
        if (!mime.hasFormat(name))
            continue;
        const QByteArray bytes = mime.data(name);
        if (bytes.isEmpty() || bytes.size() > ComicClipboard::kMaxPictureFileBytes)
            continue;
        // The text after "image/" becomes the extension, with jpeg shortened: "image/jpeg" gives
        // ".jpg", "image/png" gives ".png".
        const QString suffix = name.mid(6);
        *extension = QLatin1Char('.') + (suffix == QLatin1String("jpeg") ? QStringLiteral("jpg") : suffix);
        return bytes;
    }
    if (mime.hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime.imageData());
        // Decoded images above PAImage::kMaxPixels are refused before encoding; the product is
        // taken in 64 bits so it cannot overflow int.
        if (image.isNull() || qint64(image.width()) * image.height() > PAImage::kMaxPixels)
            return {};
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return {};
        *extension = QStringLiteral(".png");
        return bytes;
    }
    return {};
}

// Step 2: a bitmap becomes a new picture element.
PasteResult pasteBitmap(const QMimeData& mime, const PasteTarget& target, const ClipboardDocument& document)
{
    PasteResult result;
    QString extension;
    const QByteArray bytes = bitmapBytes(mime, &extension);
    // No usable bitmap leaves the default outcome, Nothing.
    if (bytes.isEmpty())
        return result;

    const QString images = imagesFolder(document);
    // "clipboard" plus the extension is passed only for its suffix, so the stored name is Image_
    // followed by counter and seconds, with that extension.
    const QString name = ComicClipboard::generatedPictureName(QStringLiteral("clipboard") + extension,
                                                              QDateTime::currentSecsSinceEpoch(),
                                                              takenPictureNames(document));
    const QString stored = images + u'/' + name;
    QString reason;
    // On failure any partial file is removed, and an empty reason is reported as access denied.
    if (!makeFolder(images, &reason) || !PAImage::writeEncodedFile(bytes, stored, &reason)) {
        result.outcome = PasteResult::Outcome::Refused;
        result.message = fileCopyFailed(name, reason.isEmpty() ? FileFailure::systemReason(EACCES) : reason);
        QFile::remove(stored);
        return result;
    }
    const RefPtr<PAImage> picture(new PAImage(stored, false));
    picture->setStoredInPackage(true);
    // The written file must load as a picture, else it is removed and the paste refused; nothing
    // has entered the document yet.
    if (!PAImage::ok(picture->loadFromFile(stored)) || !picture->isLoaded()) {
        QFile::remove(stored);
        result.outcome = PasteResult::Outcome::Refused;
        result.message = localizedString(u"$PasteRefused"_key);
        return result;
    }

    CSElement* panel = nullptr;
    // Exactly one selected panel takes the picture as a clipped child filling its rotated bounds;
    // otherwise it is centred on the page at its own size: a 200 by 100 picture on a 600 by 800
    // page lands at 200, 350.
    if (target.selection.size() == 1 && target.selection.front()->isPanel())
        panel = target.selection.front();
    {
        ScopedUndoGroup group(document.undoManager ? document.undoManager : target.page->undoManager());
        document.comic->addPicture(picture.get());
        CSImageElement* image = nullptr;
        if (panel) {
            image = new CSImageElement(panel->rotatedBounds());
            image->setClipSource(panel);
            panel->addChild(image);
            result.panel = panel;
        } else {
            const Size page = target.page->frame().size;
            const Size size = picture->size();
            image = new CSImageElement(
                Rect(page.width / 2 - size.width / 2, page.height / 2 - size.height / 2, size.width, size.height));
            target.page->addChild(image);
        }
        image->setPicture(picture.get());
        result.selection.push_back(image);
    }
    result.outcome = PasteResult::Outcome::Picture;
    result.sound = kNewPhotoSound;
    result.picture = picture.get();
    return result;
}

} // namespace

PasteResult ComicClipboard::paste(const QMimeData& mime, const PasteTarget& target, const ClipboardDocument& document)
{
    // Without a page or comic the default result, Nothing, comes back.
    if (!target.page || !document.comic)
        return {};
    // Element data wins even when a bitmap is also offered; a refusal there does not fall back to
    // the bitmap.
    if (mime.hasFormat(kElementFormat))
        return pasteElements(mime, target, document);
    return pasteBitmap(mime, target, document);
}

// --- Importing files ---------------------------------------------------------------------

QString ComicClipboard::generatedPictureName(const QString& sourcePath, qint64 seconds, const QSet<QString>& taken)
{
    const QString suffix = QFileInfo(sourcePath).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // Counter and seconds are joined with no separator: at second 500 with ".png" the tries are
    // Image_0500.png, then Image_1500.png, and so on.
    for (qint64 counter = 0;; ++counter) {
        const QString name = QStringLiteral("Image_") + QString::number(counter) + QString::number(seconds) + extension;
        if (!taken.contains(name))
            return name;
    }
}

bool ComicClipboard::importPictureFile(PAImage* picture, bool keepName, const ClipboardDocument& document,
                                       QString* message)
{
    // Fails with no message when there is no picture, comic or working folder.
    if (!picture || !document.comic || document.workingFolder.isEmpty())
        return false;
    const QString source = picture->sourcePath();
    const QString images = imagesFolder(document);
    const QSet<QString> taken = takenPictureNames(document);
    // Both naming routes check against taken, so the target is neither a table entry nor a listed
    // file yet.
    const QString name = keepName
        ? DocumentPackage::storablePictureName(QFileInfo(source).fileName(), taken)
        : generatedPictureName(source, QDateTime::currentSecsSinceEpoch(), taken);
    const QString target = images + u'/' + name;
    QString reason;
    bool copied = false;
    if (makeFolder(images, &reason))
        copied = copyToNewFile(source, target, kMaxPictureFileBytes, &reason);
    if (!copied) {
        if (message)
            *message = fileCopyFailed(source, reason);
        return false;
    }
    // The picture is re-pointed only after a successful copy, so on failure it is unchanged.
    picture->setSourcePath(target);
    picture->setCacheName(name);
    picture->setStoredInPackage(true);
    return true;
}
