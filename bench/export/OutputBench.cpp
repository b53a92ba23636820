// The other outputs: a movie frame encoded and written, a movie's memory by
// page count, a message file of many attachments, the HTML site with its
// theme copy and icon, and printing a page into a PDF or a preview.
//
// Figures depend on the machine's load; see the report for the conditions
// they were measured under.

#include "AtomicFileWriter.h"
#include "AviWriter.h"
#include "CHTML_Exporter.h"
#include "CMovie_Exporter.h"
#include "CSComic.h"
#include "CSPrintView.h"
#include "ExportProgress.h"
#include "MimeMessage.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "SampleComic.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace {

struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};
using ComicPtr = std::unique_ptr<CSComic, ComicDeleter>;

// Holds the application and the sample comic for every benchmark in this file. The folder is
// declared before the comic, so it exists when the constructor body runs and is destroyed after
// the comic, keeping the pictures on disk while the comic is alive.
struct Sample
{
    Sample()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_export";
        static char* argv[] = {name, nullptr};
        // An application is made only when none exists yet; it is allocated with new and kept for
        // the whole process.
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
        // The generated pictures are written under the folder first, then the comic is built from
        // that folder.
        const QString images = folder.path() + QStringLiteral("/Images");
        SampleComic::writeGeneratedPictures(images);
        comic.reset(SampleComic::build(images));
    }

    QTemporaryDir folder;
    ComicPtr comic;
};

Sample& sample()
{
    // A function-local static: made on first use, so a run that selects none of these benchmarks
    // never writes the pictures.
    static Sample instance;
    return instance;
}

// Letter pages, each with a caption of its own.
ComicPtr pagesComic(int pages)
{
    // Called only for its side effect, the application, which must exist before the XML is parsed.
    sample();
    QByteArray xml = "<comic><attributes><setting name=\"pageSize\">{612, 792}</setting></attributes><pages>";
    // Each caption gets its own place: page 3 puts it at x 3, y 21 and page 200 at x 200, y 200,
    // because 1400 % 600 is 200.
    for (int i = 1; i <= pages; ++i)
        xml += "<element type=\"page\" oid=\"p" + QByteArray::number(i) +
               "\"><style name=\"\"/><elements><element type=\"caption\" x=\"" + QByteArray::number(i % 400) +
               "\" y=\"" + QByteArray::number((i * 7) % 600) +
               "\" w=\"180\" h=\"90\"><style name=\"\"/><elements/></element></elements></element>";
    return ComicPtr(CSComic::comicFromXmlText(xml + "</pages></comic>"));
}

QImage samplePage72()
{
    // A new renderer each call, so every call draws page 0 at 72 dpi afresh.
    PageRenderer renderer(*sample().comic);
    return renderer.renderPage(0, 72, true)->image();
}

// --- Movie ------------------------------------------------------------------

void BM_MovieFrameJpegOnly(benchmark::State& state)
{
    // The frame is filled white and the page drawn over it, flattening any alpha onto white.
    // samplePage72 is called twice here, both times outside the timed loop.
    QImage frame(samplePage72().size(), QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter(&frame).drawImage(0, 0, samplePage72());
    for (auto _ : state) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // JPEG at quality 80 into a memory buffer only, so no file writing is timed.
        frame.save(&buffer, "JPG", 80);
        benchmark::DoNotOptimize(jpeg.data());
    }
}
BENCHMARK(BM_MovieFrameJpegOnly)->Unit(benchmark::kMillisecond);

// One 612 x 792 page, already drawn: flattened, encoded and written as a frame.
void BM_MovieFrameEncodeAndWrite(benchmark::State& state)
{
    const QImage page = samplePage72();
    QTemporaryDir dir;
    AviWriter writer(dir.filePath(QStringLiteral("bench.avi")));
    // The writer is opened once with the page's width and height and the values 10 and 8000; every
    // iteration appends one more frame to the same file.
    writer.open({page.width(), page.height(), 10, 8000});
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray jpeg = CMovie_Exporter::encodeFrame(page, 80);
        if (writer.addFrame(jpeg) != AviWriter::Status::Ok)
            state.SkipWithError("the frame was not written");
        // Encoded sizes are summed so the report gives bytes per second of JPEG data written.
        bytes += jpeg.size();
    }
    // The file is abandoned through cancel instead of being finished.
    writer.cancel();
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_MovieFrameEncodeAndWrite)->Unit(benchmark::kMillisecond);

std::int64_t residentBytes()
{
    // The second field of statm is the resident size in pages, multiplied by the page size: 25,000
    // pages of 4096 bytes give 102,400,000 bytes. It returns 0 when the file cannot be read or has
    // fewer than two fields.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// Samples the resident size before every page.
class MemoryWatch : public ExportProgress
{
public:
    // start resets the peak to the current size, so one watch can measure a fresh export; advance
    // and close only raise it, and no cancel is ever requested.
    void start(const QString&, int) override { peak = residentBytes(); }
    void advance(int) override { peak = std::max(peak, residentBytes()); }
    bool cancelRequested() const override { return false; }
    void close() override { peak = std::max(peak, residentBytes()); }
    std::int64_t peak = 0;
};

std::int64_t moviePeak(int pages, const QString& path)
{
    // The exporter's result is not checked; the output file is removed and only the peak is
    // returned.
    ComicPtr comic = pagesComic(pages);
    CMovie_Exporter exporter;
    MemoryWatch watch;
    exporter.setProgress(&watch);
    exporter.setChoices({path, 10, 8});
    exporter.exportComic(*comic, QString());
    QFile::remove(path);
    return watch.peak;
}

// The resident size while a 200-page movie is written, beyond a 2-page one's.
void BM_MovieMemoryGrowth200Pages(benchmark::State& state)
{
    QTemporaryDir dir;
    double growth = 0;
    for (auto _ : state) {
        // Both exports run in the same iteration so the difference cancels what the process
        // already holds; growth is in MiB, so a 52,428,800-byte difference reads as 50.
        const std::int64_t small = moviePeak(2, dir.filePath(QStringLiteral("2.avi")));
        const std::int64_t large = moviePeak(200, dir.filePath(QStringLiteral("200.avi")));
        growth = double(large - small) / (1024.0 * 1024.0);
    }
    state.counters["growth_MB"] = growth;
}
// One iteration only, since each one writes a 200-page movie.
BENCHMARK(BM_MovieMemoryGrowth200Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Message file -------------------------------------------------------------

void BM_MessageFile24Attachments(benchmark::State& state)
{
    // One 180 KiB block of random bytes is filled once and shared by all 24 attachments.
    QByteArray attachment(180 * 1024, '\0');
    for (char& c : attachment)
        c = char(QRandomGenerator::global()->bounded(256));
    MimeMessage message;
    message.setSubject(QStringLiteral("A summer of comics"));
    for (int i = 1; i <= 24; ++i)
        message.addAttachment(QStringLiteral("Page_%1.jpg").arg(i), "image/jpeg", attachment);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("message.eml"));
    for (auto _ : state) {
        QFile file(path);
        // Truncate makes each iteration rewrite the message from an empty file; it is closed when
        // the QFile leaves scope.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!message.writeTo(file))
            state.SkipWithError("the message was not written");
    }
    // Counts only attachment bytes: 24 times 184,320, or 4,423,680 per iteration; headers and
    // encoding overhead are not included.
    state.SetBytesProcessed(state.iterations() * 24 * attachment.size());
}
BENCHMARK(BM_MessageFile24Attachments)->Unit(benchmark::kMillisecond);

// The same message as the program writes it: beside its file, flushed to the
// disk and renamed over it.
void BM_MessageFileReplacedWhole(benchmark::State& state)
{
    QByteArray attachment(180 * 1024, '\0');
    for (char& c : attachment)
        c = char(QRandomGenerator::global()->bounded(256));
    MimeMessage message;
    message.setSubject(QStringLiteral("A summer of comics"));
    for (int i = 1; i <= 24; ++i)
        message.addAttachment(QStringLiteral("Page_%1.jpg").arg(i), "image/jpeg", attachment);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("message.eml"));
    for (auto _ : state) {
        AtomicFileWriter file(path);
        // The checks short-circuit: a failed open skips the write, and a failed write skips
        // commit.
        if (!file.open() || !message.writeTo(*file.device()) || !file.commit())
            state.SkipWithError("the message was not written");
    }
    state.SetBytesProcessed(state.iterations() * 24 * attachment.size());
}
BENCHMARK(BM_MessageFileReplacedWhole)->Unit(benchmark::kMillisecond);

// --- HTML ------------------------------------------------------------------------

void BM_HtmlSampleSite(benchmark::State& state)
{
    CSComic& comic = *sample().comic;
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        CHTML_Exporter exporter;
        // Each run gets its own site name with the theme Paper and the value 8; the exporter's
        // folder is then deleted with the clock paused.
        exporter.setChoices({dir.filePath(QStringLiteral("site%1.html").arg(++run)), QStringLiteral("Paper"), 8});
        if (!exporter.exportComic(comic, QString()))
            state.SkipWithError("the site was not written");
        state.PauseTiming();
        QDir(exporter.folder()).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HtmlSampleSite)->Unit(benchmark::kMillisecond);

void BM_HtmlThemeCopy(benchmark::State& state)
{
    // Called for its side effect, the application, before the theme folder is located.
    sample();
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("theme%1").arg(++run));
        // Each copy goes to a new target, so no copy lands on an earlier one; the target is
        // removed with timing paused.
        if (!copyFolderTree(CHTML_Exporter::themeFolder(QStringLiteral("Paper")), target))
            state.SkipWithError("the theme was not copied");
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HtmlThemeCopy)->Unit(benchmark::kMillisecond);

void BM_HtmlIcon(benchmark::State& state)
{
    const QImage page = samplePage72();
    for (auto _ : state) {
        // 612 by 792 is the Letter page in points, 8.5 by 11 inches at 72 per inch, matching the
        // 72-dpi page passed in.
        RefPtr<PAImage> icon = CHTML_Exporter::makeIcon(page, Size{612, 792});
        benchmark::DoNotOptimize(icon.get());
    }
}
BENCHMARK(BM_HtmlIcon)->Unit(benchmark::kMillisecond);

// --- Printing ------------------------------------------------------------------------

// One sample page into a 300-dpi PDF writer, the pictures filtered for
// output afresh each time; bytes of PDF per page reported.
void BM_PrintSamplePageToPdf300(benchmark::State& state)
{
    CSComic& comic = *sample().comic;
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(300);
            writer.setPageLayout(PrintSettings::forComic(comic).pageLayout());
            CSPrintView view(comic, true);
            // The page range passed is 2 to 2.
            if (!view.printPages(writer, 2, 2))
                state.SkipWithError("the page was not printed");
        }
        bytes = pdf.size();
    }
    // Reports the size from the last iteration only, not an average.
    state.counters["pdf_bytes_per_page"] = double(bytes);
}
BENCHMARK(BM_PrintSamplePageToPdf300)->Unit(benchmark::kMillisecond);

// The PDF encoding alone: a page drawn at 300 dpi put into the writer.
void BM_PdfEncodePage300(benchmark::State& state)
{
    PageRenderer renderer(*sample().comic);
    // Drawn once with the clock stopped, so the loop times only the painter putting the picture
    // into a new writer.
    const QImage page = renderer.renderPage(1, 300, true, 300)->image();
    for (auto _ : state) {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(PrintSettings::forComic(*sample().comic).pageLayout());
        QPainter painter(&writer);
        // The picture is stretched to the writer's full page in device pixels at 300 dpi; ending
        // the painter before DoNotOptimize completes the page.
        painter.drawImage(QRectF(0, 0, writer.width(), writer.height()), page);
        painter.end();
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_PdfEncodePage300)->Unit(benchmark::kMillisecond);

// A preview page drawn onto a Letter sheet of 150 dpi.
void BM_PreviewSamplePage150(benchmark::State& state)
{
    CSComic& comic = *sample().comic;
    CSPrintView view(comic, false);
    view.setPreview(true);
    // 1275 by 1650 is 8.5 by 11 inches at 150 dpi. The sheet is not cleared between iterations and
    // a new painter is made for each one.
    QImage sheet(1275, 1650, QImage::Format_RGB32); // Letter at 150 dpi
    for (auto _ : state) {
        QPainter painter(&sheet);
        if (!view.drawPage(1, painter, sheet.rect()))
            state.SkipWithError("the page was not drawn");
    }
}
BENCHMARK(BM_PreviewSamplePage150)->Unit(benchmark::kMillisecond);

} // namespace
