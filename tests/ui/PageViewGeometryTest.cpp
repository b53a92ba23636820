// The page view's arithmetic without a window: layout, coordinates, zoom,
// grid, corner marks, guides, edge flags, the add-tail box, picture
// placement and the wheel.

#include "GridSnapping.h"
#include "PageViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PageViewGeometry;

namespace {

const Rect kLetter(-36, -36, 612, 792);
constexpr int kBar = 15;

struct LayoutCase
{
    int width, height;
    bool vertical, horizontal;
};

TEST(PageViewLayout, BarsAppearAtThePageExtentAndOneBringsTheOther)
{
    const LayoutCase cases[] = {
        {613, 793, false, false},
        {612, 792, false, false},
        {700, 791, true, false},   // vertical only: 700 - 15 still holds 612
        {620, 791, true, true},    // the vertical bar leaves 605 < 612
        {611, 900, false, true},   // horizontal only
        {611, 800, true, true},    // the horizontal bar leaves 785 < 792
        {611, 791, true, true},
    };
    for (const LayoutCase& c : cases) {
        const Layout l = layout(c.width, c.height, kLetter, 1.0f, kBar, kBar);
        EXPECT_EQ(l.verticalBar, c.vertical) << c.width << "x" << c.height;
        EXPECT_EQ(l.horizontalBar, c.horizontal) << c.width << "x" << c.height;
        EXPECT_EQ(l.viewportWidth, c.width - (c.vertical ? kBar : 0));
        EXPECT_EQ(l.viewportHeight, c.height - (c.horizontal ? kBar : 0));
        // A fitting axis is widened evenly to fill the viewport.
        if (!c.horizontal) {
            EXPECT_DOUBLE_EQ(l.contentWidth, l.viewportWidth);
            EXPECT_NEAR(l.viewBox.midX(), kLetter.midX(), 1e-3);
        } else {
            EXPECT_DOUBLE_EQ(l.contentWidth, 612);
        }
    }
}

TEST(PageViewLayout, HugeElementsAtTheHighestZoomKeepTheContentInsideInt)
{
    const Layout l = layout(800, 600, Rect(-1e6f, -1e6f, 2e6f, 2e6f), kMaxZoom, kBar, kBar);
    EXPECT_LE(l.contentWidth, double(std::numeric_limits<int>::max()));
    EXPECT_LE(l.contentHeight, double(std::numeric_limits<int>::max()));
    const auto scroll = scrollForCentre(l, Point{0, 0}, kMaxZoom);
    EXPECT_GT(scroll[0], 0);
}

TEST(PageViewLayout, ANewLayoutWhenTheContentLeavesTheViewOrShrinksInsideItsLayout)
{
    // Laid out for the page with an element past its right edge; the
    // window widened the view box above and below.
    const Rect laidOut(-36, -36, 900, 792);
    const Rect shown(-36, -90, 900, 900);
    struct Case
    {
        const char* what;
        Rect content;
        bool relayout;
    };
    const Case cases[] = {
        {"the same content", laidOut, false},
        {"float noise", Rect(-36, -36, 899.996f, 792), false},
        {"the element undone back onto the page", kLetter, true},
        {"moved part of the way back", Rect(-36, -36, 700, 792), true},
        {"grown within the widened view box", Rect(-36, -60, 900, 816), false},
        {"grown past the view box", Rect(-36, -36, 950, 792), true},
        {"past the top only", Rect(-36, -100, 900, 856), true},
        {"narrower, and taller within the view box", Rect(-36, -80, 700, 836), true},
        {"grown on one axis, the other the same", Rect(-36, -80, 900, 836), false},
        {"no content box", Rect(), false},
        {"an infinite content box", Rect(-36, -36, INFINITY, 792), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(needsNewLayout(laidOut, shown, c.content), c.relayout) << c.what;
    // Without a page laid out, only leaving the view counts.
    EXPECT_FALSE(needsNewLayout(Rect(), shown, kLetter));
    EXPECT_TRUE(needsNewLayout(Rect(), shown, Rect(-36, -36, 950, 792)));
}

TEST(PageViewCoordinates, RoundTripsAtEveryZoomAndRatio)
{
    for (float zoom : {0.1f, 0.5f, 1.0f, 2.44f, 8.0f, 32.0f}) {
        for (double ratio : {1.0, 1.5, 2.0}) {
            const Layout l = layout(int(1000 / ratio), int(800 / ratio), kLetter, zoom, kBar, kBar);
            const auto scroll = scrollForCentre(l, Point{200, 300}, zoom);
            const Mapping m{l.viewBox, l.contentWidth, l.contentHeight, scroll[0], scroll[1]};
            for (Point p : {Point{0, 0}, Point{200.5f, 300.25f}, Point{-36, 756}}) {
                const Point back = m.viewToPage(m.pageToView(p));
                EXPECT_NEAR(back.x, p.x, 1e-3 * std::max(1.0f, 1 / zoom)) << zoom << " " << ratio;
                EXPECT_NEAR(back.y, p.y, 1e-3 * std::max(1.0f, 1 / zoom)) << zoom << " " << ratio;
            }
            // One page unit is zoom view pixels.
            const Point a = m.pageToView(Point{10, 10});
            const Point b = m.pageToView(Point{11, 10});
            EXPECT_NEAR(b.x - a.x, zoom, 1e-3 * zoom);
        }
    }
}

TEST(PageViewZoom, StepsStopAtTheLimitsAndThenAskForABeep)
{
    EXPECT_FLOAT_EQ(*zoomedOut(0.12f), 0.1f);
    EXPECT_FALSE(zoomedOut(0.1f));
    EXPECT_FLOAT_EQ(*zoomedIn(1.0f), 1.25f);
    EXPECT_FLOAT_EQ(*zoomedIn(30.0f), 32.0f);
    EXPECT_FALSE(zoomedIn(32.0f));
    EXPECT_FLOAT_EQ(*zoomedOut(1.0f), 0.75f);
}

TEST(PageViewZoom, FitTakesTheTighterSideAndStaysInRange)
{
    // Portrait in a tall window: the height decides.
    EXPECT_FLOAT_EQ(fitZoom(1000, 400, kLetter), 396.0f / 792.0f);
    // Landscape in a short window: the height still decides.
    const Rect landscape(-36, -36, 792, 612);
    EXPECT_FLOAT_EQ(fitZoom(2000, 310, landscape), 306.0f / 612.0f);
    EXPECT_FLOAT_EQ(fitZoom(800, 2000, landscape), 796.0f / 792.0f);
    // A window 3 pixels wide gives the smallest zoom, never 0 or below.
    EXPECT_FLOAT_EQ(fitZoom(3, 800, kLetter), kMinZoom);
    EXPECT_FLOAT_EQ(fitZoom(100000, 100000, Rect(0, 0, 10, 10)), kMaxZoom);
}

TEST(PageViewGrid, ALinePassesThroughTheMiddleOfTheContent)
{
    const GridSnapping grid(true, 10, 3, Size{105, 80});
    const Point origin = grid.gridOrigin();
    EXPECT_FLOAT_EQ(origin.x, 2.5f);
    const std::vector<float> lines = gridLines(105, 10, origin.x, 0, 105, 1.0f);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_FLOAT_EQ(lines.front(), 3.0f);
    EXPECT_FLOAT_EQ(lines[5], 52.5f + 0.5f);
    EXPECT_LT(lines.back(), 105.0f);
    // Only lines inside the asked range.
    EXPECT_EQ(gridLines(105, 10, origin.x, 40, 60, 1.0f), (std::vector<float>{43, 53}));
}

TEST(PageViewGrid, CloseLinesAreThinnedOutwardsFromTheMiddleLine)
{
    // Interval 1 at zoom 0.1: lines 0.1 device pixels apart; every 40th is kept.
    const std::vector<float> lines = gridLines(1000, 1, 0, 0, 1000, 0.1f);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), 500.5f), lines.end());
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_GE((lines[i] - lines[i - 1]) * 0.1f, 4.0f - 1e-3);
    // A page a million units wide with interval 1 stays bounded.
    EXPECT_LE(gridLines(1e6f, 1, 0, 0, 1e6f, 1.0f).size(), 20000u);
}

TEST(PageViewCornerMarks, OnlyWhereBothMarginsExceedTen)
{
    EXPECT_TRUE(cornerMarks(Size{540, 720}, Size{0, 0}, Size{0, 0}).empty());
    EXPECT_TRUE(cornerMarks(Size{540, 720}, Size{10, 10}, Size{10, 10}).empty());
    const auto marks = cornerMarks(Size{540, 720}, Size{36, 36}, Size{36, 36});
    ASSERT_EQ(marks.size(), 4u);
    // Top left: the corner 5 units out, arms stopping 5 units short of the edge.
    EXPECT_EQ(marks[0][1], (Point{-5, -5}));
    EXPECT_EQ(marks[0][0], (Point{-31, -5}));
    EXPECT_EQ(marks[0][2], (Point{-5, -31}));
    EXPECT_EQ(marks[3][1], (Point{545, 725}));
    // Narrow side margins: only where both sides allow.
    EXPECT_EQ(cornerMarks(Size{540, 720}, Size{8, 36}, Size{36, 36}).size(), 2u);
}

TEST(PageViewGuides, RaisedWithinFourUnitsAndSixAtOnce)
{
    const Rect selected(100, 100, 50, 50);
    for (float shift : {-5.0f, -4.0f, 4.0f, 5.0f}) {
        const Guides g = guidesFor({Rect(100 + shift, 300, 50, 20)}, {selected});
        const bool expected = std::abs(shift) <= 4;
        EXPECT_EQ(g.raised[0], expected) << shift;
        EXPECT_EQ(g.raised[2], expected) << shift;
        EXPECT_FALSE(g.raised[3]) << shift;
        if (expected) {
            EXPECT_FLOAT_EQ(g.coordinate[0], 100 + shift);
        }
    }
    const Guides all = guidesFor({Rect(101, 102, 50, 50)}, {selected});
    for (bool raised : all.raised)
        EXPECT_TRUE(raised);
    // The first other element keeps its guide.
    const Guides first = guidesFor({Rect(102, 300, 10, 10), Rect(101, 400, 10, 10)}, {selected});
    EXPECT_FLOAT_EQ(first.coordinate[0], 102);
}

TEST(PageViewEdges, FlagsTheEdgesCrossed)
{
    const auto flags = edgeFlags({Rect(-1, 10, 20, 20), Rect(10, 90, 20, 20)}, Size{100, 100});
    EXPECT_EQ(flags, (std::array<bool, 4>{true, false, false, true}));
}

TEST(PageViewAddTail, BoxAndTipForZeroOneAndThreeTails)
{
    const Point centre{100, 100};
    // No tail: one bubble width to the left.
    const Point none = addTailPoint(centre, 80, std::nullopt);
    EXPECT_EQ(none, (Point{20, 100}));
    // One tail at (100, 200): 0.4 of the way to the centre.
    const Point one = addTailPoint(centre, 80, Point{100, 200});
    EXPECT_NEAR(one.x, 100, 1e-4);
    EXPECT_NEAR(one.y, 160, 1e-4);
    const Rect box = addTailBox(one, 10, 1);
    EXPECT_TRUE(rectContainsPoint(box, Point{107.9f, 160}));
    EXPECT_FALSE(rectContainsPoint(box, Point{108.1f, 160}));
    // Tips turn clockwise on screen by 30 degrees per tail already there.
    const Point tip0 = newTailTip(none, centre, 0);  // 30 degrees from the left: up-left
    EXPECT_NEAR(tip0.x, 100 - 80 * std::cos(M_PI / 6), 1e-3);
    EXPECT_NEAR(tip0.y, 100 - 80 * std::sin(M_PI / 6), 1e-3);
    const Point tip3 = newTailTip(one, centre, 3);  // 120 degrees on from straight down
    EXPECT_NEAR(std::hypot(tip3.x - 100, tip3.y - 100), 60, 1e-3);
    EXPECT_NEAR(tip3.x, 100 - 60 * std::sin(2 * M_PI / 3), 1e-3);
    EXPECT_NEAR(tip3.y, 100 + 60 * std::cos(2 * M_PI / 3), 1e-3);
}

TEST(PageViewPlacement, PicturesInPanelsAndOnThePage)
{
    const Rect panel(0, 0, 200, 100);
    const Size big{4000, 3000};
    EXPECT_EQ(pictureFrameInPanel(panel, 0, true, big, Point{50, 50}), panel);
    EXPECT_EQ(pictureFrameInPanel(panel, 1, true, big, Point{50, 50}), panel);
    EXPECT_EQ(pictureFrameInPanel(panel, 1, false, big, Point{50, 50}), Rect(40, 20, 120, 60));
    EXPECT_EQ(pictureFrameInPanel(panel, 2, true, big, Point{50, 50}), Rect(40, 20, 120, 60));
    // A small picture keeps its pixel size, centred on the drop.
    EXPECT_EQ(pictureFrameInPanel(panel, 0, true, Size{20, 10}, Point{50, 50}), Rect(40, 45, 20, 10));
    // On the page: at most a third of the page high, the picture's shape.
    EXPECT_EQ(pictureFrameOnPage(big, 792, Point{300, 300}), Rect(300 - 176, 300 - 132, 352, 264));
    EXPECT_EQ(pictureFrameOnPage(Size{40, 20}, 792, Point{0, 0}), Rect(-20, -10, 40, 20));
}

TEST(PageViewWheel, NotchesAndSmallDeltasAddUp)
{
    WheelAccumulator wheel;
    EXPECT_EQ(wheel.scrollPixels(120, 3), -30);
    EXPECT_EQ(wheel.scrollPixels(-120, 3), 30);
    WheelAccumulator touchpad;
    int total = 0;
    for (int i = 0; i < 8; ++i)
        total += touchpad.scrollPixels(15, 3);
    EXPECT_EQ(total, -30);
}

} // namespace
