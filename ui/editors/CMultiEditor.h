#pragma once

#include "CElementEditor.h"

// The editor of a multiple selection: one box around the selected elements'
// drawing bounds with eight handles that scale everything about the opposite
// handle; anywhere else a press moves the selection (or, with Alt, toggles the
// element under it). Never started; it suits the selection while more than
// one element is selected.
class CMultiEditor : public CElementEditor
{
public:
    explicit CMultiEditor(CEditorHost& host);

    // The point is a page point: the box has no rotation.
    int hitTest(Point pagePoint) const override;
    bool hitsHandle(Point pagePoint) const override;
    bool mouseDown(const EditorPointerEvent& event) override;
    void mouseDragged(const EditorPointerEvent& event) override;
    void mouseUp(const EditorPointerEvent& event) override;
    Rect bounds() const override;
    void draw(const Rect& damaged) override;
    std::vector<CSElement*> editedElements() const override;
    bool fitsSelection() const override;

    // The union of the selected elements' drawing bounds.
    Rect selectionBox() const;
    // The selection without elements whose master is selected too, plus the
    // clipped content of every unlocked selected panel; each element once.
    std::vector<CSElement*> movingSet() const;

private:
    void scaleStep(Point point);

    Point m_anchor;
    Rect m_pressBox;
    Size m_appliedScale{1.0f, 1.0f};
    Size m_minimumScale{0.0f, 0.0f};
    int m_sideX = 0;
    int m_sideY = 0;
};
