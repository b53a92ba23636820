/*
 * Implements the base editor for one element. mouseDown hit-tests the press in the element's own
 * unrotated coordinates and stores a drag kind in m_dragKind. mouseDragged and mouseUp act only on
 * that kind: move, resize, or rotate, with live clipping into a panel during a move and a drop
 * into it at the release. Several host calls can end the editor (promise 2), so m_ended is checked
 * again after them. Pressed, previous and current points are kept in page units; the previous
 * point advances one drag step at a time.
 */
#include "CElementEditor.h"

#include "AffineTransform.h"
#include "CAGGraphicsPath.h"
#include "CGraphicsInterface.h"
#include "CSElement.h"
#include "CSPage.h"
#include "GridSnapping.h"
#include "NSBezierPath.h"
#include "PAImage.h"
#include "UndoGrouping.h"

#include <algorithm>
#include <cmath>

namespace {

// Non-finite coordinates are rejected wherever an event point or delta enters the geometry.
bool finitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finiteSize(Size s) { return std::isfinite(s.width) && std::isfinite(s.height); }

// Linear search, used to keep movingElements and the arrow-key carry free of duplicates.
bool contains(const std::vector<CSElement*>& list, const CSElement* element)
{
    return std::find(list.begin(), list.end(), element) != list.end();
}

// Example: centre (10,10) with width 4 and height 6 gives the rect (8,7,4,6).
Rect rectAround(Point centre, float width, float height)
{
    return Rect(centre.x - width / 2, centre.y - height / 2, width, height);
}

} // namespace

CElementEditor::CElementEditor(CEditorHost& host, CSElement* element)
    : m_stylesheet(host.stylesheet()), m_element(element), m_host(host)
{
    // drawHandle indexes this array by the EditorPicture value, so the order here must match that
    // enum.
    m_pictures = {editorPicture(EditorPicture::Resize), editorPicture(EditorPicture::Point),
                  editorPicture(EditorPicture::Rotate)};
}

CElementEditor::~CElementEditor() = default;

// --- Geometry helpers ------------------------------------------------------------

float CElementEditor::zoom() const
{
    // A non-finite or non-positive zoom counts as 1, so the many divisions by zoom below stay
    // finite.
    const float z = m_host.zoom();
    return std::isfinite(z) && z > 0.0f ? z : 1.0f;
}

Rect CElementEditor::elementBox() const
{
    return m_element ? standardizedRect(m_element->frame()) : Rect();
}

// Example: at zoom 2 the side is 4 units; a point (10.3,5) gives x=floor(8.3)=8, y=floor(3)=3 and
// size 4, so (8,3,4,4). At zoom 3 the side 2.67 is ceiled to 3.
Rect CElementEditor::handleHitSquare(Point point, float zoom)
{
    const float side = kHandleSide / zoom;
    const float x = std::floor(point.x - side / 2);
    const float y = std::floor(point.y - side / 2);
    const float s = std::ceil(side);
    return Rect(x, y, s, s);
}

Rect CElementEditor::rotationBox(const Rect& box, float zoom)
{
    // Centred 20 view pixels right of the box centre, 14 by 31 view pixels. Example at zoom 1, box
    // centre (50,30): the centre is (70,30), giving the rect (63,14.5,14,31).
    return rectAround(Point{box.midX() + 20.0f / zoom, box.midY()}, 14.0f / zoom, 31.0f / zoom);
}

std::array<Point, 8> CElementEditor::handlePoints(const Rect& b)
{
    // Top-left, top, top-right, left, right, bottom-left, bottom, bottom-right: the same order as
    // the DragResize kinds, so index i and 7 - i are opposite.
    return {Point{b.minX(), b.minY()}, Point{b.midX(), b.minY()}, Point{b.maxX(), b.minY()},
            Point{b.minX(), b.midY()}, Point{b.maxX(), b.midY()},
            Point{b.minX(), b.maxY()}, Point{b.midX(), b.maxY()}, Point{b.maxX(), b.maxY()}};
}

float CElementEditor::rotationAngle(Point centre, Point point, bool quantise)
{
    // Computed in double; a non-finite difference yields angle 0.
    const double dx = double(point.x) - centre.x;
    const double dy = double(point.y) - centre.y;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return 0.0f;
    // atan2 returns (-180,180], so negatives are shifted up by 360. The >= 360 test catches a tiny
    // negative angle that rounds to exactly 360 after the shift.
    double a = std::atan2(dy, dx) * 180.0 / M_PI;
    if (a < 0.0)
        a += 360.0;
    if (a >= 360.0)
        a = 0.0;
    if (!quantise)
        return float(a);
    // The quarter-turn boundaries fall to the lower turn, except that 315 goes to 0: 45 gives 0,
    // 100 gives 90, 135 gives 90, 225 gives 180.
    if (a >= 315.0 || a <= 45.0)
        return 0.0f;
    if (a <= 135.0)
        return 90.0f;
    if (a <= 225.0)
        return 180.0f;
    return 270.0f;
}

// --- Operations ----------------------------------------------------------------

void CElementEditor::reposition() {}

void CElementEditor::start()
{
    if (m_ended)
        return;
    // The start counts as one click as well as one start.
    ++m_clickCount;
    ++m_startCount;
}

bool CElementEditor::isTextEditor() const { return false; }

int CElementEditor::hitTest(Point local) const
{
    // A non-resizable element has no handles or knob and can only be moved.
    if (!m_element || !finitePoint(local))
        return DragNone;
    if (!m_element->isResizable())
        return m_element->hitTest(local) ? DragMove : DragNone;
    const Rect box = elementBox();
    const float z = zoom();
    // The knob is tested before the resize handles, so it wins where their squares overlap.
    if (m_element->canRotate() && rectContainsPoint(rotationBox(box, z), local))
        return DragRotate;
    const auto points = handlePoints(box);
    for (int i = 0; i < 8; ++i) {
        // Handles are tried in handle order and the first square that holds the point decides.
        if (rectContainsPoint(handleHitSquare(points[size_t(i)], z), local)) {
            // With a zero width or height the handles coincide, and the top-left square is taken
            // as a move rather than a resize.
            if (i == 0 && (box.width() == 0.0f || box.height() == 0.0f))
                return DragMove;
            return DragResizeTopLeft + i;
        }
    }
    return m_element->hitTest(local) ? DragMove : DragNone;
}

bool CElementEditor::isActive() const { return m_dragKind != DragNone; }

// DragNone and the band's DragBand leave the document unchanged; every other kind edits it.
bool CElementEditor::changesDocument() const { return m_dragKind != DragNone && m_dragKind != DragBand; }

bool CElementEditor::hitsHandle(Point pagePoint) const
{
    if (!m_element)
        return false;
    const int kind = hitTest(m_element->pageToLocal(pagePoint));
    // Kinds above DragMove are the point, rotation and resize handles.
    return kind > DragMove;
}

bool CElementEditor::declinePress(const EditorPointerEvent& event)
{
    // Clearing the kind makes the following drag and release do nothing.
    m_dragKind = DragNone;
    if (event.modifiers & Qt::AltModifier)
        return false;  // the host adds the element under the press (promise of mouseDown)
    // Removing an element may end this editor once the selection stops fitting it, so the loop
    // stops as soon as m_ended is set.
    for (CSElement* edited : editedElements()) {
        if (m_ended)
            break;
        m_host.removeFromSelection(edited);
    }
    return false;
}

bool CElementEditor::mouseDown(const EditorPointerEvent& event)
{
    if (m_ended || !m_element || !m_host.page())
        return false;
    m_modifiers = event.modifiers;
    m_pressPoint = m_currentPoint = event.point;
    m_moved = false;
    // A press the host made this editor for is the selecting press, not a click on the editor.
    m_pressIsClick = !event.createdEditor;
    m_dragKind = finitePoint(event.point) ? hitTest(m_element->pageToLocal(event.point)) : DragNone;
    bool mine = m_dragKind != DragNone;
    // A move press belongs to this editor only if its element is front-most at the point;
    // otherwise the host selects whatever lies on top.
    if (mine && m_dragKind == DragMove) {
        const auto hits = m_host.elementsAt(event.point);
        mine = !hits.empty() && hits.back() == m_element;
    }
    if (!mine)
        return declinePress(event);
    // Remembered so that dropIntoPanel can put the element back at its old index when it is
    // dropped into the same panel it started in.
    m_originalClipContainer = m_element->clipSource();
    m_originalIndex = m_originalClipContainer ? m_originalClipContainer->indexOfChild(m_element) : -1;
    m_previousPoint = m_pressPoint;
    return true;
}

std::vector<CSElement*> CElementEditor::movingElements() const
{
    std::vector<CSElement*> list{m_element};
    if (m_element->isPanel()) {
        if (CSElement* container = m_host.container()) {
            for (CSElement* carried : container->elementsClippedBy(m_element)) {
                // Skipping elements whose master is listed keeps an element from being moved
                // twice, once directly and once through its master.
                if (carried != m_element && !contains(list, carried) && !contains(list, carried->master()))
                    list.push_back(carried);
            }
        }
    }
    return list;
}

void CElementEditor::moveCarrying(CSElement* element, Size delta)
{
    if (!finiteSize(delta))
        return;
    // Carried elements follow the origin change the element actually made, which is measured after
    // moveBy, not the requested delta.
    if (!element->canSnapToGrid() || !m_host.snapping().snaps()) {
        const Point before = element->frame().origin;
        element->moveBy(delta);
        const Point after = element->frame().origin;
        const Size real{after.x - before.x, after.y - before.y};
        if (element == m_element) {
            for (CSElement* carried : movingElements())
                if (carried != element)
                    carried->moveBy(real);
        }
        return;
    }
    // Snap first, then carry everything by the panel's real move: a panel's
    // setFrame moves neither its pictures nor what it clips.
    const Rect before = element->frame();
    Rect moved = before;
    moved.origin.x += delta.width;
    moved.origin.y += delta.height;
    const Rect snapped = snapRect(moved);
    const Size shift{snapped.x() - before.x(), snapped.y() - before.y()};
    element->moveBy(shift);
    const Point after = element->frame().origin;
    const Size real{after.x - before.x(), after.y - before.y()};
    if (element == m_element) {
        for (CSElement* carried : movingElements())
            if (carried != element)
                carried->moveBy(real);
    }
    // The snapped size is applied last through setFrame, and only when it is finite.
    Rect sized = element->frame();
    if (std::isfinite(snapped.width()) && std::isfinite(snapped.height()))
        sized.size = snapped.size;
    element->setFrame(sized);
}

Rect CElementEditor::paintArea(const std::vector<CSElement*>& elements) const
{
    // An empty list gives a default Rect; otherwise this is the union of every element's handle
    // area.
    Rect area;
    bool first = true;
    for (const CSElement* e : elements) {
        const Rect r = handleArea(e->visualBounds(m_stylesheet));
        area = first ? r : unionRect(area, r);
        first = false;
    }
    return area;
}

void CElementEditor::applyDrag(CSElement* element, Size delta)
{
    if (!element)
        return;
    switch (m_dragKind) {
    case DragMove:
        moveCarrying(element, delta);
        return;
    case DragRotate: {
        // Rotation ignores delta: the angle comes from the element's centre to the current point,
        // quantised while Shift is held.
        const float angle = rotationAngle(element->center(), m_currentPoint, m_modifiers & Qt::ShiftModifier);
        if (std::isfinite(angle))
            element->setAngle(angle);
        return;
    }
    default:
        break;
    }
    // The kind minus DragResizeTopLeft is the model's handle index; a grid-snapping element then
    // has its whole frame snapped.
    if (isResizeKind(m_dragKind) && finiteSize(delta)) {
        element->resizeByHandle(delta, m_dragKind - DragResizeTopLeft);
        if (element->canSnapToGrid())
            element->setFrame(snapRect(element->frame()));
    }
}

void CElementEditor::mouseDragged(const EditorPointerEvent& event)
{
    if (m_ended || !m_element || m_dragKind == DragNone || !m_host.page() || !finitePoint(event.point))
        return;
    m_modifiers = event.modifiers;
    Point point = event.point;
    // The raw point is stored first so that a locked element still records where the drag is, and
    // whether it moved.
    m_currentPoint = point;
    if (point != m_pressPoint)
        m_moved = true;
    // A locked element stays put; the drag still was no click.
    if (m_element->isLocked())
        return;
    const bool shift = event.modifiers & Qt::ShiftModifier;
    // With Shift a move keeps only the dominant axis. Example: press (0,0) and point (5,3) become
    // (5,0).
    if (shift && m_dragKind == DragMove) {
        if (std::fabs(point.x - m_pressPoint.x) > std::fabs(point.y - m_pressPoint.y))
            point.y = m_pressPoint.y;
        else
            point.x = m_pressPoint.x;
    }
    m_currentPoint = point;
    Point previous = m_previousPoint;
    Point current = point;
    // Both ends of the step are snapped, but m_previousPoint stores the unsnapped point, so small
    // moves add up until they cross a grid step.
    if (m_element->canSnapToGrid() && m_dragKind != DragRotate) {
        current = snapPoint(current);
        previous = snapPoint(previous);
    }
    const Size pageDelta{current.x - previous.x, current.y - previous.y};
    // A zero step is skipped for every kind except rotation, because rotation reads the current
    // point rather than the delta.
    if ((pageDelta.width == 0.0f && pageDelta.height == 0.0f && m_dragKind != DragRotate) || !finiteSize(pageDelta)) {
        m_previousPoint = point;
        return;
    }
    // A move carries a panel's content (moveCarrying); other kinds change the
    // element alone, in its own unrotated coordinates.
    const Rect before = paintArea(movingElements());
    Size delta = pageDelta;
    // For a rotated element the page delta is turned by the negative angle into the element's
    // unrotated axes, where resize handles work.
    if (m_dragKind != DragMove && m_element->angle() != 0.0f) {
        const Point v = AffineTransform::rotation(-m_element->angle()).transformVector({delta.width, delta.height});
        delta = {v.x, v.y};
    }
    applyDrag(m_element, delta);
    m_previousPoint = point;
    // Repaints the union of the areas before and after the step, so nothing is left behind at the
    // old place.
    m_host.invalidate(unionRect(before, paintArea(movingElements())));
    if (m_dragKind == DragMove)
        clipLive(event.point);
}

void CElementEditor::transfer(CSElement* element, CSElement* from, CSElement* to, int index)
{
    if (from)
        from->removeChild(element);
    // A negative index appends the element at the end.
    if (index >= 0)
        to->insertChild(element, index);
    else
        to->addChild(element);
}

void CElementEditor::removeClippedContent(CSElement* panel, const CSElement* keep)
{
    for (CSElement* content : panel->elementsClippedBy(panel))
        if (content != keep)
            panel->removeChild(content);
}

void CElementEditor::clipLive(Point point)
{
    CSElement* e = m_element;
    // Panels, tails and locked elements never clip live.
    if (m_ended || e->isLocked() || e->isPanel() || e->elementKind() == CSElementKind::Tail)
        return;
    CSElement* container = m_host.container();
    CSPage* page = m_host.page();
    CSElement* panel = m_host.panelAt(point, e);
    // Over an accepting panel the element only gets the clip source here; the move into the panel
    // waits for dropIntoPanel at the release.
    if (panel && panel->acceptsDroppedElements() && e->mayTakeClipSource(panel)) {
        if (e->clipSource() != panel)
            e->setClipSource(panel);
        return;
    }
    // While the user works inside a panel and the point is still over it, the element stays where
    // it is.
    if (container && container != static_cast<CSElement*>(page) && container->isPanel()
        && container->hitTest(container->pageToLocal(point)))
        return;
    if (e->clipSource())
        e->setClipSource(nullptr);
    // Leaving the working panel moves the element out to the page and selects it there. The editor
    // survives this only while fitsSelection holds (promise 3).
    if (container && page && container != static_cast<CSElement*>(page) && container->indexOfChild(e) >= 0) {
        transfer(e, container, page);
        m_host.selectInContainer(e, page);
    }
}

bool CElementEditor::dropIntoPanel(const EditorPointerEvent& event)
{
    CSElement* e = m_element;
    CSPage* page = m_host.page();
    CSElement* container = m_host.container();
    if (!page || !container)
        return false;
    const bool alt = event.modifiers & Qt::AltModifier;
    // Every change of the drop is one undo step.
    ScopedUndoGroup group(m_host.undoManager());
    CSElement* clip = e->clipSource();
    if (container != static_cast<CSElement*>(page)) {
        // Working inside a panel: a drop onto another panel moves the element there.
        if (clip && clip != container && clip->indexOfChild(e) < 0 && clip->canContain(e)
            && container->indexOfChild(e) >= 0) {
            transfer(e, container, clip);
            m_host.selectInContainer(e, clip);
            return true;
        }
        return false;
    }
    // On the page, only a page child that clips to its frame can be dropped.
    if (!e->clipsToFrame() || page->indexOfChild(e) < 0)
        return false;
    if (!clip) {
        CSElement* panel = m_host.panelAt(event.point, e);
        if (!panel || !panel->acceptsDroppedElements() || !panel->canContain(e))
            return false;
        // Without Alt the panel's existing clipped content is replaced by the element; with Alt it
        // is kept alongside.
        if (!alt)
            removeClippedContent(panel, e);
        transfer(e, page, panel);
        e->setClipSource(panel);
        m_host.selectInContainer(e, panel);
        return true;
    }
    if (!clip->acceptsDroppedElements() || !clip->canContain(e))
        return false;
    // Going back into the starting panel restores the old index and keeps the element's frame.
    if (clip == m_originalClipContainer && m_originalIndex >= 0) {
        transfer(e, page, clip, m_originalIndex);
    } else {
        if (!alt)
            removeClippedContent(clip, e);
        // Otherwise the element takes the panel's frame, shrunk by 20% of its width and height
        // when the panel still has children. For a 100 by 50 panel the inset amounts are 20 and
        // 10.
        Rect frame = standardizedRect(clip->frame());
        if (clip->childCount() > 0)
            frame = insetRect(frame, frame.width() * 0.2f, frame.height() * 0.2f);
        transfer(e, page, clip);
        e->setFrame(frame);
    }
    if (e->clipSource() != clip)
        e->setClipSource(clip);
    m_host.selectInContainer(e, clip);
    return true;
}

void CElementEditor::mouseUp(const EditorPointerEvent& event)
{
    if (m_ended || !m_element || !m_host.page())
        return;
    m_modifiers = event.modifiers;
    bool dropped = false;
    // A press that did not move counts as a click only if it was not the selecting press; only a
    // move that did move may drop.
    if (m_dragKind == DragMove && !m_moved) {
        if (m_pressIsClick)
            ++m_clickCount;
    }
    else if (m_dragKind == DragMove && !m_element->isLocked() && finitePoint(event.point))
        dropped = dropIntoPanel(event);
    // The drop's selection change can end the editor.
    if (m_ended)
        return;
    if (!dropped)
        m_originalClipContainer = nullptr;
}

bool CElementEditor::keyDown(const EditorKeyEvent& event)
{
    if (m_ended || !m_host.page())
        return false;
    // Shift steps by the grid interval, at least 1, so an interval of 0 still moves one unit.
    const float step = (event.modifiers & Qt::ShiftModifier) ? float(std::max(1, m_host.gridInterval())) : 1.0f;
    Size delta;
    switch (event.key) {
    case Qt::Key_Left: delta = {-step, 0}; break;
    case Qt::Key_Right: delta = {step, 0}; break;
    case Qt::Key_Up: delta = {0, -step}; break;
    case Qt::Key_Down: delta = {0, step}; break;
    default: return false;
    }
    const std::vector<CSElement*> elements = editedElements();
    if (elements.empty())
        return false;
    ScopedUndoGroup group(m_host.undoManager());
    const Rect before = paintArea(elements);
    for (CSElement* e : elements) {
        // moveBy, not a new frame: the arrow keys move locked elements too.
        const Point origin = e->frame().origin;
        e->moveBy(delta);
        // As in moveCarrying, clipped content follows the panel's real origin change; anything
        // already in the edited list is not moved twice.
        const Size real{e->frame().origin.x - origin.x, e->frame().origin.y - origin.y};
        if (e->isPanel() && m_host.container()) {
            for (CSElement* carried : m_host.container()->elementsClippedBy(e))
                if (!contains(elements, carried) && !contains(elements, carried->master()))
                    carried->moveBy(real);
        }
    }
    m_host.invalidate(unionRect(before, paintArea(elements)));
    return true;
}

bool CElementEditor::reservedOperation() const { return false; }

Rect CElementEditor::bounds() const
{
    if (!m_element)
        return Rect();
    Rect area = handleArea(m_element->visualBounds(m_stylesheet));
    // The rotation knob lies outside the element, so its box is turned by the element's rotation
    // and added to the area.
    if (m_element->isResizable() && m_element->canRotate()) {
        const Rect knob = rotationBox(elementBox(), zoom());
        area = unionRect(area, m_element->rotationTransform(m_element->angle()).transformedBounds(knob));
    }
    return area;
}

void CElementEditor::draw(const Rect& damaged)
{
    CGraphicsInterface* context = CurrentContext();
    if (m_ended || !m_element || !context || !rectsIntersect(bounds(), damaged))
        return;
    const float z = zoom();
    const bool locked = m_element->isLocked();
    const Rect box = elementBox();
    context->Save();
    // Handles are drawn in the element's unrotated box, and this transform turns them with it.
    context->MultiplyTransform(m_element->rotationTransform(m_element->angle()));
    if (!m_element->isResizable())
        drawHandle(Point{box.midX(), box.midY()}, false, EditorPicture::Point);
    else if (showsResizeHandles())
        drawHandles(box, locked);
    if (m_element->isResizable() && m_element->canRotate()) {
        const Point c{box.midX(), box.midY()};
        // A translucent white circle 20 view pixels across, with a short line from its rim out to
        // the rotation knob.
        const NSBezierPath circle = NSBezierPath::pathWithOval(rectAround(c, 20.0f / z, 20.0f / z));
        context->FillPath(SolidBrush(0x7FFFFFFFu), circle.path());
        context->DrawPath(GraphicsPen(kOpaqueBlack, 1.0f / z), circle.path());
        const Point line[2] = {{c.x + 10.0f / z, c.y}, {c.x + 20.0f / z, c.y}};
        context->DrawLines(GraphicsPen(kOpaqueBlack, 1.0f / z), line, 2);
        drawHandle(Point{c.x + 20.0f / z, c.y}, locked, EditorPicture::Rotate);
    }
    context->Restore();
}

bool CElementEditor::containsPoint(Point pagePoint) const { return rectContainsPoint(bounds(), pagePoint); }

bool CElementEditor::canEnd() const { return true; }

std::vector<CSElement*> CElementEditor::editedElements() const
{
    return m_element ? std::vector<CSElement*>{m_element} : std::vector<CSElement*>{};
}

bool CElementEditor::fitsSelection() const { return m_element && m_host.singleSelection() == m_element; }

int CElementEditor::dragKind() const { return m_dragKind; }

Point CElementEditor::snapPoint(Point point) const { return m_host.snapping().snapPoint(point); }

Rect CElementEditor::snapRect(const Rect& rect) const { return m_host.snapping().snapRect(rect); }

Rect CElementEditor::handleArea(const Rect& rect) const
{
    // Grows by one and a half handle sides in view pixels. At zoom 2 that is 6 page units on each
    // side.
    const float grow = kHandleSide / zoom() * 1.5f;
    return Rect(rect.x() - grow, rect.y() - grow, rect.width() + 2 * grow, rect.height() + 2 * grow);
}

void CElementEditor::drawHandle(Point point, bool crossed, EditorPicture which)
{
    CGraphicsInterface* context = CurrentContext();
    if (!context || !finitePoint(point))
        return;
    const float z = zoom();
    const float side = kHandleSide / z;
    const Rect square = rectAround(point, side, side);
    const PAImage* picture = m_pictures[size_t(which)];
    // A missing or empty picture falls back to the placeholder.
    if (!picture || picture->width() <= 0)
        picture = PAImage::placeholderPicture();
    const int squarePixels = int(std::lround(kHandleSide));
    // The placeholder's size says nothing about the knob: it fills the square.
    if (which == EditorPicture::Rotate && picture != PAImage::placeholderPicture()) {
        const Size size = picture->size();
        context->DrawImage(*picture, rectAround(point, size.width / z, size.height / z));
    } else {
        context->DrawImage(*pictureOfSide(picture, squarePixels), square);
    }
    if (crossed) {
        const Point diagonals[4] = {{square.minX(), square.minY()}, {square.maxX(), square.maxY()},
                                    {square.maxX(), square.minY()}, {square.minX(), square.maxY()}};
        // Dashes of whole view pixels: half-unit dashes would blur to grey.
        context->DrawLineSegments(GraphicsPen(kOpaqueWhite, 2.0f / z), diagonals, 4);
        GraphicsPen dashed(kOpaqueBlack, 1.0f / z);
        dashed.setDash(2.0f / z, 2.0f / z);
        context->DrawLineSegments(dashed, diagonals, 4);
    }
}

void CElementEditor::drawHandles(const Rect& rect, bool crossed)
{
    CGraphicsInterface* context = CurrentContext();
    if (!context)
        return;
    const float z = zoom();
    CAGGraphicsPath outline;
    outline.AddRectangle(rect);
    // Hairline green outline, half a view pixel wide at any zoom.
    context->DrawPath(GraphicsPen(0xFF00FF00u, 0.5f / z), outline);
    for (Point p : handlePoints(rect))
        drawHandle(p, crossed, EditorPicture::Resize);
}

bool CElementEditor::showsResizeHandles() const
{
    const Rect box = elementBox();
    // A box with zero width or height shows no resize handles.
    return box.width() > 0.0f && box.height() > 0.0f;
}

int CElementEditor::pointAt(const std::vector<Point>& points, Point local) const
{
    // Unlike handleHitSquare, the square is centred and not rounded to whole units.
    const float side = kHandleSide / zoom();
    for (size_t i = 0; i < points.size(); ++i)
        if (rectContainsPoint(rectAround(points[i], side, side), local))
            return int(i);
    return -1;
}

void CElementEditor::drawPointHandles(const std::vector<Point>& points, bool crossed)
{
    CGraphicsInterface* context = CurrentContext();
    if (!context || !m_element)
        return;
    context->Save();
    // The points are in the element's unrotated coordinates, so the rotation is applied and then
    // restored.
    context->MultiplyTransform(m_element->rotationTransform(m_element->angle()));
    for (Point p : points)
        drawHandle(p, crossed, EditorPicture::Point);
    context->Restore();
}
