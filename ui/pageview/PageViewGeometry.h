#pragma once

#include "Geometry.h"

#include <array>
#include <optional>
#include <vector>

// The page view's arithmetic, kept out of the widget so that it is tested
// without a window. Page units are points; view pixels are logical pixels
// of the viewport; device pixels are view pixels times the screen's ratio.
namespace PageViewGeometry {

inline constexpr float kMinZoom = 0.1f;
inline constexpr float kMaxZoom = 32.0f;
// One scroll line, in view pixels.
inline constexpr int kLineStep = 10;
// The content extent never passes this, whatever the elements' reach.
inline constexpr double kMaxContentExtent = 1 << 30;

// Where the scrollable content lies: the view box (page units) spread over
// contentWidth x contentHeight pixels, scrolled by (scrollX, scrollY).
struct Mapping
{
    Rect viewBox;
    double contentWidth = 1;
    double contentHeight = 1;
    int scrollX = 0;
    int scrollY = 0;

    Point viewToPage(Point view) const;
    Point pageToView(Point page) const;
    Rect viewToPage(const Rect& view) const;
    Rect pageToView(const Rect& page) const;
    // A page point in content pixels, clamped to the content.
    Point pageToContent(Point page) const;
};

// What a layout decides.
struct Layout
{
    Rect viewBox;
    double contentWidth = 0;
    double contentHeight = 0;
    bool verticalBar = false;
    bool horizontalBar = false;
    // The viewport once the bars shown are taken off the window.
    int viewportWidth = 0;
    int viewportHeight = 0;
};

// Lays a view box out at a zoom in a window: a bar is shown for an axis the
// content overflows (a bar on one axis narrows the other, which may need its
// own bar then); an axis that fits is widened evenly on both sides to fill
// the viewport.
Layout layout(int windowWidth, int windowHeight, const Rect& viewBox, float zoom, int verticalBarWidth,
              int horizontalBarHeight);

// Whether the content box of a page calls for a new layout: it reaches past
// the laid-out view box (shown), or on one axis it lies inside the box the
// layout was made for (laidOut) and no longer fills it, as when an element
// moved past the page edge is moved or undone back. A box that grew without
// leaving the view box keeps the layout, so the page does not shift under
// the user.
bool needsNewLayout(const Rect& laidOut, const Rect& shown, const Rect& content);

// The scroll position that puts centre in the middle of the viewport,
// clamped to 0 .. content - viewport.
std::array<int, 2> scrollForCentre(const Layout& layout, Point centre, float zoom);

// 10 / zoom above zoom 1, else 10.
float handleSize(float zoom);

// The next zoom, or nothing when the limit is reached (the caller beeps).
std::optional<float> zoomedIn(float zoom);
std::optional<float> zoomedOut(float zoom);
// The zoom at which the page rectangle fits a W x H viewport with 2 pixels
// to spare on each side, within the zoom limits.
float fitZoom(int width, int height, const Rect& pageRect);

// Grid line positions on one axis (page units, the half unit included) for
// a content extent: origin + k * interval + 0.5 while below the extent,
// only those within [from, to]. Where lines would lie closer than
// minSpacing device pixels (devicePerUnit device pixels a unit), every n-th
// line is kept, counted outwards from the line through the middle. At most
// maxLines lines come back.
std::vector<float> gridLines(float extent, int interval, float origin, float from, float to, float devicePerUnit,
                             float minSpacing = 4.0f, int maxLines = 20000);

// An L-shaped mark at a corner of the content area: arm end, corner, arm end.
using CornerMark = std::array<Point, 3>;
// The marks in the margins around a content area; a corner gets one only
// where both margins beside it exceed 10 units.
std::vector<CornerMark> cornerMarks(Size contentSize, Size leadingMargins, Size trailingMargins);

// Alignment guides: x minimum, centre, maximum, then y likewise.
struct Guides
{
    std::array<bool, 6> raised{};
    std::array<float, 6> coordinate{};
    bool any() const;
    friend bool operator==(const Guides&, const Guides&) = default;
};
inline constexpr int kGuideTolerance = 4;
// For each other element's bounds against each selected element's bounds:
// a guide is raised at the other's minimum, centre or maximum when it lies
// within 4 units of the selected one's (both truncated to whole units); the
// first other to raise a guide keeps it.
Guides guidesFor(const std::vector<Rect>& others, const std::vector<Rect>& selected);

// The content-area edges the bounds cross: left, right, top, bottom.
std::array<bool, 4> edgeFlags(const std::vector<Rect>& bounds, Size contentSize);

// The add-tail point of a balloon: 0.4 of the way from its first tail's
// origin to the centre of its first bubble; without tails, one bubble
// width left of that centre.
Point addTailPoint(Point bubbleCentre, float bubbleWidth, const std::optional<Point>& firstTailOrigin);
// The box a press adds a tail in.
Rect addTailBox(Point addTailPoint, float handleSize, float zoom);
// The new tail's tip: the add-tail point turned about the bubble's centre
// by (tails + 1) x 30 degrees, clockwise on screen.
Point newTailTip(Point addTailPoint, Point bubbleCentre, int tails);

// A dropped picture's frame in a panel holding heldCount elements.
Rect pictureFrameInPanel(const Rect& panelBounds, int heldCount, bool replace, Size pixelSize, Point dropPoint);
// A dropped picture's frame on the page.
Rect pictureFrameOnPage(Size pixelSize, float pageHeight, Point dropPoint);

// Wheel turns in scroll pixels; the part of a delta too small for a whole
// line is kept for the next one.
class WheelAccumulator
{
public:
    // The scroll change in pixels (negative: up) for an angle delta of
    // 120 per notch, lines lines a notch.
    int scrollPixels(int angleDelta, int lines);
    void reset() { m_remainder = 0; }

private:
    long long m_remainder = 0;
};

} // namespace PageViewGeometry
