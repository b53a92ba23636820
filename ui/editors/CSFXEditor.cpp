#include "CSFXEditor.h"

#include "CGraphicsInterface.h"
#include "CSSFXElement.h"

#include <cmath>

CSFXEditor::CSFXEditor(CEditorHost& host, CSElement* element) : CElementEditor(host, element) {}

std::vector<Point> CSFXEditor::points() const
{
    if (!m_element || !m_element->isLettering())
        return {};
    const auto& envelope = static_cast<const CSSFXElement*>(m_element)->envelope();
    return std::vector<Point>(envelope.begin(), envelope.end());
}

bool CSFXEditor::inPointMode() const
{
    return m_element && m_element->hasEditablePoints() && m_clickCount < 2;
}

int CSFXEditor::hitTest(Point local) const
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

bool CSFXEditor::mouseDown(const EditorPointerEvent& event)
{
    m_pointIndex = -1;
    const bool handled = CElementEditor::mouseDown(event);
    if (handled && m_dragKind == DragPoint)
        m_pointIndex = pointAt(points(), m_element->pageToLocal(event.point));
    return handled;
}

void CSFXEditor::applyDrag(CSElement* element, Size delta)
{
    if (m_dragKind != DragPoint || element != m_element) {
        CElementEditor::applyDrag(element, delta);
        return;
    }
    const std::vector<Point> current = points();
    if (m_pointIndex < 0 || m_pointIndex >= int(current.size()))
        return;
    const Point old = current[size_t(m_pointIndex)];
    Point moved{old.x + delta.width, old.y + delta.height};

    if (std::isfinite(moved.x) && std::isfinite(moved.y))
        element->movePoint(moved, m_pointIndex);
}

void CSFXEditor::mouseUp(const EditorPointerEvent& event)
{
    CElementEditor::mouseUp(event);
    if (m_ended || !m_element)
        return;
    if (m_clickCount > 0) {
        m_releasedAfterClick = true;
        m_host.invalidate(bounds());
    }
}

bool CSFXEditor::showsResizeHandles() const
{
    return !inPointMode() && CElementEditor::showsResizeHandles();
}

void CSFXEditor::draw(const Rect& damaged)
{
    CElementEditor::draw(damaged);
    if (m_ended || !m_element || !CurrentContext() || !inPointMode() || !rectsIntersect(bounds(), damaged))
        return;
    drawPointHandles(points(), m_element->isLocked());
}
