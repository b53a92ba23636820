#pragma once

#include "CElementEditor.h"

#include <optional>
#include <vector>

// The rubber band: made by the view when a press on empty page is dragged.
// Every selectable element whose bounds meet the band (for an element
// clipped into a panel, only its part inside the panel) is shown with its
// handles; at the release they join the selection and the band ends itself.
class CDragSelector : public CElementEditor
{
public:
    explicit CDragSelector(CEditorHost& host);

    bool changesDocument() const override;
    bool hitsHandle(Point pagePoint) const override;
    bool mouseDown(const EditorPointerEvent& event) override;
    void mouseDragged(const EditorPointerEvent& event) override;
    void mouseUp(const EditorPointerEvent& event) override;
    Rect bounds() const override;
    void draw(const Rect& damaged) override;
    std::vector<CSElement*> editedElements() const override;
    bool fitsSelection() const override;

    Rect band() const { return m_band; }
    // Positions in the host's selectable list, ascending.
    const std::vector<int>& bandPositions() const { return m_positions; }

private:
    static Rect squareAt(Point point);
    // Its bounds, cut to its panel's; none when nothing of it shows.
    std::optional<Rect> elementArea(const CSElement* element) const;

    Rect m_band;
    std::vector<int> m_positions;
};
