#pragma once

#include "Geometry.h"

#include <vector>

class CSElement;
class CSPage;
class GridSnapping;

// The arrangement commands of the main view on the page view's container
// and selection, each one undo step. The view plays the sounds ("Delete",
// "Align", "r clipping", "r unclipping", "Lock", "Unlock") and re-makes
// the selection as the results say.
namespace ElementCommands {

// Removes the selected elements from the container. A part of a balloon
// that would leave it incomplete takes the whole balloon along; a balloon
// takes its parts; elements clipped into a removed element stay on the
// page, unclipped. An element already removed in this pass (a part of a
// removed balloon) is skipped. Returns whether anything was selected.
bool deleteElements(CSElement& container, const std::vector<CSElement*>& selection);

enum class Order { BringForward, BringToFront, SendBackward, SendToBack };
// Restacks the selection in the container. Parts stand for their balloon,
// which moves once. Bring forward and send to back walk the selection from
// front to back, the other two from back to front, so that neighbours keep
// their order. A clipped element never goes below its panel.
void order(CSElement& container, const std::vector<CSElement*>& selection, Order order);
// The order command of a command id (ID_BRING_FORWARD …); false for others.
bool orderForCommand(int id, Order& order);

enum class Alignment { Left, Center, Right, Top, Middle, Bottom };
// Moves each unlocked selected element so that its bounds line up with the
// reference: the panel it is clipped into, else the page.
void align(const CSPage& page, const std::vector<CSElement*>& selection, Alignment alignment);
bool alignmentForCommand(int id, Alignment& alignment);
// The rectangle an element aligns to.
Rect alignmentReference(const CSPage& page, const CSElement& element);

// Sets the "clip" setting of each selected element.
void clip(const std::vector<CSElement*>& selection);
// Clears it. Inside a panel container an element also leaves the panel for
// the page; those elements are returned (the view deselects them).
std::vector<CSElement*> unclip(CSPage& page, CSElement& container, const std::vector<CSElement*>& selection);

void setLocked(const std::vector<CSElement*>& selection, bool locked);

// Snaps every element of the page to the grid: points for elements with
// editable points, else frames (a balloon follows its parts). Nothing when
// the grid does not snap.
void snapPageToGrid(CSPage& page, const GridSnapping& snapping);

} // namespace ElementCommands
