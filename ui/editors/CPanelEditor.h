#pragma once

#include "CPointEditor.h"

// The editor of one panel. An irregular panel starts in point mode: its
// corners have handles of their own (kept on the grid when the panel snaps);
// a second click on it without moving switches to the resize handles.
class CPanelEditor : public CPointEditor
{
public:
    CPanelEditor(CEditorHost& host, CSElement* panel);

protected:
    std::vector<Point> points() const override;
    Point placePoint(Point point) const override;
};
