// Autosaving a large comic (100 pages, 300 pictures): the first set of a
// document, and a later one after one change. The pictures' files are filler
// bytes (never decoded). Argument 0: the autosave folder lies on the working
// folder's file system (pictures hard-linked); 1: on another one (/dev/shm,
// pictures copied), as the user's state folder and the runtime folder
// usually do.
//
// BM_FirstAutosaveAllOnThisThread is the whole first autosave on the calling
// thread (as at SIGTERM, and as every autosave was before the copies moved
// to a worker); BM_FirstAutosaveInterfaceThread times only what the timer's
// tick does on the interface thread, the copies left to the worker.

#include "AutosaveDocument.h"
#include "AutosaveManager.h"

#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "DocumentPackage.h"
#include "PAImage.h"
#include "TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 100 pages of 3 pictures at 256 KiB each give 300 files, 75 MiB in all.
constexpr int kPages = 100;
constexpr int kPicturesPerPage = 3;
constexpr int kPictureBytes = 256 * 1024;

// change() both marks the package modified and raises the count autosaveChangeCount returns, so
// every call is a new change.
class BenchDocument : public AutosaveDocument
{
public:
    explicit BenchDocument(std::unique_ptr<DocumentPackage> package) : m_package(std::move(package)) {}
    DocumentPackage& autosavePackage() override { return *m_package; }
    quint64 autosaveChangeCount() const override { return changes; }
    QString autosaveTitle() const override { return QStringLiteral("Large"); }
    QWidget* autosaveWindow() const override { return nullptr; }
    void change()
    {
        m_package->setModified(true);
        ++changes;
    }
    quint64 changes = 0;

private:
    std::unique_ptr<DocumentPackage> m_package;
};

struct Fixture
{
    QTemporaryDir place;
    // May fail where /dev/shm is missing; stateFolder checks isValid before using it.
    QTemporaryDir otherFileSystem{QStringLiteral("/dev/shm/panelora-bench-XXXXXX")};
    std::unique_ptr<TemporaryRoot> root;
    QString sources;

    Fixture()
    {
        // The temporary root lies inside `place`, on the same file system as the sources.
        root.reset(TemporaryRoot::makeForTesting(place.path() + QStringLiteral("/temp")));
        sources = place.path() + QStringLiteral("/sources");
        QDir().mkpath(sources);
        QByteArray filler(kPictureBytes, '\0');
        for (int i = 0; i < kPages * kPicturesPerPage; ++i) {
            // Only the first byte, the file's index, differs between files; the rest are zeros.
            filler[0] = char(i);
            QFile file(sources + QStringLiteral("/photo%1.jpg").arg(i));
            // A file that cannot be opened is left missing without a report.
            if (file.open(QIODevice::WriteOnly))
                file.write(filler);
        }
    }

    std::unique_ptr<BenchDocument> makeDocument()
    {
        // Each call builds a new document; page p's picture i imports photo number p * 3 + i, so
        // page 2's second picture is photo7.
        auto package = std::make_unique<DocumentPackage>(*root);
        auto* comic = new CSComic(Size{600, 800});
        package->setComic(comic);
        for (int p = 0; p < kPages; ++p) {
            auto* page = new CSPage;
            comic->addPage(page);
            for (int i = 0; i < kPicturesPerPage; ++i) {
                PAImage* picture =
                    package->importPicture(sources + QStringLiteral("/photo%1.jpg").arg(p * kPicturesPerPage + i));
                // The three elements of a page sit at x 10, 110 and 210.
                auto* element = new CSImageElement(Rect(10.0f + 100.0f * i, 10, 90, 90));
                element->setPicture(picture);
                page->addChild(element);
            }
        }
        return std::make_unique<BenchDocument>(std::move(package));
    }
};

Fixture& fixture()
{
    // Built once at first use and shared by every benchmark and argument, so writing the filler
    // files stays out of all timings.
    static Fixture f;
    return f;
}

QString stateFolder(Fixture& f, benchmark::State& state, int round)
{
    // Argument 1 without /dev/shm marks the run as failed, yet still returns a folder under
    // `place`.
    const bool other = state.range(0) != 0 && f.otherFileSystem.isValid();
    if (state.range(0) != 0 && !other)
        state.SkipWithError("no other file system at /dev/shm");
    // The round number gives each iteration a fresh state folder.
    return (other ? f.otherFileSystem.path() : f.place.path()) + QStringLiteral("/state%1").arg(round);
}

void BM_FirstAutosaveAllOnThisThread(benchmark::State& state)
{
    Fixture& f = fixture();
    int round = 0;
    for (auto _ : state) {
        // Building the document and the manager is paused, so only autosaveAll is timed.
        state.PauseTiming();
        auto document = f.makeDocument();
        const QString states = stateFolder(f, state, ++round);
        AutosaveManager manager(AutosaveFolder::under(states), QStringLiteral("bench"));
        manager.addDocument(document.get());
        document->change();
        state.ResumeTiming();
        if (manager.autosaveAll() != 0)
            state.SkipWithError("the autosave failed");
        state.PauseTiming();
        // Closing and deleting the state folder are untimed as well.
        manager.documentClosed(document.get());
        document.reset();
        QDir(states).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstAutosaveAllOnThisThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstAutosaveInterfaceThread(benchmark::State& state)
{
    Fixture& f = fixture();
    int round = 0;
    // The manager's clock reads `now`, which each round moves forward by 3,600,000 before the
    // tick.
    qint64 now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = f.makeDocument();
        const QString states = stateFolder(f, state, ++round);
        AutosaveManager manager(AutosaveFolder::under(states), QStringLiteral("bench"));
        manager.setClock([&now] { return now; });
        manager.setModalCheck([] { return false; });
        manager.addDocument(document.get());
        document->change();
        now += 3'600'000;
        state.ResumeTiming();
        // Timing stops before waitForCopies, so the worker's copies are not measured.
        if (manager.tick() != 1)
            state.SkipWithError("the autosave did not start");
        state.PauseTiming();
        manager.waitForCopies();
        // Recovery.plist is written last of a set, so its presence shows the worker finished the
        // autosave.
        if (!QFileInfo::exists(manager.setFolderOf(document.get()) + QStringLiteral("/Recovery.plist")))
            state.SkipWithError("the autosave failed");
        manager.documentClosed(document.get());
        document.reset();
        QDir(states).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstAutosaveInterfaceThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutosaveAfterOneChange(benchmark::State& state)
{
    Fixture& f = fixture();
    auto document = f.makeDocument();
    // All rounds share one state folder under `place`; there is no file-system argument.
    AutosaveManager manager(AutosaveFolder::under(f.place.path() + QStringLiteral("/state")), QStringLiteral("bench"));
    manager.addDocument(document.get());
    document->change();
    // The untimed first autosave makes every timed round an autosave after a single change.
    manager.autosaveAll();
    for (auto _ : state) {
        document->change();
        if (manager.autosaveAll() != 0)
            state.SkipWithError("the autosave failed");
    }
    manager.documentClosed(document.get());
}
BENCHMARK(BM_AutosaveAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
