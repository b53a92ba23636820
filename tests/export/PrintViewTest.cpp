// Printing: the resolution a page is drawn at, where it lands on a sheet of
// any shape, the settings a job starts with, the output resolution during
// and after a job, and PDF files as poppler reads them.

#include "CAGGraphics.h"
#include "CExporter.h"
#include "CSComic.h"
#include "CSPrintView.h"
#include "CSStylesheet.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "SampleComic.h"

#include "ExportTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace ExportTest;

// Shorthand for the exporter's flattening onto white, applied to every expected image in this
// file.
QImage flattened(const QImage& page) { return CExporter::flattenedOnWhite(page); }

TEST(PrintResolution, IsHalvedForOutputAndBoundedAt300)
{
    // Each case gives the device resolution, whether the print is at output quality, whether it is
    // a preview, and the resolution the page must be drawn at. As the cases show, output quality
    // halves the device resolution but not below 150 or the device's own, capped at 300: 300 gives
    // 150, 600 gives 300, 72 stays 72. Otherwise the device's own is used, capped at 300, or at
    // 150 for a preview.
    const struct
    {
        double device;
        bool output;
        bool preview;
        int drawn;
    } cases[] = {
        {72, true, false, 72},    {150, true, false, 150},  {300, true, false, 150},
        {600, true, false, 300},  {1200, true, false, 300}, {2400, true, false, 300},
        {600, false, false, 300}, {150, false, false, 150}, {300, false, false, 300},
        {600, false, true, 150},  {96, false, true, 96},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSPrintView::drawingResolution(c.device, c.output, c.preview), c.drawn)
            << c.device << " dpi, output " << c.output << ", preview " << c.preview;
    // A zero device resolution gives zero. The preview argument is left to its default here.
    EXPECT_EQ(CSPrintView::drawingResolution(0, true), 0);
}

TEST(PrintPlacement, OneScaleCentredOnAnySheet)
{
    // Letter paper on an A4 sheet at 72 dpi: fitted to the width.
    const QRectF onA4 = CSPrintView::fittedRect(Size{612, 792}, QRectF(0, 0, 595, 842));
    // The width ratio 595/612 is below the height ratio 842/792, so the width governs. The page is
    // 595 wide and about 770 tall, which leaves about 36 points above and below.
    EXPECT_NEAR(onA4.width(), 595.0, 1e-9);
    EXPECT_NEAR(onA4.height() / onA4.width(), 792.0 / 612.0, 1e-9);
    EXPECT_NEAR(onA4.top(), (842.0 - onA4.height()) / 2.0, 1e-9);
    EXPECT_NEAR(onA4.left(), 0.0, 1e-9);
    // A landscape page on a portrait sheet: fitted to the width, centred up and down.
    const QRectF turned = CSPrintView::fittedRect(Size{792, 612}, QRectF(10, 20, 1275, 1650));
    // For a 792 by 612 page in a 1275 by 1650 sheet at offset (10, 20), 1275/792 ≈ 1.61 is below
    // 1650/612 ≈ 2.70, so the width fits. The page's centre then lies at the sheet's top 20 plus
    // half its height, 825.
    EXPECT_NEAR(turned.width(), 1275.0, 1e-9);
    EXPECT_NEAR(turned.center().y(), 20 + 825.0, 1e-9);
    // An empty sheet rectangle must yield an empty placement, not a page of some default size.
    EXPECT_TRUE(CSPrintView::fittedRect(Size{612, 792}, QRectF()).isEmpty());
}

TEST(PrintSettingsFor, FollowTheComicsPaper)
{
    // Each case gives the comic's paper in points and whether it is portrait, with the expected
    // orientation, duplex edge, standard page size and size in points. In these cases portrait
    // goes with long-side duplex and landscape with short-side. A size that matches no standard
    // paper comes back as Custom.
    const struct
    {
        float width, height;
        bool portrait;
        QPageLayout::Orientation orientation;
        PrintSettings::Duplex duplex;
        QPageSize::PageSizeId id;
        QSizeF points;
    } cases[] = {
        {612, 792, true, QPageLayout::Portrait, PrintSettings::Duplex::LongSide, QPageSize::Letter, {612, 792}},
        {612, 792, false, QPageLayout::Landscape, PrintSettings::Duplex::ShortSide, QPageSize::Letter, {612, 792}},
        {595, 842, false, QPageLayout::Landscape, PrintSettings::Duplex::ShortSide, QPageSize::A4, {595, 842}},
        {500, 700, true, QPageLayout::Portrait, PrintSettings::Duplex::LongSide, QPageSize::Custom, {500, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " portrait " << c.portrait);
        ComicPtr comic = makeComic(1, c.width, c.height, c.portrait);
        const PrintSettings settings = PrintSettings::forComic(*comic);
        EXPECT_EQ(settings.orientation, c.orientation);
        EXPECT_EQ(settings.duplex, c.duplex);
        EXPECT_EQ(settings.pageSize.id(), c.id);
        EXPECT_NEAR(settings.pageSize.size(QPageSize::Point).width(), c.points.width(), 1.0);
        EXPECT_NEAR(settings.pageSize.size(QPageSize::Point).height(), c.points.height(), 1.0);
        // The page size stays portrait-shaped while the orientation turns the layout. So the
        // layout's full rectangle is wider than tall exactly for landscape comics.
        const QRectF full = settings.pageLayout().fullRect(QPageLayout::Point);
        EXPECT_EQ(full.width() > full.height(), !c.portrait);
    }
}

TEST(PrintView, SetsTheOutputResolutionForTheJobAndPutsItBack)
{
    ComicPtr comic = makeComic(2);
    comic->setOutputDPI(96);
    {
        // The view changes the comic's output resolution for as long as it exists: 300 at output
        // quality and 72 otherwise. Drawing a page does not disturb the change. Each inner scope
        // ends the view, which must put the comic's 96 back.
        CSPrintView view(*comic, true);
        EXPECT_EQ(comic->stylesheet()->outputDPI(), 300);
    }
    EXPECT_EQ(comic->stylesheet()->outputDPI(), 96);
    {
        CSPrintView view(*comic, false);
        EXPECT_EQ(comic->stylesheet()->outputDPI(), 72);
        QImage sheet(306, 396, QImage::Format_RGB32);
        QPainter painter(&sheet);
        EXPECT_TRUE(view.drawPage(1, painter, sheet.rect()));
        EXPECT_EQ(comic->stylesheet()->outputDPI(), 72);
    }
    EXPECT_EQ(comic->stylesheet()->outputDPI(), 96);
}

TEST(PrintView, ScreenQualityPrintsPicturesFromTheirScreenForm)
{
    // The sample's first page is mostly filtered pictures.
    const QString images = TestEnvironment::makeTempFolder(QStringLiteral("sample")) + QStringLiteral("/Images");
    ASSERT_TRUE(SampleComic::writeGeneratedPictures(images));
    ComicPtr comic(SampleComic::build(images));
    ASSERT_TRUE(comic);
    const auto print = [&comic](bool output) {
        QImage sheet(1275, 1650, QImage::Format_RGB32); // Letter at 150 dpi
        sheet.fill(Qt::white);
        CSPrintView view(*comic, output);
        QPainter painter(&sheet);
        EXPECT_TRUE(view.drawPage(0, painter, sheet.rect()));
        return sheet;
    };
    // The Letter sheet at 150 dpi is drawn at 150 in both qualities. The renderer's last argument
    // is the pictures' resolution: screen quality must equal drawing with 72, and output quality
    // must equal drawing with 300, exactly.
    const QImage screenQuality = print(false);
    const QImage fullQuality = print(true);
    PageRenderer renderer(*comic);
    EXPECT_EQ(meanDifference(screenQuality, flattened(renderer.renderPage(0, 150, true, 72)->image())), 0.0);
    EXPECT_EQ(meanDifference(fullQuality, flattened(renderer.renderPage(0, 150, true, 300)->image())), 0.0);
    // The two prints must differ by more than 1, or the exact matches above would not show which
    // form of the pictures was used.
    EXPECT_GT(meanDifference(screenQuality, fullQuality), 1.0) << "the pictures' two forms differ";
}

TEST(PrintView, APageAloneIsPrintedWithoutItsNumber)
{
    const QString images = TestEnvironment::makeTempFolder(QStringLiteral("sample")) + QStringLiteral("/Images");
    ASSERT_TRUE(SampleComic::writeGeneratedPictures(images));
    ComicPtr comic(SampleComic::build(images));
    ASSERT_TRUE(comic);
    // Removing the third page leaves two pages. Printing index 1 prints page 2 with its number;
    // removing the first page then leaves that same page alone at index 0, and it is printed
    // without a number.
    comic->removePageAtIndex(2);
    const auto print = [&comic](int index) {
        QImage sheet(612, 792, QImage::Format_RGB32);
        CSPrintView view(*comic, true);
        QPainter painter(&sheet);
        EXPECT_TRUE(view.drawPage(index, painter, sheet.rect()));
        return sheet;
    };
    const QImage second = print(1);
    comic->removePageAtIndex(0);
    const QImage alone = print(0);
    EXPECT_GT(meanDifference(second, alone), 0.0) << "the number of page 2 is printed";
    // The number sits in a small box; the rest of the page is the same.
    EXPECT_LT(meanDifference(second, alone), 1.0);
}

TEST(PrintView, ASheetOfAnotherShapeGetsTheWholePageUndistorted)
{
    ComicPtr comic = makeComic(1);
    // A square sheet at 96 dpi on the paper's height: the page is 612 / 792 as wide, centred.
    QImage sheet(1056, 1056, QImage::Format_RGB32);
    // The magenta fill shows any part of the sheet the page does not cover.
    sheet.fill(Qt::magenta);
    {
        CSPrintView view(*comic, true);
        QPainter painter(&sheet);
        ASSERT_TRUE(view.drawPage(0, painter, sheet.rect()));
    }
    // 1056 × 612 / 792 = 816 pixels wide, leaving (1056 − 816) / 2 = 120 on each side, so the page
    // covers columns 120 to 935. The four probes are the outermost and innermost uncovered columns
    // on each side.
    EXPECT_EQ(sheet.pixelColor(0, 500), QColor(Qt::magenta));
    EXPECT_EQ(sheet.pixelColor(1055, 500), QColor(Qt::magenta));
    EXPECT_EQ(sheet.pixelColor(119, 500), QColor(Qt::magenta));
    EXPECT_EQ(sheet.pixelColor(936, 500), QColor(Qt::magenta));
    // 816 wide at 96 dpi: drawn at 96 (not above 150), placed 120 from the left.
    PageRenderer renderer(*comic);
    // The expected image uses 300 for the pictures, because the view was made at output quality.
    // It must measure 816 by 1056, the page's size at 96 dpi.
    const QImage expected = flattened(renderer.renderPage(0, 96, true, 300)->image());
    ASSERT_EQ(expected.size(), QSize(816, 1056));
    EXPECT_LT(meanDifference(sheet.copy(120, 0, 816, 1056), expected), 1.0);
}

TEST(PrintView, AHugePaperOnASmallSheetDrawsAtTheSheetsResolution)
{
    // 14000 points square at 300 dpi would be about 58333 pixels a side. drawPage must still
    // succeed, because the sheet asks for only 100 pixels.
    ComicPtr huge = makeComic(2, 14000, 14000);
    CSPrintView view(*huge, true);
    QImage sheet(100, 100, QImage::Format_RGB32);
    QPainter painter(&sheet);
    // 100 pixels for 14000 points: drawn at about half a dot per inch, not 300.
    EXPECT_TRUE(view.drawPage(0, painter, sheet.rect()));
}

// A paper larger than a page can be drawn into at the wanted resolution is
// drawn at the highest one that fits, not refused; below the screen's
// resolution it is refused as before.
TEST(PrintResolution, IsLoweredToWhatAPageCanBeDrawnInto)
{
    // The budget is the smaller of the two pixel limits, since a page drawn for printing must fit
    // within both.
    const double budget = std::min(PageRenderer::kMaxPixels, double(CAGGraphics::kMaxPixels));
    // The pixel count floors each side: Letter at 300 dpi is 2550 × 3300 = 8,415,000 pixels.
    const auto pixels = [](Size paper, int dpi) {
        return std::floor(paper.width * dpi / 72.0) * std::floor(paper.height * dpi / 72.0);
    };
    struct Case
    {
        Size paper;
        int wanted;
        int expected;  // 0: lowered to the largest that fits
    };
    const Case cases[] = {
        {{612, 792}, 300, 300},       // letter: as wanted
        {{2384, 3370}, 150, 150},     // A0 previewed: fits already
        {{2384, 3370}, 300, 0},       // A0 for output
        {{2592, 3456}, 300, 0},       // a 36 x 48 inch poster
        {{14000, 14000}, 1, 1},       // below the screen's resolution: untouched
        {{14400, 14400}, 300, 72},    // does not fit even at 72: left to be refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper.width << " x " << c.paper.height << " at " << c.wanted);
        const int dpi = CSPrintView::fittingResolution(c.paper, c.wanted);
        // Cases with an expected value must match it exactly. The others must come out below the
        // wanted resolution but above 250, at the largest whole dpi whose pixels fit the budget:
        // it fits at dpi and not at dpi + 1.
        if (c.expected > 0) {
            EXPECT_EQ(dpi, c.expected);
            continue;
        }
        EXPECT_LT(dpi, c.wanted);
        EXPECT_GT(dpi, 250);
        EXPECT_LE(pixels(c.paper, dpi), budget);
        EXPECT_GT(pixels(c.paper, dpi + 1), budget);
    }
}

// --- PDF files ----------------------------------------------------------------

class PdfFile : public ::testing::Test
{
protected:
    // Each test writes its PDF files into a fresh temporary folder.
    void SetUp() override { dir = TestEnvironment::makeTempFolder(QStringLiteral("pdf")); }

    // Runs pdfinfo on a file and returns its standard output as text. A nonzero exit fails the
    // test, but whatever was printed is still returned for the checks.
    QString pdfinfo(const QString& pdf)
    {
        const ToolRun run = runTool(tool(QStringLiteral("pdfinfo")), {pdf});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QString::fromUtf8(run.out);
    }

    QString dir;
};

TEST_F(PdfFile, HoldsEveryPageOfTheRangeAtThePapersSize)
{
    if (tool(QStringLiteral("pdfinfo")).isEmpty() || tool(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdfinfo/pdftoppm are not installed (poppler-utils; scripts/install-deps installs it)";
    for (const bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        ComicPtr comic = makeComic(3, 612, 792, portrait);
        const QString pdf = dir + (portrait ? QStringLiteral("/portrait.pdf") : QStringLiteral("/landscape.pdf"));
        // The range 2 to 3 is inclusive, so the file must hold exactly 2 pages. The title, with a
        // long dash and an umlaut, must come back unchanged through pdfinfo.
        const PdfFileResult result = writePdfFile(*comic, pdf, 2, 3, true, nullptr, false, QStringLiteral("Harbour — Nächte"));
        ASSERT_TRUE(result.written) << result.errorString.toStdString();
        const QString info = pdfinfo(pdf);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Harbour — Nächte\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
        // Landscape pages are stored as 792 by 612 points, the paper turned rather than kept
        // portrait.
        EXPECT_TRUE(info.contains(QRegularExpression(portrait ? QStringLiteral("Page size:\\s+612 x 792 pts")
                                                              : QStringLiteral("Page size:\\s+792 x 612 pts"))))
            << info.toStdString();

        const QString prefix = dir + (portrait ? QStringLiteral("/p") : QStringLiteral("/l"));
        // pdftoppm numbers its files from 1 after the prefix, so file n − 1 is comic page n. For
        // example, comic page 2 is the first page of this two-page file.
        const ToolRun raster = runTool(tool(QStringLiteral("pdftoppm")), {"-r", "72", "-png", pdf, prefix});
        ASSERT_EQ(raster.status, 0) << raster.err.toStdString();
        PageRenderer renderer(*comic);
        for (int n : {2, 3}) {
            const QImage printed(prefix + QStringLiteral("-%1.png").arg(n - 1));
            const QImage expected = flattened(renderer.renderPage(n - 1, 72, true)->image());
            ASSERT_EQ(printed.size(), expected.size());
            EXPECT_LT(meanDifference(printed, expected), 3.0) << "page " << n;
        }
    }
}

TEST_F(PdfFile, APosterIsPrintedAtTheHighestResolutionThatFits)
{
    if (tool(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed (poppler-utils; scripts/install-deps installs it)";
    // A0: at 300 dpi more pixels than a page can be drawn into.
    ComicPtr poster = makeComic(1, 2384, 3370);
    const QString pdf = dir + QStringLiteral("/poster.pdf");
    // A0 at 300 dpi would be about 9933 by 14042 pixels. Writing must still succeed at a lowered
    // resolution and keep the paper's size in points.
    const PdfFileResult result = writePdfFile(*poster, pdf, 1, 1, true);
    ASSERT_TRUE(result.written) << "page " << result.failedPage << ": " << result.errorString.toStdString();
    const QString info = pdfinfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+2384 x 3370 pts")))) << info.toStdString();
}

TEST_F(PdfFile, APageThatCannotBeDrawnLeavesNoFileAndKeepsTheOldOne)
{
    // 14400 points is the largest PDF page; at 300 dpi it is 60000 pixels a side.
    ComicPtr huge = makeComic(2, 14400, 14400);
    const QString pdf = dir + QStringLiteral("/huge.pdf");
    // The older file must keep its bytes when drawing fails, and no other file may be left in the
    // folder.
    ASSERT_TRUE(writeFile(pdf, "older"));
    const PdfFileResult result = writePdfFile(*huge, pdf, 1, 2, true);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.failedPage, 1);
    EXPECT_EQ(readFile(pdf), QByteArray("older"));
    EXPECT_EQ(treeOf(dir), QStringList{"huge.pdf"});

    // A path inside a folder that does not exist must fail with a non-empty error message.
    const PdfFileResult nowhere = writePdfFile(*huge, dir + QStringLiteral("/gone/x.pdf"), 1, 2, true);
    EXPECT_FALSE(nowhere.written);
    EXPECT_FALSE(nowhere.errorString.isEmpty());
}

} // namespace
