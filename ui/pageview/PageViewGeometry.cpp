/*
 * Page-view geometry with no widget state. It maps points between page, content and viewport
 * coordinates, and lays out the scrollable content around a view box at a zoom. It also computes
 * zoom steps and fit, grid lines, corner marks, alignment guides, edge flags, balloon tail points
 * and picture frames for drops. layout produces a Layout whose viewBox and content extents fill a
 * Mapping, and scrollForCentre uses the same Layout to pick scroll offsets. Only WheelAccumulator
 * carries state, the unspent part of wheel deltas between calls.
 */
#include "PageViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PageViewGeometry {

namespace {

// Keeps a content extent between one pixel and kMaxContentExtent, so a scroll range never
// collapses to zero or grows without bound.
double safeExtent(double value) { return std::clamp(value, 1.0, kMaxContentExtent); }

bool usableBox(const Rect& r)
{
    // NaN and infinite values fail, and so do zero and negative sizes.
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height())
           && r.width() > 0 && r.height() > 0;
}

} // namespace

Point Mapping::viewToPage(Point view) const
{
    // View point plus scroll gives the content position, scaled by box size over content size; a
    // 200-unit box on 400 content pixels with scrollX 100 maps view x 0 to viewBox.x + 50.
    return {float((view.x + scrollX) / contentWidth * viewBox.width() + viewBox.x()),
            float((view.y + scrollY) / contentHeight * viewBox.height() + viewBox.y())};
}

Point Mapping::pageToView(Point page) const
{
    return {float((double(page.x) - viewBox.x()) / viewBox.width() * contentWidth - scrollX),
            float((double(page.y) - viewBox.y()) / viewBox.height() * contentHeight - scrollY)};
}

Rect Mapping::viewToPage(const Rect& view) const
{
    const Point a = viewToPage(view.origin);
    const Point b = viewToPage(Point{view.maxX(), view.maxY()});
    // Both corners are mapped separately and the size is taken as their difference.
    return Rect(a, Size{b.x - a.x, b.y - a.y});
}

Rect Mapping::pageToView(const Rect& page) const
{
    const Point a = pageToView(page.origin);
    const Point b = pageToView(Point{page.maxX(), page.maxY()});
    return Rect(a, Size{b.x - a.x, b.y - a.y});
}

Point Mapping::pageToContent(Point page) const
{
    // The same as pageToView without the scroll, then clamped so that a point beyond the box lands
    // on the content's edge.
    const double x = (double(page.x) - viewBox.x()) / viewBox.width() * contentWidth;
    const double y = (double(page.y) - viewBox.y()) / viewBox.height() * contentHeight;
    return {float(std::clamp(x, 0.0, contentWidth)), float(std::clamp(y, 0.0, contentHeight))};
}

bool needsNewLayout(const Rect& laidOut, const Rect& shown, const Rect& content)
{
    // With no usable content box there is nothing to lay out for, so the current layout stays.
    if (!usableBox(content))
        return false;
    // Content that no longer fits inside the shown box always needs a new layout.
    if (!rectContainsRect(shown, content))
        return true;
    // With no earlier layout to compare against, content that still fits keeps the layout.
    if (!usableBox(laidOut))
        return false;
    // Float noise in the elements' bounds is no change.
    constexpr float kSlack = 0.01f;
    auto shrank = [](float laidMin, float laidMax, float min, float max) {
        // True when, on one axis, the content lies within the laid-out range and has pulled in by
        // more than the slack at either end; growth within the shown box does not count.
        return min >= laidMin - kSlack && max <= laidMax + kSlack && (min - laidMin > kSlack || laidMax - max > kSlack);
    };
    return shrank(laidOut.minX(), laidOut.maxX(), content.minX(), content.maxX())
           || shrank(laidOut.minY(), laidOut.maxY(), content.minY(), content.maxY());
}

Layout layout(int windowWidth, int windowHeight, const Rect& viewBox, float zoom, int verticalBarWidth,
              int horizontalBarHeight)
{
    Layout out;
    // A zero or negative window counts as one pixel, so the divisions and extents below stay
    // positive.
    const int W = std::max(windowWidth, 1);
    const int H = std::max(windowHeight, 1);
    const double z = std::clamp(double(zoom), double(kMinZoom), double(kMaxZoom));
    Rect box = viewBox;
    // An empty or non-finite box takes the window's size at this zoom, so the content just fills
    // the window.
    if (!(box.width() > 0) || !std::isfinite(box.width()))
        box.size.width = float(W / z);
    if (!(box.height() > 0) || !std::isfinite(box.height()))
        box.size.height = float(H / z);
    const double needW = box.width() * z;
    const double needH = box.height() * z;

    // A bar on one axis takes room from the other, which may then overflow.
    bool vertical = needH > H;
    bool horizontal = needW > W - (vertical ? verticalBarWidth : 0);
    // Example: a 500×400 window with 15-pixel bars and content needing 510×395; vertical starts
    // false, horizontal is true, and the height left above the horizontal bar (385) then forces
    // vertical as well.
    if (horizontal && !vertical)
        vertical = needH > H - horizontalBarHeight;
    // Worked out again because a vertical bar added just above narrows the width available.
    horizontal = needW > W - (vertical ? verticalBarWidth : 0);
    out.verticalBar = vertical;
    out.horizontalBar = horizontal;
    out.viewportWidth = std::max(1, W - (vertical ? verticalBarWidth : 0));
    out.viewportHeight = std::max(1, H - (horizontal ? horizontalBarHeight : 0));

    // Content shorter than the viewport grows the box evenly above and below, centring the page;
    // with a 400-pixel viewport and a need of 300 at zoom 2, it grows 25 units each side to 200
    // units.
    if (needH < out.viewportHeight) {
        const double grow = (out.viewportHeight - needH) / 2.0 / z;
        box.origin.y = float(box.y() - grow);
        box.size.height = float(out.viewportHeight / z);
        out.contentHeight = out.viewportHeight;
    } else {
        out.contentHeight = safeExtent(needH);
    }
    if (needW < out.viewportWidth) {
        const double grow = (out.viewportWidth - needW) / 2.0 / z;
        box.origin.x = float(box.x() - grow);
        box.size.width = float(out.viewportWidth / z);
        out.contentWidth = out.viewportWidth;
    } else {
        out.contentWidth = safeExtent(needW);
    }
    out.viewBox = box;
    return out;
}

std::array<int, 2> scrollForCentre(const Layout& layout, Point centre, float zoom)
{
    Mapping mapping{layout.viewBox, layout.contentWidth, layout.contentHeight, 0, 0};
    // The page point at the top-left of a viewport centred on centre; its content position,
    // clamped to the scroll range, becomes the scroll offset.
    const Point topLeft{float(centre.x - layout.viewportWidth / 2.0 / zoom),
                        float(centre.y - layout.viewportHeight / 2.0 / zoom)};
    const Point content = mapping.pageToContent(topLeft);
    const double maxX = std::max(0.0, layout.contentWidth - layout.viewportWidth);
    const double maxY = std::max(0.0, layout.contentHeight - layout.viewportHeight);
    return {int(std::lround(std::clamp(double(content.x), 0.0, maxX))),
            int(std::lround(std::clamp(double(content.y), 0.0, maxY)))};
}

// Above 100% zoom the handle shrinks in page units, so it stays 10 pixels on screen; at or below
// 100%, it stays 10 page units.
float handleSize(float zoom) { return zoom > 1.0f ? 10.0f / zoom : 10.0f; }

std::optional<float> zoomedIn(float zoom)
{
    // At the maximum, or for NaN, there is no step in; each step multiplies by 1.25.
    if (!(zoom < kMaxZoom))
        return std::nullopt;
    return std::clamp(zoom * 1.25f, kMinZoom, kMaxZoom);
}

std::optional<float> zoomedOut(float zoom)
{
    if (!(zoom > kMinZoom))
        return std::nullopt;
    // Steps out multiply by 0.75, so zooming out then in does not return to the start: 1 becomes
    // 0.75, then 0.9375.
    return std::clamp(zoom * 0.75f, kMinZoom, kMaxZoom);
}

float fitZoom(int width, int height, const Rect& pageRect)
{
    // An empty page rect, or a non-finite result below, falls back to 100%; 4 pixels of each axis
    // are left as slack.
    if (!(pageRect.width() > 0) || !(pageRect.height() > 0))
        return 1.0f;
    const double zoom = std::min((width - 4.0) / pageRect.width(), (height - 4.0) / pageRect.height());
    if (!std::isfinite(zoom))
        return 1.0f;
    return float(std::clamp(zoom, double(kMinZoom), double(kMaxZoom)));
}

std::vector<float> gridLines(float extent, int interval, float origin, float from, float to, float devicePerUnit,
                             float minSpacing, int maxLines)
{
    std::vector<float> lines;
    if (interval < 1 || !(extent > 0) || !std::isfinite(extent) || !std::isfinite(from) || !std::isfinite(to))
        return lines;
    const double g = interval;
    // The line through the middle, and the thinning step counted from it.
    const long long middle = (long long)std::trunc((extent / 2.0) / g);
    long long step = 1;
    // When lines would fall closer than minSpacing device pixels, whole lines are skipped; a
    // 10-unit interval at 0.25 device pixels per unit is 2.5 pixels, so a minSpacing of 8 gives
    // step ceil(3.2) = 4.
    if (devicePerUnit > 0 && g * devicePerUnit < minSpacing)
        step = (long long)std::ceil(minSpacing / (g * devicePerUnit));
    const long long last = (long long)std::ceil((extent - origin - 0.5) / g);
    // k0..k1 covers from..to; the 0.5 offsets match the half-unit line positions computed in the
    // loop.
    long long k0 = std::max(0LL, (long long)std::floor((from - origin - 0.5) / g));
    const long long k1 = std::min(last, (long long)std::ceil((to - origin - 0.5) / g));
    // First kept index at or after k0.
    const long long offset = ((k0 - middle) % step + step) % step;
    if (offset)
        k0 += step - offset;
    // maxLines caps the output however wide the range is.
    for (long long k = k0; k <= k1 && int(lines.size()) < maxLines; k += step) {
        const double x = origin + k * g + 0.5;
        if (x < extent && x >= from && x <= to)
            lines.push_back(float(x));
    }
    return lines;
}

std::vector<CornerMark> cornerMarks(Size contentSize, Size leadingMargins, Size trailingMargins)
{
    std::vector<CornerMark> marks;
    const float w = contentSize.width;
    const float h = contentSize.height;
    auto add = [&](float cx, float cy, float sx, float sy, float marginX, float marginY) {
        // A margin of 10 or less leaves no room, so that corner gets no mark.
        if (!(marginX > 10.0f) || !(marginY > 10.0f))
            return;
        // The mark's corner sits 5 units outward from the content corner, and its arms end 5 units
        // short of the margin's outer edge.
        const Point corner{cx + sx * 5.0f, cy + sy * 5.0f};
        marks.push_back({Point{corner.x + sx * (marginX - 10.0f), corner.y}, corner,
                         Point{corner.x, corner.y + sy * (marginY - 10.0f)}});
    };
    add(0, 0, -1, -1, leadingMargins.width, leadingMargins.height);
    add(w, 0, 1, -1, trailingMargins.width, leadingMargins.height);
    add(0, h, -1, 1, leadingMargins.width, trailingMargins.height);
    add(w, h, 1, 1, trailingMargins.width, trailingMargins.height);
    return marks;
}

bool Guides::any() const { return std::any_of(raised.begin(), raised.end(), [](bool b) { return b; }); }

Guides guidesFor(const std::vector<Rect>& others, const std::vector<Rect>& selected)
{
    Guides guides;
    auto values = [](const Rect& r) {
        return std::array<float, 6>{r.minX(), r.midX(), r.maxX(), r.minY(), r.midY(), r.maxY()};
    };
    for (const Rect& other : others) {
        const auto o = values(other);
        for (const Rect& sel : selected) {
            const auto s = values(sel);
            for (int i = 0; i < 6; ++i) {
                if (guides.raised[i] || !std::isfinite(o[i]) || !std::isfinite(s[i]))
                    continue;
                // Coordinates are truncated to whole units before they are compared, so 10.9 and
                // 10.1 count as equal; the first match for each coordinate wins and later ones are
                // skipped.
                const double difference = std::trunc(double(o[i])) - std::trunc(double(s[i]));
                if (std::abs(difference) <= kGuideTolerance) {
                    guides.raised[i] = true;
                    guides.coordinate[i] = o[i];
                }
            }
        }
    }
    return guides;
}

std::array<bool, 4> edgeFlags(const std::vector<Rect>& bounds, Size contentSize)
{
    std::array<bool, 4> flags{};
    for (const Rect& r : bounds) {
        // Flags are ordered left, right, top, bottom; any single rect past that content edge
        // raises the flag.
        flags[0] = flags[0] || r.minX() < 0;
        flags[1] = flags[1] || r.maxX() > contentSize.width;
        flags[2] = flags[2] || r.minY() < 0;
        flags[3] = flags[3] || r.maxY() > contentSize.height;
    }
    return flags;
}

Point addTailPoint(Point bubbleCentre, float bubbleWidth, const std::optional<Point>& firstTailOrigin)
{
    // With no tail, the point lies one bubble width left of the centre; otherwise it lies 40% of
    // the way from the first tail's origin towards the centre.
    if (!firstTailOrigin)
        return {bubbleCentre.x - bubbleWidth, bubbleCentre.y};
    const Point t = *firstTailOrigin;
    return {t.x + 0.4f * (bubbleCentre.x - t.x), t.y + 0.4f * (bubbleCentre.y - t.y)};
}

Rect addTailBox(Point addTailPoint, float handleSize, float zoom)
{
    // Three quarters of a handle, turned into page units, plus half a unit on each side.
    const float grow = handleSize * 0.75f / zoom + 0.5f;
    return Rect(addTailPoint.x - grow, addTailPoint.y - grow, 2 * grow, 2 * grow);
}

Point newTailTip(Point addTailPoint, Point bubbleCentre, int tails)
{
    // Each existing tail turns the new tip a further 30°; with one tail, the offset from the
    // centre is rotated by 60°.
    const double angle = (tails + 1) * 30.0 * std::numbers::pi / 180.0;
    const double dx = addTailPoint.x - bubbleCentre.x;
    const double dy = addTailPoint.y - bubbleCentre.y;
    // y grows downwards, so a positive angle turns clockwise on screen.
    return {float(bubbleCentre.x + dx * std::cos(angle) - dy * std::sin(angle)),
            float(bubbleCentre.y + dx * std::sin(angle) + dy * std::cos(angle))};
}

Rect pictureFrameInPanel(const Rect& panelBounds, int heldCount, bool replace, Size pixelSize, Point dropPoint)
{
    Rect frame = panelBounds;
    // A panel holding several pictures, or holding one that is not being replaced, has its frame
    // inset by a fifth of its width and height.
    if (heldCount > 1 || (heldCount == 1 && !replace))
        frame = insetRect(frame, frame.width() * 0.2f, frame.height() * 0.2f);
    // A picture with fewer pixels than the frame's area is placed at its pixel size, centred on
    // the drop point, instead of filling the frame.
    if (double(pixelSize.width) * pixelSize.height < double(frame.width()) * frame.height())
        frame = Rect(dropPoint.x - pixelSize.width / 2, dropPoint.y - pixelSize.height / 2, pixelSize.width,
                     pixelSize.height);
    return frame;
}

Rect pictureFrameOnPage(Size pixelSize, float pageHeight, Point dropPoint)
{
    if (!(pixelSize.width > 0) || !(pixelSize.height > 0))
        return Rect(dropPoint, Size{});
    // Height is capped at a third of the page and the width follows the aspect; a 300×600 picture
    // on a 900-high page becomes 150×300.
    const float height = std::min(pixelSize.height, pageHeight / 3.0f);
    const float width = height * pixelSize.width / pixelSize.height;
    return Rect(dropPoint.x - width / 2, dropPoint.y - height / 2, width, height);
}

int WheelAccumulator::scrollPixels(int angleDelta, int lines)
{
    // Partial notches stay in m_remainder: angleDelta 60 with 3 lines adds 180, giving one whole
    // 120 and a remainder of 60. Each whole unit scrolls kLineStep pixels with the sign reversed,
    // and the result is clamped to ±2^30.
    m_remainder += (long long)angleDelta * lines;
    const long long whole = m_remainder / 120;
    m_remainder -= whole * 120;
    return int(std::clamp(-whole * kLineStep, -(1LL << 30), 1LL << 30));
}

} // namespace PageViewGeometry
