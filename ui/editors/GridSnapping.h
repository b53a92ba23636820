#pragma once

#include "Geometry.h"

class CSComic;

// The page grid as the comic sets it: snapping of points and rectangles to
// grid lines, and where the lines lie. A grid line passes through the middle
// of the content area; lines are drawn, and points snap, half a unit past the
// whole-unit line position. Off, or with an interval below 1, everything comes
// back unchanged; so do non-finite coordinates.
class GridSnapping
{
public:
    GridSnapping() = default;
    GridSnapping(bool snaps, int interval, int tolerance, Size contentSize);
    static GridSnapping fromComic(const CSComic& comic);

    bool snaps() const { return m_snaps; }
    int interval() const { return m_interval; }
    int tolerance() const { return m_tolerance; }
    Size contentSize() const { return m_contentSize; }

    // c - g * trunc(c / g) for c the middle of the content area, per axis.
    Point gridOrigin() const;
    // Each coordinate independently: to the nearest grid line at or below
    // the rounded grid index, or the next one, when closer than the tolerance.
    Point snapPoint(Point point) const;
    // The minimum and the maximum corner snapped separately.
    Rect snapRect(const Rect& rect) const;

    // floor(v) when the fraction is below one half, else ceil(v).
    static double roundHalfUp(double value);

private:
    double snapCoordinate(double value, double origin) const;

    bool m_snaps = false;
    int m_interval = 0;
    int m_tolerance = 0;
    Size m_contentSize;
};
