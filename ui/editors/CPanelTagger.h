#pragma once

#include "CElementEditor.h"

#include <vector>

// Panel numbering: each press gives the first panel under it that has no
// number from this run yet the next number (1, 2, …). A panel numbered in this
// run ignores further presses. When every panel of the page has its number the
// tagger ends itself and tells the host; on a page without panels it does so
// at start, changing nothing. The numbering command starts it like a
// single-element editor. It covers the whole view and draws nothing.
class CPanelTagger : public CElementEditor
{
public:
    explicit CPanelTagger(CEditorHost& host);

    void start() override;
    bool changesDocument() const override;
    bool hitsHandle(Point pagePoint) const override;
    bool mouseDown(const EditorPointerEvent& event) override;
    void mouseDragged(const EditorPointerEvent& event) override;
    void mouseUp(const EditorPointerEvent& event) override;
    bool keyDown(const EditorKeyEvent& event) override;
    Rect bounds() const override;
    void draw(const Rect& damaged) override;
    bool containsPoint(Point pagePoint) const override;
    std::vector<CSElement*> editedElements() const override;
    bool fitsSelection() const override;

    int nextNumber() const { return m_nextNumber; }

private:
    // Ends the run when every panel has its number; true when it did.
    bool finishIfDone();

    int m_nextNumber = 1;
    std::vector<const CSElement*> m_numbered;
};
