// The page pane's thumbnails: the current page of the sample comic drawn
// again (its pictures already filtered, as after any edit), the timer's tick
// when nothing is stale, and a repaint of one screen of the pane in a
// 1,000-page comic, only the cells in view asking for pictures.
// The photographs tools/fetch-sample-photos fetches are used when
// PANELORA_SAMPLE_PHOTOS names their folder (or ~/.cache/panelora/photos
// holds them); the label says which.

#include "WidgetBenchApplication.h"
#include "CSCaptionElement.h"
#include "CSComic.h"
#include "CSPage.h"
#include "SampleComic.h"
#include "mainview/CSPageIconView.h"
#include "mainview/GSIBProxy.h"
#include "mainview/GSImageBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {


struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};
using ComicPtr = std::unique_ptr<CSComic, ComicDeleter>;

struct Sample
{
    Sample()
    {
        ensureWidgetApplication();
        const QString images = folder.path() + QStringLiteral("/Images");
        SampleComic::writeGeneratedPictures(images);
        photos = qEnvironmentVariable("PANELORA_SAMPLE_PHOTOS");
        if (photos.isEmpty() && QFileInfo(QDir::homePath() + QStringLiteral("/.cache/panelora/photos")).isDir())
            photos = QDir::homePath() + QStringLiteral("/.cache/panelora/photos");
        comic.reset(SampleComic::build(images, photos));
    }
    QTemporaryDir folder;
    QString photos;
    ComicPtr comic;
};

Sample& sample()
{
    static Sample instance;
    return instance;
}

// Page 2 (index 1) holds the photographs.
void BM_CurrentThumbnailOfSamplePage(benchmark::State& state)
{
    CSComic& comic = *sample().comic;
    CSPageIconView icons(comic, nullptr);
    const int page = int(state.range(0));
    icons.refreshPage(page);
    for (auto _ : state)
        icons.refreshPage(page);
    state.SetLabel(sample().photos.isEmpty() ? "generated pictures only" : "with the photographs");
}
BENCHMARK(BM_CurrentThumbnailOfSamplePage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The first thumbnail of a page just read: every picture is reduced and
// filtered for the thumbnail's resolution on the way.
void BM_FirstThumbnailOfSamplePage(benchmark::State& state)
{
    const QString images = sample().folder.path() + QStringLiteral("/Images");
    const int page = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ComicPtr comic(SampleComic::build(images, sample().photos));
        CSPageIconView icons(*comic, nullptr);
        state.ResumeTiming();
        icons.refreshPage(page);
        state.PauseTiming();
        comic.reset();
        state.ResumeTiming();
    }
    state.SetLabel(sample().photos.isEmpty() ? "generated pictures only" : "with the photographs");
}
BENCHMARK(BM_FirstThumbnailOfSamplePage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(20);

ComicPtr longComic(int pages)
{
    ComicPtr comic(new CSComic(Size{612, 792}));
    for (int index = 0; index < pages; ++index) {
        auto* page = new CSPage(comic->contentSize());
        page->addChild(new CSCaptionElement(Rect(40, 60, 200, 80)));
        comic->addPage(page);
    }
    return comic;
}

// The tick every 5 seconds with nothing to do: the current page and the
// nine pages in view are looked at, none drawn.
void BM_TickWithNothingStale(benchmark::State& state)
{
    ensureWidgetApplication();
    ComicPtr comic = state.range(0) == 0 ? ComicPtr(SampleComic::build(sample().folder.path() + QStringLiteral("/Images")))
                                         : longComic(int(state.range(0)));
    CSPageIconView icons(*comic, nullptr);
    icons.refreshStale();
    const int current = comic->pageCount() / 2;
    const int first = std::max(0, current - 4);
    const int last = std::min(comic->pageCount() - 1, current + 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(icons.refreshTick(current, first, last, false));
    if (icons.renderCount() != comic->pageCount())
        state.SkipWithError("a tick drew a picture");
    state.SetLabel(state.range(0) == 0 ? "sample comic" : "pages");
}
BENCHMARK(BM_TickWithNothingStale)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

class PagePane : public GSIBProxy
{
public:
    explicit PagePane(CSPageIconView& icons) : m_icons(icons) {}
    int itemCount(const GSImageBrowser&) override { return m_icons.pageCount(); }
    QImage itemPicture(const GSImageBrowser&, int index) override { return m_icons.thumbnail(index); }
    QString itemLabel(const GSImageBrowser&, int index) override
    {
        return QStringLiteral("Page %1").arg(index + 1);
    }

private:
    CSPageIconView& m_icons;
};

// The page pane (83 wide less its scroll bar, 700 high) in the middle of
// a 1,000-page comic. Argument 1: the pictures in view are drawn already
// (a repaint); 0: they are drawn for this paint (the pane scrolled there).
void BM_PaneRepaintOf1000Pages(benchmark::State& state)
{
    ensureWidgetApplication();
    ComicPtr comic = longComic(1000);
    CSPageIconView icons(*comic, nullptr);
    PagePane proxy(icons);
    GSImageBrowser pane;
    pane.resize(83, 700);
    pane.setProxy(&proxy);
    pane.show();
    QCoreApplication::processEvents();
    pane.select(500);
    pane.viewport()->repaint();
    const bool drawn = state.range(0) != 0;
    for (auto _ : state) {
        if (!drawn) {
            state.PauseTiming();
            const auto [first, last] = pane.visibleItems();
            for (int index = first; index >= 0 && index <= last; ++index)
                comic->pageAt(index)->setThumbnail(nullptr);
            state.ResumeTiming();
        }
        pane.viewport()->repaint();
    }
    const auto [first, last] = pane.visibleItems();
    state.SetLabel(std::to_string(last - first + 1) + " cells in view, " + std::to_string(icons.renderCount())
                   + " pictures drawn in all");
}
BENCHMARK(BM_PaneRepaintOf1000Pages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
