/*
 * Holds the point mode shared by editors whose elements have editable points; subclasses supply
 * points() and may adjust placePoint. inPointMode holds while the element has such points and
 * fewer than two clicks were counted; hitTest, showsResizeHandles and draw all follow it.
 * mouseDown records which point was grabbed, and applyDrag then moves just that point by the drag
 * delta. Every other drag, and drags of other elements, go to the base editor. The base class must
 * set m_dragKind during mouseDown before the point index is looked up.
 */
#include "CPointEditor.h"

#include "CGraphicsInterface.h"
#include "CSElement.h"

#include <cmath>

CPointEditor::CPointEditor(CEditorHost& host, CSElement* element) : CElementEditor(host, element) {}

Point CPointEditor::placePoint(Point point) const { return point; }

bool CPointEditor::inPointMode() const
{
    // Example: after the first click m_clickCount is 1 and points show; the second makes it 2 and
    // the resize handles return.
    return m_element && m_element->hasEditablePoints() && m_clickCount < 2;
}

int CPointEditor::hitTest(Point local) const
{
    if (!inPointMode())
        return CElementEditor::hitTest(local);
    if (pointAt(points(), local) >= 0)
        return DragPoint;
    // Only moving and rotating remain: the resize handles are not offered.
    const int kind = CElementEditor::hitTest(local);
    if (isResizeKind(kind))
        return m_element->hitTest(local) ? DragMove : DragNone;
    return kind;
}

bool CPointEditor::mouseDown(const EditorPointerEvent& event)
{
    m_pointIndex = -1;
    const bool handled = CElementEditor::mouseDown(event);
    if (handled && m_dragKind == DragPoint)
        m_pointIndex = pointAt(points(), m_element->pageToLocal(event.point));
    return handled;
}

void CPointEditor::applyDrag(CSElement* element, Size delta)
{
    if (m_dragKind != DragPoint || element != m_element) {
        CElementEditor::applyDrag(element, delta);
        return;
    }
    const std::vector<Point> current = points();
    // An index no longer within the points, or none recorded, leaves the element untouched.
    if (m_pointIndex < 0 || m_pointIndex >= int(current.size()))
        return;
    const Point old = current[size_t(m_pointIndex)];
    // The new point is the old one plus the delta, passed through placePoint.
    const Point moved = placePoint(Point{old.x + delta.width, old.y + delta.height});
    if (std::isfinite(moved.x) && std::isfinite(moved.y))
        element->movePoint(moved, m_pointIndex);
}

void CPointEditor::mouseUp(const EditorPointerEvent& event)
{
    CElementEditor::mouseUp(event);
    if (m_ended || !m_element)
        return;
    if (m_clickCount > 0) {
        // Set after any release that follows a counted click.
        m_releasedAfterClick = true;
        m_host.invalidate(bounds());
    }
}

bool CPointEditor::showsResizeHandles() const
{
    return !inPointMode() && CElementEditor::showsResizeHandles();
}

void CPointEditor::draw(const Rect& damaged)
{
    CElementEditor::draw(damaged);
    if (m_ended || !m_element || !CurrentContext() || !inPointMode() || !rectsIntersect(bounds(), damaged))
        return;
    drawPointHandles(points(), m_element->isLocked());
}
