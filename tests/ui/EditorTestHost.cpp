/*
 * Implements the test host: it owns the comic and an undo manager, keeps the selection, the
 * container and the current editor, and drives editors through press, drag, release and key as the
 * page view does. Every CEditorHost call is recorded in calls and fails the test when the editor
 * whose handler is running has already ended. Editors ended during an event are parked in m_ending
 * and only freed by flush at the end of each driving call, so an editor that ends itself inside a
 * handler is still alive when that handler returns. New editors come from factory, and start is
 * sent only when exactly one element is selected.
 */
#include "EditorTestHost.h"

#include "editors/CMultiEditor.h"
#include "editors/CDragSelector.h"
#include "editors/CPanelTagger.h"
#include "editors/EditorFactory.h"

#include "CSCell.h"
#include "CSImageElement.h"
#include "XmlSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>

// The comic is created and owned by the host; the undo actions recorded while adding the page are
// cleared at the end, so the first undoable action is the test's own.
EditorTestHost::EditorTestHost(Size contentSize)
{
    m_comic = new CSComic(contentSize);
    m_comic->setUndoManager(&m_undo);
    m_page = new CSPage(m_comic->contentSize());
    m_comic->addPage(m_page);
    m_container = m_page;
    m_snapping = GridSnapping::fromComic(*m_comic);
    factory = [](EditorTestHost& host) { return editorForSelection(host); };
    m_undo.removeAllActions();
}

// Takes over an existing comic and works on one of its pages; the comic is destroyed with the host
// just as one the host made itself.
EditorTestHost::EditorTestHost(CSComic* comic, int pageIndex)
{
    m_comic = comic;
    m_comic->setUndoManager(&m_undo);
    m_page = m_comic->pageAt(pageIndex);
    m_container = m_page;
    m_snapping = GridSnapping::fromComic(*m_comic);
    factory = [](EditorTestHost& host) { return editorForSelection(host); };
    m_undo.removeAllActions();
}

EditorTestHost::~EditorTestHost()
{
    // The current and parked editors are freed while the comic still exists, and the member undo
    // manager is detached from the comic before the comic is destroyed.
    m_editor.reset();
    m_ending.clear();
    m_comic->setUndoManager(nullptr);
    CSComic::destroy(m_comic);
}

CSCell* EditorTestHost::addPanel(const Rect& frame)
{
    auto* panel = new CSCell(frame);
    m_page->addChild(panel);
    return panel;
}

CSImageElement* EditorTestHost::addPicture(const Rect& frame, CSElement* panel)
{
    // With a panel the picture becomes the panel's child and is clipped by it; without one it is
    // placed straight on the page with no clip source.
    auto* picture = new CSImageElement(frame);
    if (panel) {
        panel->addChild(picture);
        picture->setClipSource(panel);
    } else {
        m_page->addChild(picture);
    }
    return picture;
}

QByteArray EditorTestHost::xml() const
{
    TiXmlDocument document;
    m_comic->toXml(&document);
    return XmlSupport::printDocument(document);
}

int EditorTestHost::occurrences(const CSElement* element) const
{
    // Counts recursively from the page but does not descend into lettering or balloons, so a
    // balloon part that both the page and its balloon list is counted once, not twice.
    std::function<int(const CSElement*)> count = [&](const CSElement* parent) {
        int n = 0;
        for (const CSElement* child : parent->children()) {
            if (child == element)
                ++n;
            // Balloon parts are listed by their balloon as well as by the page.
            if (!child->isLettering() && child->elementKind() != CSElementKind::Balloon)
                n += count(child);
        }
        return n;
    };
    return count(m_page);
}

void EditorTestHost::setSnapping(bool snaps, int interval, int tolerance)
{
    // The comic's grid settings are changed and m_snapping is rebuilt from them; m_gridInterval is
    // also kept here, but setGridInterval can change it on its own without touching the comic.
    m_comic->setSnapsToGrid(snaps);
    m_comic->setGridInterval(interval);
    m_comic->setSnapTolerance(tolerance);
    m_snapping = GridSnapping::fromComic(*m_comic);
    m_gridInterval = interval;
}

// --- Promises ---------------------------------------------------------------------

void EditorTestHost::record(const char* call) const
{
    // The CEditorHost queries are const, so the record list is reached through a const_cast;
    // m_caller is null while the host works on its own account, and then nothing is flagged.
    const_cast<EditorTestHost*>(this)->calls.emplace_back(call);
    if (m_caller && m_caller->hasEnded())
        ADD_FAILURE() << "an ended editor called the host: " << call;
}

template <class F>
auto EditorTestHost::call(CElementEditor* editor, const char* handler, F f)
{
    // The outer caller is saved and restored so nested handler calls, such as a fresh editor
    // started inside another editor's handler, leave the right caller afterwards. duringHandler
    // runs after the caller is set, so if a test ends the editor there, every later host call from
    // that editor fails.
    CElementEditor* outer = m_caller;
    m_caller = editor;
    if (duringHandler)
        duringHandler(handler);
    auto result = f();
    m_caller = outer;
    return result;
}

void EditorTestHost::flush()
{
    // Frees the editors ended during the event; every driving entry point calls it last.
    m_ending.clear();
}

namespace {
// What the host does on its own account inside an editor's call (making the
// next editor) is not a call of that editor.
class HostWork
{
public:
    // Clears the caller for the guard's lifetime and restores it on exit, so the host's own
    // queries, such as those made by the factory, are not counted as calls from an ended editor.
    explicit HostWork(CElementEditor*& caller) : m_caller(caller), m_saved(caller) { caller = nullptr; }
    ~HostWork() { m_caller = m_saved; }

private:
    CElementEditor*& m_caller;
    CElementEditor* m_saved;
};
}

void EditorTestHost::refreshEditor()
{
    HostWork work(m_caller);
    // A live editor that still fits the selection is kept, and no new editor is made.
    if (m_editor && !m_editor->hasEnded() && m_editor->fitsSelection())
        return;
    if (m_editor && !m_editor->hasEnded())
        endEditor(m_editor.get());
    // An editor that has ended is parked rather than destroyed, since its handler may still be on
    // the stack.
    if (m_editor && m_editor->hasEnded())
        m_ending.push_back(std::move(m_editor));
    m_editor = factory(*this);
    // A multiple selection's editor is made but gets no start; a null from the factory leaves no
    // editor.
    if (m_editor && m_selection.size() == 1) {
        CElementEditor* editor = m_editor.get();
        call(editor, "start", [&] { editor->start(); return 0; });
    }
}

// --- Driving -----------------------------------------------------------------------

void EditorTestHost::select(std::vector<CSElement*> elements)
{
    // The page as the test built it is where the history starts.
    m_undo.removeAllActions();
    m_selection = std::move(elements);
    refreshEditor();
    flush();
}

void EditorTestHost::press(Point point, Qt::KeyboardModifiers modifiers)
{
    m_pressed = true;
    m_bandPending = false;
    // The gesture's undo tracking begins at the press and finishes in release; willChange is
    // announced before the editor sees the press, since a press may change the document.
    m_gesture.begin(&m_undo);
    EditorPointerEvent event{point, modifiers};
    // Leaving a container: a press outside its outline and off the editor's handles.
    if (m_container != m_page && !m_container->hitTest(m_container->pageToLocal(point))
        && !(m_editor && m_editor->hitsHandle(point)))
        setContainer(m_page);
    if (m_editor) {
        CElementEditor* editor = m_editor.get();
        m_gesture.willChange();
        const bool handled = call(editor, "mouseDown", [&] { return editor->mouseDown(event); });
        // When the editor takes the press, the host does no selecting of its own.
        if (handled) {
            flush();
            return;
        }
    }
    // The press is the view's: select what lies under it.
    const auto hits = elementsAt(point);
    // The last hit in child order is taken as the element in front.
    CSElement* front = hits.empty() ? nullptr : hits.back();
    const bool alt = modifiers & Qt::AltModifier;
    // Alt with a single selection swaps in a multiple editor over the same selection without
    // changing it.
    if (alt && m_selection.size() == 1) {
        if (m_editor && !m_editor->hasEnded())
            endEditor(m_editor.get());
        if (m_editor)
            m_ending.push_back(std::move(m_editor));
        m_editor = std::make_unique<CMultiEditor>(*this);
    } else if (front) {
        // Pressing on the element that is already selected keeps its live editor, so that editor
        // can go on to handle the drag.
        if (m_editor.get() == nullptr || m_editor->hasEnded() || m_selection != std::vector<CSElement*>{front})
            selectOnly(front);
    } else {
        m_selection.clear();
        refreshEditor();
        // Empty space: the selection is cleared and the band only starts on the first drag, not at
        // the press.
        m_bandPending = true;
    }
    if (m_editor && !m_editor->hasEnded()) {
        CElementEditor* editor = m_editor.get();
        // The press is delivered again, this time marked createdEditor, to the editor the press
        // itself produced or kept.
        event.createdEditor = true;
        call(editor, "mouseDown", [&] { return editor->mouseDown(event); });
    }
    flush();
}

void EditorTestHost::drag(Point point, Qt::KeyboardModifiers modifiers)
{
    if (!m_pressed)
        return;
    const EditorPointerEvent event{point, modifiers};
    // The band selector gets its mouseDown from the first drag's point rather than from the press
    // point; in the rubber-band test the press and the first drag are both at (20, 20).
    if (m_bandPending && !m_editor) {
        m_bandPending = false;
        m_editor = std::make_unique<CDragSelector>(*this);
        CElementEditor* editor = m_editor.get();
        call(editor, "mouseDown", [&] { return editor->mouseDown(event); });
    }
    if (m_editor && !m_editor->hasEnded()) {
        CElementEditor* editor = m_editor.get();
        // Only editors that change the document announce a change, so a drag selector leaves the
        // undo history alone.
        if (editor->changesDocument())
            m_gesture.willChange();
        call(editor, "mouseDragged", [&] { editor->mouseDragged(event); return 0; });
    }
    flush();
}

void EditorTestHost::release(Point point, Qt::KeyboardModifiers modifiers)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    m_bandPending = false;
    const EditorPointerEvent event{point, modifiers};
    if (m_editor && !m_editor->hasEnded()) {
        CElementEditor* editor = m_editor.get();
        if (editor->changesDocument())
            m_gesture.willChange();
        call(editor, "mouseUp", [&] { editor->mouseUp(event); return 0; });
    }
    // The gesture's undo is finished even when no live editor received the release.
    m_gesture.finish();
    flush();
}

void EditorTestHost::gesture(Point from, std::initializer_list<Point> through, Qt::KeyboardModifiers modifiers)
{
    press(from, modifiers);
    Point last = from;
    for (Point p : through) {
        drag(p, modifiers);
        last = p;
    }
    // With no points in through, the release happens at from.
    release(last, modifiers);
}

bool EditorTestHost::key(int key, Qt::KeyboardModifiers modifiers)
{
    bool used = false;
    // Without a live editor a key is reported as unused.
    if (m_editor && !m_editor->hasEnded()) {
        CElementEditor* editor = m_editor.get();
        used = call(editor, "keyDown", [&] { return editor->keyDown(EditorKeyEvent{key, modifiers}); });
    }
    flush();
    return used;
}

void EditorTestHost::startTagger()
{
    // The history and the selection are cleared, and the tagger is always started, whatever was
    // selected.
    m_undo.removeAllActions();
    if (m_editor && !m_editor->hasEnded())
        endEditor(m_editor.get());
    if (m_editor)
        m_ending.push_back(std::move(m_editor));
    m_selection.clear();
    m_editor = std::make_unique<CPanelTagger>(*this);
    CElementEditor* editor = m_editor.get();
    call(editor, "start", [&] { editor->start(); return 0; });
    flush();
}

// --- CEditorHost -------------------------------------------------------------------

CSStylesheet* EditorTestHost::stylesheet() const { record("stylesheet"); return m_comic->stylesheet(); }
// The interface hands out a mutable undo manager from a const method, hence the const_cast.
CUndoManager* EditorTestHost::undoManager() const { record("undoManager"); return const_cast<CUndoManager*>(&m_undo); }
CSPage* EditorTestHost::page() const { record("page"); return m_page; }
CSElement* EditorTestHost::container() const { record("container"); return m_container; }
const GridSnapping& EditorTestHost::snapping() const { record("snapping"); return m_snapping; }
int EditorTestHost::gridInterval() const { record("gridInterval"); return m_gridInterval; }
float EditorTestHost::zoom() const { record("zoom"); return m_zoom; }

Rect EditorTestHost::pageToView(const Rect& r) const
{
    record("pageToView");
    // Only the zoom is applied, with no offset, so view coordinates here start at the page's
    // origin; the harness window adds its surround on its own.
    return Rect(r.x() * m_zoom, r.y() * m_zoom, r.width() * m_zoom, r.height() * m_zoom);
}

Rect EditorTestHost::viewToPage(const Rect& r) const
{
    record("viewToPage");
    return Rect(r.x() / m_zoom, r.y() / m_zoom, r.width() / m_zoom, r.height() / m_zoom);
}

void EditorTestHost::invalidate(const Rect& pageRect)
{
    record("invalidate");
    invalidated.push_back(pageRect);
}

std::vector<CSElement*> EditorTestHost::selectableElements() const
{
    record("selectableElements");
    // Only direct children of the current container can be selected.
    return m_container->children();
}

std::vector<CSElement*> EditorTestHost::selectedElements() const
{
    record("selectedElements");
    return m_selection;
}

CSElement* EditorTestHost::singleSelection() const
{
    record("singleSelection");
    return m_selection.size() == 1 ? m_selection.front() : nullptr;
}

std::vector<CSElement*> EditorTestHost::elementsAt(Point point) const
{
    record("elementsAt");
    std::vector<CSElement*> hits;
    // Each child is hit-tested in its own local coordinates, and a child clipped by a panel only
    // counts where the point is also inside that panel; the hits keep child order.
    for (CSElement* e : m_container->children()) {
        if (!e->hitTest(e->pageToLocal(point)))
            continue;
        if (CSElement* panel = e->clipSource(); panel && !panel->hitTest(panel->pageToLocal(point)))
            continue;
        hits.push_back(e);
    }
    return hits;
}

CSElement* EditorTestHost::panelAt(Point point, const CSElement* excluding) const
{
    record("panelAt");
    const auto panels = m_page->panels();
    // Searches the page's panels from last to first, whatever the container is, skipping
    // excluding.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (*it != excluding && (*it)->hitTest((*it)->pageToLocal(point)))
            return *it;
    return nullptr;
}

void EditorTestHost::selectOnly(CSElement* element)
{
    record("selectOnly");
    // Selecting an element that is not a direct child of the container moves back to the page;
    // null clears the selection.
    if (element && m_container->indexOfChild(element) < 0)
        m_container = m_page;
    m_selection = element ? std::vector<CSElement*>{element} : std::vector<CSElement*>{};
    refreshEditor();
}

void EditorTestHost::addToSelection(CSElement* element)
{
    record("addToSelection");
    // A duplicate is not added again, but the editor is refreshed either way.
    if (element && std::find(m_selection.begin(), m_selection.end(), element) == m_selection.end())
        m_selection.push_back(element);
    refreshEditor();
}

void EditorTestHost::removeFromSelection(CSElement* element)
{
    record("removeFromSelection");
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), element), m_selection.end());
    refreshEditor();
}

void EditorTestHost::selectInContainer(CSElement* element, CSElement* container)
{
    record("selectInContainer");
    // The container and selection are taken as given, with no check that the element belongs to
    // the container.
    m_container = container;
    m_selection = {element};
    refreshEditor();
}

void EditorTestHost::setContainer(CSElement* element)
{
    record("setContainer");
    // Setting the same container changes nothing and keeps the selection.
    if (element == m_container)
        return;
    if (m_editor && !m_editor->hasEnded())
        endEditor(m_editor.get());
    m_container = element;
    m_selection.clear();
    refreshEditor();
}

void EditorTestHost::endEditor(CElementEditor* editor)
{
    record("endEditor");
    // Ending twice, or ending null, is ignored; only the first end is counted in editorsEnded.
    if (!editor || editor->hasEnded())
        return;
    editor->setEnded();
    ++editorsEnded;
    HostWork work(m_caller);
    // Only the current editor is parked and replaced; an editor that is not current is just marked
    // ended.
    if (m_editor.get() == editor) {
        m_ending.push_back(std::move(m_editor));
        // The view refreshes after an end: the selection gets its editor.
        if (!m_selection.empty()) {
            m_editor = factory(*this);
            if (m_editor && m_selection.size() == 1) {
                CElementEditor* fresh = m_editor.get();
                call(fresh, "start", [&] { fresh->start(); return 0; });
            }
        }
    }
}

void EditorTestHost::panelNumberingDidEnd()
{
    record("panelNumberingDidEnd");
    // Counts how often the panel tagger reports that numbering has ended.
    ++numberingEnded;
}
