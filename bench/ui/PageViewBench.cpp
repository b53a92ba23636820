// The page view driven offscreen as a user drives it: each step sends the
// input event to the viewport and runs the event loop once, so the paint
// and the backing-store flush are timed. Run it again with
// QT_SCALE_FACTOR=2 for a screen of ratio 2.
//
// The page: US Letter with 36-unit margins, 20 shadowed panels (5 x 4,
// gutter 12) each cover-filled with a 1600 x 1200 picture, 4 balloons with
// text and tails, 2 captions; a 1000 x 800 view in the Fusion style.

#include "WidgetBenchApplication.h"
#include "CAttributedString.h"
#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSPageView.h"
#include "CSSpeechElement.h"
#include "CSTail.h"
#include "PAImage.h"
#include "RecordingPageViewDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>

#include <benchmark/benchmark.h>

#include <memory>

namespace {


PAImage* makePicture(int seed)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1600, 1200);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(500 + seed * 20, 600), 300, 200);
    painter.end();
    return new PAImage(image);
}

void fillPage(CSComic& comic, CSPage& page, int seed)
{
    const Size content = comic.contentSize();
    const float gutter = 12;
    const float w = (content.width - 4 * gutter) / 5;
    const float h = (content.height - 3 * gutter) / 4;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column) {
            auto* panel = new CSCell(Rect(column * (w + gutter), row * (h + gutter), w, h));
            panel->setBoolAttribute(true, QStringLiteral("DrawShadow"));
            page.addChild(panel);
            // Cover: the picture's 4:3 shape over the panel's height.
            auto* photo = new CSImageElement(Rect(panel->frame().midX() - h * 2 / 3, panel->frame().y(), h * 4 / 3, h));
            photo->setClipSource(panel);
            panel->addChild(photo);
            PAImage* picture = makePicture(seed + row * 5 + column);
            comic.addPicture(picture);
            photo->setPicture(picture);
        }
    }
    for (int i = 0; i < 4; ++i) {
        auto* balloon = new CSSpeechElement(Rect(0, 0, 10, 10));
        page.addChild(balloon);
        auto* bubble = new CSBubble(Rect(40 + i * 120, 60 + i * 150, 130, 70), balloon);
        page.addChild(bubble);
        balloon->addChild(bubble);
        bubble->setText(CAttributedString(QStringLiteral("Where did everybody go this time?")));
        auto* tail = new CSTail(Point{80.0f + i * 120, 200.0f + i * 150});
        page.addChild(tail);
        balloon->addChild(tail);
    }
    for (int i = 0; i < 2; ++i) {
        auto* caption = new CSCaptionElement(Rect(300, 20 + i * 360, 150, 40));
        page.addChild(caption);
        caption->setText(CAttributedString(QStringLiteral("Meanwhile, at the harbour")));
    }
}

struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};

struct Fixture
{
    std::unique_ptr<CSComic, ComicDeleter> comic;
    std::unique_ptr<CSPageView> view;
    std::unique_ptr<RecordingPageViewDelegate> delegate;
    CSPage* first = nullptr;
    CSPage* second = nullptr;

    Fixture()
    {
        ensureWidgetApplication();
        comic.reset(new CSComic(Size{612, 792}));
        comic->setLeftMargin(36);
        comic->setRightMargin(36);
        comic->setTopMargin(36);
        comic->setBottomMargin(36);
        first = new CSPage(comic->contentSize());
        second = new CSPage(comic->contentSize());
        comic->addPage(first);
        comic->addPage(second);
        fillPage(*comic, *first, 0);
        fillPage(*comic, *second, 20);
        view = std::make_unique<CSPageView>();
        delegate = std::make_unique<RecordingPageViewDelegate>(*comic, *view);
        view->resize(1000, 800);
        view->setDelegate(delegate.get());
        view->setPage(first);
        view->show();
        settle();
    }
    ~Fixture()
    {
        view.reset();
        delegate.reset();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QPoint at(Point p) const
    {
        const Point v = view->pageToView(p);
        return QPoint(int(v.x), int(v.y));
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        QWidget* port = view->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(p), QPointF(port->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    }
};

// What the pictures of both pages have made so far: screen copies and filter runs.
struct PictureWork
{
    long long screenCopies = 0;
    long long filterRuns = 0;
};

void addPictureWork(const CSElement& element, PictureWork& work)
{
    if (element.elementKind() == CSElementKind::Image) {
        const auto& image = static_cast<const CSImageElement&>(element);
        work.screenCopies += image.screenCopyRunCount();
        work.filterRuns += image.filterRunCount();
    }
    for (const CSElement* child : element.children())
        addPictureWork(*child, work);
}

// The view's counters when the timed steps begin; report() gives what each
// step added on average.
struct Counts
{
    int paints = 0;
    long long pixels = 0;
    long long replays = 0;
    PictureWork pictures;

    static Counts of(const Fixture& f)
    {
        Counts counts;
        counts.paints = f.view->paintCount();
        counts.pixels = f.view->paintedPixels();
        counts.replays = f.view->coverageReplays();
        addPictureWork(*f.first, counts.pictures);
        addPictureWork(*f.second, counts.pictures);
        return counts;
    }
    // Leaves out of the steps' counts what was done between from and to.
    void exclude(const Counts& from, const Counts& to)
    {
        paints += to.paints - from.paints;
        pixels += to.pixels - from.pixels;
        replays += to.replays - from.replays;
        pictures.screenCopies += to.pictures.screenCopies - from.pictures.screenCopies;
        pictures.filterRuns += to.pictures.filterRuns - from.pictures.filterRuns;
    }
};

void report(benchmark::State& state, const Fixture& f, const Counts& before)
{
    const Counts after = Counts::of(f);
    const auto perStep = [&](long long value) { return benchmark::Counter(double(value), benchmark::Counter::kAvgIterations); };
    state.counters["paints_per_step"] = perStep(after.paints - before.paints);
    state.counters["device_pixels_per_step"] = perStep(after.pixels - before.pixels);
    // The context is made again when the view's size or ratio changes, and
    // its cache with it; the steps here change neither.
    state.counters["coverage_replays_per_step"] = perStep(after.replays - before.replays);
    state.counters["screen_copies_per_step"] = perStep(after.pictures.screenCopies - before.pictures.screenCopies);
    state.counters["filter_runs_per_step"] = perStep(after.pictures.filterRuns - before.pictures.filterRuns);
    state.counters["ratio"] = f.view->devicePixelRatioF();
}

void BM_FullRepaint(benchmark::State& state)
{
    Fixture f;
    f.view->setZoom(float(state.range(0)));
    Fixture::settle();
    const Counts before = Counts::of(f);
    for (auto _ : state) {
        f.view->viewport()->update();
        QCoreApplication::processEvents();
    }
    report(state, f, before);
}
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// A balloon dragged across the panels, one pixel a step, to and fro.
void BM_BalloonDragStep(benchmark::State& state)
{
    Fixture f;
    f.view->setZoom(float(state.range(0)));
    CSElement* bubble = nullptr;
    for (CSElement* child : f.first->children())
        if (child->elementKind() == CSElementKind::SubBalloon)
            bubble = child;
    const Rect frame = bubble->frame();
    f.view->setCentre(Point{frame.midX(), frame.midY()});
    Fixture::settle();
    const QPoint start = f.at(Point{frame.midX(), frame.midY()});
    f.send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    const Counts before = Counts::of(f);
    for (auto _ : state) {
        const int x = (step / 40) % 2 == 0 ? step % 40 : 40 - step % 40;
        f.send(QEvent::MouseMove, start + QPoint(x + 1, 0), Qt::LeftButton);
        QCoreApplication::processEvents();
        ++step;
    }
    report(state, f, before);
    f.send(QEvent::MouseButtonRelease, start, Qt::NoButton);
}
BENCHMARK(BM_BalloonDragStep)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// One notch of a wheel over the viewport, then the event loop once.
void sendWheelNotch(QWidget* port, int delta)
{
    QWheelEvent event(QPointF(200, 200), QPointF(port->mapToGlobal(QPoint(200, 200))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &event);
    QCoreApplication::processEvents();
}

void BM_WheelNotch(benchmark::State& state)
{
    Fixture f;
    f.view->setZoom(3.0f);
    Fixture::settle();
    QWidget* port = f.view->viewport();
    int step = 0;
    const auto notch = [&] { sendWheelNotch(port, (step++ / 10) % 2 == 0 ? -120 : 120); };
    if (state.range(0) != 0) {
        // One whole to-and-fro first: every picture the notches bring into
        // view has its screen copy, so the timed notches are the steady ones.
        while (step < 20)
            notch();
    }
    const Counts before = Counts::of(f);
    for (auto _ : state)
        notch();
    report(state, f, before);
}
BENCHMARK(BM_WheelNotch)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Notches down the page only, as a reader scrolls it: no position repeats,
// so nothing drawn at one is replayed at another. At the bottom the view
// goes back to the top, untimed.
void BM_WheelNotchDownThePage(benchmark::State& state)
{
    Fixture f;
    f.view->setZoom(3.0f);
    Fixture::settle();
    QWidget* port = f.view->viewport();
    QScrollBar* bar = f.view->verticalScrollBar();
    Counts before = Counts::of(f);
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            const Counts atBottom = Counts::of(f);
            bar->setValue(0);
            Fixture::settle();
            before.exclude(atBottom, Counts::of(f));
            state.ResumeTiming();
        }
        sendWheelNotch(port, -120);
    }
    report(state, f, before);
}
BENCHMARK(BM_WheelNotchDownThePage)->Unit(benchmark::kMillisecond);

// A hover move over a panel that changes no indicator: no paint.
void BM_HoverMoveNoChange(benchmark::State& state)
{
    Fixture f;
    const QPoint p = f.at(Point{500, 700});
    int step = 0;
    const Counts before = Counts::of(f);
    for (auto _ : state) {
        f.send(QEvent::MouseMove, p + QPoint(step++ % 2, 0), Qt::NoButton);
        QCoreApplication::processEvents();
    }
    report(state, f, before);
}
BENCHMARK(BM_HoverMoveNoChange)->Unit(benchmark::kMicrosecond);

// A picture in a panel resized by its bottom-right handle, to and fro.
void BM_PictureResizeStep(benchmark::State& state)
{
    Fixture f;
    CSElement* panel = f.first->panels()[7];
    CSElement* photo = panel->children().front();
    f.view->selectInContainer(photo, panel);
    Fixture::settle();
    const Rect frame = photo->frame();
    const QPoint corner = f.at(Point{frame.maxX(), frame.maxY()});
    f.send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    int step = 0;
    const Counts before = Counts::of(f);
    for (auto _ : state) {
        const int d = (step / 30) % 2 == 0 ? step % 30 : 30 - step % 30;
        f.send(QEvent::MouseMove, corner - QPoint(d + 1, d + 1), Qt::LeftButton);
        QCoreApplication::processEvents();
        ++step;
    }
    report(state, f, before);
    f.send(QEvent::MouseButtonRelease, corner, Qt::NoButton);
}
BENCHMARK(BM_PictureResizeStep)->Unit(benchmark::kMillisecond);

// Between two pages both shown before: their pictures' screen copies and
// filtered pictures are made, so a switch only lays out and paints.
void BM_PageSwitch(benchmark::State& state)
{
    Fixture f;
    f.delegate->currentPage = 1;
    f.view->setPage(f.second);
    Fixture::settle();
    f.delegate->currentPage = 0;
    f.view->setPage(f.first);
    Fixture::settle();
    bool second = false;
    const Counts before = Counts::of(f);
    for (auto _ : state) {
        second = !second;
        f.delegate->currentPage = second ? 1 : 0;
        f.view->setPage(second ? f.second : f.first);
        QCoreApplication::processEvents();
    }
    report(state, f, before);
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond);

void BM_ZoomInToFirstPaint(benchmark::State& state)
{
    Fixture f;
    const Counts before = Counts::of(f);
    for (auto _ : state) {
        state.PauseTiming();
        f.view->setZoom(2.44f);
        Fixture::settle();
        state.ResumeTiming();
        f.view->zoomIn();
        QCoreApplication::processEvents();
    }
    report(state, f, before);
}
BENCHMARK(BM_ZoomInToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
