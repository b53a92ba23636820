/*
 * Each show call records its mode and the matching pointer or count, and clears the fields of the
 * other modes. Only the last call's values remain for readers of the accessors.
 */
#include "PlainDetailsPanel.h"

PlainDetailsPanel::PlainDetailsPanel(QWidget* parent)
    : QWidget(parent)
{
}

void PlainDetailsPanel::showPage(CSPage* page)
{
    m_shown = Shown::Page;
    m_page = page;
    m_element = nullptr;
    m_multiple = 0;
}

void PlainDetailsPanel::showElement(CSElement* element)
{
    m_shown = Shown::Element;
    m_page = nullptr;
    m_element = element;
    m_multiple = 0;
}

void PlainDetailsPanel::showMultipleSelection(const std::vector<CSElement*>& elements)
{
    m_shown = Shown::Multiple;
    m_page = nullptr;
    m_element = nullptr;
    // Only the count is kept; the element pointers are not stored.
    m_multiple = int(elements.size());
}

void PlainDetailsPanel::showEmpty()
{
    m_shown = Shown::Empty;
    m_page = nullptr;
    m_element = nullptr;
    m_multiple = 0;
}
