// The element editors' steps as the page view calls them: a move with live
// clipping, a snapped panel carrying its pictures, a rubber band over many
// elements, a multiple selection being scaled, and drawing handles.

#include "WidgetBenchApplication.h"
#include "editors/CDragSelector.h"
#include "editors/CEditorHost.h"
#include "editors/CMultiEditor.h"
#include "editors/CPanelEditor.h"
#include "editors/GridSnapping.h"
#include "editors/UndoGrouping.h"

#include "CAGGraphics.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CUndoManager.h"
#include "ScopedCurrentContext.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {


// The smallest host that behaves as the page view does for these steps.
class BenchHost : public CEditorHost
{
public:
    // The host owns a comic of one 1600 by 1200 page, with the host's own undo manager attached to
    // it.
    BenchHost()
    {
        ensureWidgetApplication();
        comic = new CSComic(Size{1600, 1200});
        comic->setUndoManager(&undo);
        page_ = new CSPage(comic->contentSize());
        comic->addPage(page_);
    }
    ~BenchHost() override
    {
        // Detaches the host's undo manager, then destroys the comic, which also takes the page and
        // every element added to it.
        comic->setUndoManager(nullptr);
        CSComic::destroy(comic);
    }

    CSStylesheet* stylesheet() const override { return comic->stylesheet(); }
    // The override is const but must hand out a mutable manager, hence the const_cast.
    CUndoManager* undoManager() const override { return const_cast<CUndoManager*>(&undo); }
    CSPage* page() const override { return pagePtr(); }
    // With no container set, the page itself is the container.
    CSElement* container() const override { return containerPtr ? containerPtr : pagePtr(); }
    const GridSnapping& snapping() const override { return grid; }
    int gridInterval() const override { return 10; }
    float zoom() const override { return zoomValue; }
    // The view and page coordinates are the same, so zoom only changes what zoom() reports, not
    // the mapping.
    Rect pageToView(const Rect& r) const override { return r; }
    Rect viewToPage(const Rect& r) const override { return r; }
    QWidget* editorParent() const override { return nullptr; }
    void invalidate(const Rect&) override {}
    std::vector<CSElement*> selectableElements() const override { return container()->children(); }
    std::vector<CSElement*> selectedElements() const override { return selection; }
    CSElement* singleSelection() const override { return selection.size() == 1 ? selection.front() : nullptr; }
    // Tests every child of the current container in that child's local coordinates and returns all
    // of the hits, in child order.
    std::vector<CSElement*> elementsAt(Point point) const override
    {
        std::vector<CSElement*> hits;
        for (CSElement* e : container()->children())
            if (e->hitTest(e->pageToLocal(point)))
                hits.push_back(e);
        return hits;
    }
    // Walks panels() from its end, so the last matching panel in that list wins; the excluded
    // panel is skipped.
    CSElement* panelAt(Point point, const CSElement* excluding) const override
    {
        const auto panels = pagePtr()->panels();
        for (auto it = panels.rbegin(); it != panels.rend(); ++it)
            if (*it != excluding && (*it)->hitTest((*it)->pageToLocal(point)))
                return *it;
        return nullptr;
    }
    void selectOnly(CSElement* e) override { selection = {e}; }
    void addToSelection(CSElement* e) override
    {
        if (std::find(selection.begin(), selection.end(), e) == selection.end())
            selection.push_back(e);
    }
    void removeFromSelection(CSElement* e) override { selection.erase(std::remove(selection.begin(), selection.end(), e), selection.end()); }
    // Enters container c with e as the only selection; setContainer below enters it with nothing
    // selected.
    void selectInContainer(CSElement* e, CSElement* c) override
    {
        containerPtr = c;
        selection = {e};
    }
    void setContainer(CSElement* c) override
    {
        containerPtr = c;
        selection.clear();
    }
    // Only marks the editor as ended; nothing else is torn down.
    void endEditor(CElementEditor* editor) override { editor->setEnded(); }
    void panelNumberingDidEnd() override {}

    CSPage* pagePtr() const { return page_; }

    CSComic* comic = nullptr;
    CSPage* page_ = nullptr;
    CSElement* containerPtr = nullptr;
    CUndoManager undo;
    GridSnapping grid;
    std::vector<CSElement*> selection;
    float zoomValue = 1.0f;
};

// Presses once, then drags back and forth between two points; the undo
// history of the gesture is dropped now and then so that it does not grow
// through the whole run.
void dragBackAndForth(benchmark::State& state, BenchHost& host, CElementEditor& editor, Point press, Point a, Point b)
{
    // One gesture spans the press and every drag step, as in a single mouse gesture in the page
    // view.
    GestureUndo gesture;
    gesture.begin(&host.undo);
    gesture.willChange();
    // The press happens before timing starts; each timed iteration is one drag step, alternating
    // between a and b.
    editor.mouseDown(EditorPointerEvent{press, Qt::NoModifier});
    bool toA = true;
    int steps = 0;
    for (auto _ : state) {
        editor.mouseDragged(EditorPointerEvent{toA ? a : b, Qt::NoModifier});
        toA = !toA;
        // Every 4096 steps, outside timing, the gesture is finished, its actions are removed and a
        // new gesture starts.
        if (++steps % 4096 == 0) {
            state.PauseTiming();
            gesture.finish();
            host.undo.removeAllActions();
            gesture.begin(&host.undo);
            gesture.willChange();
            state.ResumeTiming();
        }
    }
    gesture.finish();
}

void addPanelGrid(BenchHost& host, int columns, int rows, float side, bool withPictures)
{
    for (int i = 0; i < columns * rows; ++i) {
        // The pitch is side + 10: with 6 columns of side 150, i = 7 lands in column 1 and row 1 at
        // x = y = 170.
        const float x = 10 + float(i % columns) * (side + 10), y = 10 + float(i / columns) * (side + 10);
        auto* panel = new CSCell(Rect(x, y, side, side));
        host.page_->addChild(panel);
        if (withPictures) {
            // Each picture is inset by 10 on every side and clipped by its panel.
            auto* picture = new CSImageElement(Rect(x + 10, y + 10, side - 20, side - 20));
            panel->addChild(picture);
            picture->setClipSource(panel);
        }
    }
}

void BM_MoveStepWithLiveClipping_30Panels30Pictures(benchmark::State& state)
{
    BenchHost host;
    addPanelGrid(host, 6, 5, 150, true);
    auto* dragged = new CSImageElement(Rect(40, 40, 60, 60));
    host.page_->addChild(dragged);
    host.selection = {dragged};
    // Panels of side 150 at a pitch of 160: the first spans x 10 to 160, the second 170 to 320, so
    // the gutter runs from x 160 to 170.
    CElementEditor editor(host, dragged);
    // Back and forth across the gutter between two panels: the clip source changes every step.
    dragBackAndForth(state, host, editor, Point{70, 70}, Point{150, 70}, Point{180, 70});
}
BENCHMARK(BM_MoveStepWithLiveClipping_30Panels30Pictures)->Unit(benchmark::kMicrosecond);

void BM_MoveStepOfASnappedPanelCarrying10Pictures(benchmark::State& state)
{
    BenchHost host;
    host.grid = GridSnapping(true, 10, 3, host.comic->contentSize());
    // At (103, 97), off the host's grid interval of 10, so snapping has work to do on each step.
    auto* panel = new CSCell(Rect(103, 97, 500, 400));
    host.page_->addChild(panel);
    for (int i = 0; i < 10; ++i) {
        auto* picture = new CSImageElement(Rect(110 + float(i) * 40, 120, 35, 60));
        panel->addChild(picture);
        picture->setClipSource(panel);
    }
    host.selection = {panel};
    CPanelEditor editor(host, panel);
    // The panel editor is started before the press.
    editor.start();
    // Alternates between an off-grid point and the press point itself, so each step moves the
    // panel and its ten pictures.
    dragBackAndForth(state, host, editor, Point{300, 300}, Point{313.7f, 305.2f}, Point{300, 300});
}
BENCHMARK(BM_MoveStepOfASnappedPanelCarrying10Pictures)->Unit(benchmark::kMicrosecond);

void BM_RubberBandStepOver1000Elements(benchmark::State& state)
{
    BenchHost host;
    // 40 columns at a pitch of 38 and 25 rows at a pitch of 45: element 999 sits at (1482, 1080).
    for (int i = 0; i < 1000; ++i)
        host.page_->addChild(new CSImageElement(Rect(float(i % 40) * 38, float(i / 40) * 45, 30, 40)));
    CDragSelector band(host);
    band.mouseDown(EditorPointerEvent{Point{5, 5}, Qt::NoModifier});
    bool wide = true;
    for (auto _ : state) {
        // The band alternates between corners (900, 700) and (700, 500) from the same origin, so
        // its contents change on every step.
        band.mouseDragged(EditorPointerEvent{wide ? Point{900, 700} : Point{700, 500}, Qt::NoModifier});
        wide = !wide;
    }
    state.counters["in band"] = double(band.bandPositions().size());
}
BENCHMARK(BM_RubberBandStepOver1000Elements)->Unit(benchmark::kMicrosecond);

void BM_ScaleStepOf200Elements(benchmark::State& state)
{
    BenchHost host;
    for (int i = 0; i < 200; ++i) {
        // A 20 by 10 grid at a pitch of 50 by 60; the elements reach from (100, 100) to (1090,
        // 690).
        auto* e = new CSImageElement(Rect(100 + float(i % 20) * 50, 100 + float(i / 20) * 60, 40, 50));
        // Each element can be stretched freely, not held to its aspect ratio.
        e->setMaintainAspectRatio(false);
        host.page_->addChild(e);
        host.selection.push_back(e);
    }
    CMultiEditor editor(host);
    const Rect box = editor.selectionBox();
    // The handle is the bottom-right corner of the selection box; the drag moves it by (40, 30)
    // and back.
    const Point handle{box.maxX(), box.maxY()};
    dragBackAndForth(state, host, editor, handle, Point{handle.x + 40, handle.y + 30}, handle);
}
BENCHMARK(BM_ScaleStepOf200Elements)->Unit(benchmark::kMicrosecond);

void BM_DrawOneEditorsHandles(benchmark::State& state)
{
    BenchHost host;
    // The argument sets the zoom, 1 or 3, and the context below is scaled to match it.
    host.zoomValue = float(state.range(0));
    auto* picture = new CSImageElement(Rect(100, 100, 300, 200));
    host.page_->addChild(picture);
    picture->setAngle(10);
    host.selection = {picture};
    CElementEditor editor(host, picture);
    editor.start();
    GraphicsParams params;
    params.width = 1600;
    params.height = 1200;
    auto context = CreateGraphicsContext(params);
    ScopedCurrentContext current(context.get());
    context->ScaleTransform(host.zoomValue, host.zoomValue);
    const Rect all(0, 0, 1600, 1200);
    for (auto _ : state)
        editor.draw(all);
}
BENCHMARK(BM_DrawOneEditorsHandles)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_RubberBandHandlesFor100Elements(benchmark::State& state)
{
    BenchHost host;
    for (int i = 0; i < 100; ++i)
        host.page_->addChild(new CSImageElement(Rect(20 + float(i % 10) * 150, 20 + float(i / 10) * 110, 120, 90)));
    CDragSelector band(host);
    band.mouseDown(EditorPointerEvent{Point{1, 1}, Qt::NoModifier});
    // The band covers almost the whole page, so all 100 elements fall inside it before drawing
    // starts.
    band.mouseDragged(EditorPointerEvent{Point{1590, 1190}, Qt::NoModifier});
    GraphicsParams params;
    params.width = 1600;
    params.height = 1200;
    auto context = CreateGraphicsContext(params);
    ScopedCurrentContext current(context.get());
    const Rect all(0, 0, 1600, 1200);
    for (auto _ : state)
        band.draw(all);
    state.counters["handled"] = double(band.bandPositions().size());
}
BENCHMARK(BM_RubberBandHandlesFor100Elements)->Unit(benchmark::kMillisecond);

} // namespace
