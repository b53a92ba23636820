#pragma once

#include "Geometry.h"

#include <Qt>

#include <vector>

class CElementEditor;
class CSElement;
class CSPage;
class CSStylesheet;
class CUndoManager;
class GridSnapping;
class QWidget;

// What an editor receives from the view: a point in page units with the
// modifier keys held, or a Qt key with the modifiers (Qt::KeypadModifier marks
// the keypad's Enter).
struct EditorPointerEvent
{
    Point point;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Set on a press the view selected on and so made this editor for (also
    // an editor made anew while the press ran): that press is no click.
    bool createdEditor = false;
};

struct EditorKeyEvent
{
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The page view as the element editors see it. Editors never know the view's
// class; the page view implements this and the tests use a recording fake.
//
// What a host promises its editor:
// 1. Calls, in order: start() once for a new single-element editor (never for
//    a multiple selection); per gesture mouseDown, mouseDragged for every move
//    and mouseUp; keyDown before the host's own key handling; draw(rect) with
//    the view's context current and the page-to-pixel transform applied;
//    reposition() after every layout, resize and scroll.
// 2. Deferred ending: endEditor never destroys an editor while one of its
//    calls runs. It calls setEnded() on it at once and destroys it after the
//    current event; an ended editor gets no further call. The host ends the
//    editor when the selection stops fitting it (fitsSelection), when the page
//    changes and when an edited element leaves the page, and ends a text
//    editor before any zoom change.
// 3. A change of container or selection that the editor itself makes during a
//    gesture keeps the editor as long as fitsSelection still holds (the host
//    checks fitsSelection after the whole change, never in between).
// 4. Undo: every gesture runs inside a GestureUndo (UndoGrouping.h), opened
//    before the gesture's first change (press-time changes of the host
//    included) and closed after mouseUp returns.
// 5. Presses inside a text editor's window go to the window, not to the
//    editor.
//
// A press the editor reports unhandled (mouseDown false) is the host's: it
// selects as for a press without an editor (with Alt and exactly one element
// selected, a CMultiEditor over that selection, which adds the element under
// the press; otherwise the front-most element under the press alone), and the
// editor it then has receives this same press.
class CEditorHost
{
public:
    virtual ~CEditorHost() = default;

    // --- Document ---------------------------------------------------------
    virtual CSStylesheet* stylesheet() const = 0;
    virtual CUndoManager* undoManager() const = 0;
    // Null when the comic has no page: editors then do nothing.
    virtual CSPage* page() const = 0;
    // The page, or the panel the user works inside.
    virtual CSElement* container() const = 0;
    virtual const GridSnapping& snapping() const = 0;
    virtual int gridInterval() const = 0;

    // --- View -------------------------------------------------------------
    virtual float zoom() const = 0;
    // Logical viewport pixels, scroll included.
    virtual Rect pageToView(const Rect& pageRect) const = 0;
    virtual Rect viewToPage(const Rect& viewRect) const = 0;
    // The widget a text editor's window is made a child of.
    virtual QWidget* editorParent() const = 0;
    // Repaints a rectangle given in page units.
    virtual void invalidate(const Rect& pageRect) = 0;

    // --- Selection --------------------------------------------------------
    // The container's children, then the extra balloon parts.
    virtual std::vector<CSElement*> selectableElements() const = 0;
    virtual std::vector<CSElement*> selectedElements() const = 0;
    // The selected element when exactly one is selected, else null.
    virtual CSElement* singleSelection() const = 0;
    // The selectable elements hit at a page point, front-most last; an element
    // clipped into a panel is hit only inside the panel as well.
    virtual std::vector<CSElement*> elementsAt(Point point) const = 0;
    // The front-most panel of the page at a page point, other than excluding.
    virtual CSElement* panelAt(Point point, const CSElement* excluding = nullptr) const = 0;
    virtual void selectOnly(CSElement* element) = 0;
    virtual void addToSelection(CSElement* element) = 0;
    virtual void removeFromSelection(CSElement* element) = 0;
    // Makes container the container (when it is not already) and element the
    // whole selection, as one change.
    virtual void selectInContainer(CSElement* element, CSElement* container) = 0;
    // Makes element the container and clears the selection.
    virtual void setContainer(CSElement* element) = 0;

    // --- Lifetime -----------------------------------------------------------
    // Deferred, see promise 2.
    virtual void endEditor(CElementEditor* editor) = 0;
    // The panel tagger has numbered every panel (or there was none).
    virtual void panelNumberingDidEnd() = 0;
};
