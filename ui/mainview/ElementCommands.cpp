/*
 * Carries out the main view's edits on selected elements: delete, restacking, alignment, clipping,
 * locking and snapping the page to the grid. Each edit opens a ScopedUndoGroup, so its many
 * element changes undo as one step. Balloon parts, which are elements with a master, are handled
 * through their balloon. Restacking moves the balloon as one unit, and deleting a balloon's only
 * bubble takes the whole balloon with its dependants. The ForCommand functions map a command id to
 * the enum that the matching edit takes, and return false for any other id.
 */
#include "ElementCommands.h"

#include "CSCell.h"
#include "CSPage.h"
#include "CSSFXElement.h"
#include "editors/CommandIds.h"
#include "editors/GridSnapping.h"
#include "editors/UndoGrouping.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The element that is restacked for a selected one: its balloon for a part.
CSElement* stackingSubject(CSElement* element)
{
    // Follows master links to the top-most element; the cap of 64 steps ends the walk even if
    // masters were to form a cycle. Null in gives null out.
    for (int step = 0; element && element->master() && step < 64; ++step)
        element = element->master();
    return element;
}

// The selection's members that are children of the container, in the
// container's order, each once.
std::vector<CSElement*> inContainerOrder(const CSElement& container, const std::vector<CSElement*>& selection)
{
    // A set lookup keeps this linear in the children; duplicates in the selection collapse because
    // each child is visited once.
    const std::unordered_set<const CSElement*> chosen(selection.begin(), selection.end());
    std::vector<CSElement*> ordered;
    for (CSElement* child : container.children()) {
        if (chosen.count(child))
            ordered.push_back(child);
    }
    return ordered;
}

bool isPartOf(const CSElement* element, const CSElement* subject)
{
    // A subject is not a part of itself; any other element whose top master is the subject is.
    return element != subject && stackingSubject(const_cast<CSElement*>(element)) == subject;
}

// The stacking unit next to the subject toward the front (step 1) or the
// back (step -1), skipping parts; null at the end of the list.
CSElement* neighbour(const CSElement& container, const CSElement* subject, int step)
{
    const std::vector<CSElement*> children = container.children();
    // A subject that is not a child of this container has no neighbour.
    const int from = container.indexOfChild(subject);
    if (from < 0)
        return nullptr;
    // Steps outward from the subject; any child with a master is a part and is passed over, so a
    // unit moves past whole units only.
    for (int i = from + step; i >= 0 && i < int(children.size()); i += step) {
        CSElement* child = children[std::size_t(i)];
        if (!child->master() && !isPartOf(child, subject))
            return child;
    }
    return nullptr;
}

} // namespace

namespace ElementCommands {

bool deleteElements(CSElement& container, const std::vector<CSElement*>& selection)
{
    // Container order makes the outcome independent of selection order; selected elements that are
    // not children of the container are ignored.
    const std::vector<CSElement*> ordered = inContainerOrder(container, selection);
    ScopedUndoGroup group(container.undoManager());
    std::unordered_set<const CSElement*> removed;
    // The removed set stops an element from being removed twice, for example a part that was
    // selected along with its balloon.
    auto remove = [&](CSElement* element) {
        if (!removed.insert(element).second)
            return;
        // Only children of the container are taken out of it; any other element is just marked as
        // removed.
        if (container.indexOfChild(element) >= 0)
            container.removeChild(element);
    };

    for (CSElement* element : ordered) {
        if (removed.count(element))
            continue;
        // A selected part: when its balloon has a single bubble, the balloon goes with every
        // dependant; otherwise only this part goes, and only if the balloon allows it.
        if (CSElement* balloon = element->master()) {
            if (removed.count(balloon))
                continue;
            if (balloon->hasSingleBubble()) {
                for (CSElement* part : balloon->dependants())
                    remove(part);
                remove(balloon);
            } else if (balloon->canRemovePart(element)) {
                balloon->removeChild(element);
                remove(element);
            }
            // Parts never reach the clip release and dependant removal below.
            continue;
        }
        // Elements clipped by the one being deleted are released from it, and elements that are
        // themselves already removed are left alone.
        for (CSElement* clipped : container.elementsClippedBy(element)) {
            if (!removed.count(clipped))
                clipped->setClipSource(nullptr);
        }
        for (CSElement* part : element->dependants())
            remove(part);
        remove(element);
    }
    // Reports whether the selection was non-empty, not whether anything was removed.
    return !selection.empty();
}

bool orderForCommand(int id, Order& order)
{
    switch (id) {
    case ID_BRING_FORWARD: order = Order::BringForward; return true;
    case ID_BRING_TO_FRONT: order = Order::BringToFront; return true;
    case ID_SEND_BACKWARD: order = Order::SendBackward; return true;
    case ID_SEND_TO_BACK: order = Order::SendToBack; return true;
    default: return false;
    }
}

void order(CSElement& container, const std::vector<CSElement*>& selection, Order order)
{
    std::vector<CSElement*> subjects;
    for (CSElement* element : selection) {
        // A part stands for its balloon; each subject is kept once, and only if it is a child of
        // the container.
        CSElement* subject = stackingSubject(element);
        if (container.indexOfChild(subject) >= 0 && std::find(subjects.begin(), subjects.end(), subject) == subjects.end())
            subjects.push_back(subject);
    }
    // Sorted from back to front by stacking index.
    std::sort(subjects.begin(), subjects.end(), [&](const CSElement* a, const CSElement* b) {
        return container.indexOfChild(a) < container.indexOfChild(b);
    });
    // The subject nearest the destination end goes first. For SendToBack the front-most goes
    // first, so the back-most, sent last, ends lowest. With A at 1 and B at 3, B is sent back and
    // then A, giving A, B, so the relative order holds.
    const bool frontFirst = order == Order::BringForward || order == Order::SendToBack;
    if (frontFirst)
        std::reverse(subjects.begin(), subjects.end());

    ScopedUndoGroup group(container.undoManager());
    // A one-place step never jumps over a selected element that could not
    // move itself (the front-most already at the front): the block stays.
    std::unordered_set<const CSElement*> stuck;
    for (CSElement* subject : subjects) {
        const int before = container.indexOfChild(subject);
        switch (order) {
        case Order::BringForward: {
            const CSElement* next = neighbour(container, subject, 1);
            // With four children and subjects at 2 and 3, bring forward takes 3 first, which has
            // no front neighbour and sticks; 2's neighbour is then 3, which is stuck, so 2 sticks
            // as well and the block keeps its order.
            if (!next || stuck.count(next)) {
                stuck.insert(subject);
                continue;
            }
            container.bringChildForward(subject);
            break;
        }
        case Order::SendBackward: {
            const CSElement* previous = neighbour(container, subject, -1);
            if (!previous || stuck.count(previous)) {
                stuck.insert(subject);
                continue;
            }
            container.sendChildBackward(subject);
            break;
        }
        case Order::BringToFront: container.bringChildToFront(subject); break;
        case Order::SendToBack: container.sendChildToBack(subject); break;
        }
        // A move that left the index unchanged also marks the subject stuck, so the next subject
        // will not jump over it.
        if (container.indexOfChild(subject) == before)
            stuck.insert(subject);
    }
}

bool alignmentForCommand(int id, Alignment& alignment)
{
    switch (id) {
    case ID_ALIGN_LEFT: alignment = Alignment::Left; return true;
    case ID_ALIGN_CENTER: alignment = Alignment::Center; return true;
    case ID_ALIGN_RIGHT: alignment = Alignment::Right; return true;
    case ID_ALIGN_TOP: alignment = Alignment::Top; return true;
    case ID_ALIGN_MIDDLE: alignment = Alignment::Middle; return true;
    case ID_ALIGN_BOTTOM: alignment = Alignment::Bottom; return true;
    default: return false;
    }
}

Rect alignmentReference(const CSPage& page, const CSElement& element)
{
    // A clipped element aligns within its panel's turned bounds; every other element aligns to the
    // whole page from the origin.
    const CSElement* source = element.isClipped() ? element.clipSource() : nullptr;
    if (source && source->isPanel())
        return source->rotatedBounds();
    return Rect(Point{0, 0}, page.pageSize());
}

void align(const CSPage& page, const std::vector<CSElement*>& selection, Alignment alignment)
{
    ScopedUndoGroup group(page.undoManager());
    for (CSElement* element : selection) {
        // Locked elements keep their place.
        if (element->isLocked())
            continue;
        // Each element takes its own reference, so elements clipped by different panels line up
        // within different panels.
        const Rect ref = alignmentReference(page, *element);
        // What the user sees lines up: the turned bounds.
        const Rect bounds = element->rotatedBounds();
        Size delta{0, 0};
        switch (alignment) {
        case Alignment::Left: delta.width = ref.minX() - bounds.minX(); break;
        // With a reference at 0 and 100 wide, and bounds at 10 and 20 wide: 0 + 40 - 10 gives 30,
        // moving the bounds to 40 through 60.
        case Alignment::Center: delta.width = ref.minX() + (ref.width() - bounds.width()) / 2 - bounds.minX(); break;
        // With the same numbers: 100 - 20 - 10 gives 70, putting the right edge at 100.
        case Alignment::Right: delta.width = ref.maxX() - bounds.width() - bounds.minX(); break;
        case Alignment::Top: delta.height = ref.minY() - bounds.minY(); break;
        case Alignment::Middle: delta.height = ref.minY() + (ref.height() - bounds.height()) / 2 - bounds.minY(); break;
        case Alignment::Bottom: delta.height = ref.maxY() - bounds.height() - bounds.minY(); break;
        }
        element->moveBy(delta);
    }
}

void clip(const std::vector<CSElement*>& selection)
{
    if (selection.empty())
        return;
    // The group opens on the first element's undo manager; the empty check above guards front().
    ScopedUndoGroup group(selection.front()->undoManager());
    for (CSElement* element : selection)
        element->setClipsToFrame(true);
}

std::vector<CSElement*> unclip(CSPage& page, CSElement& container, const std::vector<CSElement*>& selection)
{
    std::vector<CSElement*> moved;
    ScopedUndoGroup group(page.undoManager());
    // Only a panel other than the page hands its elements out; on the page, unclipping only turns
    // frame clipping off.
    const bool insidePanel = &container != &page && container.isPanel();
    for (CSElement* element : selection) {
        // Selected elements that are not children of this panel only lose frame clipping.
        if (insidePanel && container.indexOfChild(element) >= 0) {
            // The element leaves the panel for the page, where it stays
            // where it is, in front of everything.
            element->setClipSource(nullptr);
            container.removeChild(element);
            page.addChild(element);
            moved.push_back(element);
        }
        element->setClipsToFrame(false);
    }
    // The caller learns which elements moved from the panel to the page.
    return moved;
}

void setLocked(const std::vector<CSElement*>& selection, bool locked)
{
    if (selection.empty())
        return;
    ScopedUndoGroup group(selection.front()->undoManager());
    for (CSElement* element : selection)
        element->setLocked(locked);
}

void snapPageToGrid(CSPage& page, const GridSnapping& snapping)
{
    // When snapping is off, nothing happens and no undo group is opened.
    if (!snapping.snaps())
        return;
    ScopedUndoGroup group(page.undoManager());
    // Only the page's direct children snap; elements inside panels stay where they are.
    for (CSElement* element : page.children()) {
        // The grid is the page's: a turned element has no edge along it.
        if (element->angle() != 0.0f)
            continue;
        // Panels with editable points snap point by point, and points already on the grid are not
        // moved.
        if (auto* panel = dynamic_cast<CSCell*>(element); panel && panel->hasEditablePoints()) {
            const std::vector<Point> points = panel->editablePoints();
            for (int i = 0; i < int(points.size()); ++i) {
                const Point snapped = snapping.snapPoint(points[std::size_t(i)]);
                if (!(snapped == points[std::size_t(i)]))
                    panel->movePoint(snapped, i);
            }
        } else if (auto* lettering = dynamic_cast<CSSFXElement*>(element)) {
            // A moved corner carries its bulge along: read each point afresh.
            for (int i = 0; i < CSSFXElement::kEnvelopePointCount; ++i) {
                // Envelope points are read by index, kEnvelopePointCount of them.
                const Point point = lettering->envelope()[std::size_t(i)];
                const Point snapped = snapping.snapPoint(point);
                if (!(snapped == point))
                    lettering->movePoint(snapped, i);
            }
        } else if (element->elementKind() != CSElementKind::Balloon) {
            // A balloon's frame is its parts' bounds: the parts snap instead.
            const Rect frame = element->frame();
            // Any other element snaps its whole frame, and setFrame is called only when the frame
            // changed.
            const Rect snapped = snapping.snapRect(frame);
            if (!(snapped == frame))
                element->setFrame(snapped);
        }
    }
}

} // namespace ElementCommands
