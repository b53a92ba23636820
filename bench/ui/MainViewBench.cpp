// The main view, offscreen: one update pass of its commands with 100 of a
// page's 500 elements selected (the context built once, every action set,
// the clipboard never read), and New page and Delete page in a 1,000-page
// comic (thumbnails only for the pages a command shows).

#include "WidgetBenchApplication.h"
#include "CSCaptionElement.h"
#include "CSComic.h"
#include "CSPage.h"
#include "DocumentPackage.h"
#include "Resources.h"
#include "editors/CommandIds.h"
#include "mainview/CPaneloraView.h"
#include "mainview/CommandSet.h"
#include "pageview/CSPageView.h"

#include <QApplication>
#include <QStyleFactory>

#include <benchmark/benchmark.h>

#include <memory>

namespace {


// Only the first page gets elements; the prompts always answer yes and drop errors, and one round
// of processEvents after show lets the view settle before timing.
struct Scene
{
    explicit Scene(int pages, int elementsOnFirst)
    {
        ensureWidgetApplication();
        auto* comic = new CSComic(Size{612, 792});
        for (int p = 0; p < pages; ++p) {
            auto* page = new CSPage(comic->contentSize());
            const int count = p == 0 ? elementsOnFirst : 0;
            for (int i = 0; i < count; ++i)
                page->addChild(new CSCaptionElement(Rect(float(i % 20) * 25, float(i / 20) * 28, 24, 26)));
            comic->addPage(page);
        }
        document.setComic(comic);
        view = std::make_unique<CPaneloraView>();
        CPaneloraView::Prompts prompts;
        prompts.ask = [](const QString&) { return true; };
        prompts.reportError = [](const QString&) {};
        view->setPrompts(prompts);
        view->resize(1040, 732);
        view->attach(document);
        view->show();
        QCoreApplication::processEvents();
    }
    // The view is reset first, before the document it is attached to is destroyed.
    ~Scene() { view.reset(); }

    DocumentPackage document;
    std::unique_ptr<CPaneloraView> view;
};

void BM_UpdatePass(benchmark::State& state)
{
    Scene scene(1, 500);
    CSPage* page = scene.view->comic()->pageAt(0);
    const std::vector<CSElement*> children = page->children();
    for (int i = 0; i < 100; ++i)
        scene.view->pageView()->addToSelection(children[std::size_t(i) * 5]);
    for (auto _ : state)
        scene.view->commands().updateNow();
    state.SetLabel("100 of 500 selected; 2-core machine shared by several developers");
}
BENCHMARK(BM_UpdatePass)->Unit(benchmark::kMicrosecond);

void BM_NewAndDeletePage(benchmark::State& state)
{
    Scene scene(1000, 0);
    // Page index 500, in the middle of the comic, is shown before the new and delete commands run.
    scene.view->showPage(500);
    for (auto _ : state) {
        // Each iteration adds a page and then deletes one, so the comic stays at 1,000 pages.
        scene.view->commands().run(ID_NEW_PAGE);
        scene.view->commands().run(ID_DELETE_PAGE);
    }
    state.SetLabel("New page then Delete page, 1,000 pages; 2-core machine shared by several developers");
}
BENCHMARK(BM_NewAndDeletePage)->Unit(benchmark::kMillisecond);

} // namespace
