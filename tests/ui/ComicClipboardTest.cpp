// Copy and paste of elements and pictures through QMimeData: what arrives is
// what left, bad data from other programs adds nothing, pictures never
// replace one another, and picture files enter the document only whole.

#include "mainview/ClipboardCodecs.h"
#include "mainview/ComicClipboard.h"

#include "ArchiveWriter.h"
#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSElementBlock.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSSFXElement.h"
#include "CSSpeechElement.h"
#include "CSStylesheet.h"
#include "CSTail.h"
#include "DocumentPackage.h"
#include "PAFont.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "Resources.h"
#include "TemporaryRoot.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The interface texts, so that messages name their files.
class Texts : public ::testing::Environment
{
public:
    // Runs once, before the first test of the program and outside any fixture, so every test sees
    // the interface texts already loaded.
    void SetUp() override { initializeResources(); }
};
// Registering at namespace scope makes the call happen during static initialization, before the
// test runner starts. Google Test takes ownership of the environment, so the pointer is kept only
// to give the call a place to run.
const auto* const kTexts = ::testing::AddGlobalTestEnvironment(new Texts);

// Fills a solid RGB32 image of the given size, creates any missing parent folders, and saves it in
// the format Qt picks from the file's suffix. It uses EXPECT rather than ASSERT because ASSERT
// cannot be used in a function that returns a value. It returns the path so callers can write and
// name the file in one expression.
QString writePicture(const QString& path, QColor colour, int width = 24, int height = 16)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path));
    return path;
}

QStringList filesIn(const QString& folder)
{
    // Lists only plain files, hidden ones included, so a dot-file such as ".filler" is counted.
    // They are sorted by name, so two listings of the same contents compare equal. A folder that
    // does not exist gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Each test gets a fresh temporary folder, a temporary root inside it, and two independent
// documents: source, which is copied from, and target, which is pasted into.
class ComicClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Some tests call SetUp again inside a loop to start each round clean. The documents are
        // released before root is replaced because they were constructed from *root.
        target.reset();
        source.reset();
        place = TestEnvironment::makeTempFolder(QStringLiteral("clipboard"));
        root.reset(TemporaryRoot::makeForTesting(place + QStringLiteral("/temp")));
        // An ASSERT failing in SetUp ends the test before its body runs, so no test works on an
        // invalid root.
        ASSERT_TRUE(root->isValid());
        source = makeDocument();
        target = makeDocument();
    }

    std::unique_ptr<DocumentPackage> makeDocument()
    {
        auto document = std::make_unique<DocumentPackage>(*root);
        // Every document is a 400 by 300 comic with two pages. The second page lets the round-trip
        // test paste onto page 1 of the target while page 0 stays untouched.
        auto* comic = new CSComic(Size{400, 300});
        comic->addPage(new CSPage);
        comic->addPage(new CSPage);
        document->setComic(comic);
        return document;
    }

    static ClipboardDocument clipboardOf(DocumentPackage& document)
    {
        ClipboardDocument clip;
        clip.comic = document.comic();
        clip.workingFolder = document.workingFolder();
        // A name-based (version 5) UUID is deterministic. Calling clipboardOf twice for the same
        // document gives the same identity, while documents with different numbers get different
        // ones. Copy and paste rely on this to tell whether the clipboard came from the same
        // document.
        clip.identity = QUuid::createUuidV5(QUuid(), QString::number(document.documentNumber()));
        clip.displayName = QStringLiteral("Untitled");
        clip.undoManager = &document.undoManager();
        return clip;
    }

    // Returns the page at index, the first page by default, with no range check. Every fixture
    // document has exactly pages 0 and 1.
    static CSPage* page(DocumentPackage& document, int index = 0) { return document.comic()->pageAt(index); }

    // A picture of the document, as a dropped file becomes one.
    PAImage* importedPicture(DocumentPackage& document, const QString& path)
    {
        // The result is returned even when it is null, so the test records a failure but goes on.
        // Callers hand the pointer straight to setPicture.
        PAImage* picture = document.importPicture(path);
        EXPECT_NE(picture, nullptr);
        return picture;
    }

    CSCell* panelWithPicture(DocumentPackage& document, const Rect& frame, const QString& picturePath)
    {
        // The panel goes on page 0. The image element gets the panel's own frame, is clipped by
        // the panel, and becomes the panel's only child. Its picture is set last, after the image
        // already sits in the panel.
        auto* panel = new CSCell(frame);
        page(document)->addChild(panel);
        auto* image = new CSImageElement(frame);
        image->setClipSource(panel);
        panel->addChild(image);
        image->setPicture(importedPicture(document, picturePath));
        return panel;
    }

    CSSpeechElement* balloon(DocumentPackage& document)
    {
        CSPage* p = page(document);
        // The balloon starts with a small placeholder frame. The round-trip and tail tests compare
        // the pasted balloon's frame with this original's, whatever the balloon element makes of
        // it once its parts are added.
        auto* balloon = new CSSpeechElement(Rect(0, 0, 10, 10));
        p->addChild(balloon);
        auto* first = new CSBubble(Rect(200, 40, 80, 50), balloon);
        auto* second = new CSBubble(Rect(290, 60, 70, 40), balloon);
        auto* tail = new CSTail(Point{190, 120});
        // Each bubble and the tail are added both as children of the balloon and as children of
        // the page. One balloon therefore leaves four elements on the page: the balloon, two
        // bubbles and the tail. The round-trip case counts 4 for this reason, and the tail test
        // expects four page children.
        for (CSElement* part : std::initializer_list<CSElement*>{first, second, tail}) {
            balloon->addChild(part);
            p->addChild(part);
        }
        // Only the first bubble gets text. Tests that expect "Hello there" as the copied plain
        // text depend on the second bubble being empty unless they fill it themselves.
        first->setText(CAttributedString(QStringLiteral("Hello there")));
        return balloon;
    }

    PasteResult pasteInto(DocumentPackage& document, const QMimeData& mime, std::vector<CSElement*> selection = {},
                          int pageIndex = 0)
    {
        PasteTarget where;
        where.page = page(document, pageIndex);
        where.selection = std::move(selection);
        // Every paste in the fixture goes through clipboardOf of the same document it lands in, so
        // source and target keep separate identities, folders and undo histories.
        return ComicClipboard::paste(mime, where, clipboardOf(document));
    }

    QString imagesOf(DocumentPackage& document)
    {
        // Imported and pasted pictures are stored in this subfolder of the working folder. The
        // tests compare file bytes and file listings there.
        return document.workingFolder() + QStringLiteral("/Images");
    }

    // The test's own temporary folder. Source pictures and the temporary root are placed below it.
    QString place;
    std::unique_ptr<TemporaryRoot> root;
    // The document that elements are built in and copied from.
    std::unique_ptr<DocumentPackage> source;
    // The document that pastes land in. Its page children, pictures and undo stack are checked
    // after each paste.
    std::unique_ptr<DocumentPackage> target;
};

// What a paste added to a page, told apart from what was there.
std::vector<CSElement*> addedSince(const std::vector<CSElement*>& before, const CSPage* page)
{
    // Collects, in page order, the page's children that were not in before. A linear search for
    // each child is enough for the few elements a test holds.
    std::vector<CSElement*> added;
    for (CSElement* element : page->children())
        if (std::find(before.begin(), before.end(), element) == before.end())
            added.push_back(element);
    return added;
}

void expectSameFrame(const CSElement* a, const CSElement* b)
{
    // Compares the four coordinates one by one with float tolerance, so a failure shows which
    // coordinate differs.
    EXPECT_FLOAT_EQ(a->frame().x(), b->frame().x());
    EXPECT_FLOAT_EQ(a->frame().y(), b->frame().y());
    EXPECT_FLOAT_EQ(a->frame().width(), b->frame().width());
    EXPECT_FLOAT_EQ(a->frame().height(), b->frame().height());
}

// --- Round trips ------------------------------------------------------------------------

TEST_F(ComicClipboardTest, EveryKindArrivesInAnotherDocumentWhereItWas)
{
    // The two pictures differ in colour and size, so the byte comparison below would catch a
    // picture that was swapped for the other.
    const QString red = writePicture(place + QStringLiteral("/sources/red.png"), Qt::red);
    const QString blue = writePicture(place + QStringLiteral("/sources/blue.png"), Qt::blue, 30, 30);

    struct Case
    {
        // Printed through SCOPED_TRACE, so a failing assertion names its case.
        const char* name;
        // Builds the selection in the source document; returns it.
        std::function<std::vector<CSElement*>()> build;
        // Top-level elements and parts the paste must add to the page.
        size_t added;
    };
    // Every case builds on page 0 of source, which keeps what earlier cases left, and pastes onto
    // page 1 of target. There each paste is undone before the next case, so "before" is the same
    // empty page each round.
    const Case cases[] = {
        {"panel with its picture",
         [&] { return std::vector<CSElement*>{panelWithPicture(*source, Rect(10, 10, 120, 90), red)}; }, 1},
        {"loose picture",
         [&] {
             auto* image = new CSImageElement(Rect(150, 150, 40, 40));
             page(*source)->addChild(image);
             image->setPicture(importedPicture(*source, blue));
             return std::vector<CSElement*>{image};
         },
         1},
        {"balloon with two bubbles and a tail", [&] { return std::vector<CSElement*>{balloon(*source)}; }, 4},
        {"caption clipped into a panel of the set",
         [&] {
             auto* panel = new CSCell(Rect(10, 150, 100, 100));
             page(*source)->addChild(panel);
             auto* caption = new CSCaptionElement(Rect(20, 160, 60, 30));
             page(*source)->addChild(caption);
             // The panel and the caption are both selected, so the copy's clip source must be the
             // pasted panel, which is the first of the two pasted elements.
             caption->setClipSource(panel);
             return std::vector<CSElement*>{panel, caption};
         },
         2},
        {"caption clipped into a panel left behind",
         [&] {
             auto* panel = new CSCell(Rect(200, 150, 100, 100));
             page(*source)->addChild(panel);
             auto* caption = new CSCaptionElement(Rect(210, 160, 60, 30));
             page(*source)->addChild(caption);
             // Only the caption is selected, so the paste has to drop the clip source rather than
             // point at a panel in another document.
             caption->setClipSource(panel);
             return std::vector<CSElement*>{caption};
         },
         1},
        {"lettering",
         [&] {
             auto* lettering = new CSSFXElement(QStringLiteral("BOOM"), PAFont::fontWithFamily(QStringLiteral("Comic Neue"), 36, false, true), Rect(50, 50, 80, 40));
             page(*source)->addChild(lettering);
             return std::vector<CSElement*>{lettering};
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CSElement*> selection = c.build();
        // Copies the selection from source. ok() with a message tells why a copy failed.
        const CopyResult copied = ComicClipboard::copy(selection, clipboardOf(*source));
        ASSERT_TRUE(copied.ok()) << copied.message.toStdString();

        CSPage* into = page(*target, 1);
        const std::vector<CSElement*> before = into->children();
        const PasteResult pasted = pasteInto(*target, *copied.mime, {}, 1);
        // Uses ASSERT so that a refused paste ends the case before the loop below indexes into an
        // empty selection.
        ASSERT_EQ(pasted.outcome, PasteResult::Outcome::Elements) << pasted.message.toStdString();
        EXPECT_TRUE(pasted.message.isEmpty()) << pasted.message.toStdString();
        const std::vector<CSElement*> added = addedSince(before, into);
        EXPECT_EQ(added.size(), c.added);
        ASSERT_EQ(pasted.selection.size(), selection.size());
        // The paste style is applied only when exactly one element was copied. It is true for the
        // single-element cases and false for the panel-plus-caption case.
        EXPECT_EQ(pasted.runPasteStyle, selection.size() == 1);
        // pasted.selection is matched to the original selection by index. In the two-element case
        // both lists run panel then caption, so copies and originals pair up in that order.
        for (size_t i = 0; i < selection.size(); ++i) {
            const CSElement* original = selection[i];
            const CSElement* copy = pasted.selection[i];
            EXPECT_EQ(copy->elementKind(), original->elementKind());
            expectSameFrame(copy, original);
            EXPECT_FALSE(copy->isLocked());
            EXPECT_EQ(copy->childCount(), original->childCount());
            // Parts stand on the page too.
            for (const CSElement* part : copy->dependants())
                EXPECT_GE(into->indexOfChild(part), 0);
            // A clip source comes along only when it was copied too.
            const bool sourceCopied = original->clipSource()
                && std::find(selection.begin(), selection.end(), original->clipSource()) != selection.end();
            // sourceCopied is true only in the "caption clipped into a panel of the set" case. The
            // caption whose panel stayed behind must arrive with no clip source.
            EXPECT_EQ(copy->clipSource() != nullptr, sourceCopied);
            if (sourceCopied) {
                // pasted.selection[0] is the copied panel, because the panel precedes the caption
                // in the selection.
                EXPECT_EQ(copy->clipSource(), pasted.selection[0]);
            }
            // Pictures are the target's, with the source's bytes.
            for (int k = 0; k < copy->childCount() + 1; ++k) {
                // k = 0 checks the element itself and k from 1 to childCount checks its children
                // in order. For the panel with its picture, childCount is 1, so k = 1 reaches the
                // image inside it.
                const CSElement* shown = k == 0 ? copy : copy->childAt(k - 1);
                const CSElement* was = k == 0 ? original : original->childAt(k - 1);
                if (shown->elementKind() != CSElementKind::Image)
                    continue;
                // The image's picture must be registered in the target comic under the image's
                // picture name, not left pointing into source.
                PAImage* picture = target->comic()->pictureNamed(shown->pictureName());
                ASSERT_NE(picture, nullptr);
                EXPECT_EQ(shown->picture(), picture);
                // The names may differ between the two documents, but the stored bytes must not.
                EXPECT_EQ(readFile(imagesOf(*target) + u'/' + shown->pictureName()),
                          readFile(imagesOf(*source) + u'/' + was->pictureName()));
            }
        }
        // One undo takes the whole paste back.
        target->undoManager().undo();
        // A single undo has to remove every element the paste added, parts included, leaving the
        // children list equal to the snapshot.
        EXPECT_EQ(into->children(), before);
    }
}

TEST_F(ComicClipboardTest, CopyingATailPastesItsWholeBalloonAtTheSameCoordinates)
{
    // Only the tail is copied, yet the copy is widened to the balloon that owns it.
    CSSpeechElement* original = balloon(*source);
    CSTail* tail = original->tails().front();
    const CopyResult copied = ComicClipboard::copy({tail}, clipboardOf(*source));
    ASSERT_TRUE(copied.ok());
    // copied.elements reports what was really copied: the balloon, not the tail that was picked.
    EXPECT_EQ(copied.elements, std::vector<CSElement*>{original});
    EXPECT_EQ(copied.mime->text(), QStringLiteral("Hello there"));

    const PasteResult pasted = pasteInto(*target, *copied.mime);
    ASSERT_EQ(pasted.selection.size(), 1u);
    auto* copy = dynamic_cast<CSSpeechElement*>(pasted.selection.front());
    ASSERT_NE(copy, nullptr);
    expectSameFrame(copy, original);
    ASSERT_EQ(copy->subBalloons().size(), 2u);
    ASSERT_EQ(copy->tails().size(), 1u);
    expectSameFrame(copy->subBalloons()[1], original->subBalloons()[1]);
    // The tail keeps its point on the page, not just its place relative to the balloon.
    EXPECT_EQ(copy->tails()[0]->frame().origin, tail->frame().origin);
    // Four page children: the balloon, its two bubbles and its tail. Target page 0 was empty
    // before the paste.
    EXPECT_EQ(page(*target)->childCount(), 4);
}

TEST_F(ComicClipboardTest, ElementsArriveInTheirStackingOrderWhateverOrderTheyWerePicked)
{
    auto* back = new CSCaptionElement(Rect(10, 10, 50, 30));
    auto* front = new CSCaptionElement(Rect(20, 20, 50, 30));
    page(*source)->addChild(back);
    page(*source)->addChild(front);
    // The elements are picked front first, against their stacking order.
    const CopyResult copied = ComicClipboard::copy({front, back}, clipboardOf(*source));
    ASSERT_TRUE(copied.ok());
    // The copy sorts them by their order on the page, so back, which was added first, comes before
    // front.
    EXPECT_EQ(copied.elements, (std::vector<CSElement*>{back, front}));
    const PasteResult pasted = pasteInto(*target, *copied.mime);
    ASSERT_EQ(pasted.selection.size(), 2u);
    // On the empty target page the pasted elements take indices 0 and 1 in that same order.
    expectSameFrame(page(*target)->childAt(0), back);
    expectSameFrame(page(*target)->childAt(1), front);
}

TEST_F(ComicClipboardTest, TheWordsGoAlongAsPlainText)
{
    auto* caption = new CSCaptionElement(Rect(10, 10, 80, 30));
    page(*source)->addChild(caption);
    caption->setText(CAttributedString(QStringLiteral("Meanwhile")));
    auto* lettering = new CSSFXElement(QStringLiteral("BOOM"),
                                       PAFont::fontWithFamily(QStringLiteral("Comic Neue"), 36, false, true),
                                       Rect(100, 100, 80, 40));
    page(*source)->addChild(lettering);
    CSSpeechElement* words = balloon(*source);
    words->subBalloons()[1]->setText(CAttributedString(QStringLiteral("Over here!")));
    const CopyResult copied = ComicClipboard::copy({caption, lettering, words}, clipboardOf(*source));
    ASSERT_TRUE(copied.ok());
    // The texts are joined by newlines in stacking order: the caption, then the lettering, then
    // the balloon's bubbles in their own order.
    EXPECT_EQ(copied.mime->text(), QStringLiteral("Meanwhile\nBOOM\nHello there\nOver here!"));
}

TEST_F(ComicClipboardTest, OneElementCarriesItsStyleAndEveryCopyTheDocumentAndAPicture)
{
    auto* caption = new CSCaptionElement(Rect(20, 20, 100, 40));
    page(*source)->addChild(caption);
    const ClipboardDocument document = clipboardOf(*source);
    // The third argument is the pixel ratio for the drawn picture, 2 here.
    const CopyResult one = ComicClipboard::copy({caption}, document, 2.0);
    ASSERT_TRUE(one.ok());
    // The style format is present only when exactly one element is copied. The second copy below,
    // of two captions, lacks it.
    EXPECT_TRUE(one.mime->hasFormat(QStringLiteral("PAStyleTypePboardType")));
    EXPECT_EQ(one.mime->data(QStringLiteral("PADocumentPboardType")),
              document.identity.toString(QUuid::WithoutBraces).toUtf8());
    const QImage drawn = qvariant_cast<QImage>(one.mime->imageData());
    ASSERT_FALSE(drawn.isNull());
    // Zoom 1 at a pixel ratio of 2, transparent around the caption.
    EXPECT_GE(drawn.width(), 200);
    EXPECT_LE(drawn.width(), 240);
    // The top-left pixel lies outside the caption, so it must be fully transparent.
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);

    auto* other = new CSCaptionElement(Rect(200, 20, 100, 40));
    page(*source)->addChild(other);
    const CopyResult two = ComicClipboard::copy({caption, other}, document);
    ASSERT_TRUE(two.ok());
    EXPECT_FALSE(two.mime->hasFormat(QStringLiteral("PAStyleTypePboardType")));
    EXPECT_TRUE(two.mime->hasFormat(QStringLiteral("PADocumentPboardType")));
}

TEST_F(ComicClipboardTest, TheCopiedPictureShowsTheElementsOnTransparency)
{
    const QString red = writePicture(place + QStringLiteral("/sources/red.png"), Qt::red, 60, 40);
    // The panel is 150 by 100 at (20, 20), and its picture is a 60 by 40 red image.
    CSCell* panel = panelWithPicture(*source, Rect(20, 20, 150, 100), red);
    CSSpeechElement* words = balloon(*source);
    const CopyResult copied = ComicClipboard::copy({panel, words}, clipboardOf(*source));
    ASSERT_TRUE(copied.ok());
    // Converting to ARGB32 makes pixel() give straight alpha and colour, whatever format the
    // clipboard image came in.
    const QImage drawn = qvariant_cast<QImage>(copied.mime->imageData()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(drawn.isNull());
    // The picture is also saved to the screenshot folder for a person to look at. Nothing is
    // checked on the saved file.
    QDir().mkpath(QStringLiteral(PANELORA_SCREENSHOT_DIR));
    drawn.save(QStringLiteral(PANELORA_SCREENSHOT_DIR "/copied-panel-and-balloon.png"));
    // The panel's picture where the panel was, nothing between the two.
    const QRgb inPanel = drawn.pixel(80 - 15, 70 - 15);
    // The sampled pixel must be opaque and clearly red, the colour of the panel's picture. The
    // bottom-right corner of the drawn picture, beyond both elements, must stay fully transparent.
    EXPECT_EQ(qAlpha(inPanel), 255);
    EXPECT_GT(qRed(inPanel), 200);
    EXPECT_LT(qBlue(inPanel), 60);
    EXPECT_EQ(qAlpha(drawn.pixel(drawn.width() - 1, drawn.height() - 1)), 0);
}

TEST_F(ComicClipboardTest, AHugeSelectionIsDrawnAtMost4096PixelsASide)
{
    // At a pixel ratio of 2, a caption 9000 wide would need 18000 pixels, so the drawing must be
    // scaled down until neither side exceeds kMaxBitmapSide.
    auto* wide = new CSCaptionElement(Rect(0, 0, 9000, 50));
    page(*source)->addChild(wide);
    const CopyResult copied = ComicClipboard::copy({wide}, clipboardOf(*source), 2.0);
    ASSERT_TRUE(copied.ok());
    const QImage drawn = qvariant_cast<QImage>(copied.mime->imageData());
    EXPECT_LE(drawn.width(), ComicClipboard::kMaxBitmapSide);
    EXPECT_LE(drawn.height(), ComicClipboard::kMaxBitmapSide);
}

TEST_F(ComicClipboardTest, APictureHeldOnlyInMemoryIsWrittenIntoTheDocumentFirst)
{
    QImage pixels(10, 10, QImage::Format_RGB32);
    pixels.fill(Qt::green);
    const RefPtr<PAImage> memory(new PAImage(pixels));
    // The picture exists only as pixels in memory and is registered in the comic without any file
    // behind it.
    ASSERT_TRUE(source->comic()->addPicture(memory.get()));
    auto* image = new CSImageElement(Rect(10, 10, 10, 10));
    page(*source)->addChild(image);
    image->setPicture(memory.get());

    const CopyResult copied = ComicClipboard::copy({image}, clipboardOf(*source));
    ASSERT_TRUE(copied.ok());
    // Decodes the picture list with at most 10 entries of at most 4096 characters each. The copy
    // must have written the picture into the source's Images folder and listed that file.
    const auto paths = ClipboardCodecs::decodePictureList(copied.mime->data(ComicClipboard::kPictureFormat), 10, 4096);
    ASSERT_TRUE(paths && paths->size() == 1);
    EXPECT_EQ(QFileInfo(paths->front()).absolutePath(), imagesOf(*source));
    EXPECT_TRUE(QFileInfo(paths->front()).isFile());
}

// --- Pictures of the same name ----------------------------------------------------------

TEST_F(ComicClipboardTest, SameNameKeepsBothPicturesUnlessTheBytesAreEqual)
{
    // Runs the scenario twice. SetUp is called again at the start of each round, so both rounds
    // begin with fresh folders and documents.
    for (const bool sameBytes : {false, true}) {
        SCOPED_TRACE(sameBytes ? "same bytes" : "different bytes");
        SetUp();
        // Two cameras' first photograph.
        const QString a = writePicture(place + QStringLiteral("/cameraA/IMG_0001.jpg"), Qt::red);
        // When sameBytes is true, b is a itself, so the target's earlier picture and the pasted
        // one hold identical bytes.
        const QString b = sameBytes ? a : writePicture(place + QStringLiteral("/cameraB/IMG_0001.jpg"), Qt::blue);
        // A file pasted earlier: imported under its own name, then registered.
        const RefPtr<PAImage> mineRef(new PAImage(b, false));
        // With true, importPictureFile keeps the file's own name, as the assertion on the next
        // line requires. The target's Images folder now holds IMG_0001.jpg made from b.
        PAImage* mine = mineRef.get();
        ASSERT_TRUE(ComicClipboard::importPictureFile(mine, true, clipboardOf(*target)));
        ASSERT_EQ(mine->cacheName(), QStringLiteral("IMG_0001.jpg"));
        ASSERT_TRUE(target->comic()->addPicture(mine));
        auto* existing = new CSImageElement(Rect(0, 0, 20, 20));
        page(*target)->addChild(existing);
        existing->setPicture(mine);

        const RefPtr<PAImage> theirsRef(new PAImage(a, false));
        PAImage* theirs = theirsRef.get();
        // The source gets its own IMG_0001.jpg made from a, under the same name as the target's.
        ASSERT_TRUE(ComicClipboard::importPictureFile(theirs, true, clipboardOf(*source)));
        ASSERT_TRUE(source->comic()->addPicture(theirs));
        auto* image = new CSImageElement(Rect(30, 30, 20, 20));
        page(*source)->addChild(image);
        image->setPicture(theirs);

        const CopyResult copied = ComicClipboard::copy({image}, clipboardOf(*source));
        ASSERT_TRUE(copied.ok());
        // Snapshot of the target's existing file, used to show the paste never overwrites it.
        const QByteArray before = readFile(imagesOf(*target) + QStringLiteral("/IMG_0001.jpg"));
        const PasteResult pasted = pasteInto(*target, *copied.mime);
        ASSERT_EQ(pasted.outcome, PasteResult::Outcome::Elements);
        const CSElement* copy = pasted.selection.front();

        // The earlier file and the element that shows it are untouched, whichever round this is.
        EXPECT_EQ(readFile(imagesOf(*target) + QStringLiteral("/IMG_0001.jpg")), before);
        EXPECT_EQ(existing->picture(), mine);
        // The pasted element's stored file must hold a's bytes, under whatever name the paste
        // chose.
        EXPECT_EQ(readFile(imagesOf(*target) + u'/' + copy->pictureName()), readFile(a));
        // Equal bytes reuse the existing picture, so there is one picture. Different bytes get a
        // new name, so the target holds two.
        if (sameBytes) {
            EXPECT_EQ(copy->picture(), mine);
            EXPECT_EQ(target->comic()->pictures().size(), 1u);
        } else {
            EXPECT_NE(copy->pictureName(), QStringLiteral("IMG_0001.jpg"));
            EXPECT_EQ(target->comic()->pictures().size(), 2u);
        }
    }
}

// --- Refused data -----------------------------------------------------------------------

QByteArray blockOf(const std::vector<const CSElement*>& elements) { return CSElementBlock::write(elements); }

TEST_F(ComicClipboardTest, DamagedElementBlocksAreRefusedWithNothingAdded)
{
    auto* caption = new CSCaptionElement(Rect(10, 10, 50, 30));
    page(*source)->addChild(caption);
    // A block the reader accepts. The damaged cases below are derived from it, and the end of the
    // test pastes it to show the refusals come from the damage alone.
    const QByteArray good = blockOf({caption});

    // A chain of elements deeper than any reader goes; the reader itself
    // refuses it, whatever kind stands at the top.
    QByteArray deep;
    {
        // A root element plus 300 nested ones, making 301 levels deep.
        std::vector<CSElement*> chain{new CSElement(Rect(0, 0, 10, 10))};
        for (int i = 0; i < 300; ++i) {
            auto* inner = new CSElement(Rect(0, 0, 10, 10));
            chain.back()->addChild(inner);
            chain.push_back(inner);
        }
        // chain[299] holds chain[300] as its only child, which confirms the nesting was built all
        // the way down.
        ASSERT_EQ(chain[299]->childCount(), 1);
        deep = blockOf({chain.front()});
        // The chain is only needed to write the block. destroyTree frees it before the block is
        // used.
        CSElement::destroyTree(chain.front());
        // Reading the block on its own already yields nothing, before any paste is tried.
        EXPECT_TRUE(CSElementBlock::read(deep).empty());
    }
    // A count of one followed by a class name the reader does not know.
    ArchiveWriter wrongTag;
    wrongTag.writeUInt32(1);
    wrongTag.writeString(QStringLiteral("NoSuchClass"));
    // A count of one followed by a real archived object that is not an element.
    ArchiveWriter notAnElement;
    notAnElement.writeUInt32(1);
    notAnElement.writeObject(source->comic()->stylesheet());
    // These objects live on the stack and are only written out. A page, a lone tail and a lone
    // bubble must each be refused as clipboard content.
    CSPage standalonePage;
    CSTail looseTail(Point{5, 5});
    CSBubble looseBubble;

    std::vector<const CSElement*> tooMany;
    // kMaxElements + 1 entries, all the same caption. This is one more than the limit.
    for (int i = 0; i < int(ComicClipboard::kMaxElements) + 1; ++i)
        tooMany.push_back(caption);

    // "count beyond the bytes" swaps the first four bytes, where the count stands, for a larger
    // count than the rest of the data holds. "oversized" is one byte over kMaxElementBlockBytes.
    const struct
    {
        const char* name;
        QByteArray block;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() - 1)},
        {"half", good.left(good.size() / 2)},
        {"a byte too many", good + '\0'},
        {"count beyond the bytes", QByteArray::fromHex("05000000") + good.mid(4)},
        {"oversized", QByteArray(ComicClipboard::kMaxElementBlockBytes + 1, '\1')},
        {"unknown tag", wrongTag.data()},
        {"a stylesheet", notAnElement.data()},
        {"a page", blockOf({&standalonePage})},
        {"a tail alone", blockOf({&looseTail})},
        {"a bubble alone", blockOf({&looseBubble})},
        {"deeply nested", deep},
        {"more than 10000 elements", blockOf(tooMany)},
    };
    // Snapshot of the target page and of its picture count. Every refused case must leave both
    // unchanged.
    const std::vector<CSElement*> before = page(*target)->children();
    const size_t pictures = target->comic()->pictures().size();
    // Each case must give Refused with a message, add no element and no picture, and leave nothing
    // on the undo stack.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData mime;
        mime.setData(ComicClipboard::kElementFormat, c.block);
        const PasteResult pasted = pasteInto(*target, mime);
        EXPECT_EQ(pasted.outcome, PasteResult::Outcome::Refused);
        EXPECT_FALSE(pasted.message.isEmpty());
        EXPECT_EQ(page(*target)->children(), before);
        EXPECT_EQ(target->comic()->pictures().size(), pictures);
        EXPECT_FALSE(target->undoManager().canUndo());
    }
    // The good block itself pastes.
    QMimeData mime;
    // The same paste with the undamaged block succeeds.
    mime.setData(ComicClipboard::kElementFormat, good);
    EXPECT_EQ(pasteInto(*target, mime).outcome, PasteResult::Outcome::Elements);
}

TEST(PictureList, RoundTripsAndRefusesWhatIsNotExactlyAList)
{
    const QStringList paths{QStringLiteral("/tmp/a.png"), QStringLiteral("/home/ü/photo 1.jpg")};
    const QByteArray bytes = ClipboardCodecs::encodePictureList(paths);
    // The first four bytes hold the path count, here 2, with the least significant byte first.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("02000000"));
    // UTF-16LE, each path ending in a newline.
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("/\0t\0", 4));
    // Decoding allows at most 10 paths of at most 100 characters each. The non-ASCII character and
    // the space must survive the round trip.
    EXPECT_EQ(ClipboardCodecs::decodePictureList(bytes, 10, 100), paths);
    // An empty list encodes and decodes to an empty list, not to a refusal.
    EXPECT_EQ(ClipboardCodecs::decodePictureList(ClipboardCodecs::encodePictureList({}), 10, 100), QStringList());

    // "truncated" drops two bytes, one UTF-16 unit, and "odd" drops one byte, leaving half a unit.
    // "too many" allows only one path where two are stored. "too long" allows 12 characters, fewer
    // than the 19 of the second path.
    const struct
    {
        const char* name;
        QByteArray bytes;
        int maxCount;
        int maxLength;
    } refused[] = {
        {"empty", QByteArray(), 10, 100},
        {"truncated", bytes.left(bytes.size() - 2), 10, 100},
        {"odd", bytes.left(bytes.size() - 1), 10, 100},
        {"trailing", bytes + QByteArray("x\0", 2), 10, 100},
        {"count too high", QByteArray::fromHex("03000000") + bytes.mid(4), 10, 100},
        {"count too low", QByteArray::fromHex("01000000") + bytes.mid(4), 10, 100},
        {"too many", bytes, 1, 100},
        {"too long", bytes, 10, 12},
        {"relative", ClipboardCodecs::encodePictureList({QStringLiteral("a.png")}), 10, 100},
        {"empty path", ClipboardCodecs::encodePictureList({QString()}), 10, 100},
        {"control character", ClipboardCodecs::encodePictureList({QStringLiteral("/a\tb.png")}), 10, 100},
        {"huge count", QByteArray::fromHex("ffffffff"), 100000, 100},
    };
    // The decoder returns an empty optional on refusal, so EXPECT_FALSE covers every case.
    for (const auto& c : refused)
        EXPECT_FALSE(ClipboardCodecs::decodePictureList(c.bytes, c.maxCount, c.maxLength)) << c.name;
}

TEST_F(ComicClipboardTest, APictureListNamingAFifoOrANonPictureAddsNothing)
{
    const QString picture = writePicture(place + QStringLiteral("/sources/ok.png"), Qt::red);
    auto* image = new CSImageElement(Rect(10, 10, 40, 40));
    page(*source)->addChild(image);
    image->setPicture(importedPicture(*source, picture));
    const CopyResult copied = ComicClipboard::copy({image}, clipboardOf(*source));
    ASSERT_TRUE(copied.ok());

    const QString fifo = place + QStringLiteral("/sources/pipe.png");
    // Creates a named pipe whose name ends in .png.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << std::strerror(errno);
    const QString text = place + QStringLiteral("/sources/notes.png");
    writeFile(text, "not a picture at all");
    const QString empty = place + QStringLiteral("/sources/empty.png");
    writeFile(empty, QByteArray());

    // A pipe, a text file, an empty file and a device are each named as the picture of a real
    // image element.
    for (const QString& bad : {fifo, text, empty, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(bad.toStdString());
        QMimeData mime;
        // The element block is the real copy's. Only the picture list is swapped for one naming
        // the bad file.
        mime.setData(ComicClipboard::kElementFormat, copied.mime->data(ComicClipboard::kElementFormat));
        mime.setData(ComicClipboard::kPictureFormat, ClipboardCodecs::encodePictureList({bad}));
        const QStringList filesBefore = filesIn(imagesOf(*target));
        const PasteResult pasted = pasteInto(*target, mime);
        EXPECT_EQ(pasted.outcome, PasteResult::Outcome::Refused);
        EXPECT_FALSE(pasted.message.isEmpty());
        // The element is left out as well, so a bad listed picture refuses the whole paste.
        EXPECT_EQ(page(*target)->childCount(), 0);
        EXPECT_TRUE(target->comic()->pictures().empty());
        EXPECT_EQ(filesIn(imagesOf(*target)), filesBefore);
    }
}

TEST_F(ComicClipboardTest, ListedPicturesNoElementShowsStayOut)
{
    auto* caption = new CSCaptionElement(Rect(10, 10, 50, 30));
    page(*source)->addChild(caption);
    const CopyResult copied = ComicClipboard::copy({caption}, clipboardOf(*source));
    ASSERT_TRUE(copied.ok());
    // A picture that is listed but that no pasted element refers to.
    const QString extra = writePicture(place + QStringLiteral("/sources/extra.png"), Qt::red);
    QMimeData mime;
    mime.setData(ComicClipboard::kElementFormat, copied.mime->data(ComicClipboard::kElementFormat));
    mime.setData(ComicClipboard::kPictureFormat, ClipboardCodecs::encodePictureList({extra}));
    // The paste succeeds, but the listed file is neither imported nor copied into the Images
    // folder.
    EXPECT_EQ(pasteInto(*target, mime).outcome, PasteResult::Outcome::Elements);
    EXPECT_TRUE(target->comic()->pictures().empty());
    EXPECT_TRUE(filesIn(imagesOf(*target)).isEmpty());
}

TEST_F(ComicClipboardTest, APictureThatIsGoneIsReportedOnceAndItsElementShowsTheMissingPicture)
{
    const QString picture = writePicture(place + QStringLiteral("/sources/gone.png"), Qt::red);
    auto* image = new CSImageElement(Rect(10, 10, 40, 40));
    page(*source)->addChild(image);
    image->setPicture(importedPicture(*source, picture));
    const CopyResult copied = ComicClipboard::copy({image}, clipboardOf(*source));
    ASSERT_TRUE(copied.ok());
    // The source window closed: its working folder is gone.
    ASSERT_TRUE(QDir(imagesOf(*source)).removeRecursively());
    // Another picture of the same name is in the target already.
    const QString other = writePicture(place + QStringLiteral("/sources/other.png"), Qt::blue);
    // The namesake is registered in the target under the pasted image's picture name, but it holds
    // other bytes.
    const RefPtr<PAImage> namesake(new PAImage(other, false));
    namesake->setCacheName(image->pictureName());
    ASSERT_TRUE(target->comic()->addPicture(namesake.get()));

    // The source's Images folder was just removed, so the listed file cannot be read.
    const PasteResult pasted = pasteInto(*target, *copied.mime);
    ASSERT_EQ(pasted.outcome, PasteResult::Outcome::Elements);
    // The paste still succeeds, and its message names the missing file.
    EXPECT_TRUE(pasted.message.contains(QFileInfo(image->pictureName()).fileName())) << pasted.message.toStdString();
    CSElement* copy = pasted.selection.front();
    // The copy shows no picture rather than the namesake, and the target's picture count stays at
    // 1.
    EXPECT_EQ(copy->picture(), nullptr);
    EXPECT_EQ(target->comic()->pictures().size(), 1u);
    // Not even when the document is read again does it show the namesake.
    EXPECT_NE(copy->pictureName(), image->pictureName());
    // The copy has been given another picture name, so attaching pictures again by name still
    // finds nothing for it.
    target->comic()->attachPictures();
    EXPECT_EQ(copy->picture(), nullptr);
}

TEST_F(ComicClipboardTest, WithoutAListOnlyTheSameDocumentLinksPicturesByName)
{
    const QString picture = writePicture(place + QStringLiteral("/sources/own.png"), Qt::red);
    auto* image = new CSImageElement(Rect(10, 10, 40, 40));
    page(*source)->addChild(image);
    image->setPicture(importedPicture(*source, picture));
    const ClipboardDocument document = clipboardOf(*source);
    const CopyResult copied = ComicClipboard::copy({image}, document);
    ASSERT_TRUE(copied.ok());

    // Only the identity in the document format changes between the rounds, and no picture list is
    // set.
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "same document" : "another document");
        QMimeData mime;
        mime.setData(ComicClipboard::kElementFormat, copied.mime->data(ComicClipboard::kElementFormat));
        mime.setData(ComicClipboard::kDocumentFormat,
                     (same ? document.identity : QUuid::createUuid()).toString(QUuid::WithoutBraces).toUtf8());
        PasteTarget where;
        where.page = page(*source, 1);
        // The paste goes to page 1 of source itself, using the same ClipboardDocument that made
        // the copy.
        const PasteResult pasted = ComicClipboard::paste(mime, where, document);
        ASSERT_EQ(pasted.outcome, PasteResult::Outcome::Elements);
        // A matching identity links the picture by name. A random identity leaves the copy without
        // one.
        EXPECT_EQ(pasted.selection.front()->picture(), same ? image->picture() : nullptr);
    }
}

// --- Bitmaps ----------------------------------------------------------------------------

QByteArray pngWithAlpha(int width, int height)
{
    // The right half is opaque blue. The left half, x from 0 to width/2 - 1, is red with alpha 64.
    // At a width of 30, columns 0 to 14 are translucent and 15 to 29 are opaque.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 255));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 64));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(ComicClipboardTest, APngWithAlphaPastesAtItsPixelSizeKeepingAlpha)
{
    QMimeData mime;
    mime.setData(QStringLiteral("image/png"), pngWithAlpha(30, 20));
    const PasteResult pasted = pasteInto(*target, mime);
    ASSERT_EQ(pasted.outcome, PasteResult::Outcome::Picture);
    // Pasting a bitmap reports this sound.
    EXPECT_EQ(pasted.sound, u"r new photo"_snd);
    ASSERT_EQ(pasted.selection.size(), 1u);
    const CSElement* image = pasted.selection.front();
    // Index 0 because the target page was empty.
    EXPECT_EQ(page(*target)->indexOfChild(image), 0);
    const Size pageSize = page(*target)->frame().size;
    // One pixel of the bitmap becomes one unit of the frame: 30 by 20.
    EXPECT_FLOAT_EQ(image->frame().width(), 30);
    EXPECT_FLOAT_EQ(image->frame().height(), 20);
    // The element is centred on the page's frame.
    EXPECT_FLOAT_EQ(image->frame().midX(), pageSize.width / 2);
    EXPECT_FLOAT_EQ(image->frame().midY(), pageSize.height / 2);
    ASSERT_NE(pasted.picture, nullptr);
    EXPECT_EQ(image->picture(), pasted.picture);
    // Reloading reads the stored picture back before its pixels are checked.
    ASSERT_TRUE(PAImage::ok(pasted.picture->reload()));
    EXPECT_EQ(pasted.picture->width(), 30);
    EXPECT_TRUE(pasted.picture->hasAlpha());
    const QImage straight = pasted.picture->toStraightImage();
    // Pixel (2, 2) lies in the translucent half, so its alpha is 64, with a tolerance of one.
    // Pixel (25, 2) lies in the opaque half.
    EXPECT_NEAR(qAlpha(straight.pixel(2, 2)), 64, 1);
    EXPECT_EQ(qAlpha(straight.pixel(25, 2)), 255);
    // The picture is the document's, stored in it at once.
    EXPECT_TRUE(QFileInfo(imagesOf(*target) + u'/' + pasted.picture->cacheName()).isFile());
    // The picture is registered in the comic under the same name as its file.
    EXPECT_EQ(target->comic()->pictureNamed(pasted.picture->cacheName()), pasted.picture);
}

TEST_F(ComicClipboardTest, ABitmapFillsTheSelectedPanel)
{
    // The panel is 120 by 80 at (50, 40), and it is passed to the paste as the selection.
    auto* panel = new CSCell(Rect(50, 40, 120, 80));
    page(*target)->addChild(panel);
    QMimeData mime;
    mime.setData(QStringLiteral("image/png"), pngWithAlpha(30, 20));
    const PasteResult pasted = pasteInto(*target, mime, {panel});
    // With a panel selected, the result names the panel it filled.
    ASSERT_EQ(pasted.outcome, PasteResult::Outcome::Picture);
    EXPECT_EQ(pasted.panel, panel);
    CSElement* image = pasted.selection.front();
    // The image becomes the panel's first child and is clipped by the panel.
    EXPECT_EQ(panel->indexOfChild(image), 0);
    EXPECT_EQ(image->clipSource(), panel);
    // The image's frame covers the panel's frame on all four sides.
    EXPECT_LE(image->frame().minX(), panel->frame().minX());
    EXPECT_GE(image->frame().maxX(), panel->frame().maxX());
    EXPECT_LE(image->frame().minY(), panel->frame().minY());
    EXPECT_GE(image->frame().maxY(), panel->frame().maxY());

    // A second bitmap with nothing selected lands in the page's middle.
    ASSERT_EQ(pasteInto(*target, mime).outcome, PasteResult::Outcome::Picture);
    // Renders page 0 at 72 dots per inch without the last flag set. The picture is only saved for
    // a person to look at.
    PageRenderer renderer(*target->comic());
    const RefPtr<PAImage> drawn = renderer.renderPage(0, 72.0f, false);
    ASSERT_TRUE(drawn);
    QDir().mkpath(QStringLiteral(PANELORA_SCREENSHOT_DIR));
    drawn->image().save(QStringLiteral(PANELORA_SCREENSHOT_DIR "/pasted-bitmaps.png"));
}

TEST_F(ComicClipboardTest, NothingUsableGivesNothing)
{
    QMimeData mime;
    mime.setText(QStringLiteral("just words"));
    // Plain text alone offers nothing to paste, and paste agrees by giving Nothing rather than
    // Refused.
    EXPECT_FALSE(ComicClipboard::canPaste(mime));
    EXPECT_EQ(pasteInto(*target, mime).outcome, PasteResult::Outcome::Nothing);
    QMimeData broken;
    // The data starts like a PNG but does not decode. That is refused, with no element added and
    // no file written.
    broken.setData(QStringLiteral("image/png"), QByteArray("\x89PNG garbage"));
    const PasteResult pasted = pasteInto(*target, broken);
    EXPECT_EQ(pasted.outcome, PasteResult::Outcome::Refused);
    EXPECT_EQ(page(*target)->childCount(), 0);
    EXPECT_TRUE(filesIn(imagesOf(*target)).isEmpty());
}

// --- Importing files --------------------------------------------------------------------

TEST(GeneratedPictureName, CountsUpWithinTheSameSecond)
{
    // The generated name is "Image_" plus a counter of 0, then the given number of seconds, then
    // the source's extension with its case kept.
    const QString first = ComicClipboard::generatedPictureName(QStringLiteral("/x/photo.JPG"), 1700000000, {});
    EXPECT_EQ(first, QStringLiteral("Image_01700000000.JPG"));
    const QString second = ComicClipboard::generatedPictureName(QStringLiteral("/x/other.png"), 1700000000,
                                                                {QStringLiteral("Image_01700000000.png")});
    // With the counter-0 name taken, the counter goes up to 1. The counter comes before the
    // seconds, not after them.
    EXPECT_EQ(second, QStringLiteral("Image_11700000000.png"));
}

TEST_F(ComicClipboardTest, ImportingCopiesAtOnceAndNeverReplacesAFile)
{
    const QString photo = writePicture(place + QStringLiteral("/sources/photo.png"), Qt::red);
    const ClipboardDocument document = clipboardOf(*target);

    // Imported with false, the file gets a generated name instead of its own.
    const RefPtr<PAImage> dropped(new PAImage(photo, true));
    ASSERT_TRUE(ComicClipboard::importPictureFile(dropped.get(), false, document));
    EXPECT_TRUE(dropped->cacheName().startsWith(QStringLiteral("Image_0")));
    EXPECT_TRUE(dropped->cacheName().endsWith(QStringLiteral(".png")));
    // After the import, the picture's source path points at the copy in Images, and that copy
    // holds the original's bytes.
    EXPECT_EQ(dropped->sourcePath(), imagesOf(*target) + u'/' + dropped->cacheName());
    EXPECT_EQ(readFile(dropped->sourcePath()), readFile(photo));

    // The same file is pasted twice, each time with its own name kept.
    for (int i = 0; i < 2; ++i) {
        const RefPtr<PAImage> pasted(new PAImage(photo, false));
        ASSERT_TRUE(ComicClipboard::importPictureFile(pasted.get(), true, document));
        // Each imported picture is added to the comic before the next import.
        target->comic()->addPicture(pasted.get());
        // The second import does not replace the first "photo.png". It gets "photo~1.png".
        EXPECT_EQ(pasted->cacheName(), i == 0 ? QStringLiteral("photo.png") : QStringLiteral("photo~1.png"));
    }
}

// A small memory disk mounted over a folder, made read-only or filled. Needs
// the right to mount (root in a container that allows it); else the test is
// skipped.
class MountedFolder
{
public:
    // Creates the folder, then mounts a 64 KiB tmpfs over it. Failing to mount, for example
    // without the right to mount, leaves m_mounted false.
    explicit MountedFolder(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~MountedFolder()
    {
        // A lazy detach unmounts even while files in it are still open.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        // Remounts the same tmpfs read-only. This fails if the folder was never mounted.
        return ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    // The folder's path, encoded for system calls.
    QByteArray m_folder;
    // True only when the constructor's mount succeeded. Nothing is unmounted otherwise.
    bool m_mounted = false;
};

// Writes until the disk takes no more.
void fill(const QString& path)
{
    QFile filler(path);
    // Unbuffered writes go straight to the file, so a short write shows at once that the disk is
    // full.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    // Writes 4096-byte blocks until one is not fully taken.
    while (filler.write(block) == block.size()) {
    }
    // Then writes single bytes, so that no space at all is left.
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
}

TEST_F(ComicClipboardTest, ImportingIntoAReadOnlyOrFullFolderReportsTheFileAndChangesNothing)
{
    // Bytes that do not fit into what the full disk has left.
    const QString photo = place + QStringLiteral("/sources/holiday.png");
    // 48 KiB of data, more than the full disk has left.
    QByteArray noise(48 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) >> 3);
    writeFile(photo, noise);
    // Runs once with the folder read-only and once with it full. SetUp is called at the start of
    // each round for a fresh target.
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        SetUp();
        // The mount covers the target's Images folder, where the import would write.
        MountedFolder images(imagesOf(*target));
        // GTEST_SKIP ends the test at the first round if mounting is not allowed.
        if (!images.isMounted())
            GTEST_SKIP() << "mounting a memory disk is not allowed here";
        if (readOnly)
            ASSERT_TRUE(images.makeReadOnly());
        else
            fill(imagesOf(*target) + QStringLiteral("/.filler"));
        // The true argument differs from the one in the import test above, but either way the
        // import must fail before anything changes.
        const RefPtr<PAImage> dropped(new PAImage(photo, true));
        const QString nameBefore = dropped->cacheName();
        QString message;
        // The import fails and gives its reason through the message pointer.
        EXPECT_FALSE(ComicClipboard::importPictureFile(dropped.get(), false, clipboardOf(*target), &message));
        EXPECT_TRUE(message.contains(QStringLiteral("holiday.png"))) << message.toStdString();
        EXPECT_TRUE(message.contains(readOnly ? QStringLiteral("Read-only") : QStringLiteral("No space")))
            << message.toStdString();
        // A failed import leaves the picture as it was: same source path, same name, not stored in
        // the package, and no picture added to the comic.
        EXPECT_EQ(dropped->sourcePath(), photo);
        EXPECT_EQ(dropped->cacheName(), nameBefore);
        EXPECT_FALSE(dropped->isStoredInPackage());
        EXPECT_TRUE(target->comic()->pictures().empty());
        // Besides the filler, no file, partial or whole, may be left in the Images folder.
        QStringList left = filesIn(imagesOf(*target));
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

} // namespace
