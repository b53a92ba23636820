// Autosaving a large comic (100 pages, 300 pictures), all on the interface
// thread: the first set of a document, and a later one after one change.
// The working folder and the autosave folder lie on one file system here, so
// the pictures are hard-linked; their files are filler bytes (never decoded).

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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPages = 100;
constexpr int kPicturesPerPage = 3;
constexpr int kPictureBytes = 256 * 1024;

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
    std::unique_ptr<TemporaryRoot> root;
    QString sources;

    Fixture()
    {
        root.reset(TemporaryRoot::makeForTesting(place.path() + QStringLiteral("/temp")));
        sources = place.path() + QStringLiteral("/sources");
        QDir().mkpath(sources);
        QByteArray filler(kPictureBytes, '\0');
        for (int i = 0; i < kPages * kPicturesPerPage; ++i) {
            filler[0] = char(i);
            QFile file(sources + QStringLiteral("/photo%1.jpg").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(filler);
        }
    }

    std::unique_ptr<BenchDocument> makeDocument()
    {
        auto package = std::make_unique<DocumentPackage>(*root);
        auto* comic = new CSComic(Size{600, 800});
        package->setComic(comic);
        for (int p = 0; p < kPages; ++p) {
            auto* page = new CSPage;
            comic->addPage(page);
            for (int i = 0; i < kPicturesPerPage; ++i) {
                PAImage* picture =
                    package->importPicture(sources + QStringLiteral("/photo%1.jpg").arg(p * kPicturesPerPage + i));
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
    static Fixture f;
    return f;
}

void BM_FirstAutosave(benchmark::State& state)
{
    Fixture& f = fixture();
    auto document = f.makeDocument();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AutosaveManager manager(AutosaveFolder::under(f.place.path() + QStringLiteral("/state%1").arg(++round)),
                                QStringLiteral("bench"));
        manager.addDocument(document.get());
        document->change();
        state.ResumeTiming();
        if (manager.autosaveAll() != 0)
            state.SkipWithError("the autosave failed");
        state.PauseTiming();
        manager.documentClosed(document.get());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstAutosave)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutosaveAfterOneChange(benchmark::State& state)
{
    Fixture& f = fixture();
    auto document = f.makeDocument();
    AutosaveManager manager(AutosaveFolder::under(f.place.path() + QStringLiteral("/state")), QStringLiteral("bench"));
    manager.addDocument(document.get());
    document->change();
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
