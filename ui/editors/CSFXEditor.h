#pragma once

#include "CElementEditor.h"

// The editor of one lettering element: while in point mode (up to the
// second click) the six envelope points have handles of their own and the
// resize handles are not offered.
class CSFXEditor : public CElementEditor
{
public:
    CSFXEditor(CEditorHost& host, CSElement* lettering);

    int hitTest(Point local) const override;
    bool mouseDown(const EditorPointerEvent& event) override;
    void mouseUp(const EditorPointerEvent& event) override;
    void draw(const Rect& damaged) override;
    bool showsResizeHandles() const override;
    void applyDrag(CSElement* element, Size delta) override;

    bool inPointMode() const;
    int pointIndex() const { return m_pointIndex; }

protected:
    std::vector<Point> points() const;

    int m_pointIndex = -1;
    bool m_releasedAfterClick = false;
};
