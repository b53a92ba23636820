/*
 * Gives CPointEditor a panel's editable points, empty for a non-panel, and snaps dragged points
 * when the panel snaps to the grid.
 */
#include "CPanelEditor.h"

#include "CSCell.h"

CPanelEditor::CPanelEditor(CEditorHost& host, CSElement* panel) : CPointEditor(host, panel) {}

std::vector<Point> CPanelEditor::points() const
{
    if (!m_element || !m_element->isPanel())
        return {};
    return static_cast<const CSCell*>(m_element)->editablePoints();
}

Point CPanelEditor::placePoint(Point point) const
{
    return m_element && m_element->canSnapToGrid() ? snapPoint(point) : point;
}
