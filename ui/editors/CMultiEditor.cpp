/*
 * Edits a selection of several elements as one: a box that is the union of their drawing bounds,
 * with eight handles. mouseDown sorts each press through hitTest. A handle press records the box,
 * the opposite handle as anchor, the grabbed side and the smallest allowed factors. Any other
 * press moves the selection, toggles an element with Alt, or reselects. mouseDragged then either
 * scales through scaleStep or moves every element of movingSet by the pointer delta. It repaints
 * the union of the old and new paint areas. The scale state set by mouseDown must exist before
 * scaleStep runs.
 */
#include "CMultiEditor.h"

#include "AffineTransform.h"
#include "CGraphicsInterface.h"
#include "CSElement.h"

#include <algorithm>
#include <cmath>

namespace {
// Compares by pointer identity with a linear search.
bool contains(const std::vector<CSElement*>& list, const CSElement* element)
{
    return std::find(list.begin(), list.end(), element) != list.end();
}
}

CMultiEditor::CMultiEditor(CEditorHost& host) : CElementEditor(host, nullptr)
{
    m_dragKind = DragMove;
}

std::vector<CSElement*> CMultiEditor::editedElements() const { return m_host.selectedElements(); }

// Reads the host's selection on each call, so the editor keeps no copy of it.
bool CMultiEditor::fitsSelection() const { return m_host.selectedElements().size() > 1; }

Rect CMultiEditor::selectionBox() const
{
    Rect box;
    // The box is seeded from the first element rather than from a default Rect, so it is not
    // stretched towards that empty rectangle; with nothing selected the default Rect is returned.
    bool first = true;
    for (const CSElement* e : editedElements()) {
        const Rect r = standardizedRect(e->visualBounds(m_stylesheet));
        box = first ? r : unionRect(box, r);
        first = false;
    }
    return box;
}

std::vector<CSElement*> CMultiEditor::movingSet() const
{
    const std::vector<CSElement*> selected = editedElements();
    std::vector<CSElement*> set;
    auto take = [&](CSElement* e) {
        // An element whose master is selected or already taken is left out, and none enters twice.
        // Example: with A and B selected and A the master of B, the set is just A.
        if (!contains(set, e) && !contains(selected, e->master()) && !contains(set, e->master()))
            set.push_back(e);
    };
    for (CSElement* e : selected)
        take(e);
    // Without a container, only the selection itself moves.
    if (CSElement* container = m_host.container()) {
        for (CSElement* e : selected)
            if (e->isPanel() && !e->isLocked())
                for (CSElement* carried : container->elementsClippedBy(e))
                    take(carried);
    }
    return set;
}

int CMultiEditor::hitTest(Point pagePoint) const
{
    const Rect box = selectionBox();
    const auto points = handlePoints(box);
    // Handles are tried in handlePoints order and the first hit wins, so the resize kinds must
    // follow DragResizeTopLeft in that same order.
    for (int i = 0; i < 8; ++i)
        if (rectContainsPoint(handleHitSquare(points[size_t(i)], zoom()), pagePoint))
            return DragResizeTopLeft + i;
    return DragMove;
}

bool CMultiEditor::hitsHandle(Point pagePoint) const { return isResizeKind(hitTest(pagePoint)); }

bool CMultiEditor::mouseDown(const EditorPointerEvent& event)
{
    // An ended editor, a missing page or a non-finite point declines the press.
    if (m_ended || !m_host.page() || !std::isfinite(event.point.x) || !std::isfinite(event.point.y))
        return false;
    m_modifiers = event.modifiers;
    // All three points start at the press, so the first drag step is measured from it.
    m_pressPoint = m_currentPoint = m_previousPoint = event.point;
    m_moved = false;
    m_dragKind = hitTest(event.point);
    if (isResizeKind(m_dragKind)) {
        m_pressBox = selectionBox();
        const auto points = handlePoints(m_pressBox);
        const int handle = m_dragKind - DragResizeTopLeft;
        // The anchor is the handle at 7 - handle. With the middle handles at 1 and 6 (top and
        // bottom) and 3 and 4 (left and right), index 0 anchors at 7 and 1 at 6.
        m_anchor = points[size_t(7 - handle)];
        const Point grabbed = points[size_t(handle)];
        // +1 when the grabbed handle lies at a greater x than the anchor, -1 at a smaller x, 0 on
        // the same line, as for a top or bottom middle handle.
        m_sideX = grabbed.x > m_anchor.x ? 1 : (grabbed.x < m_anchor.x ? -1 : 0);
        m_sideY = grabbed.y > m_anchor.y ? 1 : (grabbed.y < m_anchor.y ? -1 : 0);
        // Sides stay at least the model's minimum: the smallest factor that
        // keeps every element (and the box) that wide and high.
        m_appliedScale = {1.0f, 1.0f};
        float minX = 0.0f, minY = 0.0f;
        // The factor that brings an extent down to kMinResizeSide. Zero or non-finite extents,
        // such as a line with no width, impose no limit.
        auto limit = [](float& minimum, float extent) {
            if (extent > 0.0f && std::isfinite(extent))
                minimum = std::max(minimum, CSElement::kMinResizeSide / extent);
        };
        limit(minX, m_pressBox.width());
        limit(minY, m_pressBox.height());
        for (const CSElement* e : movingSet()) {
            const Rect r = standardizedRect(e->rotatedBounds());
            limit(minX, r.width());
            limit(minY, r.height());
        }
        // Capped at 1: an element already below the minimum stops further shrinking but does not
        // force the drag to enlarge it.
        m_minimumScale = {std::min(minX, 1.0f), std::min(minY, 1.0f)};
        return true;
    }
    const auto hits = m_host.elementsAt(event.point);
    // The last of the host's hits counts as the pressed element.
    CSElement* hit = hits.empty() ? nullptr : hits.back();
    const bool alt = event.modifiers & Qt::AltModifier;
    if (!hit) {
        if (alt) {
            m_dragKind = DragNone;
            return true;  // nothing to toggle; the selection stays
        }
        // With no element under the press and no Alt, declinePress decides what happens to it.
        return declinePress(event);
    }
    const bool selected = contains(editedElements(), hit);
    if (alt) {
        // The toggle is the whole press.
        m_dragKind = DragNone;
        if (selected)
            m_host.removeFromSelection(hit);
        else
            m_host.addToSelection(hit);
        // Once a toggle leaves one or no element selected, this editor no longer fits and ends
        // itself, unless the selection change already ended it.
        if (!m_ended && m_host.selectedElements().size() <= 1)
            m_host.endEditor(this);
        return true;
    }
    if (!selected) {
        m_host.selectOnly(hit);
        // selectOnly may replace this editor; in that case the press reports false.
        return !m_ended;
    }
    m_dragKind = DragMove;
    return true;
}

// Factors are totals against the press box, and each step applies only the ratio to what is
// already applied. Example: grabbed 100 from the anchor, drag to 150 gives tx 1.5 and sx 1.5; then
// to 120 gives tx 1.2 and sx 0.8; back to 100 gives sx 1/1.2, exactly undoing it.
void CMultiEditor::scaleStep(Point point)
{
    const int handle = m_dragKind - DragResizeTopLeft;
    // Middle handles scale along one axis only.
    const bool scalesX = handle != 1 && handle != 6;
    const bool scalesY = handle != 3 && handle != 4;
    // The pointer is held at least the minimum side away, on its own side of
    // the anchor: on the anchor's line the factor would be infinite, past it
    // everything would flip.
    Point held = point;
    const float gap = CSElement::kMinResizeSide;
    if (m_sideX > 0)
        held.x = std::max(held.x, m_anchor.x + gap);
    else if (m_sideX < 0)
        held.x = std::min(held.x, m_anchor.x - gap);
    if (m_sideY > 0)
        held.y = std::max(held.y, m_anchor.y + gap);
    else if (m_sideY < 0)
        held.y = std::min(held.y, m_anchor.y - gap);
    // Factors relative to the box at the press, so that a drag back ends
    // exactly where it began whatever the limits did on the way.
    auto total = [](float now, float anchor, float start, float minimum) {
        const double span = double(start) - anchor;
        // A zero span, with handle and anchor on one line, leaves that axis unscaled.
        if (span == 0.0)
            return 1.0;
        const double f = (double(now) - anchor) / span;
        return std::max(f, double(minimum));
    };
    const Point grabbed = handlePoints(m_pressBox)[size_t(handle)];
    const double tx = scalesX ? total(held.x, m_anchor.x, grabbed.x, m_minimumScale.width) : 1.0;
    const double ty = scalesY ? total(held.y, m_anchor.y, grabbed.y, m_minimumScale.height) : 1.0;
    const double sx = tx / m_appliedScale.width;
    const double sy = ty / m_appliedScale.height;
    m_previousPoint = held;
    // Invalid or identity steps change nothing, and m_appliedScale keeps the last applied total.
    if (!(std::isfinite(sx) && sx > 0.0) || !(std::isfinite(sy) && sy > 0.0) || (sx == 1.0 && sy == 1.0))
        return;
    const AffineTransform transform = AffineTransform::scaleAbout(m_anchor, float(sx), float(sy));
    // Recomputed so that panel content is scaled along with its panel.
    const std::vector<CSElement*> set = movingSet();
    for (CSElement* e : set)
        e->applyTransform(transform);
    m_appliedScale = {float(tx), float(ty)};
}

void CMultiEditor::mouseDragged(const EditorPointerEvent& event)
{
    if (m_ended || !m_host.page() || m_dragKind == DragNone || !std::isfinite(event.point.x)
        || !std::isfinite(event.point.y))
        return;
    m_modifiers = event.modifiers;
    Point point = event.point;
    if (point != m_pressPoint)
        m_moved = true;
    // The area is taken before the change and again after, so the repaint covers both old and new
    // positions.
    const std::vector<CSElement*> set = movingSet();
    const Rect before = paintArea(set);
    if (isResizeKind(m_dragKind)) {
        m_currentPoint = point;
        scaleStep(point);
    } else if (m_dragKind == DragMove) {
        // Shift keeps only the larger axis of travel from the press. Example: press at (0,0),
        // pointer at (10,3), giving (10,0).
        if (event.modifiers & Qt::ShiftModifier) {
            if (std::fabs(point.x - m_pressPoint.x) > std::fabs(point.y - m_pressPoint.y))
                point.y = m_pressPoint.y;
            else
                point.x = m_pressPoint.x;
        }
        m_currentPoint = point;
        for (CSElement* e : set) {
            Point from = m_previousPoint, to = point;
            // Snapping elements, and those clipped by a snapping source, move between snapped ends
            // so they go in grid steps; the rest follow the pointer exactly.
            const bool snaps = e->canSnapToGrid() || (e->clipSource() && e->clipSource()->canSnapToGrid());
            if (snaps) {
                from = snapPoint(from);
                to = snapPoint(to);
            }
            const Size delta{to.x - from.x, to.y - from.y};
            if (std::isfinite(delta.width) && std::isfinite(delta.height))
                e->moveBy(delta);
        }
        // Holds the constrained point so the next delta starts from it.
        m_previousPoint = point;
    }
    m_host.invalidate(unionRect(before, paintArea(movingSet())));
}

void CMultiEditor::mouseUp(const EditorPointerEvent& event)
{
    if (m_ended)
        return;
    m_modifiers = event.modifiers;
    // Repaints the handle area when the gesture ends.
    m_host.invalidate(bounds());
}

Rect CMultiEditor::bounds() const { return handleArea(selectionBox()); }

void CMultiEditor::draw(const Rect& damaged)
{
    if (m_ended || !CurrentContext() || !rectsIntersect(bounds(), damaged))
        return;
    bool locked = false;
    // Handles are drawn locked if any selected element is locked.
    for (const CSElement* e : editedElements())
        locked = locked || e->isLocked();
    drawHandles(selectionBox(), locked);
}
