/*
 * Exercises the page commands of ElementCommands on a CommandScene built in code: stacking order,
 * alignment, deletion, unclipping, clip and lock, and grid snapping. Each test lays out panels,
 * captions and balloons, calls record() once the scene is complete and before any command, runs a
 * command, and checks the result through s.order() or element frames. Most tests then call
 * undoOneStep() and expect the state from before the command, so each command must leave exactly
 * one undo step. The Neighbours and BalloonOrder fixtures share one scene among several cases of a
 * test, and clear or undo between them.
 */
#include "CommandScene.h"

#include "CSSFXElement.h"
#include "editors/CommandIds.h"
#include "editors/GridSnapping.h"
#include "mainview/ElementCommands.h"

#include <gtest/gtest.h>

using namespace ElementCommands;

namespace {

// Turns Latin-1 literals into a QStringList, so an expected stacking order can be compared
// directly with s.order().
QStringList names(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* n : list)
        result << QString::fromLatin1(n);
    return result;
}

// Two panels, then the captions V, W, A, B, X in that order.
class Neighbours : public testing::Test
{
protected:
    // All five captions share one frame, so only their place in the page's child list tells them
    // apart. The panels are added first, which gives the start order P, Q, V, W, A, B, X.
    void SetUp() override
    {
        s.panel("P", Rect(0, 0, 300, 300));
        s.panel("Q", Rect(300, 0, 300, 300));
        for (const char* n : {"V", "W", "A", "B", "X"})
            s.caption(n, Rect(50, 400, 80, 30));
        s.record();
    }
    // Returns the elements in the order the names are given, and that becomes the selection order
    // passed to order().
    std::vector<CSElement*> pick(std::initializer_list<const char*> list) const
    {
        std::vector<CSElement*> picked;
        for (const char* n : list)
            picked.push_back(s.named(QString::fromLatin1(n)));
        return picked;
    }
    CommandScene s;
};

TEST_F(Neighbours, EachOrderCommandMovesTwoNeighboursTogether)
{
    // Each case pairs a command id with the order expected after moving A and B from P Q V W A B
    // X. Forward and to-front both give ... X A B, since only X lies above the pair. Backward puts
    // the pair under W as a block. To-back stops the pair just above the panel Q, not below it.
    const struct
    {
        int id;
        QStringList expected;
    } cases[] = {
        {ID_BRING_FORWARD, names({"P", "Q", "V", "W", "X", "A", "B"})},
        {ID_BRING_TO_FRONT, names({"P", "Q", "V", "W", "X", "A", "B"})},
        {ID_SEND_BACKWARD, names({"P", "Q", "V", "A", "B", "W", "X"})},
        {ID_SEND_TO_BACK, names({"P", "Q", "A", "B", "V", "W", "X"})},
    };
    const QStringList before = s.order();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // orderForCommand fills o from the id and fails for an id that is no order command, and
        // ASSERT_TRUE then stops the test.
        Order o{};
        ASSERT_TRUE(orderForCommand(c.id, o));
        // Selected in the opposite order to the page's: the walk decides.
        order(*s.page, pick({"B", "A"}), o);
        EXPECT_EQ(s.order(), c.expected);
        // One undo must restore the start order. removeAllActions then empties the history, so the
        // next case starts with no steps left over from this one.
        EXPECT_TRUE(s.undoOneStep());
        EXPECT_EQ(s.order(), before);
        s.undo.removeAllActions();
    }
}

TEST_F(Neighbours, ABlockAtTheFrontStaysTogether)
{
    // B and X are already the top two, so moving them forward changes nothing.
    order(*s.page, pick({"B", "X"}), Order::BringForward);
    EXPECT_EQ(s.order(), names({"P", "Q", "V", "W", "A", "B", "X"}));
    // V and W sit directly above the panels, so sending them backward neither splits them nor
    // drops them below P and Q.
    order(*s.page, pick({"V", "W"}), Order::SendBackward);
    EXPECT_EQ(s.order(), names({"P", "Q", "V", "W", "A", "B", "X"}));
}

// A balloon of two sub-balloons and a tail between the captions V, W and X.
class BalloonOrder : public testing::Test
{
protected:
    // The balloon L goes between W and X with two bubbles and one tail. The parts are named L.b1,
    // L.b2 and L.t1 and are page children as well, which makes nine page children.
    void SetUp() override
    {
        s.panel("P", Rect(0, 0, 300, 300));
        s.caption("V", Rect(50, 400, 80, 30));
        s.caption("W", Rect(50, 400, 80, 30));
        balloon = s.balloon("L", {Rect(300, 400, 100, 60), Rect(420, 480, 100, 60)}, {Point{300, 520}});
        s.caption("X", Rect(50, 400, 80, 30));
        s.caption("Y", Rect(50, 400, 80, 30));
        s.record();
    }
    CommandScene s;
    CSSpeechElement* balloon = nullptr;
};

TEST_F(BalloonOrder, TwoSelectedPartsMoveTheirBalloonOncePerCommand)
{
    // A bubble and the tail of the same balloon are selected, and each command must move the
    // balloon L once as a unit, not once per part.
    const std::vector<CSElement*> parts{s.named(QStringLiteral("L.b2")), s.named(QStringLiteral("L.t1"))};
    // Starting from units P V W L X Y, forward moves L one place above X, backward one place below
    // W, and the last two cases move it to either end, though never below the panel P.
    const struct
    {
        Order order;
        QStringList units;
    } cases[] = {
        {Order::BringForward, names({"P", "V", "W", "X", "L", "Y"})},
        {Order::SendBackward, names({"P", "V", "L", "W", "X", "Y"})},
        {Order::BringToFront, names({"P", "V", "W", "X", "Y", "L"})},
        {Order::SendToBack, names({"P", "L", "V", "W", "X", "Y"})},
    };
    const QStringList before = s.order();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.order));
        order(*s.page, parts, c.order);
        // order(true) is compared against unit names, in which L stands for all of its parts.
        EXPECT_EQ(s.order(true), c.units);
        // The parts stay members of the page.
        EXPECT_EQ(s.page->childCount(), 9);
        // The history is not cleared here. Each case must add exactly one step, which undoOneStep
        // removes, so the next case starts from the original order.
        EXPECT_TRUE(s.undoOneStep());
        EXPECT_EQ(s.order(), before);
    }
}

// Caption C is clipped to panel P, so sending it to the back stops it directly above P rather than
// below it, and a further send backward leaves it there. undoAll returns C to the top, above V.
TEST(ClippedOrder, AClippedCaptionNeverGoesBelowItsPanel)
{
    CommandScene s;
    CSCell* panel = s.panel("P", Rect(0, 0, 300, 300));
    s.caption("V", Rect(50, 400, 80, 30));
    CSCaptionElement* clipped = s.caption("C", Rect(20, 20, 80, 30));
    clipped->setClipSource(panel);
    s.record();
    order(*s.page, {clipped}, Order::SendToBack);
    EXPECT_EQ(s.order(), names({"P", "C", "V"}));
    order(*s.page, {clipped}, Order::SendBackward);
    EXPECT_EQ(s.order(), names({"P", "C", "V"}));
    s.undoAll();
    EXPECT_EQ(s.order(), names({"P", "V", "C"}));
}

// The expected origins follow from the frames. On the 612 x 792 page, a centred 80-wide caption
// has x (612 - 80) / 2 = 266 and a right-aligned one 532. In the panel, centring gives 100 + (200
// - 80) / 2 = 160 and bottom alignment gives 200 + 100 - 40 = 260. The axis that is not aligned
// keeps its old value.
TEST(Alignment, EachCommandLinesUpWithThePageOrThePanelOfAClippedElement)
{
    const struct
    {
        int id;
        Point onPage;  // origin of an 80 x 40 caption on the 612 x 792 page
        Point inPanel; // within the panel (100, 200, 200, 100)
    } cases[] = {
        {ID_ALIGN_LEFT, {0, 500}, {100, 230}},      {ID_ALIGN_CENTER, {266, 500}, {160, 230}},
        {ID_ALIGN_RIGHT, {532, 500}, {220, 230}},   {ID_ALIGN_TOP, {10, 0}, {130, 200}},
        {ID_ALIGN_MIDDLE, {10, 376}, {130, 230}},   {ID_ALIGN_BOTTOM, {10, 752}, {130, 260}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh scene per case keeps one alignment from feeding into the next.
        CommandScene s;
        CSCell* panel = s.panel("P", Rect(100, 200, 200, 100));
        CSCaptionElement* free = s.caption("F", Rect(10, 500, 80, 40));
        CSCaptionElement* clipped = s.caption("C", Rect(130, 230, 80, 40));
        clipped->setClipSource(panel);
        s.record();
        Alignment a{};
        ASSERT_TRUE(alignmentForCommand(c.id, a));
        // Both captions go in one call: the free one aligns to the page and the clipped one to its
        // clip source's frame.
        align(*s.page, {free, clipped}, a);
        EXPECT_EQ(free->frame().origin, c.onPage);
        EXPECT_EQ(clipped->frame().origin, c.inPanel);
        EXPECT_TRUE(s.undoOneStep());
        EXPECT_EQ(free->frame().origin, (Point{10, 500}));
        EXPECT_EQ(clipped->frame().origin, (Point{130, 230}));
    }
}

TEST(Alignment, MovesLetteringAndBalloonsAndLeavesLockedElements)
{
    CommandScene s;
    auto* lettering = s.add("S", new CSSFXElement(QStringLiteral("BAM"), PAFont::fontWithFamily(QStringLiteral("Verdana"), 40)));
    // The lettering is shifted by (200, 300) before alignment, so aligning it left is a real move.
    lettering->moveBy(Size{200, 300});
    CSSpeechElement* balloon = s.balloon("L", {Rect(300, 400, 100, 60)}, {Point{320, 520}});
    CSCaptionElement* locked = s.caption("K", Rect(50, 60, 80, 40));
    locked->setLocked(true);
    s.record();
    CSElement* tail = s.named(QStringLiteral("L.t1"));
    const float tailBefore = tail->frame().x();
    // The tail and balloon positions are read first, so the tail's shift can be checked against
    // the balloon's: both move left by balloonBefore.
    const float balloonBefore = balloon->rotatedBounds().minX();
    // The locked caption K is part of the selection but must keep its origin (50, 60).
    align(*s.page, {lettering, balloon, locked}, Alignment::Left);
    EXPECT_FLOAT_EQ(lettering->rotatedBounds().minX(), 0);
    EXPECT_FLOAT_EQ(balloon->rotatedBounds().minX(), 0);
    // The parts moved along: the tail keeps its place under the bubble.
    EXPECT_FLOAT_EQ(tail->frame().x(), tailBefore - balloonBefore);
    EXPECT_EQ(locked->frame().origin, (Point{50, 60}));
}

// With its only tail deleted, a one-bubble balloon goes with all its parts, leaving only A. Undo
// brings the balloon back with both of its children.
TEST(Delete, ATailThatLeavesItsBalloonIncompleteTakesTheBalloon)
{
    CommandScene s;
    s.caption("A", Rect(10, 10, 80, 30));
    CSSpeechElement* balloon = s.balloon("L", {Rect(300, 400, 100, 60)}, {Point{320, 520}});
    s.record();
    const QStringList before = s.order();
    EXPECT_TRUE(deleteElements(*s.page, {s.named(QStringLiteral("L.t1"))}));
    EXPECT_EQ(s.order(), names({"A"}));
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(s.order(), before);
    EXPECT_EQ(balloon->childCount(), 2);
}

// With a second bubble the balloon stays: only the tail goes, its child count drops from 3 to 2,
// and undo puts the tail back.
TEST(Delete, ATailOfABalloonWithTwoBubblesLeavesTheRest)
{
    CommandScene s;
    CSSpeechElement* balloon = s.balloon("L", {Rect(300, 400, 100, 60), Rect(420, 480, 100, 60)}, {Point{320, 520}});
    s.record();
    deleteElements(*s.page, {s.named(QStringLiteral("L.t1"))});
    EXPECT_EQ(s.order(), names({"L", "L.b1", "L.b2"}));
    EXPECT_EQ(balloon->childCount(), 2);
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(balloon->childCount(), 3);
}

// The balloon and two of its parts are all selected. Each is removed once, and undo restores
// exactly three children with no duplicates.
TEST(Delete, ABalloonAndItsPartsSelectedTogetherGoOnce)
{
    CommandScene s;
    CSSpeechElement* balloon = s.balloon("L", {Rect(300, 400, 100, 60), Rect(420, 480, 100, 60)}, {Point{320, 520}});
    s.record();
    const QStringList before = s.order();
    deleteElements(*s.page, {s.named(QStringLiteral("L.b2")), balloon, s.named(QStringLiteral("L.t1"))});
    EXPECT_TRUE(s.order().isEmpty());
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(s.order(), before);
    EXPECT_EQ(balloon->childCount(), 3);
}

TEST(Delete, APanelLeavesWhatIsClippedIntoItOnThePage)
{
    CommandScene s;
    CSCell* panel = s.panel("P", Rect(0, 0, 300, 300));
    s.pictureIn("I", panel, Rect(10, 10, 100, 100));
    CSCaptionElement* clipped = s.caption("C", Rect(20, 20, 80, 30));
    clipped->setClipSource(panel);
    s.record();
    deleteElements(*s.page, {panel});
    EXPECT_EQ(s.order(), names({"C"}));
    EXPECT_EQ(clipped->clipSource(), nullptr);
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(s.order(), names({"P", "C"}));
    EXPECT_EQ(clipped->clipSource(), panel);
    EXPECT_EQ(panel->childCount(), 1);
}

// unclip returns the elements it moved. The picture becomes a page child just above P with its
// page frame unchanged, and it loses both its clip source and its frame clipping. Undo returns it
// as the panel's first child.
TEST(Unclip, InsideAPanelThePictureMovesToThePage)
{
    CommandScene s;
    CSCell* panel = s.panel("P", Rect(0, 0, 300, 300));
    CSImageElement* picture = s.pictureIn("I", panel, Rect(10, 10, 100, 100));
    s.record();
    const std::vector<CSElement*> moved = unclip(*s.page, *panel, {picture});
    EXPECT_EQ(moved, std::vector<CSElement*>{picture});
    EXPECT_EQ(s.order(), names({"P", "I"}));
    EXPECT_FALSE(picture->clipsToFrame());
    EXPECT_EQ(picture->clipSource(), nullptr);
    EXPECT_EQ(picture->frame(), Rect(10, 10, 100, 100));
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(s.order(), names({"P"}));
    EXPECT_EQ(panel->childAt(0), picture);
    EXPECT_TRUE(picture->isClipped());
}

// Both captions start unclipped. clip and setLocked each add one step, so the first undo takes
// back only the lock and the second only the clip.
TEST(ClipAndLock, EachIsOneUndoStep)
{
    CommandScene s;
    CSCaptionElement* a = s.caption("A", Rect(10, 10, 80, 30));
    CSCaptionElement* b = s.caption("B", Rect(10, 50, 80, 30));
    a->setClipsToFrame(false);
    b->setClipsToFrame(false);
    s.record();
    clip({a, b});
    EXPECT_TRUE(a->clipsToFrame() && b->clipsToFrame());
    setLocked({a, b}, true);
    EXPECT_TRUE(a->isLocked() && b->isLocked());
    s.undo.undo();
    EXPECT_FALSE(a->isLocked() || b->isLocked());
    EXPECT_TRUE(a->clipsToFrame() && b->clipsToFrame());
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_FALSE(a->clipsToFrame() || b->clipsToFrame());
}

// Grid interval 10 with snapping on. The caption at (101.5, 203.2) is off the grid, so its snapped
// frame must differ from the old one, and each editable point of the irregular panel must land
// where grid.snapPoint puts it. One undo restores both the frame and the points.
TEST(SnapPage, FramesAndPointsGoToTheGridInOneStep)
{
    CommandScene s;
    s.comic->setGridInterval(10);
    s.comic->setSnapTolerance(10);
    s.comic->setSnapsToGrid(true);
    CSCell* irregular = s.panel("P", Rect(13, 17, 200, 150));
    irregular->setIrregular(true);
    CSCaptionElement* caption = s.caption("A", Rect(101.5f, 203.2f, 80, 30));
    s.record();
    const GridSnapping grid = GridSnapping::fromComic(*s.comic);
    const Rect captionBefore = caption->frame();
    const std::vector<Point> pointsBefore = irregular->editablePoints();
    snapPageToGrid(*s.page, grid);
    EXPECT_EQ(caption->frame(), grid.snapRect(captionBefore));
    EXPECT_NE(caption->frame(), captionBefore);
    const std::vector<Point> points = irregular->editablePoints();
    // i is streamed into the failure message so a mismatch names the point.
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(points[i], grid.snapPoint(pointsBefore[i])) << i;
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(caption->frame(), captionBefore);
    EXPECT_EQ(irregular->editablePoints(), pointsBefore);
}

} // namespace
