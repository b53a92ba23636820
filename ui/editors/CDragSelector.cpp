/*
 * Implements rubber-band selection: the press starts a band, each drag recomputes which selectable
 * elements the band touches, and the release adds them to the host's selection and ends the
 * editor. The band spans from a small square at the press point to one at the current point, so a
 * click without moving still has an area. Hits are kept as positions in the host's
 * selectableElements list, and every use checks them against that list's current size. It never
 * changes the document and has no handles of its own.
 */
#include "CDragSelector.h"

#include "CGraphicsInterface.h"
#include "CSElement.h"
#include "NSBezierPath.h"

#include <cmath>
#include <optional>

namespace {
// Side of the square around each point: a press at (10, 10) dragged to (20, 15) gives a band from
// (10, 10) to (20.5, 15.5).
constexpr float kBandSquare = 0.5f;
constexpr PackedColor kBandFill = 0x7FAAAAAAu;
}

CDragSelector::CDragSelector(CEditorHost& host) : CElementEditor(host, nullptr) {}

bool CDragSelector::changesDocument() const { return false; }

bool CDragSelector::hitsHandle(Point) const { return false; }

std::vector<CSElement*> CDragSelector::editedElements() const { return {}; }

bool CDragSelector::fitsSelection() const { return true; }

Rect CDragSelector::squareAt(Point point)
{
    return Rect(point.x, point.y, kBandSquare, kBandSquare);
}

// An element inside a clipping panel counts only where it shows: bounds from x 0 to 100 in a panel
// from 50 to 200 give 50 to 100.
std::optional<Rect> CDragSelector::elementArea(const CSElement* element) const
{
    Rect area = standardizedRect(element->rotatedBounds());
    if (const CSElement* panel = element->clipSource()) {
        const Rect clip = standardizedRect(panel->rotatedBounds());
        const float x0 = std::max(area.minX(), clip.minX()), y0 = std::max(area.minY(), clip.minY());
        const float x1 = std::min(area.maxX(), clip.maxX()), y1 = std::min(area.maxY(), clip.maxY());
        if (!(x1 > x0 && y1 > y0))
            return std::nullopt;  // nothing of it shows
        area = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    return area;
}

bool CDragSelector::mouseDown(const EditorPointerEvent& event)
{
    // A press with a non-finite point or without a page is declined.
    if (m_ended || !m_host.page() || !std::isfinite(event.point.x) || !std::isfinite(event.point.y))
        return false;
    m_modifiers = event.modifiers;
    m_pressPoint = m_currentPoint = m_previousPoint = event.point;
    m_band = squareAt(event.point);
    m_positions.clear();
    m_dragKind = DragBand;
    return true;
}

void CDragSelector::mouseDragged(const EditorPointerEvent& event)
{
    if (m_ended || !m_host.page() || m_dragKind != DragBand || !std::isfinite(event.point.x)
        || !std::isfinite(event.point.y))
        return;
    m_currentPoint = event.point;
    // Once set, m_moved stays set even if the pointer returns to the press point.
    if (event.point != m_pressPoint)
        m_moved = true;
    // Taken before the band changes, so the invalidated area covers both the old and the new band
    // and handles.
    const Rect oldArea = bounds();
    m_band = unionRect(squareAt(m_pressPoint), squareAt(event.point));
    const std::vector<CSElement*> selectable = m_host.selectableElements();
    std::vector<int> positions;
    for (int i = 0; i < int(selectable.size()); ++i) {
        const std::optional<Rect> area = elementArea(selectable[size_t(i)]);
        // An element counts when its visible area overlaps the band or either rectangle holds the
        // other.
        if (area && (rectsIntersect(*area, m_band) || rectContainsRect(*area, m_band) || rectContainsRect(m_band, *area)))
            positions.push_back(i);
    }
    m_positions = std::move(positions);
    m_host.invalidate(unionRect(oldArea, bounds()));
}

void CDragSelector::mouseUp(const EditorPointerEvent& event)
{
    if (m_ended)
        return;
    m_modifiers = event.modifiers;
    // Taken before the selection changes, so the redraw covers the band and every handle drawn.
    const Rect area = bounds();
    const std::vector<CSElement*> selectable = m_host.selectableElements();
    for (int position : m_positions) {
        // Rechecked after each call into the host, which stops the loop once the editor has ended.
        if (m_ended)
            return;
        if (position < int(selectable.size()))
            m_host.addToSelection(selectable[size_t(position)]);
    }
    if (m_ended)
        return;
    m_host.invalidate(area);
    m_dragKind = DragNone;
    m_host.endEditor(this);
}

Rect CDragSelector::bounds() const
{
    // The band plus the handle areas of every element still hit.
    Rect area = m_band;
    const std::vector<CSElement*> selectable = m_host.selectableElements();
    for (int position : m_positions)
        if (position < int(selectable.size()))
            area = unionRect(area, handleArea(selectable[size_t(position)]->rotatedBounds()));
    return area;
}

void CDragSelector::draw(const Rect& damaged)
{
    CGraphicsInterface* context = CurrentContext();
    if (m_ended || !context || !rectsIntersect(bounds(), damaged))
        return;
    const std::vector<CSElement*> selectable = m_host.selectableElements();
    for (int position : m_positions) {
        if (position >= int(selectable.size()))
            continue;
        const CSElement* e = selectable[size_t(position)];
        context->Save();
        context->MultiplyTransform(e->rotationTransform(e->angle()));
        drawHandles(standardizedRect(e->frame()), false);
        context->Restore();
    }
    // The band is drawn only once it is larger than the press square, so a plain click draws only
    // handles.
    if (m_band.width() > kBandSquare || m_band.height() > kBandSquare) {
        const NSBezierPath band = NSBezierPath::pathWithRect(m_band);
        context->FillPath(SolidBrush(kBandFill), band.path());
        context->DrawPath(GraphicsPen(kOpaqueWhite, 2.0f), band.path());
    }
}
