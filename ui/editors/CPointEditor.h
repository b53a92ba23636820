#pragma once

#include "CElementEditor.h"

#include <vector>

// What the editors of elements with editable points share (irregular panels,
// lettering): up to the second click on the element its points have handles
// of their own and the resize handles are not offered; from then on the
// element resizes as any other.
class CPointEditor : public CElementEditor
{
public:
    CPointEditor(CEditorHost& host, CSElement* element);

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
    // The editable points, in the element's own unrotated coordinates.
    virtual std::vector<Point> points() const = 0;
    // Where a dragged point goes (the panel editor snaps it to the grid).
    virtual Point placePoint(Point point) const;

    int m_pointIndex = -1;
    bool m_releasedAfterClick = false;
};
