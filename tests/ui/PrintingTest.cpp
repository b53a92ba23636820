// The print commands' side in the program: the printer prepared for a
// comic, the print dialog's own tab, PDF through the printer and a page
// that cannot be drawn.

#include "output/CCustomPrintDialog.h"
#include "output/ComicPrinting.h"
#include "output/OutputHooks.h"

#include "CExporter.h"
#include "CSPrintView.h"
#include "ExportTestSupport.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QRegularExpression>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>


#include <gtest/gtest.h>

#include <climits>

namespace {

// Each test gets a fresh temporary folder and collects, in order, the warnings that would
// otherwise be shown to the user, so a test can assert on the exact warning text.
class Printing : public ::testing::Test
{
protected:
    // Resources load once, before any test in the suite. localizedString and localizedFormat below
    // read from them.
    static void SetUpTestSuite() { initializeResources(); }
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("printing"));
        // The lambda captures this fixture. TearDown clears the shower with an empty function so
        // that no later code writes into the warnings list of a destroyed fixture.
        OutputHooks::setWarningShower([this](QWidget*, const QString& text) { warnings << text; });
    }
    void TearDown() override { OutputHooks::setWarningShower({}); }

    QString dir;
    QStringList warnings;
};

// One row of the prepare table. The comic's size and portrait flag go in; the expected
// orientation, page-size id and upright size in points come out.
struct PrepareCase
{
    const char* name;
    float width, height;
    bool portrait;
    QPageLayout::Orientation orientation;
    QPageSize::PageSizeId sizeId;
    QSizeF points;  // upright
};

TEST_F(Printing, PreparedPrinterFollowsTheComic)
{
    // Letter (612×792) and A4 (595×842) should map to their standard ids, while 400×500 matches
    // none and should give Custom. The landscape rows still expect the upright size, because the
    // turn is carried by the layout's orientation, not by the page size.
    const std::vector<PrepareCase> cases{
        {"letter portrait", 612, 792, true, QPageLayout::Portrait, QPageSize::Letter, {612, 792}},
        {"letter landscape", 612, 792, false, QPageLayout::Landscape, QPageSize::Letter, {612, 792}},
        {"a4 portrait", 595, 842, true, QPageLayout::Portrait, QPageSize::A4, {595, 842}},
        {"custom landscape", 400, 500, false, QPageLayout::Landscape, QPageSize::Custom, {400, 500}},
    };
    for (const PrepareCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto comic = ExportTest::makeComic(1, c.width, c.height, c.portrait);
        // A printer writing PDF takes every setting on a machine without printers.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The printer starts at the opposite orientation, so a passing check shows that prepare
        // set the orientation rather than a default that happened to match.
        printer.setPageOrientation(c.portrait ? QPageLayout::Landscape : QPageLayout::Portrait);
        ComicPrinting::prepare(printer, *comic);
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation);
        // Duplex is kept by printer engines only; PrintSettings' own tests cover the choice.
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.sizeId);
        // Sizes are compared within one point to allow for rounding in the unit conversion.
        const QSizeF points = printer.pageLayout().pageSize().size(QPageSize::Point);
        EXPECT_NEAR(points.width(), c.points.width(), 1);
        EXPECT_NEAR(points.height(), c.points.height(), 1);
        // The comic is expected to use the whole sheet: full-page mode with zero margins.
        EXPECT_TRUE(printer.fullPage());
        EXPECT_EQ(printer.pageLayout().margins(), QMarginsF());
    }
}

// The printer is kept for the process: after one comic went to a PDF file,
// the dialog for the next offers a file named after that one, in the same
// folder, not the first comic's file.
TEST_F(Printing, TheOfferedPdfFileIsNamedAfterTheComicBeingPrinted)
{
    auto comic = ExportTest::makeComic(1);
    // The process-wide printer outlives this test. Its file name is saved here and restored at the
    // end so the next test starts from the same state.
    QPrinter& printer = ComicPrinting::printer();
    const QString previous = printer.outputFileName();
    printer.setOutputFileName(dir + QStringLiteral("/Alpha.pdf"));
    QStringList offered;
    // print() blocks inside the modal dialog. A timer firing every 10 ms finds the dialog as the
    // active modal widget, records the file name it offers, and rejects it, which is why each
    // print() call returns false.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CCustomPrintDialog*>(QApplication::activeModalWidget())) {
            offered << printer.outputFileName();
            dialog->reject();
        }
    });
    closer.start(10);
    // Starting from Alpha.pdf, printing Beta should offer dir/Beta.pdf. Printing Gamma next should
    // offer dir/Gamma comic.pdf, in the same folder and with the space kept.
    EXPECT_FALSE(ComicPrinting::print(*comic, QStringLiteral("Beta"), nullptr));
    EXPECT_FALSE(ComicPrinting::print(*comic, QStringLiteral("Gamma comic"), nullptr));
    closer.stop();
    EXPECT_EQ(offered, (QStringList{dir + QStringLiteral("/Beta.pdf"), dir + QStringLiteral("/Gamma comic.pdf")}));
    printer.setOutputFileName(previous);
}

TEST_F(Printing, ScreenQualityBoxIsOnAnOptionTabAndHeldForTheProcess)
{
    auto comic = ExportTest::makeComic(4);
    // The screen-quality choice is static, process-wide state. It is reset to false at the start
    // and again at the end so the order in which tests run does not matter.
    CCustomPrintDialog::setScreenQuality(false);
    QPrinter printer(QPrinter::HighResolution);
    {
        // The dialog's page range comes from the page count, 1 to 4 here. Printing a selection is
        // turned off and printing to a file is allowed.
        CCustomPrintDialog dialog(&printer, comic->pageCount());
        EXPECT_EQ(dialog.minPage(), 1);
        EXPECT_EQ(dialog.maxPage(), 4);
        EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_TRUE(dialog.testOption(QAbstractPrintDialog::PrintToFile));
        ASSERT_TRUE(dialog.screenQualityBox());
        EXPECT_EQ(dialog.screenQualityBox()->text(), localizedString(u"CCustomPrintDialog.screenQuality"_key));
        EXPECT_FALSE(dialog.screenQualityBox()->isChecked());
        // Once the dialog is destroyed at the closing brace, the choice is expected to have
        // reached the static setting checked just below.
        dialog.screenQualityBox()->setChecked(true);
    }
    EXPECT_TRUE(CCustomPrintDialog::screenQuality());
    // A new dialog takes its box's initial state from the stored choice.
    CCustomPrintDialog again(&printer, comic->pageCount());
    EXPECT_TRUE(again.screenQualityBox()->isChecked());
    CCustomPrintDialog::setScreenQuality(false);
}

// pdfinfo's "Pages:" and "Page size:" in points.
struct PdfInfo
{
    // −1 means pdfinfo printed no "Pages:" line. An empty size likewise means no "Page size:" line
    // was found.
    int pages = -1;
    QSizeF size;
};

// Runs pdfinfo on the file and pulls two fields from its text with regular expressions. For
// example, "Page size: 612 x 792 pts" gives 612×792. A field that does not match keeps its
// default.
PdfInfo pdfInfo(const QString& path)
{
    PdfInfo info;
    const ExportTest::ToolRun run = ExportTest::runTool(ExportTest::tool(QStringLiteral("pdfinfo")), {path});
    const QString out = QString::fromUtf8(run.out);
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    if (size.hasMatch())
        info.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

TEST_F(Printing, PdfThroughThePrinter)
{
    // A missing tool skips the test rather than failing it.
    if (ExportTest::tool(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    struct Case
    {
        bool portrait;
        int from, to;
        QSizeF size;
    };
    // The portrait case prints pages 1–3 of a 612×792 comic and expects 612×792 sheets. The
    // landscape case prints pages 2–3 and expects the sheet turned to 792×612, which shows that
    // prepare's orientation reaches the PDF.
    for (const Case& c : {Case{true, 1, 3, {612, 792}}, Case{false, 2, 3, {792, 612}}}) {
        SCOPED_TRACE(c.portrait);
        auto comic = ExportTest::makeComic(3, 612, 792, c.portrait);
        QPrinter printer(QPrinter::HighResolution);
        ComicPrinting::prepare(printer, *comic);
        const QString path = dir + (c.portrait ? QStringLiteral("/portrait.pdf") : QStringLiteral("/landscape.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        ASSERT_TRUE(ComicPrinting::printPages(printer, *comic, c.from, c.to, false, nullptr));
        const PdfInfo info = pdfInfo(path);
        // The range is inclusive: pages 1–3 give 3 sheets and pages 2–3 give 2.
        EXPECT_EQ(info.pages, c.to - c.from + 1);
        EXPECT_NEAR(info.size.width(), c.size.width(), 1);
        EXPECT_NEAR(info.size.height(), c.size.height(), 1);
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// A printer asked for the last page first gets the range backwards: each
// sheet of the PDF, rastered, is the page it should be and not its neighbour.
TEST_F(Printing, LastPageFirstWhenThePrinterAsks)
{
    if (ExportTest::tool(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    // Each reference page is rendered at 72 dpi and flattened onto white. pdftoppm is run at the
    // same 72 dpi below, so sheets and references compare at the same scale.
    auto comic = ExportTest::makeComic(4);
    PageRenderer renderer(*comic);
    std::vector<QImage> pages;
    for (int i = 0; i < comic->pageCount(); ++i)
        pages.push_back(CExporter::flattenedOnWhite(renderer.renderPage(i, 72, true)->image()));

    struct Case
    {
        QPrinter::PageOrder order;
        int from, to;
        std::vector<int> sheets;
    };
    // The cases cover FirstPageFirst over 2–4 (sheets 2,3,4), LastPageFirst over 2–4 (sheets
    // 4,3,2), and LastPageFirst over 1–4 (sheets 4,3,2,1), the last being a reversed range that
    // starts at page 1.
    for (const Case& c : {Case{QPrinter::FirstPageFirst, 2, 4, {2, 3, 4}}, Case{QPrinter::LastPageFirst, 2, 4, {4, 3, 2}},
                          Case{QPrinter::LastPageFirst, 1, 4, {4, 3, 2, 1}}}) {
        SCOPED_TRACE(c.sheets.front());
        QPrinter printer(QPrinter::HighResolution);
        ComicPrinting::prepare(printer, *comic);
        // The order value and start page go into the file name, so each case writes its own PDF
        // and its own set of PNG files.
        const QString path = dir + QStringLiteral("/order-%1-%2.pdf").arg(int(c.order)).arg(c.from);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageOrder(c.order);
        ASSERT_TRUE(ComicPrinting::printPages(printer, *comic, c.from, c.to, false, nullptr));
        EXPECT_EQ(pdfInfo(path).pages, int(c.sheets.size()));
        // Dropping ".pdf" gives the prefix to which pdftoppm appends "-1.png", "-2.png" and so on,
        // one per sheet, as read below.
        const QString prefix = path.chopped(4);
        const auto raster =
            ExportTest::runTool(ExportTest::tool(QStringLiteral("pdftoppm")), {"-r", "72", "-png", path, prefix});
        ASSERT_EQ(raster.status, 0) << raster.err.toStdString();
        for (std::size_t sheet = 0; sheet < c.sheets.size(); ++sheet) {
            const QImage printed(prefix + QStringLiteral("-%1.png").arg(sheet + 1));
            const int page = c.sheets[sheet];
            // The neighbour is the next page, or the previous page when this page ends the range.
            // In range 2–4, page 4 is checked against page 3 and page 2 against page 3. Requiring
            // a clear difference from the neighbour means a shifted or reversed order cannot pass
            // by accident.
            const int neighbour = page == c.to ? page - 1 : page + 1;
            EXPECT_LT(ExportTest::meanDifference(printed, pages[page - 1]), 3.0) << "sheet " << sheet + 1;
            EXPECT_GT(ExportTest::meanDifference(printed, pages[neighbour - 1]), 3.0) << "sheet " << sheet + 1;
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The preview window's Print button asks for the pages on a real printer:
// they are printed at full quality, not at the preview's resolution.
TEST_F(Printing, ThePreviewsPrintButtonPrintsAtFullQuality)
{
    if (ExportTest::tool(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdfimages is not installed";
    auto comic = ExportTest::makeComic(3);
    QPrinter printer(QPrinter::HighResolution);
    ComicPrinting::prepare(printer, *comic);
    const QString path = dir + QStringLiteral("/from-preview.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // This is the path reached by the preview's Print button, here given a PDF printer directly.
    ComicPrinting::paintForPreviewDialog(*comic, printer, nullptr);
    EXPECT_EQ(pdfInfo(path).pages, 3);
    // One picture a page, 612 points wide drawn at 300 dpi.
    const auto list = ExportTest::runTool(ExportTest::tool(QStringLiteral("pdfimages")), {"-list", path});
    // pdfimages -list prints two header lines, which mid(2) drops. Each remaining line describes
    // one image.
    const QStringList lines = QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << list.out.toStdString();
    for (const QString& line : lines)
        EXPECT_EQ(line.simplified().section(QLatin1Char(' '), 3, 3), QStringLiteral("2550")) << line.toStdString();
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(Printing, APageThatCannotBeDrawnKeepsTheOldPdfAndSaysWhich)
{
    // Paper far too large to draw at any resolution the printer allows.
    auto comic = ExportTest::makeComic(2, 60000, 60000);
    // A file already sits at the target with known bytes, so the test can show that a failed job
    // leaves it untouched.
    const QString path = dir + QStringLiteral("/old.pdf");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older document");
    old.close();

    QPrinter printer(QPrinter::HighResolution);
    ComicPrinting::prepare(printer, *comic);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Two pages are asked for, yet exactly one warning naming page 1 is expected, so the job ends
    // at the first page that cannot be drawn.
    EXPECT_FALSE(ComicPrinting::printPages(printer, *comic, 1, 2, false, nullptr));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(), localizedFormat(u"$PrintFailed"_key, 1));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older document"));
    // old.pdf is the only file left in the folder: no partial or temporary output remains beside
    // it.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("old.pdf")});
}

// A printer that draws nowhere, and refuses at its start or at its end
// (where a real one hands the job over) as told.
class RefusingPrinter : public QPrinter
{
public:
    // Chooses which paint-engine call reports failure: begin for AtStart, end for AtEnd. The other
    // call succeeds.
    enum class Refuses { AtStart, AtEnd };

    explicit RefusingPrinter(Refuses refuses) : QPrinter(QPrinter::HighResolution), m_paint(refuses)
    {
        // Both engines are members that are already constructed when the body runs, so they exist
        // when handed to the printer.
        setEngines(&m_print, &m_paint);
    }

private:
    class PaintEngine : public QPaintEngine
    {
    public:
        explicit PaintEngine(Refuses refuses) : m_refuses(refuses) {}
        // A failing begin makes painting on the printer fail before any page is drawn, which is
        // the refuse-at-start case.
        bool begin(QPaintDevice*) override { return m_refuses != Refuses::AtStart; }
        bool end() override { return m_refuses != Refuses::AtEnd; }
        // Drawing calls do nothing; only the results of begin and end matter to these tests.
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        Type type() const override { return QPaintEngine::User; }

    private:
        Refuses m_refuses;
    };
    class PrintEngine : public QPrintEngine
    {
    public:
        // Properties are stored as they are set and returned on request, so QPrinter reads back
        // what it wrote.
        void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { m_properties[key] = value; }
        QVariant property(PrintEnginePropertyKey key) const override
        {
            // The name is always "Office", the same name the test passes to printerFailure.
            if (key == PPK_PrinterName)
                return QStringLiteral("Office");
            return m_properties.value(key);
        }
        bool newPage() override { return true; }
        bool abort() override { return true; }
        // Describes an 850×1100 pixel page at 100 dpi, which is 8.5×11 inches, about 216×279 mm.
        int metric(QPaintDevice::PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case QPaintDevice::PdmWidth: return 850;
            case QPaintDevice::PdmHeight: return 1100;
            case QPaintDevice::PdmDpiX:
            case QPaintDevice::PdmDpiY:
            case QPaintDevice::PdmPhysicalDpiX:
            case QPaintDevice::PdmPhysicalDpiY: return 100;
            case QPaintDevice::PdmWidthMM: return 216;
            case QPaintDevice::PdmHeightMM: return 279;
            case QPaintDevice::PdmDepth: return 32;
            case QPaintDevice::PdmNumColors: return INT_MAX;
            case QPaintDevice::PdmDevicePixelRatio: return 1;
            case QPaintDevice::PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            }
            // Any metric not listed reads as 0.
            return 0;
        }
        // Always idle, so the engine never reports an error or aborted state.
        QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }

    private:
        QHash<int, QVariant> m_properties;
    };

    PrintEngine m_print;
    PaintEngine m_paint;
};

// A printer that would not take the job is told as such, not left unsaid
// nor blamed on a page.
TEST_F(Printing, APrinterThatRefusesTheJobIsNamed)
{
    auto comic = ExportTest::makeComic(2);
    // Refusing at either point should produce the same not-sent message naming the printer, not a
    // message about a page.
    for (const auto refuses : {RefusingPrinter::Refuses::AtStart, RefusingPrinter::Refuses::AtEnd}) {
        SCOPED_TRACE(refuses == RefusingPrinter::Refuses::AtStart ? "at its start" : "at its end");
        RefusingPrinter printer(refuses);
        CSPrintView view(*comic, false);
        EXPECT_FALSE(view.printPages(printer, 1, 2));
        EXPECT_EQ(ComicPrinting::printerFailure(view, QStringLiteral("Office")),
                  localizedFormat(u"$PrintNotSent"_key, QStringLiteral("Office")));
    }

    // A cancel is told nothing.
    ExportTest::RecordingProgress progress;
    // Cancelling at step 1 makes printPages fail. printerFailure should still return empty, even
    // though this printer would also refuse at its end.
    progress.cancelAtStep = 1;
    RefusingPrinter cancelled(RefusingPrinter::Refuses::AtEnd);
    CSPrintView cancelledView(*comic, false);
    EXPECT_FALSE(cancelledView.printPages(cancelled, 1, 2, &progress));
    EXPECT_TRUE(ComicPrinting::printerFailure(cancelledView, QStringLiteral("Office")).isEmpty());
}

TEST_F(Printing, PrintDirectWithoutThatPrinterExplains)
{
    auto comic = ExportTest::makeComic(1);
    // An unknown printer name makes printDirect fail with exactly one warning, the NoPrinter text.
    EXPECT_FALSE(ComicPrinting::printDirect(*comic, nullptr, QStringLiteral("no such printer here")));
    EXPECT_EQ(warnings, QStringList{localizedString(u"$NoPrinter"_key)});
}

} // namespace

namespace {

// The print dialog opened on its options with the program's tab, and the
// preview, for a person to look at.
TEST_F(Printing, Screenshots)
{
    // The folder comes from a build-time macro, and mkpath creates it if it is missing.
    const QString folder = QStringLiteral(PANELORA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    auto comic = ExportTest::makeComic(3);

    QPrinter printer(QPrinter::HighResolution);
    ComicPrinting::prepare(printer, *comic);
    printer.setOutputFileName(dir + QStringLiteral("/Holiday.pdf"));
    CCustomPrintDialog dialog(&printer, comic->pageCount());
    dialog.show();
    // Clicks the button whose text contains "Options" so that the option tabs are shown.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral("Options")))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // Selects whichever tab holds the screen-quality box, so the box appears in the picture.
    for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(dialog.screenQualityBox()))
                tabs->setCurrentIndex(i);
        }
    }
    // Showing the options and switching tabs take effect through the event loop, so this waits up
    // to 5 s for the box to become visible before grabbing.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.screenQualityBox()->isVisible(), 5000);
    EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/print-dialog.png")));

    QPrintPreviewDialog preview(&printer);
    // The preview asks for its pages through paintRequested. Each request paints the comic into
    // the printer that the preview supplies.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&comic](QPrinter* target) { ComicPrinting::paintPreview(*comic, *target); });
    preview.resize(900, 700);
    preview.show();
    // Turning the event loop lets the preview lay out and paint its pages before it is grabbed.
    QTest::qWait(0);
    QTRY_VERIFY_WITH_TIMEOUT(preview.isVisible(), 5000);
    QApplication::processEvents();
    EXPECT_TRUE(preview.grab().save(folder + QStringLiteral("/print-preview.png")));
}

} // namespace
