// Balloon drawing: a page full of balloons, each merged from several
// sub-balloons and tails, and one long thought trail.

#include "BenchApplication.h"
#include "CAGGraphics.h"
#include "CSBalloonShapes.h"
#include "CSBubble.h"
#include "CSSpeechElement.h"
#include "CSStylesheet.h"
#include "CSTail.h"
#include "PAFont.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct BalloonList
{
    std::vector<CSSpeechElement*> balloons;
    ~BalloonList()
    {
        for (CSSpeechElement* balloon : balloons)
            CSElement::destroyTree(balloon);
    }
};

CSStylesheet* rootSheet()
{
    static CSStylesheet* sheet = [] {
        CSStylesheet* root = CSStylesheet::newStylesheet();
        root->retain();
        return root;
    }();
    return sheet;
}

// 50 balloons on a letter-size page, 5 across and 10 down, alternately rough
// and thought, with 1 to 5 sub-balloons and 1 to 3 tails each.
void makePage(BalloonList& list, bool shadows)
{
    const PAFont* font = PAFont::fontWithFamily(QStringLiteral("DigitalStrip"), 9, false, false);
    for (int i = 0; i < 50; ++i) {
        const float x = 10 + float(i % 5) * 120, y = 10 + float(i / 5) * 78;
        auto* balloon = new CSSpeechElement(Rect(x, y, 110, 70));
        const int bubbles = 1 + i % 5, tails = 1 + i % 3;
        for (int b = 0; b < bubbles; ++b) {
            auto* bubble = new CSBubble(Rect(x + float(b) * 14, y + float(b % 2) * 10, 60, 36), balloon);
            bubble->setText(CAttributedString(QStringLiteral("Line %1").arg(b), font, kOpaqueBlack));
            balloon->addChild(bubble);
        }
        for (int t = 0; t < tails; ++t)
            balloon->addChild(new CSTail(Point{x + float(t) * 30, y + 74}));
        balloon->setSpeechType(i % 2 ? CSBalloonShapes::Thought : CSBalloonShapes::Rough);
        balloon->setBoolAttribute(shadows, QStringLiteral("DrawShadow"));
        list.balloons.push_back(balloon);
    }
}

std::unique_ptr<CAGGraphics> pageContext(float zoom)
{
    GraphicsParams params;
    params.width = 612 * zoom;
    params.height = 792 * zoom;
    std::unique_ptr<CAGGraphics> context = CreateGraphicsContext(params);
    context->ScaleTransform(zoom, zoom);
    return context;
}

void drawPage(const BalloonList& list, float dpi, float zoom)
{
    for (CSSpeechElement* balloon : list.balloons)
        balloon->draw(rootSheet(), dpi != 72.0f, zoom);
}

// Arguments: resolution in dpi, shadows on (1) or off (0). The page is drawn
// again and again into one kept context, as a page view repaints it: the
// first draws lay the texts out and let the context keep the coverage of the
// outlines, the timed draws replay it.
void BM_Draw50Balloons(benchmark::State& state)
{
    ensureApplication();
    const float dpi = float(state.range(0));
    const float zoom = dpi / 72.0f;
    BalloonList list;
    makePage(list, state.range(1) != 0);
    std::unique_ptr<CAGGraphics> context = pageContext(zoom);
    PushCurrentContext(context.get());
    drawPage(list, dpi, zoom);
    drawPage(list, dpi, zoom);
    const CoverageCache& cache = context->coverageCache();
    const long long storesBefore = cache.stores();
    for (auto _ : state)
        drawPage(list, dpi, zoom);
    PopCurrentContext();
    // What the context keeps, and how many shapes per page it had to
    // rasterise again (0 while the page fits its budget).
    state.counters["keptMB"] = double(cache.byteSize()) / 1.0e6;
    state.counters["restored"] =
        benchmark::Counter(double(cache.stores() - storesBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Draw50Balloons)
    ->Args({72, 0})
    ->Args({72, 1})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond);

// The same page drawn once into a fresh context, as an export or a print
// draws it: every outline is flattened, stroked and rasterised.
void BM_Draw50BalloonsFresh(benchmark::State& state)
{
    ensureApplication();
    const float dpi = float(state.range(0));
    const float zoom = dpi / 72.0f;
    BalloonList list;
    makePage(list, state.range(1) != 0);
    {
        std::unique_ptr<CAGGraphics> warmUp = pageContext(zoom);
        PushCurrentContext(warmUp.get());
        drawPage(list, dpi, zoom);
        PopCurrentContext();
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CAGGraphics> context = pageContext(zoom);
        PushCurrentContext(context.get());
        state.ResumeTiming();
        drawPage(list, dpi, zoom);
        state.PauseTiming();
        PopCurrentContext();
        context.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Draw50BalloonsFresh)
    ->Args({72, 0})
    ->Args({72, 1})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond);

// A thought balloon whose tail tip lies 2,000 units from its centre, drawn
// at 72 dpi into a fresh context each time, so that the whole trail is built
// and rasterised.
void BM_DrawThoughtTail2000(benchmark::State& state)
{
    ensureApplication();
    BalloonList list;
    auto* balloon = new CSSpeechElement();
    balloon->addChild(new CSBubble(Rect(10, 10, 120, 80), balloon));
    balloon->addChild(new CSTail(Point{70 + 2000, 50}));
    balloon->setSpeechType(CSBalloonShapes::Thought);
    list.balloons.push_back(balloon);
    GraphicsParams params;
    params.width = 2100;
    params.height = 200;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CAGGraphics> context = CreateGraphicsContext(params);
        PushCurrentContext(context.get());
        state.ResumeTiming();
        balloon->draw(rootSheet(), false, 1);
        state.PauseTiming();
        PopCurrentContext();
        context.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrawThoughtTail2000)->Unit(benchmark::kMillisecond);

} // namespace
