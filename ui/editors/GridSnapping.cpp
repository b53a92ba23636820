/*
 * Snaps points and rectangles to the comic's grid. The settings are copied from the comic once,
 * and the origin is derived from the content size. Each coordinate is rounded to a grid index and
 * then tested against the two nearest lines.
 */
#include "GridSnapping.h"

#include "CSComic.h"

#include <cmath>

GridSnapping::GridSnapping(bool snaps, int interval, int tolerance, Size contentSize)
    : m_snaps(snaps), m_interval(interval), m_tolerance(tolerance), m_contentSize(contentSize)
{
}

GridSnapping GridSnapping::fromComic(const CSComic& comic)
{
    return GridSnapping(comic.snapsToGrid(), comic.gridInterval(), comic.snapTolerance(), comic.contentSize());
}

double GridSnapping::roundHalfUp(double value)
{
    const double low = std::floor(value);
    return value - low < 0.5 ? low : std::ceil(value);
}

Point GridSnapping::gridOrigin() const
{
    if (m_interval < 1)
        return {};
    auto origin = [this](float extent) {
        const double c = double(extent) / 2.0;
        if (!std::isfinite(c))
            return 0.0f;
        // Example: width 610 and interval 15 give c = 305 and trunc(305 / 15) = 20, so the origin
        // is 5.
        return float(c - double(m_interval) * std::trunc(c / m_interval));
    };
    return {origin(m_contentSize.width), origin(m_contentSize.height)};
}

double GridSnapping::snapCoordinate(double x, double origin) const
{
    const double g = m_interval;
    // Example: x 22, origin 5, interval 15, tolerance 8 give n = round(17 / 15) = 1, a = 20 and b
    // = 35; x is within 8 of a, so 20.5 comes back.
    const double n = roundHalfUp((x - origin) / g);
    // Rounded so that the line falls on a whole unit even when the origin is fractional.
    const double a = roundHalfUp(g * n + origin);
    const double b = a + g;
    if (std::fabs(x - a) < m_tolerance)
        return a + 0.5;
    if (std::fabs(b - x) < m_tolerance)
        return b + 0.5;
    return x;
}

Point GridSnapping::snapPoint(Point point) const
{
    if (!m_snaps || m_interval < 1)
        return point;
    const Point origin = gridOrigin();
    Point snapped = point;
    if (std::isfinite(point.x))
        snapped.x = float(snapCoordinate(point.x, origin.x));
    if (std::isfinite(point.y))
        snapped.y = float(snapCoordinate(point.y, origin.y));
    return snapped;
}

Rect GridSnapping::snapRect(const Rect& rect) const
{
    if (!m_snaps || m_interval < 1)
        return rect;
    const Point low = snapPoint({rect.minX(), rect.minY()});
    const Point high = snapPoint({rect.maxX(), rect.maxY()});
    return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}
