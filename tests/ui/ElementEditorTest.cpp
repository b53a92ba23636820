// The element editors driven as the page view drives them, over a real
// comic: hit tests, drags, releases into panels, the multiple selection,
// clicks and keys, and the editors' lifetime.

#include "EditorTestHost.h"

#include "editors/CDragSelector.h"
#include "editors/CMultiEditor.h"
#include "editors/CPanelEditor.h"
#include "editors/CPanelTagger.h"
#include "editors/CSFXEditor.h"

#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSImageElement.h"
#include "CSSFXElement.h"
#include "CSSpeechElement.h"
#include "CSTail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Default tolerance for comparing points after float arithmetic; the resize checks widen it to
// 0.02.
constexpr float kNear = 0.01f;

// The rotation-knob and inside-point offsets in the hit cases are measured from this centre.
Point centreOf(const CSElement& e)
{
    return e.center();
}

// Captions resize freely (pictures keep their aspect ratio and a minimum side).
CSCaptionElement* addCaption(EditorTestHost& host, const Rect& frame)
{
    return host.add(new CSCaptionElement(frame));
}

Point offset(Point p, float dx, float dy) { return Point{p.x + dx, p.y + dy}; }

// Checks x and y separately, so a failure names the axis.
void expectNear(Point a, Point b, float tolerance = kNear)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// A balloon as the commands build it: its parts belong to it and to the page.
CSSpeechElement* addBalloon(EditorTestHost& host, const Rect& bubbleFrame, Point tip, CSBubble** bubble, CSTail** tail)
{
    // The speech element starts with a 10 x 10 frame. The bubble and tail are each added to the
    // page before becoming its children, and they are handed back through the out parameters so a
    // test can target a single part.
    auto* speech = host.add(new CSSpeechElement(Rect(0, 0, 10, 10)));
    *bubble = new CSBubble(bubbleFrame, speech);
    host.pageRef().addChild(*bubble);
    speech->addChild(*bubble);
    *tail = new CSTail(tip);
    host.pageRef().addChild(*tail);
    speech->addChild(*tail);
    return speech;
}

// --- Hit test ------------------------------------------------------------------------

enum class Kind { Picture, Rotated, Line, Tail, Bubble, PanelClick1, PanelClick2, Lettering, Multiple };

// One hit-test case: which element kind to build, a label for the trace, where to press, and which
// drag kind hitTest must report.
struct HitCase
{
    Kind kind;
    const char* what;
    // The page point, from the element (or the selection box for Multiple).
    std::function<Point(const CSElement&, const Rect& box, float zoom)> at;
    // One of the Drag constants, with DragNone for a press that hits nothing.
    int expected;
};

// Picture frame (100, 100, 200, 100): centre (200, 150).
const HitCase kHitCases[] = {
    {Kind::Picture, "top-left handle", [](const CSElement& e, const Rect&, float) { return e.handlePosition(0); }, DragResizeTopLeft},
    {Kind::Picture, "top handle", [](const CSElement& e, const Rect&, float) { return e.handlePosition(1); }, DragResizeTop},
    {Kind::Picture, "right handle", [](const CSElement& e, const Rect&, float) { return e.handlePosition(4); }, DragResizeRight},
    {Kind::Picture, "bottom-right handle", [](const CSElement& e, const Rect&, float) { return e.handlePosition(7); }, DragResizeBottomRight},
    {Kind::Picture, "just outside the top-left handle", [](const CSElement& e, const Rect&, float z) { return offset(e.handlePosition(0), -4.5f / z - 1.0f, 0); }, DragNone},
    {Kind::Picture, "rotation knob", [](const CSElement& e, const Rect&, float z) { return offset(centreOf(e), 20.0f / z, 0); }, DragRotate},
    {Kind::Picture, "rotation box edge", [](const CSElement& e, const Rect&, float z) { return offset(centreOf(e), 20.0f / z, 15.0f / z); }, DragRotate},
    {Kind::Picture, "beside the rotation box", [](const CSElement& e, const Rect&, float z) { return offset(centreOf(e), 28.0f / z, 0); }, DragMove},
    {Kind::Picture, "inside", [](const CSElement& e, const Rect&, float) { return offset(centreOf(e), -50, -20); }, DragMove},
    {Kind::Picture, "outside", [](const CSElement&, const Rect&, float) { return Point{40, 40}; }, DragNone},
    {Kind::Rotated, "top-left handle", [](const CSElement& e, const Rect&, float) { return e.handlePosition(0); }, DragResizeTopLeft},
    {Kind::Rotated, "bottom handle", [](const CSElement& e, const Rect&, float) { return e.handlePosition(6); }, DragResizeBottom},
    {Kind::Rotated, "bottom-right handle", [](const CSElement& e, const Rect&, float) { return e.handlePosition(7); }, DragResizeBottomRight},
    {Kind::Rotated, "rotation knob, turned with it", [](const CSElement& e, const Rect&, float z) { return e.rotationTransform(e.angle()).transformPoint(offset(centreOf(e), 20.0f / z, 0)); }, DragRotate},
    {Kind::Rotated, "where the unturned corner was", [](const CSElement&, const Rect&, float) { return Point{101, 101}; }, DragNone},
    {Kind::Line, "top-left handle moves", [](const CSElement& e, const Rect&, float) { return e.handlePosition(0); }, DragMove},
    {Kind::Line, "top-right handle resizes", [](const CSElement& e, const Rect&, float) { return e.handlePosition(2); }, DragResizeTopRight},
    {Kind::Tail, "the tip", [](const CSElement& e, const Rect&, float) { return e.frame().origin; }, DragMove},
    {Kind::Tail, "away from the tip", [](const CSElement& e, const Rect&, float) { return offset(e.frame().origin, 30, 30); }, DragNone},
    {Kind::Bubble, "no rotation knob", [](const CSElement& e, const Rect&, float z) { return offset(centreOf(e), 20.0f / z, 0); }, DragMove},
    {Kind::Bubble, "bottom-left handle", [](const CSElement& e, const Rect&, float) { return e.handlePosition(5); }, DragResizeBottomLeft},
    {Kind::PanelClick1, "a corner point", [](const CSElement& e, const Rect&, float) { return static_cast<const CSCell&>(e).editablePoints()[0]; }, DragPoint},
    {Kind::PanelClick1, "no resize handle at the top middle", [](const CSElement& e, const Rect&, float) { return offset(e.handlePosition(1), 0, 2); }, DragMove},
    {Kind::PanelClick1, "rotation knob", [](const CSElement& e, const Rect&, float z) { return offset(centreOf(e), 20.0f / z, 0); }, DragRotate},
    {Kind::PanelClick2, "the corner is a resize handle now", [](const CSElement& e, const Rect&, float) { return static_cast<const CSCell&>(e).editablePoints()[0]; }, DragResizeBottomLeft},
    {Kind::PanelClick2, "top middle resizes", [](const CSElement& e, const Rect&, float) { return offset(e.handlePosition(1), 0, 2); }, DragResizeTop},
    {Kind::Lettering, "an envelope point", [](const CSElement& e, const Rect&, float) { return static_cast<const CSSFXElement&>(e).envelope()[2]; }, DragPoint},
    {Kind::Lettering, "inside", [](const CSElement& e, const Rect&, float) { return centreOf(e); }, DragMove},
    {Kind::Multiple, "box top-left", [](const CSElement&, const Rect& b, float) { return Point{b.minX(), b.minY()}; }, DragResizeTopLeft},
    {Kind::Multiple, "box right middle", [](const CSElement&, const Rect& b, float) { return Point{b.maxX(), b.midY()}; }, DragResizeRight},
    {Kind::Multiple, "anywhere else moves", [](const CSElement&, const Rect& b, float) { return Point{b.maxX() + 40, b.maxY() + 40}; }, DragMove},
};

// Indexed by the Kind value, so the names must stay in the enum's order.
const char* kindName(Kind kind)
{
    static const char* names[] = {"picture", "picture at 30 degrees", "line", "tail", "bubble",
                                  "irregular panel, click 1", "irregular panel, click 2", "lettering", "multiple"};
    return names[int(kind)];
}

} // namespace

// Offsets written as n / z keep the same on-screen distance at both zooms. At zoom 2 the
// rotation-knob case presses (210, 150), 10 page units right of the picture's centre (200, 150),
// and the just-outside case lies 3.25 units left of handle 0 instead of 5.5.
TEST(ElementEditorHitTest, EveryKindAtZoomOneAndTwo)
{
    for (const float zoom : {1.0f, 2.0f}) {
        for (const HitCase& c : kHitCases) {
            SCOPED_TRACE(std::string(kindName(c.kind)) + ": " + c.what + " at zoom " + std::to_string(zoom));
            // Each case gets a new host, so selections and undo history never carry over between
            // cases.
            EditorTestHost host;
            host.setZoom(zoom);
            CSElement* element = nullptr;
            switch (c.kind) {
            case Kind::Picture:
            case Kind::Rotated:
                element = host.addPicture(Rect(100, 100, 200, 100));
                if (c.kind == Kind::Rotated)
                    element->setAngle(30);
                break;
            case Kind::Line:
                // A zero height makes the picture a line, on which handle 0 moves the element
                // instead of resizing it.
                element = host.addPicture(Rect(100, 100, 200, 0));
                break;
            case Kind::Tail:
            case Kind::Bubble: {
                CSBubble* bubble = nullptr;
                CSTail* tail = nullptr;
                // The tail's tip at (150, 300) is its frame origin, which the Tail cases press.
                addBalloon(host, Rect(100, 100, 200, 100), Point{150, 300}, &bubble, &tail);
                element = c.kind == Kind::Tail ? static_cast<CSElement*>(tail) : bubble;
                break;
            }
            case Kind::PanelClick1:
            case Kind::PanelClick2: {
                CSCell* panel = host.addPanel(Rect(100, 100, 200, 100));
                panel->setIrregular(true);
                // The panel gets four editable points, and the PanelClick cases press the first of
                // them.
                panel->setPointCount(4);
                element = panel;
                break;
            }
            case Kind::Lettering:
                // The lettering is built without a font and moved off the page origin.
                element = host.add(new CSSFXElement(QStringLiteral("POW"), nullptr));
                element->moveBy(Size{100, 100});
                break;
            case Kind::Multiple:
                element = host.addPicture(Rect(100, 100, 200, 100));
                // A second picture makes two page children, so selecting them all gives a multiple
                // selection.
                host.addPicture(Rect(350, 150, 50, 80));
                break;
            }
            // Selecting every page child gives the host two elements, which makes it use a
            // CMultiEditor.
            if (c.kind == Kind::Multiple)
                host.select(host.pageRef().children());
            else
                host.select({element});
            CElementEditor* editor = host.editor();
            ASSERT_NE(editor, nullptr);
            // A second click on the irregular panel switches its editor from point handles to
            // resize handles, so the corner that was DragPoint becomes DragResizeBottomLeft. The
            // assert that follows checks that the click kept the same editor.
            if (c.kind == Kind::PanelClick2)
                host.click(element->center());
            ASSERT_EQ(host.editor(), editor);
            Rect box;
            int got = 0;
            // The multi editor hit-tests page points against its selection box, while a single
            // editor gets the point converted with pageToLocal. box stays empty for single cases.
            if (auto* multi = dynamic_cast<CMultiEditor*>(editor)) {
                box = multi->selectionBox();
                got = multi->hitTest(c.at(*element, box, zoom));
            } else {
                got = editor->hitTest(element->pageToLocal(c.at(*element, box, zoom)));
            }
            EXPECT_EQ(got, c.expected);
        }
    }
}

TEST(ElementEditorHitTest, APressOnAPointHandleRemembersItsIndex)
{
    EditorTestHost host;
    CSCell* panel = host.addPanel(Rect(100, 100, 200, 100));
    panel->setIrregular(true);
    panel->setPointCount(4);
    host.select({panel});
    auto* editor = dynamic_cast<CPanelEditor*>(host.editor());
    ASSERT_NE(editor, nullptr);
    // Pressing point 2 must set DragPoint and remember index 2.
    host.press(panel->editablePoints()[2]);
    EXPECT_EQ(editor->dragKind(), DragPoint);
    EXPECT_EQ(editor->pointIndex(), 2);
    // The drag moves point 2 by (10, -5) and the release comes where the point already is, so the
    // point ends at (310, 95).
    host.drag(offset(panel->editablePoints()[2], 10, -5));
    host.release(offset(panel->editablePoints()[2], 0, 0));
    EXPECT_EQ(panel->editablePoints()[2], (Point{310, 95}));
}

// --- Rotation --------------------------------------------------------------------------

TEST(ElementEditorRotation, ShiftQuantisesToQuarterTurns)
{
    // Each angle is placed 100 units from the centre. With shift the angle rounds to a multiple of
    // 90, with exact halves going down (45 to 0, 135 to 90), and 315 and 359 wrap to 0. Without
    // shift the angle comes back within 0.01.
    const struct
    {
        float degrees;
        float quantised;
    } cases[] = {{44, 0}, {45, 0}, {46, 90}, {135, 90}, {136, 180}, {225, 180}, {226, 270}, {315, 0}, {300, 270}, {359, 0}};
    const Point centre{200, 150};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double r = c.degrees * M_PI / 180.0;
        const Point p{centre.x + float(100 * std::cos(r)), centre.y + float(100 * std::sin(r))};
        EXPECT_FLOAT_EQ(CElementEditor::rotationAngle(centre, p, true), c.quantised);
        EXPECT_NEAR(CElementEditor::rotationAngle(centre, p, false), c.degrees, 0.01);
    }
}

TEST(ElementEditorRotation, DraggingTheKnobTurnsTheElement)
{
    // Runs once without shift and once with it, each on a fresh host.
    for (const bool shift : {false, true}) {
        EditorTestHost host;
        CSImageElement* picture = host.addPicture(Rect(100, 100, 200, 100));
        host.select({picture});
        const Point c = picture->center();
        const double r = 46 * M_PI / 180.0;
        const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // The press 20 units right of the centre hits the knob. The last point lies 80 units out
        // at 46 degrees, which shift rounds to 90.
        host.gesture(offset(c, 20, 0), {offset(c, 10, 10), offset(c, float(80 * std::cos(r)), float(80 * std::sin(r)))}, mods);
        EXPECT_NEAR(picture->angle(), shift ? 90.0f : 46.0f, 0.01f);
        // One undo returns the angle to 0 and empties the stack, so the whole gesture was a single
        // step.
        host.undo().undo();
        EXPECT_EQ(picture->angle(), 0.0f);
        EXPECT_FALSE(host.undo().canUndo()) << "one gesture, one undo step";
    }
}

// --- Drags ------------------------------------------------------------------------------

TEST(ElementEditorDrag, MoveWithAndWithoutShift)
{
    EditorTestHost host;
    CSImageElement* picture = host.addPicture(Rect(100, 100, 200, 100));
    host.select({picture});
    // The move follows the total offset (30, 10) from the press, not the individual steps, so the
    // origin goes from (100, 100) to (130, 110).
    host.gesture(Point{150, 150}, {Point{170, 155}, Point{180, 160}});
    EXPECT_EQ(picture->frame().origin, (Point{130, 110}));
    // With shift only the larger component counts: (30, 10) moves x by 30, and the next gesture's
    // (5, 20) moves y by 20.
    host.gesture(Point{160, 140}, {Point{190, 150}}, Qt::ShiftModifier);
    EXPECT_EQ(picture->frame().origin, (Point{160, 110})) << "x dominates: y stays";
    host.gesture(Point{200, 150}, {Point{205, 170}}, Qt::ShiftModifier);
    EXPECT_EQ(picture->frame().origin, (Point{160, 130})) << "y dominates: x stays";
}

TEST(ElementEditorDrag, EveryResizeHandleKeepsTheOppositeHandleInPlace)
{
    for (const float angle : {0.0f, 30.0f}) {
        // Handle n is opposite handle 7 - n, so 0 pairs with 7, 1 with 6, 2 with 5 and 3 with 4.
        for (int handle = 0; handle < 8; ++handle) {
            SCOPED_TRACE("angle " + std::to_string(angle) + ", handle " + std::to_string(handle));
            EditorTestHost host;
            CSCaptionElement* picture = addCaption(host, Rect(100, 100, 200, 100));
            picture->setAngle(angle);
            host.select({picture});
            const Point grabbed = picture->handlePosition(handle);
            const Point opposite = picture->handlePosition(7 - handle);
            host.press(grabbed);
            // The resize drag kinds follow handle order, so handle n maps to DragResizeTopLeft +
            // n.
            ASSERT_EQ(host.editor()->dragKind(), DragResizeTopLeft + handle);
            // Two drag steps of one gesture, ending (15, 12) from the press.
            host.drag(offset(grabbed, 9, 6));
            host.drag(offset(grabbed, 15, 12));
            host.release(offset(grabbed, 15, 12));
            // The opposite handle must stay put within 0.02. Only the corner handles 0, 2, 5 and 7
            // must end under the pointer, since an edge handle follows the pointer on one axis
            // only.
            expectNear(picture->handlePosition(7 - handle), opposite, 0.02f);
            if (handle == 0 || handle == 2 || handle == 5 || handle == 7)
                expectNear(picture->handlePosition(handle), offset(grabbed, 15, 12), 0.02f);
            EXPECT_EQ(picture->angle(), angle);
        }
    }
}

TEST(ElementEditorDrag, ASnappedPanelCarriesItsPicturesAndClippedCaption)
{
    EditorTestHost host;
    host.setSnapping(true, 10, 3);
    CSCell* panel = host.addPanel(Rect(103, 97, 200, 150));
    CSImageElement* a = host.addPicture(Rect(110, 105, 80, 60), panel);
    CSImageElement* b = host.addPicture(Rect(200, 150, 90, 70), panel);
    auto* caption = host.add(new CSCaptionElement(Rect(120, 200, 60, 30)));
    caption->setClipSource(panel);
    // Position relative to the panel's origin. Equal values before and after mean the element
    // moved by exactly the panel's own offset.
    auto offsetOf = [&](const CSElement* e) {
        return Point{e->frame().x() - panel->frame().x(), e->frame().y() - panel->frame().y()};
    };
    const Point offA = offsetOf(a), offB = offsetOf(b), offCaption = offsetOf(caption);
    host.select({panel});
    // The pointer ends at the fractional offset (25.3, 14.1), so the panel landing on the grid
    // comes from snapping and not from the move itself.
    host.gesture(Point{250, 120}, {Point{262.1f, 126.7f}, Point{275.3f, 134.1f}});
    const Rect f = panel->frame();
    EXPECT_FLOAT_EQ(f.x() - std::floor(f.x()), 0.5f) << "the panel lies on the grid";
    EXPECT_NE(f.origin, (Point{103, 97}));
    expectNear(offsetOf(a), offA);
    expectNear(offsetOf(b), offB);
    expectNear(offsetOf(caption), offCaption);
    // One undo restores the panel, its pictures and the clipped caption together.
    host.undo().undo();
    EXPECT_FALSE(host.undo().canUndo());
    EXPECT_EQ(panel->frame(), Rect(103, 97, 200, 150));
    EXPECT_EQ(caption->frame(), Rect(120, 200, 60, 30));
    EXPECT_EQ(a->frame(), Rect(110, 105, 80, 60));
}

TEST(ElementEditorDrag, ALockedElementIgnoresTheMouseButNotTheArrowKeys)
{
    EditorTestHost host;
    CSImageElement* picture = host.addPicture(Rect(100, 100, 200, 100));
    picture->setLocked(true);
    host.select({picture});
    // The three gestures try a move, a resize from handle 7 and a rotation from the knob, and none
    // may change the locked picture.
    host.gesture(Point{150, 150}, {Point{180, 170}});
    host.gesture(picture->handlePosition(7), {offset(picture->handlePosition(7), 30, 30)});
    host.gesture(offset(picture->center(), 20, 0), {offset(picture->center(), 0, 50)});
    EXPECT_EQ(picture->frame(), Rect(100, 100, 200, 100));
    EXPECT_EQ(picture->angle(), 0.0f);
    EXPECT_FALSE(host.undo().canUndo());
    // The arrow key still moves the locked picture by one unit and reports the key as handled.
    EXPECT_TRUE(host.key(Qt::Key_Right));
    EXPECT_EQ(picture->frame(), Rect(101, 100, 200, 100));
}

TEST(ElementEditorDrag, AStepWithoutMovementDoesNothing)
{
    EditorTestHost host;
    CSImageElement* picture = host.addPicture(Rect(100, 100, 200, 100));
    host.select({picture});
    // Press, both drags and release all happen at (150, 150); with no offset there is no change
    // and no undo step.
    host.press(Point{150, 150});
    host.drag(Point{150, 150});
    host.drag(Point{150, 150});
    host.release(Point{150, 150});
    EXPECT_EQ(picture->frame(), Rect(100, 100, 200, 100));
    EXPECT_FALSE(host.undo().canUndo());
}

TEST(ElementEditorDrag, ExtremeZoomsAndFarCoordinatesStayFinite)
{
    for (const float zoom : {0.1f, 32.0f}) {
        EditorTestHost host;
        host.setZoom(zoom);
        // A zero-size picture is dragged a million units away, to a NaN x, and then ten million
        // units the other way.
        CSImageElement* picture = host.addPicture(Rect(100, 100, 0, 0));
        host.select({picture});
        host.gesture(Point{100, 100}, {Point{1.0e6f, -1.0e6f}, Point{std::nanf(""), 5}, Point{-1.0e7f, 1.0e7f}});
        const Rect f = picture->frame();
        EXPECT_TRUE(std::isfinite(f.x()) && std::isfinite(f.y()) && std::isfinite(f.width()) && std::isfinite(f.height()));
        // The frame must stay finite and within kMaxCoordinate, and the editor's bounds must stay
        // finite.
        EXPECT_LE(std::fabs(f.x()), CSElement::kMaxCoordinate);
        const Rect area = host.editor()->bounds();
        EXPECT_TRUE(std::isfinite(area.width()) && std::isfinite(area.height()));
    }
}

// --- Releases ---------------------------------------------------------------------------

namespace {

// Every element of the page tree appears once; the gesture is one undo step
// back to the XML before it and one redo to the XML after it.
void expectOneStepAndEachOnce(EditorTestHost& host, const QByteArray& before, std::initializer_list<const CSElement*> elements)
{
    for (const CSElement* e : elements)
        EXPECT_EQ(host.occurrences(e), 1);
    // The XML after the gesture is kept so redo can be checked against it.
    const QByteArray after = host.xml();
    EXPECT_NE(after, before);
    ASSERT_TRUE(host.undo().canUndo());
    host.undo().undo();
    EXPECT_EQ(host.xml(), before);
    EXPECT_FALSE(host.undo().canUndo()) << "one undo reverts the whole gesture";
    // Redo must restore exactly that XML and leave nothing further to redo.
    host.undo().redo();
    EXPECT_EQ(host.xml(), after);
    EXPECT_FALSE(host.undo().canRedo());
}

} // namespace

// The gesture ends at (150, 120), inside the panel (50, 50, 200, 150). Without Alt, the dropped
// picture replaces the old one, which leaves the tree, and takes the panel's frame.
TEST(ElementEditorRelease, APictureWithClipReplacesThePanelsPicture)
{
    EditorTestHost host;
    CSCell* panel = host.addPanel(Rect(50, 50, 200, 150));
    CSImageElement* old = host.addPicture(Rect(60, 60, 100, 80), panel);
    // A caption the panel merely clips is no content of the panel's.
    auto* caption = host.add(new CSCaptionElement(Rect(180, 60, 60, 30)));
    caption->setClipSource(panel);
    CSImageElement* dropped = host.addPicture(Rect(350, 400, 80, 60));
    const QByteArray before = host.xml();
    host.select({dropped});
    host.gesture(Point{390, 430}, {Point{300, 300}, Point{150, 120}});
    EXPECT_EQ(panel->children(), std::vector<CSElement*>{dropped});
    // The caption stays the top page child and keeps its clip source.
    EXPECT_EQ(host.pageRef().indexOfChild(caption), host.pageRef().childCount() - 1);
    EXPECT_EQ(caption->clipSource(), panel);
    EXPECT_EQ(dropped->clipSource(), panel);
    EXPECT_EQ(dropped->frame(), panel->frame());
    // After the drop, the panel is the container and the dropped picture is the single selection.
    EXPECT_EQ(host.container(), panel);
    EXPECT_EQ(host.singleSelection(), dropped);
    EXPECT_EQ(host.occurrences(old), 0);
    expectOneStepAndEachOnce(host, before, {dropped, panel, caption});
}

// Alt keeps the old picture first and insets the dropped one by a fifth of the panel's size on
// each side: 50 + 40 = 90, 50 + 30 = 80, 200 - 80 = 120, 150 - 60 = 90.
TEST(ElementEditorRelease, WithAltBothPicturesStayAndTheNewOneIsInset)
{
    EditorTestHost host;
    CSCell* panel = host.addPanel(Rect(50, 50, 200, 150));
    CSImageElement* old = host.addPicture(Rect(60, 60, 100, 80), panel);
    CSImageElement* dropped = host.addPicture(Rect(350, 400, 80, 60));
    const QByteArray before = host.xml();
    host.select({dropped});
    host.gesture(Point{390, 430}, {Point{300, 300}, Point{150, 120}}, Qt::AltModifier);
    EXPECT_EQ(panel->children(), (std::vector<CSElement*>{old, dropped}));
    EXPECT_EQ(dropped->frame(), Rect(90, 80, 120, 90));
    expectOneStepAndEachOnce(host, before, {dropped, old, panel});
}

TEST(ElementEditorRelease, APictureReleasedBackIntoItsPanelReturnsToItsIndex)
{
    EditorTestHost host;
    CSCell* panel = host.addPanel(Rect(50, 50, 300, 150));
    CSImageElement* a = host.addPicture(Rect(60, 60, 80, 60), panel);
    CSImageElement* b = host.addPicture(Rect(160, 60, 80, 60), panel);
    CSImageElement* c = host.addPicture(Rect(260, 60, 80, 60), panel);
    const QByteArray before = host.xml();
    // b is chosen inside the panel's container before it is selected for the drag.
    host.selectInContainer(b, panel);
    host.select({b});
    CElementEditor* editor = host.editor();
    host.press(Point{200, 90});
    // (200, 400) lies below the panel's bottom edge at y 200, so mid-gesture b is on the page and
    // unclipped.
    host.drag(Point{200, 400});
    EXPECT_EQ(host.container(), &host.pageRef()) << "dragged out: on the page now";
    EXPECT_EQ(b->clipSource(), nullptr);
    EXPECT_EQ(host.editor(), editor) << "the gesture keeps its editor";
    host.drag(Point{200, 100});
    // Releasing back inside at (200, 100) returns b to index 1, between a and c rather than at the
    // end, and takes it off the page.
    host.release(Point{200, 100});
    EXPECT_EQ(panel->children(), (std::vector<CSElement*>{a, b, c}));
    EXPECT_EQ(host.container(), panel);
    EXPECT_EQ(host.pageRef().indexOfChild(b), -1);
    expectOneStepAndEachOnce(host, before, {a, b, c});
}

TEST(ElementEditorRelease, FromOnePanelIntoAnotherWhileTheFirstIsTheContainer)
{
    EditorTestHost host;
    CSCell* first = host.addPanel(Rect(0, 0, 200, 200));
    CSCell* second = host.addPanel(Rect(200, 0, 200, 200));
    CSImageElement* picture = host.addPicture(Rect(50, 50, 80, 60), first);
    const QByteArray before = host.xml();
    host.selectInContainer(picture, first);
    host.select({picture});
    // The drag moves 200 to the right, taking the picture's origin from (50, 50) to (250, 50),
    // inside the second panel.
    host.gesture(Point{90, 80}, {Point{290, 80}});
    EXPECT_EQ(first->childCount(), 0);
    EXPECT_EQ(second->children(), std::vector<CSElement*>{picture});
    EXPECT_EQ(picture->clipSource(), second);
    EXPECT_EQ(host.container(), second);
    expectOneStepAndEachOnce(host, before, {picture});
}

TEST(ElementEditorRelease, DraggedOutOverEmptyPage)
{
    EditorTestHost host;
    CSCell* panel = host.addPanel(Rect(0, 0, 200, 200));
    CSImageElement* picture = host.addPicture(Rect(50, 50, 80, 60), panel);
    const QByteArray before = host.xml();
    host.selectInContainer(picture, panel);
    host.select({picture});
    // The total offset (100, 320) takes the origin from (50, 50) to (150, 370) on empty page,
    // where the picture becomes the top child.
    host.gesture(Point{90, 80}, {Point{150, 300}, Point{190, 400}});
    EXPECT_EQ(panel->childCount(), 0);
    EXPECT_EQ(host.pageRef().indexOfChild(picture), host.pageRef().childCount() - 1);
    EXPECT_EQ(picture->clipSource(), nullptr);
    EXPECT_EQ(host.container(), &host.pageRef());
    EXPECT_EQ(picture->frame().origin, (Point{150, 370}));
    expectOneStepAndEachOnce(host, before, {picture, panel});
}

// --- Multiple selection --------------------------------------------------------------------

TEST(MultiEditor, TheRightMiddleHandleChangesWidthsOnly)
{
    EditorTestHost host;
    CSCaptionElement* a = addCaption(host, Rect(100, 100, 100, 50));
    CSCaptionElement* b = addCaption(host, Rect(250, 200, 50, 100));
    host.select({a, b});
    auto* multi = dynamic_cast<CMultiEditor*>(host.editor());
    ASSERT_NE(multi, nullptr);
    // The box spans a's left edge at 100 to b's right edge at 300, a width of 200. A 100-unit pull
    // gives the factor 1.5, so the widths become 150 and 75.
    const Rect box = multi->selectionBox();
    const Point handle{box.maxX(), box.midY()};
    host.gesture(handle, {offset(handle, 50, 17), offset(handle, 100, 30)});
    // The factor uses only the horizontal offset: the 30-unit vertical movement must change no
    // height or y.
    const float factor = (box.width() + 100) / box.width();
    EXPECT_NEAR(a->frame().width(), 100 * factor, 0.05f);
    EXPECT_NEAR(b->frame().width(), 50 * factor, 0.05f);
    EXPECT_FLOAT_EQ(a->frame().height(), 50);
    EXPECT_FLOAT_EQ(b->frame().height(), 100);
    EXPECT_FLOAT_EQ(a->frame().y(), 100);
    EXPECT_FLOAT_EQ(b->frame().y(), 200);
    host.undo().undo();
    EXPECT_FALSE(host.undo().canUndo());
    EXPECT_EQ(a->frame(), Rect(100, 100, 100, 50));
    EXPECT_EQ(b->frame(), Rect(250, 200, 50, 100));
}

TEST(MultiEditor, DraggingOntoTheAnchorAndPastItKeepsSizesFinite)
{
    EditorTestHost host;
    CSCaptionElement* a = addCaption(host, Rect(100, 100, 100, 50));
    CSCaptionElement* b = addCaption(host, Rect(250, 200, 50, 100));
    host.select({a, b});
    auto* multi = dynamic_cast<CMultiEditor*>(host.editor());
    const Rect box = multi->selectionBox();
    // The bottom-right handle is dragged onto the opposite corner, past it, just beside it and
    // back again. At every step both sizes must stay finite and at least kMinResizeSide.
    const Point handle{box.maxX(), box.maxY()};
    const Point anchor{box.minX(), box.minY()};
    host.press(handle);
    for (Point p : {anchor, offset(anchor, -100, -60), offset(anchor, 1, 1), offset(anchor, 0, 30), handle}) {
        host.drag(p);
        for (const CSElement* e : {static_cast<CSElement*>(a), static_cast<CSElement*>(b)}) {
            const Rect f = e->frame();
            ASSERT_TRUE(std::isfinite(f.x()) && std::isfinite(f.width()) && std::isfinite(f.height()));
            EXPECT_GE(f.width(), CSElement::kMinResizeSide - 0.01f);
            EXPECT_GE(f.height(), CSElement::kMinResizeSide - 0.01f);
        }
    }
    // Released at the handle, the elements return to their sizes at the press: a's width 100, b's
    // height 100 and x 250.
    host.release(handle);
    // Back at the handle: back to the sizes of the press.
    EXPECT_NEAR(a->frame().width(), 100, 0.05f);
    EXPECT_NEAR(b->frame().height(), 100, 0.05f);
    EXPECT_NEAR(b->frame().x(), 250, 0.05f);
}

TEST(MultiEditor, AltTogglesAndEndsAtOneElement)
{
    EditorTestHost host;
    CSImageElement* a = host.addPicture(Rect(0, 0, 50, 50));
    CSImageElement* b = host.addPicture(Rect(100, 0, 50, 50));
    CSImageElement* c = host.addPicture(Rect(200, 0, 50, 50));
    host.select({a});
    // The Alt-click at (125, 25) hits b, which is added after a, so the selection keeps click
    // order.
    host.click(Point{125, 25}, Qt::AltModifier);
    EXPECT_EQ(host.selectedElements(), (std::vector<CSElement*>{a, b}));
    ASSERT_NE(dynamic_cast<CMultiEditor*>(host.editor()), nullptr);
    host.click(Point{225, 25}, Qt::AltModifier);
    EXPECT_EQ(host.selectedElements(), (std::vector<CSElement*>{a, b, c}));
    // Alt-clicking an element that is already selected removes it.
    host.click(Point{125, 25}, Qt::AltModifier);
    EXPECT_EQ(host.selectedElements(), (std::vector<CSElement*>{a, c}));
    CElementEditor* multi = host.editor();
    // Removing c leaves one element, so the multiple editor is replaced by a single editor on a.
    host.click(Point{225, 25}, Qt::AltModifier);
    EXPECT_EQ(host.selectedElements(), std::vector<CSElement*>{a});
    EXPECT_NE(host.editor(), multi);
    EXPECT_EQ(dynamic_cast<CMultiEditor*>(host.editor()), nullptr);
    EXPECT_EQ(host.editor()->element(), a);
    // Selection changes add no undo steps.
    EXPECT_FALSE(host.undo().canUndo());
}

TEST(MultiEditor, ASelectedPanelCarriesItsContentOnce)
{
    EditorTestHost host;
    CSCell* panel = host.addPanel(Rect(0, 0, 200, 200));
    CSImageElement* inside = host.addPicture(Rect(20, 20, 50, 50), panel);
    auto* caption = host.add(new CSCaptionElement(Rect(100, 100, 60, 30)));
    caption->setClipSource(panel);
    CSImageElement* other = host.addPicture(Rect(300, 300, 50, 50));
    // The panel, the caption clipped to it and another picture are selected; the picture inside
    // the panel is not.
    host.select({panel, caption, other});
    // The offset (10, -5) is applied once to each element. The panel's picture moves with it once,
    // and the caption moves once even though it is both selected and clipped to the panel.
    host.gesture(Point{320, 320}, {Point{330, 315}});
    EXPECT_EQ(panel->frame().origin, (Point{10, -5}));
    EXPECT_EQ(inside->frame().origin, (Point{30, 15}));
    EXPECT_EQ(caption->frame().origin, (Point{110, 95}));
    EXPECT_EQ(other->frame().origin, (Point{310, 295}));
}

TEST(MultiEditor, AnArrowKeyOnFiveElementsIsOneUndoStep)
{
    EditorTestHost host;
    std::vector<CSElement*> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(host.addPicture(Rect(float(i) * 60, 0, 50, 50)));
    host.select(five);
    // One Down press moves every y from 0 to 1, and one undo returns all five pictures.
    EXPECT_TRUE(host.key(Qt::Key_Down));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five[size_t(i)]->frame().origin, (Point{float(i) * 60, 1}));
    host.undo().undo();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five[size_t(i)]->frame().origin, (Point{float(i) * 60, 0}));
    EXPECT_FALSE(host.undo().canUndo());
}

// --- Clicks and keys ----------------------------------------------------------------------

TEST(EditorClicks, FirstClickShowsPointHandlesTheSecondResizeHandles)
{
    for (const bool lettering : {false, true}) {
        EditorTestHost host;
        CSElement* element = nullptr;
        if (lettering) {
            element = host.add(new CSSFXElement(QStringLiteral("BAM"), nullptr));
            element->moveBy(Size{100, 100});
        } else {
            auto* panel = host.addPanel(Rect(100, 100, 200, 100));
            panel->setIrregular(true);
            element = panel;
        }
        const Point inside = element->center();
        // The history is cleared first, so the final check that nothing can be undone covers only
        // the clicks.
        host.clearHistory();
        host.click(inside);
        CElementEditor* editor = host.editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->clickCount(), 1) << "the press that made the editor is no click";
        EXPECT_FALSE(editor->showsResizeHandles());
        // The second click at the same place keeps the editor and turns on its resize handles.
        host.click(inside);
        EXPECT_EQ(host.editor(), editor);
        EXPECT_EQ(editor->clickCount(), 2);
        EXPECT_TRUE(editor->showsResizeHandles());
        EXPECT_FALSE(host.undo().canUndo());
    }
}

TEST(EditorKeys, ArrowsMoveByOneAndWithShiftByTheGridInterval)
{
    EditorTestHost host;
    // With grid interval 12, plain arrows move 1 and shifted arrows move 12, so (100, 100) goes to
    // (99, 99) and then to (111, 111).
    host.setGridInterval(12);
    CSImageElement* picture = host.addPicture(Rect(100, 100, 50, 50));
    host.select({picture});
    EXPECT_TRUE(host.key(Qt::Key_Left));
    EXPECT_TRUE(host.key(Qt::Key_Up));
    EXPECT_EQ(picture->frame().origin, (Point{99, 99}));
    EXPECT_TRUE(host.key(Qt::Key_Right, Qt::ShiftModifier));
    EXPECT_TRUE(host.key(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(picture->frame().origin, (Point{111, 111}));
    // An unhandled key returns false and records nothing, leaving four undo steps, one per arrow
    // press.
    EXPECT_FALSE(host.key(Qt::Key_A));
    EXPECT_EQ(host.undo().undoCount(), 4);
}

TEST(DragSelector, TheBandSelectsWhatItMeetsAndOnlyTheVisiblePartOfClippedElements)
{
    EditorTestHost host;
    CSImageElement* a = host.addPicture(Rect(100, 100, 50, 50));
    CSImageElement* b = host.addPicture(Rect(200, 150, 50, 50));
    host.addPicture(Rect(400, 400, 50, 50));
    CSCell* panel = host.addPanel(Rect(300, 0, 100, 100));
    // Sticks out of its panel on the left: that part does not show.
    auto* caption = host.add(new CSCaptionElement(Rect(250, 20, 100, 30)));
    caption->setClipSource(panel);
    // The history is cleared so only the band's effect is counted.
    host.clearHistory();
    // The band starts where the mouse first moves to.
    host.press(Point{80, 10});
    // The band's corner is (81, 11), where the mouse first moves to.
    host.drag(Point{81, 11});
    auto* band = dynamic_cast<CDragSelector*>(host.editor());
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->changesDocument());
    // At (280, 180) the band meets a and b, giving two positions.
    host.drag(Point{280, 180});
    EXPECT_EQ(band->bandPositions().size(), 2u);
    host.drag(Point{290, 180});
    EXPECT_EQ(band->bandPositions().size(), 2u) << "the caption's hidden part is in the band";
    // At x 305 the band reaches the panel at 300 and the visible part of the caption, giving four.
    host.drag(Point{305, 180});
    EXPECT_EQ(band->bandPositions().size(), 4u) << "now the panel and the caption's visible part";
    // Shrinking back to 280 before the release leaves only a and b selected, and the band adds no
    // undo step.
    host.drag(Point{280, 180});
    host.release(Point{280, 180});
    EXPECT_EQ(host.selectedElements(), (std::vector<CSElement*>{a, b}));
    EXPECT_NE(dynamic_cast<CMultiEditor*>(host.editor()), nullptr);
    EXPECT_FALSE(host.undo().canUndo());
}

TEST(PanelTagger, NumbersThreePanelsIgnoresARepeatedClickAndEnds)
{
    EditorTestHost host;
    CSCell* p1 = host.addPanel(Rect(0, 0, 100, 100));
    CSCell* p2 = host.addPanel(Rect(100, 0, 100, 100));
    CSCell* p3 = host.addPanel(Rect(200, 0, 100, 100));
    host.startTagger();
    ASSERT_NE(dynamic_cast<CPanelTagger*>(host.editor()), nullptr);
    // (150, 50) hits p2, which is tagged 1. The repeated click on p2 and the click at (500, 500),
    // outside every panel, change nothing.
    host.click(Point{150, 50});
    host.click(Point{150, 50});
    host.click(Point{500, 500});
    // p1 is tagged 2, and numbering has not ended while p3 is still untagged.
    host.click(Point{50, 50});
    EXPECT_EQ(host.numberingEnded, 0);
    // Tagging the last panel ends numbering once, removes the editor and leaves one undo step per
    // tag.
    host.click(Point{250, 50});
    EXPECT_EQ(p2->tag(), 1);
    EXPECT_EQ(p1->tag(), 2);
    EXPECT_EQ(p3->tag(), 3);
    EXPECT_EQ(host.numberingEnded, 1);
    EXPECT_EQ(host.editor(), nullptr);
    EXPECT_EQ(host.undo().undoCount(), 3);
}

TEST(PanelTagger, APageWithoutPanelsEndsAtOnce)
{
    EditorTestHost host;
    host.addPicture(Rect(0, 0, 100, 100));
    const QByteArray before = host.xml();
    // With no panel on the page, the tagger ends at once, with no editor and no change to the XML.
    host.startTagger();
    EXPECT_EQ(host.numberingEnded, 1);
    EXPECT_EQ(host.editor(), nullptr);
    EXPECT_EQ(host.xml(), before);
}

// --- Lifetime ------------------------------------------------------------------------------

TEST(EditorLifetime, TheHostEndsTheEditorInsideEachHandler)
{
    for (const char* handler : {"mouseDown", "mouseDragged", "mouseUp", "keyDown"}) {
        for (const bool multiple : {false, true}) {
            SCOPED_TRACE(std::string(handler) + (multiple ? " (multiple)" : ""));
            EditorTestHost host;
            CSCell* panel = host.addPanel(Rect(0, 0, 200, 200));
            // The picture at (250, 50, 80, 60) lies outside the panel, which spans x 0 to 200.
            CSImageElement* picture = host.addPicture(Rect(250, 50, 80, 60));
            CSImageElement* other = host.addPicture(Rect(400, 50, 80, 60));
            host.select(multiple ? std::vector<CSElement*>{picture, other} : std::vector<CSElement*>{picture});
            bool ended = false;
            // The hook ends the current editor the first time the chosen handler runs with an
            // editor present, and ended keeps it from firing again.
            host.duringHandler = [&](const char* name) {
                if (!ended && std::string(name) == handler && host.editor()) {
                    ended = true;
                    host.endEditor(host.editor());
                }
            };
            // The press lands in the picture, the drags reach (100, 100) inside the panel, and the
            // arrow key follows, so each of the four handlers runs at least once.
            host.gesture(Point{290, 80}, {Point{200, 100}, Point{100, 100}});
            host.key(Qt::Key_Left);
            EXPECT_TRUE(ended);
            EXPECT_GE(host.editorsEnded, 1);
            // When the editor is ended in mouseDown, the replacement editor takes the same press,
            // so the drag still drops the picture into the panel.
            if (std::string(handler) == "mouseDown" && !multiple) {
                EXPECT_EQ(picture->clipSource(), panel) << "the new editor took the same press and dragged";
            }
        }
    }
}

TEST(EditorLifetime, AnEditorWithoutAPageDoesNothing)
{
    EditorTestHost host;
    CSImageElement* picture = host.addPicture(Rect(0, 0, 50, 50));
    // The editor is built directly on the host and the picture, outside any selection.
    CElementEditor editor(host, picture);
    EXPECT_FALSE(editor.hasEnded());
    // Once setEnded is called, mouseDown and keyDown return false and no handler changes the
    // frame.
    editor.setEnded();
    EXPECT_FALSE(editor.mouseDown(EditorPointerEvent{Point{10, 10}, Qt::NoModifier}));
    editor.mouseDragged(EditorPointerEvent{Point{20, 20}, Qt::NoModifier});
    editor.mouseUp(EditorPointerEvent{Point{20, 20}, Qt::NoModifier});
    EXPECT_FALSE(editor.keyDown(EditorKeyEvent{Qt::Key_Left, Qt::NoModifier}));
    EXPECT_EQ(picture->frame(), Rect(0, 0, 50, 50));
}
