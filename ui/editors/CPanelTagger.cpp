/*
 * Numbers the page's panels one press at a time and takes over the whole view: its bounds are
 * huge, containsPoint is always true, and drags, releases, keys and drawing do nothing. mouseDown
 * gives the first unnumbered panel under the press m_nextNumber and records it in m_numbered.
 * finishIfDone then ends the run once every panel of the page is recorded. It is also called from
 * start, so a page without panels ends immediately.
 */
#include "CPanelTagger.h"

#include "CSCell.h"
#include "CSPage.h"
#include "UndoGrouping.h"

#include <algorithm>
#include <cmath>

CPanelTagger::CPanelTagger(CEditorHost& host) : CElementEditor(host, nullptr) {}

bool CPanelTagger::changesDocument() const { return false; }
bool CPanelTagger::hitsHandle(Point) const { return false; }
bool CPanelTagger::containsPoint(Point) const { return true; }
std::vector<CSElement*> CPanelTagger::editedElements() const { return {}; }
bool CPanelTagger::fitsSelection() const { return false; }
void CPanelTagger::mouseDragged(const EditorPointerEvent&) {}
void CPanelTagger::mouseUp(const EditorPointerEvent&) {}
bool CPanelTagger::keyDown(const EditorKeyEvent&) { return false; }
void CPanelTagger::draw(const Rect&) {}

Rect CPanelTagger::bounds() const
{
    const float huge = 1.0e7f;
    return Rect(-huge, -huge, 2 * huge, 2 * huge);
}

void CPanelTagger::start()
{
    if (m_ended)
        return;
    CElementEditor::start();
    finishIfDone();
}

bool CPanelTagger::finishIfDone()
{
    CSPage* page = m_host.page();
    // Without a page no panel is checked, so the run ends.
    if (page) {
        for (const CSElement* panel : page->panels())
            if (std::find(m_numbered.begin(), m_numbered.end(), panel) == m_numbered.end())
                return false;
    }
    m_host.panelNumberingDidEnd();
    // Ends itself only if the host's notification did not already end it.
    if (!m_ended)
        m_host.endEditor(this);
    return true;
}

bool CPanelTagger::mouseDown(const EditorPointerEvent& event)
{
    if (m_ended)
        return false;
    CSPage* page = m_host.page();
    if (!page || !std::isfinite(event.point.x) || !std::isfinite(event.point.y))
        return true;
    for (CSElement* panel : page->panels()) {
        if (std::find(m_numbered.begin(), m_numbered.end(), panel) != m_numbered.end())
            continue;
        if (!panel->hitTest(panel->pageToLocal(event.point)))
            continue;
        {
            // The scope closes the undo group right after the tag, so each number is grouped on
            // its own.
            ScopedUndoGroup group(m_host.undoManager());
            static_cast<CSCell*>(panel)->setTag(m_nextNumber);
        }
        ++m_nextNumber;
        m_numbered.push_back(panel);
        m_host.invalidate(handleArea(panel->visualBounds(m_stylesheet)));
        finishIfDone();
        break;
    }
    return true;
}
