/*
 * Gives CPointEditor the lettering's envelope points as a vector; an element that is not lettering
 * has none.
 */
#include "CSFXEditor.h"

#include "CSSFXElement.h"

CSFXEditor::CSFXEditor(CEditorHost& host, CSElement* lettering) : CPointEditor(host, lettering) {}

std::vector<Point> CSFXEditor::points() const
{
    if (!m_element || !m_element->isLettering())
        return {};
    const auto& envelope = static_cast<const CSSFXElement*>(m_element)->envelope();
    return std::vector<Point>(envelope.begin(), envelope.end());
}
