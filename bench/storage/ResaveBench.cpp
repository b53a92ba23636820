// Resaving a comic of 1,000 pages, each with its thumbnail and nothing else
// changed, against GNU tar unpacking the same archive and packing it again.
// Runs one after the other in the same process: the document opened and
// saved in this process (thumbnails unpacked into the working folder, as
// the program does, and left in the document file, as the command-line tool
// does), "panelora-cli resave" as a whole process (when it is built beside
// this program), and tar -x followed by tar -c.

#include "CSComic.h"
#include "CSPage.h"
#include "DocumentPackage.h"
#include "PAImage.h"
#include "TarArchive.h"
#include "TemporaryRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPages = 1000;
constexpr int kSignatureBytes = 8;

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_storage";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

struct ThousandPages
{
    QTemporaryDir place;
    std::unique_ptr<TemporaryRoot> root;
    QString document;
    QString plainTar;

    ThousandPages()
    {
        ensureApplication();
        root.reset(TemporaryRoot::makeForTesting(place.path() + QStringLiteral("/temp")));
        DocumentPackage package(*root);
        auto* comic = new CSComic(Size{595, 842});
        for (int i = 0; i < kPages; ++i) {
            auto* page = new CSPage;
            // A thumbnail of a seventh of the paper that differs per page.
            QImage thumbnail(85, 120, QImage::Format_RGB32);
            thumbnail.fill(QColor::fromHsv((i * 37) % 360, 120, 230));
            for (int y = 10; y < 110; y += 12)
                for (int x = 8; x < 77; ++x)
                    thumbnail.setPixel(x, y, qRgb(i % 256, 40, 90));
            page->setThumbnail(RefPtr<PAImage>(new PAImage(thumbnail)).get());
            comic->addPage(page);
        }
        package.setComic(comic);
        document = place.path() + QStringLiteral("/Thousand.comicdoc");
        package.saveDocument(document);
        plainTar = place.path() + QStringLiteral("/Thousand.tar");
        QFile in(document), out(plainTar);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
            in.seek(kSignatureBytes);
            out.write(in.readAll());
        }
    }
};

ThousandPages& thousandPages()
{
    static ThousandPages instance;
    return instance;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_ResaveThousandPagesInProcess(benchmark::State& state)
{
    ThousandPages& f = thousandPages();
    const QString out = f.place.path() + QStringLiteral("/InProcess.comicdoc");
    for (auto _ : state) {
        DocumentPackage package(*f.root);
        package.setThumbnailsStayInFile(state.range(0) != 0);
        if (!package.openDocument(f.document) || !package.saveDocument(out))
            state.SkipWithError("the resave failed");
    }
}
BENCHMARK(BM_ResaveThousandPagesInProcess)
    ->ArgName("thumbnailsLeftInFile")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_ResaveThousandPagesCli(benchmark::State& state)
{
    ThousandPages& f = thousandPages();
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/panelora-cli");
    if (!QFileInfo(cli).isExecutable()) {
        state.SkipWithError("panelora-cli is not built beside the benchmark");
        return;
    }
    const QString out = f.place.path() + QStringLiteral("/Cli.comicdoc");
    for (auto _ : state) {
        if (!run(cli, {QStringLiteral("resave"), f.document, out}))
            state.SkipWithError("panelora-cli resave failed");
    }
}
BENCHMARK(BM_ResaveThousandPagesCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The yardstick: tar -x of the same archive into a fresh folder, then tar -c
// of that folder, as whole processes.
void BM_TarUnpackThenPackThousandPages(benchmark::State& state)
{
    ThousandPages& f = thousandPages();
    const QString folder = f.place.path() + QStringLiteral("/by-tar");
    const QString repacked = f.place.path() + QStringLiteral("/by-tar.tar");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        state.ResumeTiming();
        if (!run(QStringLiteral("tar"), {QStringLiteral("-xf"), f.plainTar, QStringLiteral("-C"), folder})
            || !run(QStringLiteral("tar"), {QStringLiteral("-cf"), repacked, QStringLiteral("-C"), folder,
                                            QStringLiteral(".")}))
            state.SkipWithError("tar failed");
    }
}
BENCHMARK(BM_TarUnpackThenPackThousandPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
