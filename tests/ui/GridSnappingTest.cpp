/*
 * Checks GridSnapping, which moves a coordinate onto a grid line when it lies strictly within the
 * tolerance of that line and then puts it half a unit past the line; other values are left alone.
 * The cases cover both axes, an origin shifted by odd-sized content, switched-off and non-finite
 * input, rectangles, and loading the settings from a CSComic.
 */
#include "editors/GridSnapping.h"

#include "CSComic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct SnapCase
{
    const char* what;
    float in;
    float out;
};

// Interval 10, tolerance 3, lines at ... -10, 0, 10, 20, 30 ... (content 100 wide).
const SnapCase kCases[] = {
    {"close above a line", 21.9f, 20.5f},
    {"close below a line", 18.1f, 20.5f},
    {"between lines", 25.0f, 25.0f},
    {"exactly the tolerance away is kept", 23.0f, 23.0f},
    {"exactly the tolerance below the next line is kept", 27.0f, 27.0f},
    {"just inside the tolerance of the next line", 27.1f, 30.5f},
    {"on a line", 40.0f, 40.5f},
    {"negative, near -10", -11.9f, -9.5f},
    {"negative, between", -15.0f, -15.0f},
    {"zero", 0.0f, 0.5f},
};

} // namespace

TEST(GridSnapping, SnapsEachCoordinateToTheNearbyLine)
{
    const GridSnapping grid(true, 10, 3, Size{100, 100});
    ASSERT_EQ(grid.gridOrigin(), (Point{0, 0}));
    for (const SnapCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // The other coordinate, 5, is 5 from the lines at 0 and 10, which is beyond the tolerance,
        // so only the coordinate under test can move.
        EXPECT_FLOAT_EQ(grid.snapPoint({c.in, 5.0f}).x, c.out);
        EXPECT_FLOAT_EQ(grid.snapPoint({5.0f, c.in}).y, c.out);
    }
}

TEST(GridSnapping, OriginPutsALineThroughTheMiddleOfTheContent)
{
    // A width of 105 puts the middle, 52.5, on a line, so the lines sit at 2.5 plus multiples of
    // 10; a height of 100 keeps y at 0.
    const GridSnapping grid(true, 10, 3, Size{105, 100});
    EXPECT_FLOAT_EQ(grid.gridOrigin().x, 2.5f);
    EXPECT_FLOAT_EQ(grid.gridOrigin().y, 0.0f);
    // Line positions are rounded half up (52.5 -> 53) and points land half a
    // unit past them.
    EXPECT_FLOAT_EQ(grid.snapPoint({51.0f, 0.0f}).x, 53.5f);
    // 12 is within 0.5 of the line at 12.5, which rounds up to 13, giving 13.5.
    EXPECT_FLOAT_EQ(grid.snapPoint({12.0f, 0.0f}).x, 13.5f);
}

TEST(GridSnapping, OffOrWithoutIntervalOrNonFiniteLeavesPointsAlone)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(GridSnapping(false, 10, 3, Size{100, 100}).snapPoint({21.9f, 1.0f}), (Point{21.9f, 1.0f}));
    EXPECT_EQ(GridSnapping(true, 0, 3, Size{100, 100}).snapPoint({21.9f, 1.0f}), (Point{21.9f, 1.0f}));
    const GridSnapping grid(true, 10, 3, Size{100, 100});
    EXPECT_EQ(grid.snapPoint({inf, 21.9f}).x, inf);
    // Each axis is snapped on its own: the infinite x stays infinite, while y = 21.9 still goes to
    // 20.5.
    EXPECT_FLOAT_EQ(grid.snapPoint({inf, 21.9f}).y, 20.5f);
    EXPECT_TRUE(std::isnan(grid.snapPoint({nan, 0}).x));
    // Floats near 1e6 are 0.0625 apart, so 1e6 + 0.5 is exact and the float comparison holds.
    EXPECT_FLOAT_EQ(grid.snapPoint({1.0e6f, 0}).x, 1.0e6f + 0.5f);
}

TEST(GridSnapping, RectanglesSnapBothCorners)
{
    const GridSnapping grid(true, 10, 3, Size{100, 100});
    const Rect snapped = grid.snapRect(Rect(21, 19, 57.8f, 40));
    // The far corner (78.8, 59) snaps to (80.5, 60.5), so the size becomes 80.5 - 20.5 = 60 by
    // 60.5 - 20.5 = 40.
    EXPECT_EQ(snapped, Rect(20.5f, 20.5f, 60, 40));
    // A corner outside the tolerance stays where it is.
    EXPECT_EQ(grid.snapRect(Rect(25, 25, 10, 10)), Rect(25, 25, 10, 10));
    EXPECT_EQ(GridSnapping().snapRect(Rect(21, 19, 5, 5)), Rect(21, 19, 5, 5));
}

TEST(GridSnapping, RoundHalfUp)
{
    EXPECT_EQ(GridSnapping::roundHalfUp(2.5), 3.0);
    EXPECT_EQ(GridSnapping::roundHalfUp(2.49), 2.0);
    // Halves go toward positive infinity, so -2.5 becomes -2 while -2.51 becomes -3.
    EXPECT_EQ(GridSnapping::roundHalfUp(-2.5), -2.0);
    EXPECT_EQ(GridSnapping::roundHalfUp(-2.51), -3.0);
}

TEST(GridSnapping, TakesTheComicsSettings)
{
    CSComic comic(Size{300, 200});
    comic.setSnapsToGrid(true);
    comic.setGridInterval(12);
    comic.setSnapTolerance(4);
    const GridSnapping grid = GridSnapping::fromComic(comic);
    EXPECT_TRUE(grid.snaps());
    EXPECT_EQ(grid.interval(), 12);
    EXPECT_EQ(grid.tolerance(), 4);
    EXPECT_EQ(grid.contentSize(), comic.contentSize());
}
