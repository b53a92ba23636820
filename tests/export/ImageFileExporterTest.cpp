// Exporting a comic as picture files: what lands in the folder, at which size,
// depth, resolution and quality, and what a failed or cancelled export leaves.

#include "CImageFile_Exporter.h"
#include "CSComic.h"
#include "CSPage.h"
#include "ExportProgress.h"
#include "PAImage.h"
#include "PageRenderer.h"

#include "ExportTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>

namespace {

// Landscape 595 x 420 paper with margins in a mostly transparent blue, three
// pages that differ by where their caption stands.
const char kComic[] = R"(<comic><attributes>
<setting name="pageSize">{420, 595}</setting><setting name="portraitMode">0</setting>
<setting name="leftMargin">20</setting><setting name="rightMargin">10</setting>
<setting name="topMargin">30</setting><setting name="bottomMargin">5</setting>
<setting name="backgroundColor"><color r="0" g="0.5" b="1" a="0.25"/></setting></attributes>
<pages>
<element type="page" oid="p1"><style name=""/><elements>
  <element type="caption" oid="c1" x="10" y="20" w="100" h="40"><style name=""/><elements/></element></elements></element>
<element type="page" oid="p2"><style name=""/><elements>
  <element type="caption" oid="c2" x="200" y="100" w="100" h="40"><style name=""/><elements/></element></elements></element>
<element type="page" oid="p3"><style name=""/><elements>
  <element type="caption" oid="c3" x="400" y="300" w="100" h="40"><style name=""/><elements/></element></elements></element>
</pages></comic>)";

// 595 x 420 at 150 dpi, truncated.
const QSize kSizeAt150(1239, 875);

using ExportTest::RecordingProgress;

class ImageFileExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own temporary folder, so the file lists checked below hold only what
        // that test made.
        dir = TestEnvironment::makeTempFolder(QStringLiteral("image-export"));
        // The comic comes back as a raw pointer; the unique_ptr with ComicDeleter hands it to
        // CSComic::destroy when the fixture goes.
        comic.reset(CSComic::comicFromXmlText(kComic));
        // An ASSERT in SetUp ends the test before its body runs, so no test body ever sees a
        // missing comic or one with the wrong page count.
        ASSERT_TRUE(comic);
        ASSERT_EQ(comic->pageCount(), 3);
        // The exporter keeps a pointer to the fixture's progress recorder, which every test reads
        // afterwards to check the steps reported.
        exporter.setProgress(&progress);
    }

    // Exports into dir/out with the given extension; returns the exporter's answer.
    bool exportAs(const QString& extension, CImageFile_Exporter::Choices choices = {})
    {
        // Only the chosen file is set here; the tests expect the pages in a folder named after it
        // without its extension, so "out.png" gives dir/out.
        choices.chosenFile = dir + QStringLiteral("/out.") + extension;
        exporter.setChoices(choices);
        return exporter.exportComic(*comic, QStringLiteral("Holiday"));
    }

    QString folder() const { return dir + QStringLiteral("/out"); }
    QStringList filesInFolder() const { return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }
    QStringList filesInDir() const { return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }

    // Lets the unique_ptr below release the comic through CSComic::destroy rather than plain
    // delete.
    struct ComicDeleter
    {
        void operator()(CSComic* c) const { CSComic::destroy(c); }
    };

    QString dir;
    std::unique_ptr<CSComic, ComicDeleter> comic;
    // Declared before the exporter, so the exporter is destroyed first while the progress it
    // points to still exists.
    RecordingProgress progress;
    CImageFile_Exporter exporter;
};

// Only the resolution is changed, so all pages are exported; at 150 dpi the 595 x 420 paper
// becomes the 1239 x 875 of kSizeAt150.
CImageFile_Exporter::Choices at150()
{
    CImageFile_Exporter::Choices choices;
    choices.dotsPerInch = 150;
    return choices;
}

// A page range at 18 dpi, which keeps renders small: 595 x 420 points become about 148 x 105
// pixels.
CImageFile_Exporter::Choices pages(int from, int to)
{
    CImageFile_Exporter::Choices choices;
    choices.allPages = false;
    choices.fromPage = from;
    choices.toPage = to;
    choices.dotsPerInch = 18;
    return choices;
}

int resolutionOf(const QString& path)
{
    // Turns dots per metre back into dots per inch: a 150 dpi file stores about 5906 per metre,
    // and 5906 * 0.0254 rounds to 150.
    return int(std::lround(QImage(path).dotsPerMeterX() * 0.0254));
}

} // namespace

TEST_F(ImageFileExport, PngPagesAreThePaperAtTheResolutionWithAlpha)
{
    ASSERT_TRUE(exportAs(QStringLiteral("png"), at150()));
    EXPECT_EQ(exporter.outcome(), CImageFile_Exporter::Outcome::Written);
    // Pages are named Page_N with N counted from 1, and the list is sorted by name.
    EXPECT_EQ(filesInFolder(), (QStringList{"Page_1.png", "Page_2.png", "Page_3.png"}));
    // Nothing but the page folder may appear beside the chosen file; no file named out.png itself
    // is written.
    EXPECT_EQ(filesInDir(), QStringList{"out"});

    PageRenderer renderer(*comic);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString path = folder() + QStringLiteral("/Page_%1.png").arg(page);
        QImageReader reader(path);
        EXPECT_EQ(reader.size(), kSizeAt150);
        EXPECT_TRUE(reader.read().hasAlphaChannel());
        // Each file holds exactly what the renderer draws for its page.
        const QImage expected = renderer.renderPage(page - 1, 150, true)->toStraightImage();
        // Both pictures are brought to one pixel format, so the comparison is of pixels, not of
        // how each was stored.
        EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_EQ(progress.startedSteps, 3);
    // The recorder expects one advance per page, numbered from 1, and a single close after the
    // last page.
    EXPECT_EQ(progress.advanced, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(progress.closed, 1);
}

TEST_F(ImageFileExport, EveryTypeIsWrittenWithItsDepthAndResolution)
{
    struct Case
    {
        const char* extension;
        bool alpha;
        bool recordsResolution;
    };
    // BMP and JPEG carry no alpha; TIFF, PNG and GIF do, but GIF stores no resolution. The
    // upper-case "BMP" checks that the extension is matched without regard to case.
    const Case cases[] = {
        {"bmp", false, true}, {"BMP", false, true}, {"jpg", false, true}, {"jpeg", false, true},
        {"tif", true, true},  {"tiff", true, true}, {"png", true, true},  {"gif", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        ASSERT_TRUE(exportAs(QString::fromLatin1(c.extension), at150()));
        const QString path = folder() + QStringLiteral("/Page_2.") + QString::fromLatin1(c.extension);
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), kSizeAt150);
        EXPECT_EQ(picture.hasAlphaChannel(), c.alpha);
        // The margins keep their transparency (in a GIF: the transparent
        // colour), the paper inside them is opaque.
        const QRgb margin = picture.pixel(4, 4);
        // The point (100, 300) lies inside the margins (left 20, top 30); at 150 dpi it is pixel
        // (208, 625), since 100 * 150 / 72 = 208 and 300 * 150 / 72 = 625 in integer arithmetic.
        // Pixel (4, 4) is under 2 points from the edge, so it is margin.
        const QRgb paper = picture.pixel(100 * 150 / 72, 300 * 150 / 72);
        if (!c.alpha) {
            EXPECT_EQ(qAlpha(margin), 255);
        } else if (c.recordsResolution) {
            EXPECT_GT(qAlpha(margin), 0);
            EXPECT_LT(qAlpha(margin), 128);
        } else {
            EXPECT_EQ(qAlpha(margin), 0);
        }
        EXPECT_EQ(qAlpha(paper), 255);
        if (c.recordsResolution) {
            EXPECT_EQ(resolutionOf(path), 150);
        }
        // The folder is removed between cases because an export refuses a destination that already
        // exists.
        QDir(folder()).removeRecursively();
    }
}

// Pages encoded on the worker while the next page is drawn are the files
// written one page at a time, byte for byte.
TEST_F(ImageFileExport, PagesEncodedWhileTheNextIsDrawnEqualThoseWrittenOneAtATime)
{
    for (const char* extension : {"bmp", "png", "tif"}) {
        SCOPED_TRACE(extension);
        // Indexed by the bool below: slot 0 holds the files written one page at a time, slot 1
        // those encoded while drawing.
        QList<QByteArray> files[2];
        for (const bool whileDrawing : {false, true}) {
            exporter.setEncodeWhileDrawing(whileDrawing);
            ASSERT_TRUE(exportAs(QString::fromLatin1(extension), at150()));
            // filesInFolder is sorted by name, so both lists hold the pages in the same order and
            // can be compared element by element.
            for (const QString& name : filesInFolder())
                files[whileDrawing] << readFile(folder() + u'/' + name);
            QDir(folder()).removeRecursively();
        }
        // Three pages must have been written in the sequential run, so the equality below cannot
        // pass on two empty lists.
        ASSERT_EQ(files[0].size(), 3);
        EXPECT_TRUE(files[0] == files[1]);
    }
}

namespace {

// An element that notes the thread of every drawing call it gets.
class ThreadNotingElement : public CSElement
{
public:
    // A small element at (5, 5, 10, 10), enough for each page to call its draw.
    explicit ThreadNotingElement(std::set<std::thread::id>* threads) : CSElement(Rect(5, 5, 10, 10)), m_threads(threads) {}
    void draw(const CSStylesheet* stylesheet, bool highResolution, float scale) override
    {
        // Records the calling thread before drawing on, so the test can see every thread that
        // drew.
        m_threads->insert(std::this_thread::get_id());
        CSElement::draw(stylesheet, highResolution, scale);
    }

private:
    std::set<std::thread::id>* m_threads;
};

} // namespace

TEST_F(ImageFileExport, PagesAreDrawnOnTheExportingThreadOnly)
{
    std::set<std::thread::id> threads;
    for (int page = 0; page < comic->pageCount(); ++page)
        comic->pageAt(page)->addChild(new ThreadNotingElement(&threads));
    ASSERT_TRUE(exportAs(QStringLiteral("png"), pages(1, 3)));
    // The set must hold exactly the test's own thread, so any drawing done by a worker thread
    // would show up as a second id.
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(filesInFolder().size(), 3);
}

TEST_F(ImageFileExport, BitmapsAreTwentyFourBitsWithTheResolutionInTheHeader)
{
    ASSERT_TRUE(exportAs(QStringLiteral("bmp"), at150()));
    QFile file(folder() + QStringLiteral("/Page_1.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 54 bytes cover the BMP file header and the information header that follows it.
    const QByteArray header = file.read(54);
    ASSERT_EQ(header.size(), 54);
    // Reads a little-endian number by starting at its highest byte and shifting each lower one in;
    // bytes 0x18 0x00 at offset 28 give 0x0018, which is 24.
    const auto little = [&](int offset, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | quint8(header[offset + i]);
        return value;
    };
    EXPECT_EQ(little(28, 2), 24u);                        // bits per pixel
    // 150 / 0.0254 is 5905.5..., which lround makes 5906.
    EXPECT_EQ(little(38, 4), quint32(std::lround(150 / 0.0254))); // pixels per metre
}

namespace {

// The JPEG's first quantisation table, in the order stored (zigzag).
std::vector<int> firstQuantisationTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The search finds the first DQT marker; the table starts five bytes on, after the two marker
    // bytes, the two length bytes and one precision and table-id byte, which assumes 8-bit
    // entries.
    const qsizetype marker = bytes.indexOf(QByteArray("\xFF\xDB", 2));
    // An empty result when there is no marker or too few bytes makes the comparison in the test
    // fail rather than read past the end.
    if (marker < 0 || marker + 5 + 64 > bytes.size())
        return {};
    std::vector<int> table;
    for (int i = 0; i < 64; ++i)
        table.push_back(quint8(bytes[marker + 5 + i]));
    return table;
}

// The baseline luminance table scaled for a quality as the JPEG reference
// encoder does, in stored order.
std::vector<int> expectedQuantisationTable(int quality)
{
    static const std::array<int, 64> luminance = {
        16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24, 40, 57,
        69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55, 64,
        81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    static const std::array<int, 64> zigzag = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    // Integer arithmetic throughout: quality 80 gives scale 40, quality 20 gives 5000 / 20 = 250,
    // quality 75 gives 50, and quality 100 gives 0.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::vector<int> table;
    for (int i = 0; i < 64; ++i)
        table.push_back(std::clamp((luminance[std::size_t(zigzag[std::size_t(i)])] * scale + 50) / 100, 1, 255));
    return table;
}

} // namespace

TEST_F(ImageFileExport, JpegQualityIsTenTimesTheSliderForJpgOnly)
{
    struct Case
    {
        const char* extension;
        int slider;
        int quality;
    };
    // The slider is multiplied by ten and held to 20..100 for "jpg" in either case; a "jpeg" file
    // takes quality 75 whatever the slider says.
    const Case cases[] = {
        {"jpg", 8, 80},
        {"jpg", 2, 20},
        {"JPG", 10, 100},
        {"jpg", 1, 20},   // below the slider's range
        {"jpg", 40, 100}, // above it
        {"jpeg", 2, 75},  // the encoder's own quality
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.extension << " slider " << c.slider);
        // A single page at 18 dpi keeps each case quick; only the first quantisation table is
        // inspected.
        CImageFile_Exporter::Choices choices = pages(1, 1);
        choices.qualitySlider = c.slider;
        ASSERT_TRUE(exportAs(QString::fromLatin1(c.extension), choices));
        EXPECT_EQ(firstQuantisationTable(folder() + QStringLiteral("/Page_1.") + QString::fromLatin1(c.extension)),
                  expectedQuantisationTable(c.quality));
        QDir(folder()).removeRecursively();
    }
}

TEST_F(ImageFileExport, PageRangesAreClampedToTheComicAtBothEnds)
{
    struct Case
    {
        CImageFile_Exporter::Choices choices;
        QStringList files;
    };
    // The range 3..1 would give only page 3, so the last case shows that allPages overrides
    // fromPage and toPage.
    CImageFile_Exporter::Choices all = pages(3, 1);
    all.allPages = true;
    // Expected clamping: ends past the last page become page 3, ends before the first become page
    // 1, and a reversed range yields only its from page.
    const Case cases[] = {
        {pages(2, 99), {"Page_2.png", "Page_3.png"}},
        {pages(3, 1), {"Page_3.png"}},
        {pages(-4, 1), {"Page_1.png"}},
        {pages(0, 0), {"Page_1.png"}},
        {pages(7, 9), {"Page_3.png"}},
        {pages(2, 2), {"Page_2.png"}},
        {all, {"Page_1.png", "Page_2.png", "Page_3.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.choices.fromPage << ".." << c.choices.toPage);
        // The recorder is shared by all cases, so its list of advances is cleared to count only
        // this export's steps.
        progress.advanced.clear();
        ASSERT_TRUE(exportAs(QStringLiteral("png"), c.choices));
        EXPECT_EQ(filesInFolder(), c.files);
        // The step count must equal the number of files, so the progress shown matches the pages
        // actually written.
        EXPECT_EQ(exporter.progressSteps(), c.files.size());
        EXPECT_EQ(progress.startedSteps, c.files.size());
        EXPECT_EQ(int(progress.advanced.size()), c.files.size());
        QDir(folder()).removeRecursively();
    }
}

TEST_F(ImageFileExport, CancellingDuringPageTwoLeavesNoFolder)
{
    // Cancelling is asked for when step 2 is reached, after page 1 has been written.
    progress.cancelAtStep = 2;
    EXPECT_FALSE(exportAs(QStringLiteral("png")));
    EXPECT_EQ(exporter.outcome(), CImageFile_Exporter::Outcome::Cancelled);
    EXPECT_TRUE(exporter.isCancelled());
    // Files already written are removed on cancel, and so is the folder made for them.
    EXPECT_TRUE(exporter.writtenFiles().isEmpty());
    EXPECT_TRUE(filesInDir().isEmpty());
    // The advance for step 2 is still reported before the cancel takes effect.
    EXPECT_EQ(progress.advanced, (std::vector<int>{1, 2}));
    EXPECT_EQ(progress.closed, 1);

    // The next export starts afresh.
    progress.cancelAtStep = -1;
    // The recorder keeps reporting the earlier cancel until this flag is cleared; the exporter
    // must itself forget it, which isCancelled checks below.
    progress.cancelled = false;
    EXPECT_TRUE(exportAs(QStringLiteral("png")));
    EXPECT_FALSE(exporter.isCancelled());
    EXPECT_EQ(filesInFolder().size(), 3);
}

TEST_F(ImageFileExport, WhatIsAlreadyThereIsRefusedAndLeftAlone)
{
    using Outcome = CImageFile_Exporter::Outcome;
    const QString other = dir + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkdir(other));
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        Outcome outcome;
    };
    // Each case puts something at the folder's path beforehand; in every case the export is
    // expected to refuse, including a link whose target does not exist.
    const Case cases[] = {
        {"a folder with a file in it",
         [&] {
             QDir().mkdir(folder());
             QFile file(folder() + QStringLiteral("/Page_1.png"));
             file.open(QIODevice::WriteOnly);
             file.write("keep me");
         },
         Outcome::DestinationExists},
        {"a file",
         [&] {
             QFile file(folder());
             file.open(QIODevice::WriteOnly);
             file.write("keep me");
         },
         Outcome::DestinationExists},
        {"a link to a folder", [&] { QFile::link(other, folder()); }, Outcome::DestinationExists},
        {"a dangling link", [&] { QFile::link(dir + QStringLiteral("/nowhere"), folder()); },
         Outcome::DestinationExists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // The state before the export, against which the path, the folder contents and the link
        // status are compared afterwards.
        const QFileInfo before(folder());
        const QStringList entries = filesInDir();
        const QStringList inside = filesInFolder();
        EXPECT_FALSE(exportAs(QStringLiteral("png")));
        EXPECT_EQ(exporter.outcome(), c.outcome);
        // The refused path reported is the folder's, not that of any page file inside it.
        EXPECT_EQ(exporter.failedPath(), folder());
        EXPECT_EQ(filesInDir(), entries);
        EXPECT_EQ(filesInFolder(), inside);
        EXPECT_EQ(QFileInfo(folder()).isSymLink(), before.isSymLink());
        // Only the plain-file case and the folder-with-a-file case wrote "keep me"; both must
        // still hold it unchanged.
        if (before.isFile() || inside.contains(QStringLiteral("Page_1.png"))) {
            QFile file(before.isFile() ? folder() : folder() + QStringLiteral("/Page_1.png"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("keep me"));
        }
        // The link target must stay empty, so the export neither followed the link nor wrote
        // through it.
        EXPECT_TRUE(QDir(other).isEmpty());
        // Links and files are deleted with QFile::remove, which takes away the entry itself;
        // removeRecursively would be used only on a real folder.
        if (QFileInfo(folder()).isSymLink() || QFileInfo(folder()).isFile())
            QFile::remove(folder());
        else
            QDir(folder()).removeRecursively();
    }
}

TEST_F(ImageFileExport, RefusalsBeforeWritingMakeNothing)
{
    using Outcome = CImageFile_Exporter::Outcome;
    struct Case
    {
        QString chosenFile;
        Outcome outcome;
    };
    // An unknown or missing extension is refused as an unsupported type; "/.png" and a path under
    // a missing parent are refused because the folder cannot be made.
    const Case cases[] = {
        {dir + QStringLiteral("/out.xyz"), Outcome::UnsupportedType},
        {dir + QStringLiteral("/out"), Outcome::UnsupportedType},
        {dir + QStringLiteral("/.png"), Outcome::FolderNotCreated},
        {dir + QStringLiteral("/missing/out.png"), Outcome::FolderNotCreated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosenFile.toStdString());
        CImageFile_Exporter::Choices choices;
        choices.chosenFile = c.chosenFile;
        exporter.setChoices(choices);
        EXPECT_FALSE(exporter.exportComic(*comic, QString()));
        EXPECT_EQ(exporter.outcome(), c.outcome);
        // Each refusal comes before anything is written, so the temporary folder stays empty from
        // case to case.
        EXPECT_TRUE(filesInDir().isEmpty());
    }

    // A comic with no pages is refused as NoPages before any folder is made.
    CSComic empty;
    exporter.setChoices(CImageFile_Exporter::Choices{dir + QStringLiteral("/out.png")});
    EXPECT_FALSE(exporter.exportComic(empty, QString()));
    EXPECT_EQ(exporter.outcome(), Outcome::NoPages);
    EXPECT_TRUE(filesInDir().isEmpty());
}

TEST_F(ImageFileExport, AFailureMidwayRemovesOnlyWhatTheExportWrote)
{
    // Something else takes the name of page 2 while page 1 is written: page 2
    // cannot be saved, page 1 goes, the stranger and so its folder stay.
    progress.actionAtStep = 2;
    // Runs when step 2 starts: a folder named like page 2's file makes that page impossible to
    // save.
    progress.action = [&] { QDir().mkdir(folder() + QStringLiteral("/Page_2.png")); };
    EXPECT_FALSE(exportAs(QStringLiteral("png")));
    EXPECT_EQ(exporter.outcome(), CImageFile_Exporter::Outcome::FileNotWritten);
    EXPECT_EQ(exporter.failedPage(), 2);
    EXPECT_EQ(exporter.failedPath(), folder() + QStringLiteral("/Page_2.png"));
    // Page 1 was removed, but the folder made by the action stays, and so the export folder
    // holding it stays too.
    EXPECT_EQ(filesInFolder(), QStringList{"Page_2.png"});
    EXPECT_EQ(progress.closed, 1);
}

TEST_F(ImageFileExport, APageTooLargeToRenderFailsAndLeavesNoFolder)
{
    // A zero, a negative and a huge resolution each give a page that cannot be rendered; at 200000
    // dpi the paper would be over 1.6 million pixels wide.
    for (int dotsPerInch : {0, -72, 200000}) {
        SCOPED_TRACE(dotsPerInch);
        CImageFile_Exporter::Choices choices;
        choices.dotsPerInch = dotsPerInch;
        EXPECT_FALSE(exportAs(QStringLiteral("png"), choices));
        EXPECT_EQ(exporter.outcome(), CImageFile_Exporter::Outcome::PageNotRendered);
        EXPECT_EQ(exporter.failedPage(), 1);
        // Nothing is left when the first page fails, not even the folder.
        EXPECT_TRUE(filesInDir().isEmpty());
    }
}

TEST(ImageFileExporter, NamesItselfAndFindsItsFolder)
{
    CImageFile_Exporter exporter;
    EXPECT_EQ(exporter.identifier(), QStringLiteral("ImageFile_Exporter"));
    EXPECT_FALSE(exporter.displayName().isEmpty());
    // Only the last extension is removed, as the second case with "my.comic.tif" shows.
    EXPECT_EQ(CImageFile_Exporter::folderForChosenFile(QStringLiteral("/tmp/x/Holiday.jpg")),
              QStringLiteral("/tmp/x/Holiday"));
    EXPECT_EQ(CImageFile_Exporter::folderForChosenFile(QStringLiteral("/tmp/x/my.comic.tif")),
              QStringLiteral("/tmp/x/my.comic"));
}

// The side a page may have depends on the type it is written in; a page the
// type cannot hold, or one under a pixel, is refused before anything is
// drawn or made, so the user hears it at once and in those words.
TEST(ImageFileExportSizes, EachTypeTakesTheLargestPageItsEncoderWrites)
{
    using Outcome = CImageFile_Exporter::Outcome;
    struct Case
    {
        float longSide; // points, at 72 dpi one pixel each
        const char* extension;
        Outcome outcome;
    };
    // At 72 dpi each point is one pixel, so the limits tested are 65500 for JPEG, 65535 for GIF
    // and 65536 for PNG, each with the value one above it refused.
    const Case cases[] = {
        {65500, "jpg", Outcome::Written},          {65501, "jpg", Outcome::PageNotRendered},
        {65535, "JPEG", Outcome::PageNotRendered}, {65535, "gif", Outcome::Written},
        {65536, "gif", Outcome::PageNotRendered},  {65536, "png", Outcome::Written},
        {65537, "png", Outcome::PageNotRendered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.longSide)) + "." + c.extension);
        // Each case gets its own folder, so a refusal can be checked by that folder staying empty.
        const QString dir = TestEnvironment::makeTempFolder(QStringLiteral("image-export-sizes"));
        ExportTest::ComicPtr comic = ExportTest::makeComic(2, 1, c.longSide);
        RecordingProgress progress;
        CImageFile_Exporter exporter;
        exporter.setProgress(&progress);
        CImageFile_Exporter::Choices choices;
        choices.chosenFile = dir + QStringLiteral("/tall.") + QLatin1String(c.extension);
        choices.dotsPerInch = 72;
        choices.allPages = false;
        // Only page 2 is exported, and a refusal is expected to name it as the failed page.
        choices.fromPage = choices.toPage = 2;
        exporter.setChoices(choices);
        EXPECT_EQ(exporter.exportComic(*comic, QStringLiteral("Tall")), c.outcome == Outcome::Written);
        EXPECT_EQ(exporter.outcome(), c.outcome);
        if (c.outcome == Outcome::Written) {
            const QImage page(exporter.writtenFiles().value(0));
            // The written picture must be one pixel wide and exactly longSide tall, with no
            // scaling or cropping.
            EXPECT_EQ(page.size(), QSize(1, int(c.longSide)));
        } else {
            EXPECT_EQ(exporter.failedPage(), 2);
            // A startedSteps of -1 means the recorder was never told that steps began, so the
            // refusal came before the export started.
            EXPECT_EQ(progress.startedSteps, -1) << "refused before the export started";
            EXPECT_TRUE(QDir(dir).isEmpty());
        }
    }
}

TEST(ImageFileExportSizes, APageUnderAPixelIsTooSmallNotTooLarge)
{
    const QString dir = TestEnvironment::makeTempFolder(QStringLiteral("image-export-tiny"));
    // At 1 dpi a 1-point square is 1/72 pixel; at 3 dpi a 300 x 20 page is 12.5 pixels wide but 20
    // * 3 / 72 = 0.83 tall, under a pixel on one side only.
    for (const auto& [width, height, dotsPerInch] : {std::tuple{1.0f, 1.0f, 1}, {300.0f, 20.0f, 3}}) {
        SCOPED_TRACE(dotsPerInch);
        ExportTest::ComicPtr comic = ExportTest::makeComic(1, width, height);
        CImageFile_Exporter exporter;
        CImageFile_Exporter::Choices choices;
        choices.chosenFile = dir + QStringLiteral("/tiny.png");
        choices.dotsPerInch = dotsPerInch;
        exporter.setChoices(choices);
        EXPECT_FALSE(exporter.exportComic(*comic, QStringLiteral("Tiny")));
        // Such pages are reported as too small, not as PageNotRendered, which the earlier tests
        // use for pages too large.
        EXPECT_EQ(exporter.outcome(), CImageFile_Exporter::Outcome::PageTooSmall);
        EXPECT_EQ(exporter.failedPage(), 1);
        EXPECT_TRUE(QDir(dir).isEmpty());
    }
}
