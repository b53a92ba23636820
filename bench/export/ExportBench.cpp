// Exporting a three-page comic at 300 dpi: drawing a page into the export
// picture and encoding it are timed apart, per page and picture type.

#include "CImageFile_Exporter.h"
#include "CSComic.h"
#include "GifWriter.h"
#include "PAImage.h"
#include "PageRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void ensureApplication()
{
    static QGuiApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // argc and argv are static because QGuiApplication keeps references to them for its whole
        // life, so locals of the lambda would dangle once it returned.
        static int argc = 1;
        static char name[] = "bench_export";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

// A4 portrait with margins; each page has six panels and four captions.
QByteArray generatedComic()
{
    // Page size 595 by 842 in portrait with 24 on every side leaves a 547 by 794 area for the
    // panels and captions below.
    QByteArray xml = R"(<comic><attributes>
<setting name="pageSize">{595, 842}</setting><setting name="portraitMode">1</setting>
<setting name="leftMargin">24</setting><setting name="rightMargin">24</setting>
<setting name="topMargin">24</setting><setting name="bottomMargin">24</setting></attributes><pages>)";
    for (int page = 1; page <= 3; ++page) {
        xml += "<element type=\"page\" oid=\"p" + QByteArray::number(page) + "\"><style name=\"\"/><elements>";
        // Three rows by two columns: x is 0 or 275 and y is 0, 262 or 524, each panel 265 by 252,
        // so neighbours keep a gap of 10 and the bottom row ends at 776, inside the 794 area.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                xml += "<element type=\"panel\" x=\"" + QByteArray::number(column * 275) + "\" y=\""
                       + QByteArray::number(row * 262) + "\" w=\"265\" h=\"252\"><style name=\"\"/><elements/></element>";
        // Captions step right by 120 and down by 180, with angles 0, 5, 10 and 15; the page * 10
        // term moves them per page, so page 1 caption 3 sits at y 580 and page 3 caption 3 at y
        // 600, and no two pages are identical.
        for (int caption = 0; caption < 4; ++caption)
            xml += "<element type=\"caption\" x=\"" + QByteArray::number(20 + caption * 120) + "\" y=\""
                   + QByteArray::number(30 + caption * 180 + page * 10) + "\" w=\"110\" h=\"40\" angle=\""
                   + QByteArray::number(caption * 5) + "\"><style name=\"\"/><elements/></element>";
        xml += "</elements></element>";
    }
    return xml + "</pages></comic>";
}

// Comics are released through CSComic::destroy, not delete, so every unique_ptr to one carries
// this deleter.
struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};

// Each call parses the XML into a new comic after the application exists, so benchmarks never
// share one comic's state.
std::unique_ptr<CSComic, ComicDeleter> makeComic()
{
    ensureApplication();
    return std::unique_ptr<CSComic, ComicDeleter>(CSComic::comicFromXmlText(generatedComic()));
}

void BM_RenderPageAt300Dpi(benchmark::State& state)
{
    auto comic = makeComic();
    PageRenderer renderer(*comic);
    // The argument picks the picture kind: 1 renders with an alpha channel (labelled 32 bits), 0
    // without (24 bits).
    const bool withAlpha = state.range(0) != 0;
    int page = 0;
    for (auto _ : state) {
        // The RefPtr is dropped at the end of each iteration, so freeing the page picture is timed
        // with the drawing.
        RefPtr<PAImage> picture = renderer.renderPage(page, 300, withAlpha);
        benchmark::DoNotOptimize(picture.get());
        // The page index cycles 0, 1, 2, 0 for the three pages, so the reported time is an average
        // over all of them rather than one page.
        page = (page + 1) % comic->pageCount();
    }
    state.SetLabel(withAlpha ? "32 bits" : "24 bits");
}
BENCHMARK(BM_RenderPageAt300Dpi)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_EncodePageAt300Dpi(benchmark::State& state, const char* extension)
{
    auto comic = makeComic();
    PageRenderer renderer(*comic);
    const bool bmp = QByteArray(extension) == "bmp";
    // Page index 1 is drawn once, outside the loop; BMP gets it without alpha and every other type
    // with alpha, so only the encoding is timed.
    const RefPtr<PAImage> picture = renderer.renderPage(1, 300, !bmp);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Page_2.") + QLatin1String(extension));
    for (auto _ : state) {
        // GIF goes through GifWriter from toStraightImage; the other types go through
        // PAImage::saveToFile with 300 and 80. Each iteration overwrites the same path.
        const bool saved = QByteArray(extension) == "gif" ? GifWriter::write(picture->toStraightImage(), path)
                                                           : PAImage::ok(picture->saveToFile(path, 300, 80));
        if (!saved)
            state.SkipWithError("the page could not be saved");
    }
    // The label is the size of the last file written, in whole KiB by integer division: 1,536,000
    // bytes shows as 1500 KiB.
    state.SetLabel(QString::number(QFileInfo(path).size() / 1024).toStdString() + " KiB");
}
BENCHMARK_CAPTURE(BM_EncodePageAt300Dpi, png, "png")->Unit(benchmark::kMillisecond);

// The same page as PNG at the writer's default zlib level (6), what pages
// were written with before: for the time and size beside the level used.
void BM_EncodePageAt300DpiPngDefaultLevel(benchmark::State& state)
{
    auto comic = makeComic();
    PageRenderer renderer(*comic);
    const RefPtr<PAImage> picture = renderer.renderPage(1, 300, true);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Page_2.png"));
    for (auto _ : state) {
        // A fresh writer with no level set each time, so its default applies; the label then
        // compares its size with the png run above.
        QImageWriter writer(path, "png");
        if (!writer.write(picture->toStraightImage()))
            state.SkipWithError("the page could not be saved");
    }
    state.SetLabel(QString::number(QFileInfo(path).size() / 1024).toStdString() + " KiB");
}
BENCHMARK(BM_EncodePageAt300DpiPngDefaultLevel)->Unit(benchmark::kMillisecond);
// These follow the default-level run, so the PNG pair is listed together ahead of JPEG, BMP, TIFF
// and GIF.
BENCHMARK_CAPTURE(BM_EncodePageAt300Dpi, jpg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodePageAt300Dpi, bmp, "bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodePageAt300Dpi, tif, "tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodePageAt300Dpi, gif, "gif")->Unit(benchmark::kMillisecond);

// The whole export of the three pages, as the program runs it.
void BM_ExportComicAt300Dpi(benchmark::State& state)
{
    // The comic is built once and reused; each iteration makes its own exporter.
    auto comic = makeComic();
    QTemporaryDir parent;
    int run = 0;
    for (auto _ : state) {
        CImageFile_Exporter exporter;
        CImageFile_Exporter::Choices choices;
        // Each run writes to its own name, run1.png, run2.png and so on, so no run meets an
        // earlier run's output; that folder is deleted with the clock paused.
        choices.chosenFile = parent.filePath(QStringLiteral("run%1.png").arg(++run));
        choices.dotsPerInch = 300;
        exporter.setChoices(choices);
        if (!exporter.exportComic(*comic, QString()))
            state.SkipWithError("the export failed");
        state.PauseTiming();
        QDir(exporter.folder()).removeRecursively();
        state.ResumeTiming();
    }
    // Items are iterations times the three pages, so the rate reads as pages per second.
    state.SetItemsProcessed(state.iterations() * comic->pageCount());
}
BENCHMARK(BM_ExportComicAt300Dpi)->Unit(benchmark::kMillisecond);

} // namespace
