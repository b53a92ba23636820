#pragma once

#include "CEditorHost.h"
#include "EditorPictures.h"
#include "Geometry.h"

#include <array>
#include <vector>

class CSElement;
class CSStylesheet;
class PAImage;
class QWidget;

// What a press hit, and so what the following drag does. The resize handle
// index is kind - DragResizeTopLeft, the model's handlePosition numbering;
// the handle opposite i is 7 - i.
enum DragKind : int {
    DragNone = 0,
    DragBand = 1,  // the rubber band's own kind: active, but changes nothing
    DragMove = 2,
    DragPoint = 3,
    DragRotate = 4,
    DragResizeTopLeft = 5,
    DragResizeTop = 6,
    DragResizeTopRight = 7,
    DragResizeLeft = 8,
    DragResizeRight = 9,
    DragResizeBottomLeft = 10,
    DragResizeBottom = 11,
    DragResizeBottomRight = 12,
};

inline bool isResizeKind(int kind) { return kind >= DragResizeTopLeft && kind <= DragResizeBottomRight; }

// The short-lived object through which the page view changes the selected
// element with the mouse and the arrow keys and which draws its handles. The
// base edits one element: move, eight resize handles, rotation, nudging,
// panels kept on the grid, and clipping into a panel by dragging onto it.
//
// The host (CEditorHost.h) owns the editor and ends it; an ended editor
// returns from every call at once and touches nothing.
class CElementEditor
{
public:
    // Handle squares are this many view pixels wide.
    static constexpr float kHandleSide = 8.0f;

    CElementEditor(CEditorHost& host, CSElement* element);
    virtual ~CElementEditor();
    CElementEditor(const CElementEditor&) = delete;
    CElementEditor& operator=(const CElementEditor&) = delete;

    // --- The editor operations, in their fixed order ---------------------
    // After every layout, resize and scroll of the view.
    virtual void reposition();
    // Once, when the host makes a single-element editor.
    virtual void start();
    virtual bool isTextEditor() const;
    // As the host ends the editor, while its page is still shown: puts what
    // the editor holds and the document does not yet (a text window's
    // words) into the document at once, not when the editor is destroyed.
    virtual void finishChanges() {}
    // The drag kind at a point in the element's own unrotated coordinates.
    virtual int hitTest(Point local) const;
    virtual bool isActive() const;
    // Whether the gesture under way changes the document.
    virtual bool changesDocument() const;
    // Whether a page point lies on a handle (a point, rotation or resize one).
    virtual bool hitsHandle(Point pagePoint) const;
    // True when the editor took the press; false hands it back to the host.
    virtual bool mouseDown(const EditorPointerEvent& event);
    virtual void mouseDragged(const EditorPointerEvent& event);
    virtual void mouseUp(const EditorPointerEvent& event);
    // Whether the key was used.
    virtual bool keyDown(const EditorKeyEvent& event);
    // Kept so that the operations keep their order; nothing calls it.
    virtual bool reservedOperation() const;
    // The area the editor draws in, page units.
    virtual Rect bounds() const;
    // Draws into CurrentContext() when bounds() meets the damaged rectangle.
    virtual void draw(const Rect& damaged);
    virtual bool containsPoint(Point pagePoint) const;
    virtual bool canEnd() const;
    virtual std::vector<CSElement*> editedElements() const;
    // Whether the editor still suits the host's selection.
    virtual bool fitsSelection() const;
    virtual int dragKind() const;
    virtual Point snapPoint(Point point) const;
    virtual Rect snapRect(const Rect& rect) const;
    // The rectangle grown on every side by the room handles take.
    virtual Rect handleArea(const Rect& rect) const;
    virtual void drawHandle(Point point, bool crossed, EditorPicture picture);
    // The outline of rect and its eight resize handles.
    virtual void drawHandles(const Rect& rect, bool crossed);
    virtual bool showsResizeHandles() const;
    // One drag step of the current kind on one element; delta is in page
    // units for a move and in the element's own coordinates otherwise.
    virtual void applyDrag(CSElement* element, Size delta);

    // --- State ----------------------------------------------------------
    CSElement* element() const { return m_element; }
    CEditorHost& host() const { return m_host; }
    int clickCount() const { return m_clickCount; }
    int startCount() const { return m_startCount; }
    bool moved() const { return m_moved; }
    Point pressPoint() const { return m_pressPoint; }
    Point currentPoint() const { return m_currentPoint; }
    Point previousPoint() const { return m_previousPoint; }

    // The host's endEditor marks the editor at once; it is destroyed later.
    void setEnded() { m_ended = true; }
    bool hasEnded() const { return m_ended; }

    // --- Geometry shared with the subclasses and the tests ---------------
    // The square a handle at a point is hit in: side kHandleSide / zoom,
    // origin floored and size ceiled to whole units, made square.
    static Rect handleHitSquare(Point point, float zoom);
    // The rotation knob's hit box for an element box B (unrotated).
    static Rect rotationBox(const Rect& box, float zoom);
    // The eight handle points of a box, in handle order.
    static std::array<Point, 8> handlePoints(const Rect& box);
    // The rotation angle a drag from the centre to the point gives: degrees
    // in [0, 360) from +x towards +y; quantised to quarter turns with Shift.
    static float rotationAngle(Point centre, Point point, bool quantise);

protected:
    // The element's box the handles sit on: its frame, unrotated, normalised.
    Rect elementBox() const;
    float zoom() const;
    const CSStylesheet* stylesheet() const { return m_stylesheet; }
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

    // The elements a move of this element carries: the element first, then,
    // for a panel, the container's elements clipped into it, each once and
    // none whose master is in the list.
    std::vector<CSElement*> movingElements() const;
    // Moves a panel to its snapped place and everything it carries by the
    // panel's real change of origin; other elements plainly.
    void moveCarrying(CSElement* element, Size delta);
    // The repaint area of a set of elements with their handles.
    Rect paintArea(const std::vector<CSElement*>& elements) const;
    // The host's selection logic takes the press (step back): without Alt
    // the edited elements leave the selection. Returns false (unhandled).
    bool declinePress(const EditorPointerEvent& event);
    // Live clipping during a move of the element.
    void clipLive(Point point);
    // Drops the element into a panel at the release; true when it did.
    bool dropIntoPanel(const EditorPointerEvent& event);
    // Point handles (irregular panels, lettering): the index of the first
    // point whose square (side kHandleSide / zoom, centred) holds the local
    // point, -1 for none; and the point-handle pictures at every point.
    int pointAt(const std::vector<Point>& points, Point local) const;
    void drawPointHandles(const std::vector<Point>& points, bool crossed);
    // Moves the element from one container to another (removed first).
    static void transfer(CSElement* element, CSElement* from, CSElement* to, int index = -1);
    // Removes a panel's own clipped children, except keep.
    static void removeClippedContent(CSElement* panel, const CSElement* keep);

    // The fields, in the order the editor's description gives them.
    CSStylesheet* m_stylesheet = nullptr;
    CSElement* m_element = nullptr;
    CEditorHost& m_host;
    Point m_pressPoint;
    Point m_currentPoint;
    Point m_previousPoint;
    int m_dragKind = DragNone;
    int m_clickCount = 0;
    int m_startCount = 0;
    bool m_moved = false;
    std::array<const PAImage*, 3> m_pictures{};
    CSElement* m_originalClipContainer = nullptr;
    int m_originalIndex = -1;

    // Added: the modifiers of the event being handled, and the end mark.
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    bool m_ended = false;
    // Whether the press under way may count as a click (see createdEditor).
    bool m_pressIsClick = false;
};
