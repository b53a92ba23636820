#pragma once

#include "CElementEditor.h"

// The editor of one panel. An irregular panel starts in point mode: its
// corners have handles of their own and the resize handles are not offered;
// a second click on it without moving switches to the resize handles.
class CPanelEditor : public CElementEditor
{
public:
    CPanelEditor(CEditorHost& host, CSElement* panel);

    int hitTest(Point local) const override;
    bool mouseDown(const EditorPointerEvent& event) override;
    void mouseUp(const EditorPointerEvent& event) override;
    void draw(const Rect& damaged) override;
    bool showsResizeHandles() const override;
    void applyDrag(CSElement* element, Size delta) override;

    // Point mode: editable points shown and dragged instead of resizing.
    bool inPointMode() const;
    int pointIndex() const { return m_pointIndex; }

protected:
    std::vector<Point> points() const;

    int m_pointIndex = -1;
    bool m_releasedAfterClick = false;
};
