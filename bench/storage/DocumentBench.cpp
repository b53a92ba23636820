// Saving and opening documents of many pictures, against GNU tar unpacking
// and packing the same archive. The pictures are never decoded on the way,
// so their files are filler bytes.
//
// Two sizes: "small" (20 pages, 60 pictures of 256 KB) and "large" (100 pages,
// 300 pictures of 4 MB, 1.2 GB in all). Every step that writes is followed by
// sync(), on our side and on tar's, so both pay for reaching the disk.
// Counters: peak_MB is the process's peak resident memory during the timed
// work (the peak is reset before each round), rss_before_MB what the process
// held when the round began; the two differ by what the step itself needed.

#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "DocumentPackage.h"
#include "PAImage.h"
#include "TarArchive.h"
#include "TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

struct Scale
{
    const char* name;
    int pages;
    int picturesPerPage;
    int pictureBytes;
};

constexpr std::array<Scale, 2> kScales{{
    {"small", 20, 3, 256 * 1024},
    {"large", 100, 3, 4 * 1024 * 1024},
}};

// A document file is the archive behind an 8-byte signature.
constexpr int kSignatureBytes = 8;

// --- Resident memory, read from /proc -----------------------------------------

double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;  // the field is in kB
    }
    return 0;
}

// Starts a new peak: the kernel sets the high-water mark to the current size.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

class PeakMemory
{
public:
    void beginRound()
    {
        resetPeakMemory();
        m_before = std::max(m_before, statusMegabytes("VmRSS"));
    }
    void endRound() { m_peak = std::max(m_peak, statusMegabytes("VmHWM")); }
    void report(benchmark::State& state) const
    {
        state.counters["peak_MB"] = m_peak;
        state.counters["rss_before_MB"] = m_before;
    }

private:
    double m_before = 0;
    double m_peak = 0;
};

// --- The documents -------------------------------------------------------------

// Sources of the pictures, a saved document and the same archive without the
// document signature for tar, kept for the whole run.
struct Fixture
{
    Scale scale;
    QTemporaryDir place;
    std::unique_ptr<TemporaryRoot> root;
    QString sources;
    QString savedDocument;
    QString plainTar;

    explicit Fixture(const Scale& s) : scale(s)
    {
        freshRoot();
        sources = place.path() + QStringLiteral("/sources");
        QDir().mkpath(sources);
        writePictureFiles();
        savedDocument = place.path() + QStringLiteral("/Saved.comicdoc");
        makeDocument()->saveDocument(savedDocument);
        plainTar = place.path() + QStringLiteral("/Saved.tar");
        writeArchiveWithoutSignature();
    }

    int pictureCount() const { return scale.pages * scale.picturesPerPage; }

    void writePictureFiles()
    {
        QByteArray filler(scale.pictureBytes, '\0');
        for (int i = 0; i < pictureCount(); ++i) {
            for (int j = 0; j < filler.size(); ++j)
                filler[j] = char((i * 131 + j * 7) & 0xFF);
            QFile file(sources + QStringLiteral("/photo%1.jpg").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(filler);
        }
    }

    void writeArchiveWithoutSignature()
    {
        QFile in(savedDocument);
        QFile out(plainTar);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return;
        in.seek(kSignatureBytes);
        while (!in.atEnd())
            out.write(in.read(1 << 20));
    }

    // A root of its own for each round, so that working folders of earlier
    // rounds do not pile up on the disk.
    void freshRoot()
    {
        if (root)
            root->removeAtExit();
        root.reset(TemporaryRoot::makeForTesting(place.path() + QStringLiteral("/temp")));
    }

    std::unique_ptr<DocumentPackage> makeDocument()
    {
        auto document = std::make_unique<DocumentPackage>(*root);
        auto* comic = new CSComic(Size{600, 800});
        document->setComic(comic);
        for (int p = 0; p < scale.pages; ++p) {
            auto* page = new CSPage;
            comic->addPage(page);
            for (int i = 0; i < scale.picturesPerPage; ++i) {
                const int number = p * scale.picturesPerPage + i;
                PAImage* picture = document->importPicture(sources + QStringLiteral("/photo%1.jpg").arg(number));
                auto* element = new CSImageElement(Rect(10.0f + 100.0f * i, 10, 90, 90));
                element->setPicture(picture);
                page->addChild(element);
            }
        }
        return document;
    }
};

Fixture& fixture(int index)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& slot = fixtures[index];
    if (!slot)
        slot = std::make_unique<Fixture>(kScales[size_t(index)]);
    return *slot;
}

void nameRun(benchmark::State& state, const Fixture& f)
{
    state.SetLabel(QStringLiteral("%1: %2 pages, %3 pictures of %4 KB")
                       .arg(QLatin1String(f.scale.name))
                       .arg(f.scale.pages)
                       .arg(f.pictureCount())
                       .arg(f.scale.pictureBytes / 1024)
                       .toStdString());
}

bool runTar(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("tar"), arguments) == 0;
}

// --- Benchmarks ----------------------------------------------------------------

// Every picture is copied into the package and the whole archive written.
void BM_FirstSave(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    const QString path = f.place.path() + QStringLiteral("/First.comicdoc");
    PeakMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = f.makeDocument();
        memory.beginRound();
        state.ResumeTiming();
        if (!document->saveDocument(path))
            state.SkipWithError("save failed");
        ::sync();
        state.PauseTiming();
        memory.endRound();
        document.reset();
        f.freshRoot();
        state.ResumeTiming();
    }
    memory.report(state);
    nameRun(state, f);
}
BENCHMARK(BM_FirstSave)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What a user waits for to open a document and save it unchanged: no picture
// is decoded by the open and none is copied again by the save.
void BM_OpenThenUnchangedSave(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    const QString path = f.place.path() + QStringLiteral("/Again.comicdoc");
    PeakMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<DocumentPackage>(*f.root);
        memory.beginRound();
        state.ResumeTiming();
        if (!document->openDocument(f.savedDocument))
            state.SkipWithError("open failed");
        ::sync();
        if (!document->saveDocument(path))
            state.SkipWithError("save failed");
        ::sync();
        state.PauseTiming();
        memory.endRound();
        document.reset();
        f.freshRoot();
        state.ResumeTiming();
    }
    memory.report(state);
    nameRun(state, f);
}
BENCHMARK(BM_OpenThenUnchangedSave)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: GNU tar unpacking the same archive and packing the folder
// again, each followed by sync.
void BM_GnuTarUnpackThenPack(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    const QString folder = f.place.path() + QStringLiteral("/by-tar");
    const QString repacked = f.place.path() + QStringLiteral("/by-tar.tar");
    for (auto _ : state) {
        state.PauseTiming();
        removeFolderTree(folder);
        QDir().mkpath(folder);
        state.ResumeTiming();
        if (!runTar({QStringLiteral("-xf"), f.plainTar, QStringLiteral("-C"), folder}))
            state.SkipWithError("tar -x failed");
        ::sync();
        if (!runTar({QStringLiteral("-cf"), repacked, QStringLiteral("-C"), folder, QStringLiteral(".")}))
            state.SkipWithError("tar -c failed");
        ::sync();
    }
    nameRun(state, f);
}
BENCHMARK(BM_GnuTarUnpackThenPack)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Our own archive code alone on the same archive, for telling the archive's
// share from the document's.
void BM_UnpackAndPackAlone(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    const QString folder = f.place.path() + QStringLiteral("/alone");
    const QString path = f.place.path() + QStringLiteral("/Alone.comicdoc");
    for (auto _ : state) {
        state.PauseTiming();
        removeFolderTree(folder);
        state.ResumeTiming();
        if (!TarArchive::unpackArchive(f.savedDocument, folder))
            state.SkipWithError("unpack failed");
        ::sync();
        if (!TarArchive::packFolder(folder, path))
            state.SkipWithError("pack failed");
        ::sync();
    }
    nameRun(state, f);
}
BENCHMARK(BM_UnpackAndPackAlone)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
