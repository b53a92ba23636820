#pragma once

#include "CPointEditor.h"

// The editor of one lettering element: in point mode (up to the second
// click) the six envelope points have handles of their own.
class CSFXEditor : public CPointEditor
{
public:
    CSFXEditor(CEditorHost& host, CSElement* lettering);

protected:
    std::vector<Point> points() const override;
};
