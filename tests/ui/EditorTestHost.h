#pragma once

// A page view stand-in for the editor tests: a real comic, page and undo
// manager, the selection and container logic the editors rely on, and a
// driver that sends presses, drags, releases and keys as the view does
// (gesture undo included). It keeps the host's promises: ends are deferred to
// the end of the event, and any call from an ended editor fails the test.

#include "editors/CEditorHost.h"
#include "editors/CElementEditor.h"
#include "editors/GridSnapping.h"
#include "editors/UndoGrouping.h"

#include "CSComic.h"
#include "CSPage.h"
#include "CUndoManager.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSCell;
class CSImageElement;

class EditorTestHost : public CEditorHost
{
public:
    // A comic whose content area is the given size (no margins) with one page.
    explicit EditorTestHost(Size contentSize = Size{600, 800});
    // Works on a page of a comic it takes over (destroyed with the host).
    EditorTestHost(CSComic* comic, int pageIndex);
    ~EditorTestHost() override;

    // --- Building the page ---------------------------------------------------
    CSCell* addPanel(const Rect& frame);
    // A picture element, optionally placed into a panel as its clipped child.
    CSImageElement* addPicture(const Rect& frame, CSElement* panel = nullptr);
    template <class T>
    T* add(T* element)
    {
        m_page->addChild(element);
        return element;
    }

    CSComic& comic() { return *m_comic; }
    CSPage& pageRef() { return *m_page; }
    CUndoManager& undo() { return m_undo; }
    // The comic's XML form, for comparing before and after undo.
    QByteArray xml() const;
    // How often each element appears anywhere in the page tree (as a child).
    int occurrences(const CSElement* element) const;

    // Forgets the undo history of building the page (select() does it too).
    void clearHistory() { m_undo.removeAllActions(); }

    // --- View and grid -----------------------------------------------------------
    void setZoom(float zoom) { m_zoom = zoom; }
    void setSnapping(bool snaps, int interval, int tolerance);
    void setGridInterval(int interval) { m_gridInterval = interval; }

    // --- Driving -----------------------------------------------------------
    // Makes the editor for the current selection, as the view's editor refresh
    // does. A custom factory replaces editorForSelection.
    std::function<std::unique_ptr<CElementEditor>(EditorTestHost&)> factory;
    void select(std::vector<CSElement*> elements);
    void press(Point point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void drag(Point point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(Point point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // press, drag through every point, release at the last.
    void gesture(Point from, std::initializer_list<Point> through, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(Point point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(point, modifiers);
        release(point, modifiers);
    }
    // Starts the panel tagger as the numbering command does.
    void startTagger();

    CElementEditor* editor() const { return m_editor.get(); }
    // Called inside the named editor handler ("mouseDown", …): lets a test end
    // the editor from within, as the view does when the selection changes.
    std::function<void(const char* handler)> duringHandler;

    // --- Records ---------------------------------------------------------------
    std::vector<Rect> invalidated;
    std::vector<std::string> calls;
    int editorsEnded = 0;
    int numberingEnded = 0;

    // --- CEditorHost ------------------------------------------------------------
    CSStylesheet* stylesheet() const override;
    CUndoManager* undoManager() const override;
    CSPage* page() const override;
    CSElement* container() const override;
    const GridSnapping& snapping() const override;
    int gridInterval() const override;
    float zoom() const override;
    Rect pageToView(const Rect& pageRect) const override;
    Rect viewToPage(const Rect& viewRect) const override;
    QWidget* editorParent() const override { return nullptr; }
    void invalidate(const Rect& pageRect) override;
    std::vector<CSElement*> selectableElements() const override;
    std::vector<CSElement*> selectedElements() const override;
    CSElement* singleSelection() const override;
    std::vector<CSElement*> elementsAt(Point point) const override;
    CSElement* panelAt(Point point, const CSElement* excluding = nullptr) const override;
    void selectOnly(CSElement* element) override;
    void addToSelection(CSElement* element) override;
    void removeFromSelection(CSElement* element) override;
    void selectInContainer(CSElement* element, CSElement* container) override;
    void setContainer(CSElement* element) override;
    void endEditor(CElementEditor* editor) override;
    void panelNumberingDidEnd() override;

private:
    void record(const char* call) const;
    void refreshEditor();
    void flush();
    // Calls an editor handler with the caller noted for the ended check.
    template <class F>
    auto call(CElementEditor* editor, const char* handler, F f);

    CSComic* m_comic = nullptr;
    CSPage* m_page = nullptr;
    CUndoManager m_undo;
    CSElement* m_container = nullptr;
    std::vector<CSElement*> m_selection;
    std::unique_ptr<CElementEditor> m_editor;
    std::vector<std::unique_ptr<CElementEditor>> m_ending;
    GridSnapping m_snapping;
    GestureUndo m_gesture;
    int m_gridInterval = 15;
    float m_zoom = 1.0f;
    bool m_bandPending = false;
    bool m_pressed = false;
    mutable CElementEditor* m_caller = nullptr;
};
