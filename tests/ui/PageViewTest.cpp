// The page view in a window on the offscreen platform: gestures, keys,
// containers, zoom, drops and what is painted, with a recording delegate
// over a real comic and a recording sound player.

#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSPageView.h"
#include "CSSpeechElement.h"
#include "CSTail.h"
#include "CUndoManager.h"
#include "DragForms.h"
#include "PAImage.h"
#include "PageTemplates.h"
#include "Preferences.h"
#include "Resources.h"
#include "RecordingPageViewDelegate.h"
#include "SoundPlayer.h"
#include "TestEnvironment.h"
#include "editors/CElementEditor.h"
#include "editors/CTextEditor.h"
#include "editors/CTextView.h"

#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the real sound player so the tests can see what the view asked to hear: each play
// request is appended to a vector the fixture owns, and each stopAll bumps a counter the fixture
// owns. The fixture installs it in SetUp and removes it in TearDown, before its own vector and
// counter are destroyed.
class RecordingSoundPlayer : public SoundPlayer
{
public:
    struct Call
    {
        QString name;
        bool looping;
    };
    // Points at the fixture's own vector; the tests read it through looping() and played() and
    // empty it with sounds.clear() to look at one gesture alone.
    std::vector<Call>* calls;
    int* stops;
    RecordingSoundPlayer(std::vector<Call>* c, int* s) : calls(c), stops(s) {}
    // Only the base name is kept, so "Sounds/r drag.wav" is recorded as "r drag", which is the
    // name the tests look up; the loop flag tells a drag's running loop from a one-shot sound.
    void play(const QString& path, bool looping) override { calls->push_back({QFileInfo(path).completeBaseName(), looping}); }
    // Stops are only counted, so a test reads the count before an event and expects it to have
    // grown after.
    void stopAll() override { ++*stops; }
};

// Lets the fixture's unique_ptr release the comic through CSComic::destroy instead of delete.
struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};

// A letter page with 36-unit margins: two panels, a picture in the left
// one, a caption and a balloon of one bubble and one tail on the right.
class PageViewJourney : public testing::Test
{
protected:
    // Builds a resource folder, installs the recording player, builds the model, then shows the
    // view and waits for it to be exposed. Recorded delegate calls and sounds are cleared last, so
    // each test sees only what its own steps cause.
    void SetUp() override
    {
        // One fixed widget style, so the painted scroll bars and pixels under test do not depend
        // on the platform's default style.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Silent sound files, so that the player is asked to play them.
        const QDir root(TestEnvironment::makeTempFolder(QStringLiteral("page-view-resources")));
        root.mkpath(QStringLiteral("Sounds"));
        // The names match the ones the tests look up. The files are left empty: the recorder only
        // keeps the path it is given and never reads the file.
        for (const char* name : {"r drag", "rotate", "resizing", "r new photo", "r unclipping"}) {
            QFile wav(root.filePath(QStringLiteral("Sounds/%1.wav").arg(QLatin1String(name))));
            ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        }
        // Small indicator pictures of our own: a coloured square with a dark rim.
        root.mkpath(QStringLiteral("Images"));
        const std::pair<const char*, QRgb> indicators[] = {
            {"Indicator-node_move-blue.png", 0xFF2060FF}, {"Indicator-move-green.png", 0xFF20C040},
            {"Indicator-add_tail-orange.png", 0xFFFF9900}, {"Indicator-resizer-green.png", 0xFF20C040},
            {"Indicator-rotate-purple.png", 0xFF9040C0}};
        // Each picture is 12 by 12: a one-pixel... rather, a two-pixel rim (pixels 0–1 and 10–11)
        // in the rim colour around an 8 by 8 centre in the listed colour.
        for (const auto& [name, colour] : indicators) {
            QImage picture(12, 12, QImage::Format_ARGB32);
            picture.fill(0xFF202020);
            for (int y = 2; y < 10; ++y)
                for (int x = 2; x < 10; ++x)
                    picture.setPixel(x, y, colour);
            ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("Images/%1").arg(QLatin1String(name)))));
        }
        // Sound and image lookups now resolve inside the temporary folder; TearDown resets the
        // root to an empty string.
        setResourceRoot(root.path());
        // With the preference on, the view actually calls play, so the recorder has something to
        // record.
        setPrefBool(QStringLiteral("PlaySoundsPreference"), true);
        SoundPlayer::install(std::make_unique<RecordingSoundPlayer>(&sounds, &stops));
        // The pixel tests below rely on the 36-unit margins: they expect paper at x = -20 and the
        // surround beyond x = -36 in page coordinates.
        comic.reset(new CSComic(Size{612, 792}));
        comic->setLeftMargin(36);
        comic->setRightMargin(36);
        comic->setTopMargin(36);
        comic->setBottomMargin(36);
        page = new CSPage(comic->contentSize());
        comic->addPage(page);
        // Two 260 by 340 panels with a 20-unit gap: the left one spans x 0 to 260, the right one x
        // 280 to 540.
        left = new CSCell(Rect(0, 0, 260, 340));
        right = new CSCell(Rect(280, 0, 260, 340));
        page->addChild(left);
        page->addChild(right);
        // Clipped to the left panel and added as its child, so it is reached by double-clicking
        // into the panel rather than from the page.
        picture = new CSImageElement(Rect(20, 20, 200, 150));
        picture->setClipSource(left);
        left->addChild(picture);
        // Below both panels, which end at y 340, so a press on its centre (100, 420) lands on the
        // page and not inside a panel.
        caption = new CSCaptionElement(Rect(40, 400, 120, 40));
        page->addChild(caption);
        // Four 40 by 30 captions at x 20, 80, 140 and 200 on y 650, spanning x 20 to 240; the
        // rubber-band tests sweep across them at y 665, their mid-height.
        for (int i = 0; i < 4; ++i)
            page->addChild(new CSCaptionElement(Rect(20 + 60 * i, 650, 40, 30)));
        // The bubble and the tail are added both to the page and to this balloon, so each is a
        // page child and also a part of the balloon.
        balloon = new CSSpeechElement(Rect(0, 0, 10, 10));
        page->addChild(balloon);
        // A 120 by 70 bubble centred at (360, 455); the tail's point (330, 560) lies below it.
        bubble = new CSBubble(Rect(300, 420, 120, 70), balloon);
        page->addChild(bubble);
        balloon->addChild(bubble);
        tail = new CSTail(Point{330, 560});
        page->addChild(tail);
        balloon->addChild(tail);

        // The delegate needs both the comic and the view, so it is made after both. The view only
        // gets a raw pointer to the delegate.
        view = std::make_unique<CSPageView>();
        delegate = std::make_unique<RecordingPageViewDelegate>(*comic, *view);
        view->resize(800, 900);
        view->setDelegate(delegate.get());
        view->setPage(page);
        view->show();
        // Waiting for exposure means the viewport has been laid out and painted before any grab,
        // mapToGlobal or focus change.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->setFocus();
        // Showing the page causes delegate calls and possibly sounds of its own; clearing them
        // keeps counts such as "exactly one" about the test's steps alone.
        delegate->clearCalls();
        sounds.clear();
    }

    // The view goes first because it holds raw pointers to the delegate and to the page inside the
    // comic. The player is uninstalled before the fixture's vector and counter go away.
    void TearDown() override
    {
        view.reset();
        delegate.reset();
        comic.reset();
        SoundPlayer::install(nullptr);
        setResourceRoot(QString());
    }

    // The view scrolls, so mouse, wheel and drop events are sent to its viewport, while keys and
    // focus events go to the view itself.
    QWidget* port() const { return view->viewport(); }
    // Maps a page point to a viewport pixel, rounding to the nearest whole pixel; lround rounds
    // halves away from zero, so 100.5 becomes 101.
    QPoint at(Point page) const
    {
        const Point v = view->pageToView(page);
        return QPoint(int(std::lround(v.x)), int(std::lround(v.y)));
    }
    // Uses the rotated bounding box, so the point is the visual centre even for a rotated element;
    // for the caption (40, 400, 120, 40) it is (100, 420).
    static Point centreOf(const CSElement* e)
    {
        const Rect r = e->rotatedBounds();
        return Point{r.midX(), r.midY()};
    }
    // Matches what a real left-button drag sends: a press and each move report the left button
    // held, and a release names the left button with nothing held. A move carries no button of its
    // own.
    void mouse(QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(p), QPointF(port()->mapToGlobal(p)), button, held, mods);
        QApplication::sendEvent(port(), &event);
    }
    // Unlike mouse() with a move, no button is held, so the view sees a plain hover.
    void hover(QPoint p)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(port()->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(port(), &event);
    }
    // Moves in equal steps along the line from the press. QPoint division rounds, so 40 pixels in
    // 6 steps gives a first move of 7 pixels. With release false the gesture stays open, so a test
    // can inspect the view mid-drag.
    void dragFrom(QPoint from, QPoint to, int steps = 5, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  bool release = true)
    {
        mouse(QEvent::MouseButtonPress, from, mods);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / steps, mods);
        if (release)
            mouse(QEvent::MouseButtonRelease, to, mods);
        // Delivers work the view posted during the gesture before the test reads its state.
        QCoreApplication::processEvents();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(view.get(), &event);
        QCoreApplication::processEvents();
    }
    // True if any recorded request for that name asked to loop.
    bool looping(const QString& name) const
    {
        for (const auto& c : sounds)
            if (c.name == name && c.looping)
                return true;
        return false;
    }
    // Counts every request for that name, looping or not; each match adds a bool, 0 or 1.
    int played(const QString& name) const
    {
        int n = 0;
        for (const auto& c : sounds)
            n += c.name == name;
        return n;
    }
    // Undo and redo run through the delegate's manager, the same one the view's gestures record
    // into.
    CUndoManager& undo() { return delegate->undo(); }

    std::vector<RecordingSoundPlayer::Call> sounds;
    int stops = 0;
    std::unique_ptr<CSComic, ComicDeleter> comic;
    CSPage* page = nullptr;
    CSCell* left = nullptr;
    CSCell* right = nullptr;
    CSImageElement* picture = nullptr;
    CSCaptionElement* caption = nullptr;
    CSSpeechElement* balloon = nullptr;
    CSBubble* bubble = nullptr;
    CSTail* tail = nullptr;
    std::unique_ptr<CSPageView> view;
    std::unique_ptr<RecordingPageViewDelegate> delegate;
};

// --- Selection, containers, keys -------------------------------------------------------

TEST_F(PageViewJourney, APressSelectsTheFrontMostElementAndEscapeClearsAndNotifies)
{
    // Only the caption lies under its centre, so press and release there select it and give it an
    // editor.
    mouse(QEvent::MouseButtonPress, at(centreOf(caption)));
    mouse(QEvent::MouseButtonRelease, at(centreOf(caption)));
    EXPECT_EQ(view->singleSelection(), caption);
    EXPECT_GE(delegate->count(QStringLiteral("selectionDidChange")), 1);
    ASSERT_NE(view->editor(), nullptr);
    key(Qt::Key_Escape);
    EXPECT_TRUE(view->selectedElements().empty());
    EXPECT_EQ(view->editor(), nullptr);
    // Calls are cleared so the next check counts only the second Escape: with nothing selected it
    // still notifies the delegate exactly once.
    delegate->clearCalls();
    key(Qt::Key_Escape);
    EXPECT_EQ(delegate->count(QStringLiteral("selectionDidChange")), 1);
}

// On the page there is no container to leave, so container, selection and delegate calls all stay
// as they were.
TEST_F(PageViewJourney, KeypadEnterOnThePageDoesNothing)
{
    view->selectOnly(caption);
    delegate->clearCalls();
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view->container(), page);
    EXPECT_EQ(view->singleSelection(), caption);
    EXPECT_TRUE(delegate->calls.isEmpty());
}

TEST_F(PageViewJourney, ADoubleClickEntersAPanelAndAPressOutsideReturns)
{
    // The double-click lands inside the left panel on the picture, so the view enters the panel
    // and selects the picture.
    const QPoint inside = at(centreOf(picture));
    QTest::mouseDClick(port(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(view->container(), left);
    EXPECT_EQ(view->singleSelection(), picture);
    // Keypad Enter leaves the panel and selects it.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view->container(), page);
    EXPECT_EQ(view->singleSelection(), left);
    QTest::mouseDClick(port(), Qt::LeftButton, Qt::NoModifier, inside);
    ASSERT_EQ(view->container(), left);
    // The caption lies outside the left panel, so a press on it leaves the panel and selects the
    // caption on the page.
    mouse(QEvent::MouseButtonPress, at(centreOf(caption)));
    mouse(QEvent::MouseButtonRelease, at(centreOf(caption)));
    EXPECT_EQ(view->container(), page);
    EXPECT_EQ(view->singleSelection(), caption);
}

// After each addPosition the view holds a single selection, which is taken as the element to
// delete. The redo removes the first element again while the second is selected; the Delete that
// follows must remove only the second.
TEST_F(PageViewJourney, DeleteAfterRedoRemovesExactlyTheSelectedElement)
{
    auto children = [&] { return page->children(); };
    view->addPosition(2);
    CSElement* first = view->singleSelection();
    ASSERT_NE(first, nullptr);
    key(Qt::Key_Delete);
    EXPECT_EQ(page->indexOfChild(first), -1);
    undo().undo();
    ASSERT_GE(page->indexOfChild(first), 0);
    // Lets work posted by the undo settle before the selection is changed.
    QCoreApplication::processEvents();
    view->deselectAll();
    view->addPosition(7);
    CSElement* second = view->singleSelection();
    ASSERT_NE(second, nullptr);
    const std::vector<CSElement*> before = children();
    undo().redo();
    QCoreApplication::processEvents();
    key(Qt::Key_Delete);
    // The redo removed the first; the Delete removes the second and nothing else.
    std::vector<CSElement*> expected;
    // Built from the snapshot in its original order, so the comparison would also catch children
    // being reordered.
    for (CSElement* e : before)
        if (e != first && e != second)
            expected.push_back(e);
    EXPECT_EQ(children(), expected);
}

// --- Gestures ------------------------------------------------------------------------------

TEST_F(PageViewJourney, AMoveIsOneUndoStepAndItsLoopStopsAtRelease)
{
    const Rect before = caption->frame();
    const int undoBefore = undo().undoCount();
    // Held without a release so the running loop can be checked mid-drag.
    dragFrom(at(centreOf(caption)), at(centreOf(caption)) + QPoint(40, 30), 6, Qt::NoModifier, false);
    EXPECT_TRUE(view->isDragging());
    EXPECT_TRUE(looping(QStringLiteral("r drag")));
    const int stopsBefore = stops;
    // centreOf is read again after the move, so the release lands on the caption where it now is.
    mouse(QEvent::MouseButtonRelease, at(centreOf(caption)));
    EXPECT_GT(stops, stopsBefore);
    EXPECT_FALSE(view->isDragging());
    EXPECT_NE(caption->frame(), before);
    // No group is left open, and one undo returns both the frame and the undo count to what they
    // were, so the whole move was a single step.
    EXPECT_EQ(undo().openGroupCount(), 0);
    undo().undo();
    EXPECT_EQ(caption->frame(), before);
    EXPECT_EQ(undo().undoCount(), undoBefore);
}

TEST_F(PageViewJourney, TheScrollRangeFollowsAnElementPastThePageEdgeAndBackOnUndo)
{
    // Each case sets a zoom, a drag offset in viewport pixels and which bar to watch.
    struct Case
    {
        const char* what;
        float zoom;
        QPoint by;
        bool horizontal;
    };
    // At zoom 1 the page fits and a bar comes and goes; at zoom 2 the bar
    // is there and its range grows and shrinks.
    const Case cases[] = {
        {"past the right edge, the page fitting", 1.0f, QPoint(900, 0), true},
        {"past the bottom edge, the page scrolled", 2.0f, QPoint(0, 900), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setZoom(c.zoom);
        // Starting with nothing selected, the press in the drag selects the caption and moves it.
        view->deselectAll();
        QScrollBar* bar = c.horizontal ? view->horizontalScrollBar() : view->verticalScrollBar();
        const int range = bar->maximum();
        const Rect before = caption->frame();
        // At zoom 1 the 900-pixel drag is 900 page units, carrying the caption from x 40 to about
        // 940, past the 540-wide content; at zoom 2 the same drag is 450 units down.
        dragFrom(at(centreOf(caption)), at(centreOf(caption)) + c.by);
        ASSERT_GT(bar->maximum(), range + 100);
        const int grown = bar->maximum();

        undo().undo();
        QCoreApplication::processEvents();
        ASSERT_EQ(caption->frame(), before);
        EXPECT_EQ(bar->maximum(), range);
        // A bar is shown only when there is something to scroll, so at zoom 1 it hides again once
        // the range is back to zero.
        EXPECT_EQ(bar->isVisibleTo(view.get()), range > 0);
        // Laid out again with the bars on, the page step is still the viewport.
        EXPECT_EQ(view->horizontalScrollBar()->pageStep(), port()->width());
        EXPECT_EQ(view->verticalScrollBar()->pageStep(), port()->height());

        undo().redo();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->maximum(), grown);

        // Dragged back by hand, the range shrinks at the release.
        view->selectOnly(caption);
        // Scrolls the moved caption into view, so at() gives a point inside the viewport that can
        // be pressed.
        view->setCentre(centreOf(caption));
        dragFrom(at(centreOf(caption)), at(centreOf(caption)) - c.by);
        // Within a unit, since at() rounds to whole pixels and each way of the drag may round
        // differently.
        EXPECT_NEAR(caption->frame().x(), before.x(), 1.0f);
        EXPECT_NEAR(caption->frame().y(), before.y(), 1.0f);
        EXPECT_EQ(bar->maximum(), range);
    }
}

TEST_F(PageViewJourney, EachDragKindsLoopStopsWhenTheFocusGoesMidDrag)
{
    // The press of this drag selects the caption, which the resize below depends on.
    dragFrom(at(centreOf(caption)), at(centreOf(caption)) + QPoint(20, 0), 3, Qt::NoModifier, false);
    ASSERT_TRUE(looping(QStringLiteral("r drag")));
    const int stopsBefore = stops;
    // Losing focus mid-drag must end the gesture: the loop stops, dragging ends and no undo group
    // stays open.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view.get(), &out);
    EXPECT_GT(stops, stopsBefore);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(undo().openGroupCount(), 0);

    // A resize handle: the bottom-right corner of the selected caption.
    const Rect frame = caption->frame();
    // Cleared so looping() sees only the resize drag's sounds.
    sounds.clear();
    // The press lands on the bottom-right corner of the selected caption, where its resize handle
    // is.
    dragFrom(at(Point{frame.maxX(), frame.maxY()}), at(Point{frame.maxX(), frame.maxY()}) + QPoint(30, 30), 3,
             Qt::NoModifier, false);
    EXPECT_TRUE(looping(QStringLiteral("resizing")));
    const int stopsMid = stops;
    QFocusEvent outAgain(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view.get(), &outAgain);
    EXPECT_GT(stops, stopsMid);
    EXPECT_EQ(undo().openGroupCount(), 0);
}

TEST_F(PageViewJourney, ACtrlDragMovesACopyAndOneUndoRemovesIt)
{
    view->selectOnly(caption);
    const Rect original = caption->frame();
    const size_t count = page->children().size();
    const int undoBefore = undo().undoCount();
    // Control turns the drag into a copy: the original keeps its frame, the page gains one child
    // and the copy is left selected.
    dragFrom(at(centreOf(caption)), at(centreOf(caption)) + QPoint(60, 40), 5, Qt::ControlModifier);
    EXPECT_EQ(caption->frame(), original);
    EXPECT_EQ(page->children().size(), count + 1);
    CSElement* copy = view->singleSelection();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, caption);
    EXPECT_NE(copy->frame(), original);
    EXPECT_EQ(played(QStringLiteral("r unclipping")), 1);
    // A single undo removes the copy and restores the undo count, so the copy and its move are one
    // step.
    undo().undo();
    EXPECT_EQ(page->children().size(), count);
    EXPECT_EQ(undo().undoCount(), undoBefore);
}

// A quick flick: the first move the view hears of lies well outside the
// element pressed. The copy still follows the pointer from the press, and the
// drag selects nothing else.
TEST_F(PageViewJourney, AQuickCtrlDragMovesTheCopyByTheWholeDrag)
{
    view->selectOnly(caption);
    const Rect original = caption->frame();
    const size_t count = page->children().size();
    const QPoint from = at(centreOf(caption));
    const QPoint to = from + QPoint(0, -200);
    // With two steps the first move the view hears of is already 100 pixels above the press.
    dragFrom(from, to, 2, Qt::ControlModifier);
    EXPECT_EQ(caption->frame(), original);
    ASSERT_EQ(page->children().size(), count + 1);
    CSElement* copy = view->singleSelection();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, caption);
    // Converting both ends back to page units keeps the check independent of the zoom; the
    // half-unit tolerance covers pixel rounding.
    const Point moved = view->viewToPage(Point{float(to.x()), float(to.y())});
    const Point pressed = view->viewToPage(Point{float(from.x()), float(from.y())});
    EXPECT_NEAR(copy->frame().x(), original.x() + (moved.x - pressed.x), 0.5);
    EXPECT_NEAR(copy->frame().y(), original.y() + (moved.y - pressed.y), 0.5);
}

// The same flick on empty paper: the band reaches back to the press, so the
// row of small captions it sweeps over is selected whole.
TEST_F(PageViewJourney, AQuickRubberBandStartsWhereThePressWas)
{
    std::vector<CSElement*> row;
    // Only the four small captions have their frame at y 650; the assertion below makes sure of
    // that.
    for (CSElement* child : page->children())
        if (child->frame().y() == 650)
            row.push_back(child);
    ASSERT_EQ(row.size(), 4u);
    // From x 250, right of the last caption's edge at 240, to x 10, left of the first at 20, in
    // two steps, so the first move is already halfway along the row.
    dragFrom(at(Point{250, 665}), at(Point{10, 665}), 2);
    std::vector<CSElement*> selected = view->selectedElements();
    EXPECT_EQ(selected.size(), 4u);
    for (CSElement* caption : row)
        EXPECT_NE(std::find(selected.begin(), selected.end(), caption), selected.end());
}

// What a rubber band selects gets its editor at the release: its handles
// show, and keys act on what the user can see is selected.
TEST_F(PageViewJourney, WhatARubberBandSelectsShowsItsHandles)
{
    dragFrom(at(Point{250, 665}), at(Point{10, 665}), 5);
    ASSERT_EQ(view->selectedElements().size(), 4u);
    CElementEditor* editor = view->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->hasEnded());
    std::vector<CSElement*> edited = editor->editedElements();
    std::vector<CSElement*> selected = view->selectedElements();
    // Sorted first because the editor and the view need not list the elements in the same order.
    std::sort(edited.begin(), edited.end());
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(edited, selected);
}

TEST_F(PageViewJourney, ACtrlDragOfABubbleAddsTheCopyToItsBalloon)
{
    view->selectOnly(bubble);
    // A copy of a bubble joins the bubble's balloon, and the new sub-balloon is the one left
    // selected.
    dragFrom(at(centreOf(bubble)), at(centreOf(bubble)) + QPoint(0, -80), 4, Qt::ControlModifier);
    EXPECT_EQ(balloon->subBalloons().size(), 2u);
    EXPECT_EQ(view->singleSelection(), balloon->subBalloons().back());
}

TEST_F(PageViewJourney, ACtrlDragWithNothingSelectedIsASilentRubberBand)
{
    const size_t count = page->children().size();
    // The band spans x 10 to 200 and y 380 to 470, which encloses only the caption at (40, 400,
    // 120, 40).
    dragFrom(at(Point{10, 470}), at(Point{200, 380}), 5, Qt::ControlModifier);
    EXPECT_EQ(page->children().size(), count);
    EXPECT_EQ(played(QStringLiteral("r unclipping")), 0);
    EXPECT_EQ(view->singleSelection(), caption);
}

TEST_F(PageViewJourney, TheAddTailIndicatorAddsATailInOneUndoStep)
{
    const Rect b = bubble->frame();
    // Hovering over the bubble first, so the balloon's indicators are shown before the pointer
    // reaches one.
    hover(at(Point{b.midX(), b.midY()}));
    const Point p{b.midX() + 0.4f * (0), 0};
    (void)p;
    const Point t = tail->rotatedBounds().origin;
    // Forty per cent of the way from the tail's origin to the bubble's centre (360, 455); for an
    // origin at (330, 560) that is (342, 518).
    const Point addPoint{t.x + 0.4f * (b.midX() - t.x), t.y + 0.4f * (b.midY() - t.y)};
    // A hover at the press point, so the view's hover state is on the indicator when the press
    // arrives.
    hover(at(addPoint));
    const int undoBefore = undo().undoCount();
    mouse(QEvent::MouseButtonPress, at(addPoint));
    mouse(QEvent::MouseButtonRelease, at(addPoint));
    ASSERT_EQ(balloon->tails().size(), 2u);
    EXPECT_EQ(view->singleSelection(), balloon->tails().back());
    undo().undo();
    EXPECT_EQ(balloon->tails().size(), 1u);
    EXPECT_EQ(undo().undoCount(), undoBefore);
}

// --- Editors ending ---------------------------------------------------------------------

class FakeTextEditor : public CElementEditor
{
public:
    using CElementEditor::CElementEditor;
    // Only reports being a text editor, so zoom changes can be checked against a text editor
    // without a real text view.
    bool isTextEditor() const override { return true; }
};

TEST_F(PageViewJourney, EveryZoomChangeEndsATextEditorFirst)
{
    // Installed so beginTextEditing builds a FakeTextEditor. The factory is set through a static
    // call, so it is cleared at the end to keep it out of later tests.
    CSPageView::setTextEditorFactory(
        [](CEditorHost& host, CSElement* element) { return std::make_unique<FakeTextEditor>(host, element); });
    for (auto change : {&CSPageView::actualSize, &CSPageView::zoomIn, &CSPageView::zoomOut, &CSPageView::zoomToFit}) {
        // Reset to 2 each round, so actualSize, zoomIn and zoomOut each change the zoom from a
        // known value.
        view->setZoom(2.0f);
        view->beginTextEditing(caption);
        ASSERT_NE(view->editor(), nullptr);
        ASSERT_TRUE(view->editor()->isTextEditor());
        (view.get()->*change)();
        EXPECT_TRUE(!view->editor() || !view->editor()->isTextEditor());
    }
    CSPageView::setTextEditorFactory({});
}

// The in-place editor ended by a selection change, its window still holding
// the focus: the text goes back into the caption as one undo step when the
// editor goes, and the view carries on with the new selection.
TEST_F(PageViewJourney, TextTypedInPlaceIsWrittenBackWhenTheSelectionMovesOn)
{
    const QString before = caption->text().string();
    view->beginTextEditing(caption);
    auto* text = dynamic_cast<CTextEditor*>(view->editor());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->textView(), nullptr);
    // Typed into the editor's own text view, as a user would.
    QTest::keyClicks(text->textView(), QStringLiteral("Hello there"));
    // Moving the selection ends the text editor. Its text must then be in the caption, and the
    // view must carry on with a non-text editor on the bubble.
    view->selectOnly(bubble);
    QCoreApplication::processEvents();
    EXPECT_EQ(caption->text().string(), QStringLiteral("Hello there"));
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_FALSE(view->editor()->isTextEditor());
    EXPECT_EQ(view->singleSelection(), bubble);
    // One undo restores the caption's earlier text, so the write-back was a single step.
    undo().undo();
    EXPECT_EQ(caption->text().string(), before);
}

TEST_F(PageViewJourney, AStaleEndRequestIsIgnored)
{
    view->selectOnly(caption);
    CElementEditor* first = view->editor();
    ASSERT_NE(first, nullptr);
    // The request is posted for later, not carried out now.
    view->postEndEditor(first);
    // The editor is replaced before the request arrives.
    view->selectOnly(bubble);
    CElementEditor* second = view->editor();
    ASSERT_NE(second, nullptr);
    // Delivers the first request, which names an editor that is no longer current and so leaves
    // the second one in place.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->editor(), second);
    EXPECT_EQ(view->singleSelection(), bubble);
    // A current one does end.
    view->postEndEditor(second);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->editor(), nullptr);
}

TEST_F(PageViewJourney, ZoomStaysWithinItsLimits)
{
    // Forty steps in is more than enough to reach the upper limit, so the zoom stays at 32 however
    // far past it the calls go; likewise 0.1 at the lower end.
    for (int i = 0; i < 40; ++i)
        view->zoomIn();
    EXPECT_FLOAT_EQ(view->zoom(), 32.0f);
    for (int i = 0; i < 60; ++i)
        view->zoomOut();
    EXPECT_FLOAT_EQ(view->zoom(), 0.1f);
    // A viewport only 3 pixels wide would call for a tiny zoom to fit the page; the fit must still
    // respect the lower limit.
    view->resize(3, 800);
    view->zoomToFit();
    EXPECT_GE(view->zoom(), 0.1f);
}

TEST_F(PageViewJourney, AWheelNotchScrollsThirtyPixelsAndSmallDeltasAddUp)
{
    // At zoom 3 the vertical bar has more than 100 pixels of range, so it can move both ways from
    // 100.
    view->setZoom(3.0f);
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    // Three lines a notch; the view turns one notch, a delta of 120, into 30 pixels.
    QApplication::setWheelScrollLines(3);
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(100, 100), QPointF(port()->mapToGlobal(QPoint(100, 100))), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port(), &event);
    };
    // A negative delta scrolls down: 100 becomes 130.
    wheel(-120);
    EXPECT_EQ(bar->value(), 130);
    // Each delta of 15 is an eighth of a notch. Eight of them add up to one notch back, 100 again,
    // so the fractions must be kept between events.
    for (int i = 0; i < 8; ++i)
        wheel(15);
    EXPECT_EQ(bar->value(), 100);
}

// --- Drops ----------------------------------------------------------------------------------

class PageViewDrops : public PageViewJourney
{
protected:
    QString writePicture(const QString& name, QColor colour, QSize size = QSize(400, 300))
    {
        // Made lazily, once for each test.
        if (folder.isEmpty())
            folder = TestEnvironment::makeTempFolder(QStringLiteral("page-view-drops"));
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(folder).filePath(name);
        // EXPECT rather than ASSERT, so a failed save is reported and the path is still returned.
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Sends an enter and then a drop at the same point with the same data, and returns the action
    // the view chose.
    Qt::DropAction drop(QMimeData* data, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier,
                        Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
    {
        QDragEnterEvent enter(p, offered, data, Qt::LeftButton, mods);
        QApplication::sendEvent(port(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropEvent(QPointF(p), offered, data, Qt::LeftButton, mods);
        QApplication::sendEvent(port(), &dropEvent);
        QCoreApplication::processEvents();
        return dropEvent.dropAction();
    }
    std::vector<CSElement*> inPanel(CSElement* panel) const { return panel->children(); }
    QString folder;
};

TEST_F(PageViewDrops, TwoFilesReplaceAPanelsContentAndAltAddsThem)
{
    const QString red = writePicture(QStringLiteral("red.png"), Qt::red);
    const QString blue = writePicture(QStringLiteral("blue.png"), Qt::blue);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(red), QUrl::fromLocalFile(blue)});
    const int undoBefore = undo().undoCount();
    // Two files dropped on a panel replace its content: the picture goes and the two new pictures
    // take its place inside the left panel, which becomes the container.
    const Qt::DropAction action = drop(&data, at(centreOf(left)));
    EXPECT_EQ(action, Qt::CopyAction);
    std::vector<CSElement*> held = inPanel(left);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(std::find(held.begin(), held.end(), picture), held.end());
    EXPECT_EQ(delegate->count(QStringLiteral("registerPicture")), 2);
    EXPECT_EQ(delegate->count(QStringLiteral("closeTray")), 1);
    EXPECT_EQ(played(QStringLiteral("r new photo")), 2);
    EXPECT_EQ(view->container(), left);
    // The dropped file is still on disk afterwards.
    EXPECT_TRUE(QFileInfo::exists(red));
    // One Undo takes the whole drop back.
    undo().undo();
    EXPECT_EQ(inPanel(left), std::vector<CSElement*>{picture});
    EXPECT_EQ(undo().undoCount(), undoBefore);

    // With Alt the files are added to what the panel holds, and the picture stays first.
    drop(&data, at(centreOf(left)), Qt::AltModifier);
    held = inPanel(left);
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held.front(), picture);
    // Inset by a fifth on each side; the picture's shape then widens it about its centre.
    const Rect inset = insetRect(left->frame(), 52, 68);
    EXPECT_FLOAT_EQ(held[1]->frame().height(), inset.height());
    EXPECT_FLOAT_EQ(held[1]->frame().midX(), inset.midX());
}

TEST_F(PageViewDrops, AMoveOfferIsAnsweredWithCopyOrLink)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(writePicture(QStringLiteral("a.png"), Qt::green))});
    // The point (500, 650) is empty page. The view never answers with a move: it picks link when
    // copy is not offered, and copy when it is.
    EXPECT_EQ(drop(&data, at(Point{500, 650}), Qt::NoModifier, Qt::MoveAction | Qt::LinkAction), Qt::LinkAction);
    EXPECT_EQ(drop(&data, at(Point{500, 650}), Qt::NoModifier, Qt::MoveAction | Qt::CopyAction), Qt::CopyAction);
}

TEST_F(PageViewDrops, APictureOnThePageTakesAThirdOfItsHeightAtTheDropPoint)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(writePicture(QStringLiteral("big.png"), Qt::green, QSize(1200, 900)))});
    // (400, 600) is empty page, so the picture lands on the page rather than in a panel.
    const QPoint p = at(Point{400, 600});
    drop(&data, p);
    CSElement* placed = view->singleSelection();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(view->container(), page);
    const Point dropped = view->viewToPage(Point{float(p.x()), float(p.y())});
    EXPECT_NEAR(placed->frame().midX(), dropped.x, 0.5);
    // A third of the 792-unit page height, 264, whatever the picture's own size.
    EXPECT_NEAR(placed->frame().height(), 792.0f / 3, 0.5);
}

TEST_F(PageViewDrops, ExtendAddsABubbleToTheBalloonUnderTheDrop)
{
    QMimeData data;
    data.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(3));
    // Dropped on the bubble, item 3 adds a sub-balloon to that bubble's balloon.
    drop(&data, at(centreOf(bubble)));
    EXPECT_EQ(balloon->subBalloons().size(), 2u);
    // Or the balloon selected when the drag came in.
    view->selectOnly(bubble);
    // Dropped on empty page, the item still goes to the balloon that was selected when the drag
    // came in.
    drop(&data, at(Point{500, 650}));
    EXPECT_EQ(balloon->subBalloons().size(), 3u);
}

TEST_F(PageViewDrops, PaletteItemsAndBadForms)
{
    QMimeData balloonItem;
    balloonItem.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(12));
    drop(&balloonItem, at(Point{450, 650}));
    // Item 12 is reported to the delegate as "newBalloon 2".
    EXPECT_EQ(delegate->count(QStringLiteral("newBalloon 2")), 1);
    // The insertion point is the drop point converted to page units and snapped.
    EXPECT_EQ(view->insertionPoint(), view->snapPoint(view->viewToPage(Point{float(at(Point{450, 650}).x()),
                                                                             float(at(Point{450, 650}).y())})));
    const size_t count = page->children().size();
    QMimeData shortItem;
    // A two-byte payload and an unfinished template must add nothing to the page and start no new
    // page.
    shortItem.setData(QString::fromLatin1(DragForms::kElementForm), QByteArray("\x01\x00", 2));
    drop(&shortItem, at(Point{450, 650}));
    QMimeData badTemplate;
    badTemplate.setData(QString::fromLatin1(DragForms::kPageTemplateForm), QByteArray("<plist><dict>"));
    drop(&badTemplate, at(Point{450, 650}));
    EXPECT_EQ(page->children().size(), count);
    EXPECT_EQ(delegate->count(QStringLiteral("addPageFromTemplate")), 0);
}

// --- Pixels -----------------------------------------------------------------------------------

// The pixel at a logical point, plus an offset in device pixels.
QRgb pixel(const QImage& image, QPoint p, QPoint device = QPoint())
{
    // Converts the logical point to device pixels: with a ratio of 2, (10, 5) becomes (20, 10),
    // and then the device offset is added.
    const qreal ratio = image.devicePixelRatio();
    const QPoint at(int(std::lround(p.x() * ratio)) + device.x(), int(std::lround(p.y() * ratio)) + device.y());
    // Alpha is forced to opaque, so results compare with the opaque constants in the tests
    // whatever alpha the grab holds.
    return image.pixel(at) | 0xFF000000u;
}

TEST_F(PageViewJourney, TheSurroundAndThePageShadow)
{
    view->setZoom(1.0f);
    QCoreApplication::processEvents();
    const QImage shot = port()->grab().toImage();
    auto px = [&](Point p) { return pixel(shot, at(p)); };
    // Forty and thirty units beyond the sheet's top-left corner, away from the shadow: plain
    // surround.
    EXPECT_EQ(px(Point{-36 - 40, -36 - 30}), 0xFF909090u);
    // The shadow darkens the surround just outside the sheet.
    const QRgb nearEdge = px(Point{-36 - 2, 300});
    // Two units outside the sheet's left edge the shadow makes the surround darker.
    EXPECT_LT(qGray(nearEdge), 0x90);
    EXPECT_EQ(px(Point{-36 - 30, 300}), 0xFF909090u);
    // The sheet itself is the paper colour.
    EXPECT_EQ(px(Point{-20, 300}), 0xFFFFFFFFu);
}

// With a 10-unit interval and the grid shown, a grid column is painted as a dash pattern.
TEST_F(PageViewJourney, TheGridsDashesAndTheCornerMarks)
{
    comic->setShowsGrid(true);
    comic->setGridInterval(10);
    view->setZoom(1.0f);
    view->viewport()->update();
    QCoreApplication::processEvents();
    const QImage shot = port()->grab().toImage();
    const Point origin = view->gridOrigin();
    // Down a grid column inside an empty stretch of the page: the column
    // repeats every 3 units, light and dark.
    const int ratio = int(std::lround(shot.devicePixelRatio()));
    // The fifth column from the grid origin, half a unit over to land on the pixel, at y 690:
    // below the row of small captions, which ends at 680, and inside the 720-unit content.
    const QPoint top = at(Point{origin.x + 0.5f + 10 * 5, 690});
    bool found = false;
    // Searches a pixel or so either side, since the line may fall on a neighbouring device pixel
    // after rounding.
    for (int dx = -ratio; dx <= ratio && !found; ++dx) {
        bool periodic = true;
        int light = 0;
        int dark = 0;
        // Eighteen units down, each pixel must match the one 3 units further on, and both light
        // and dark pixels must occur, so a blank column or a solid one fails.
        for (int y = 0; y < 18 * ratio; ++y) {
            const int grey = qGray(pixel(shot, top, QPoint(dx, y)));
            periodic = periodic && grey == qGray(pixel(shot, top, QPoint(dx, y + 3 * ratio)));
            light += grey >= 0xF8;
            dark += grey < 0xE0;
        }
        found = periodic && light > 0 && dark > 0;
    }
    EXPECT_TRUE(found);
    // The top-left corner mark, in the margin.
    EXPECT_LT(qGray(pixel(shot, at(Point{-20, -5}))), 0xE0);
    EXPECT_EQ(pixel(shot, at(Point{-20, -20})), 0xFFFFFFFFu);
}

TEST_F(PageViewJourney, GuidesAndMarkersShowDuringADragOnly)
{
    comic->setShowsAlignmentGuides(true);
    // Drag the caption so that its left edge meets the picture's and its
    // bottom crosses the content edge.
    const QPoint from = at(centreOf(caption));
    // At zoom 1, 320 pixels takes the caption's bottom from 440 to 760, past the content's bottom
    // edge at 720; the drag is left open.
    dragFrom(from, from + QPoint(0, 320), 8, Qt::NoModifier, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->edgeFlags()[3]);
    QImage during = port()->grab().toImage();
    // On the content's bottom edge, to the right of the caption.
    const QPoint bottomEdge = at(Point{500, 720});
    auto reddish = [&](const QImage& image) {
        const int ratio = int(std::lround(image.devicePixelRatio()));
        // Looks a few device pixels around that point for one whose red exceeds its green by more
        // than 60.
        for (int y = -2 * ratio; y <= ratio; ++y)
            for (int x = -6 * ratio; x <= 6 * ratio; ++x) {
                const QRgb p = pixel(image, bottomEdge, QPoint(x, y));
                if (qRed(p) - qGreen(p) > 60)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(reddish(during));
    EXPECT_TRUE(view->guides().any());
    // After release the edge flag, the guides and the red marker must all be gone.
    mouse(QEvent::MouseButtonRelease, from + QPoint(0, 320));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->edgeFlags()[3]);
    EXPECT_FALSE(view->guides().any());
    EXPECT_FALSE(reddish(port()->grab().toImage()));
}

// What partial repaints left in the backing store equals a fresh paint.
TEST_F(PageViewJourney, PartialRepaintsLeaveTheSamePixelsAsAFreshPaint)
{
    // grabWindow on the offscreen platform returns logical size, which could not be compared pixel
    // for pixel with a grab at another ratio.
    if (view->devicePixelRatioF() != 1.0)
        GTEST_SKIP() << "the offscreen screen grabs its windows at logical size";
    auto same = [&](const char* step) {
        QCoreApplication::processEvents();
        // What the backing store holds after the partial repaints, set against a grab that paints
        // the whole view afresh.
        const QImage stored = view->screen()->grabWindow(view->winId()).toImage();
        const QImage fresh = view->grab().toImage();
        ASSERT_EQ(stored.size(), fresh.size()) << step;
        // A path cut by the surface edge at another place rounds one level
        // differently; anything more is a stale pixel.
        const QImage a = stored.convertToFormat(QImage::Format_RGB32);
        const QImage b = fresh.convertToFormat(QImage::Format_RGB32);
        int off = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                // A pixel counts as stale when any channel differs by more than one level.
                off += std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                       || std::abs(qBlue(p) - qBlue(q)) > 1;
            }
        EXPECT_EQ(off, 0) << step;
    };
    const QPoint from = at(centreOf(caption));
    mouse(QEvent::MouseButtonPress, from);
    // Thirty small moves, each followed by processEvents, so each move is repainted on its own
    // before the next.
    for (int i = 1; i <= 30; ++i) {
        mouse(QEvent::MouseMove, from + QPoint(i * 3, i * 2));
        QCoreApplication::processEvents();
    }
    mouse(QEvent::MouseButtonRelease, from + QPoint(90, 60));
    same("drag");
    view->setZoom(3.0f);
    QCoreApplication::processEvents();
    for (int i = 0; i < 4; ++i) {
        QWheelEvent event(QPointF(100, 100), QPointF(port()->mapToGlobal(QPoint(100, 100))), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port(), &event);
        QCoreApplication::processEvents();
    }
    same("wheel");
    view->setZoom(1.0f);
    QCoreApplication::processEvents();
    hover(at(centreOf(bubble)));
    hover(at(Point{500, 700}));
    same("hover");
    view->selectOnly(caption);
    // A nudge of the selected caption by the Right arrow key, which the next step undoes.
    key(Qt::Key_Right);
    same("nudge");
    undo().undo();
    same("undo");
    view->zoomIn();
    same("zoom");
}

} // namespace

namespace {

TEST_F(PageViewJourney, BalloonsAddedLaterGetHoverRecordsAndDeletedOnesLoseThem)
{
    // A balloon made after the view has shown the page, to check that hover records cover it too.
    auto* later = new CSSpeechElement(Rect(0, 0, 10, 10));
    page->addChild(later);
    auto* part = new CSBubble(Rect(100, 500, 80, 50), later);
    page->addChild(part);
    later->addChild(part);
    // Far from anything painted so far: the records come from the page.
    hover(at(Point{140, 525}));
    // Gives 0 for no record, 1 for a record not hovered, 2 for a hovered one.
    auto recorded = [&](CSElement* e) {
        for (const auto& r : view->hoverRecords())
            if (r.element == e)
                return r.hovered ? 2 : 1;
        return 0;
    };
    EXPECT_EQ(recorded(later), 2);
    EXPECT_EQ(recorded(balloon), 1);
    page->removeChild(part);
    page->removeChild(later);
    // Once the balloon and its bubble are removed from the page, its record is gone.
    EXPECT_EQ(recorded(later), 0);
}

TEST_F(PageViewJourney, TheFirstPageIsNeverNumberedAndLaterPagesAre)
{
    auto* second = new CSPage(comic->contentSize());
    comic->addPage(second);
    page->setBoolAttribute(true, QStringLiteral("Page.DrawNumber"));
    second->setBoolAttribute(true, QStringLiteral("Page.DrawNumber"));
    // Shows the page as the given 1-based number and counts dark pixels inside its number box,
    // leaving out a unit along each side. currentPage takes the zero-based index, hence number -
    // 1.
    auto inkIn = [&](CSPage* shown, int number) {
        delegate->currentPage = number - 1;
        view->setPage(shown);
        QCoreApplication::processEvents();
        const Rect box = shown->pageNumberBox(comic->stylesheet(), number);
        EXPECT_GT(box.width(), 0);
        const QImage shot = port()->grab().toImage();
        int ink = 0;
        for (float y = box.minY() + 1; y < box.maxY() - 1; y += 1)
            for (float x = box.minX() + 1; x < box.maxX() - 1; x += 1)
                ink += qGray(pixel(shot, at(Point{x, y}))) < 0xC0;
        return ink;
    };
    EXPECT_GT(inkIn(second, 2), 0);
    // The first page asks for its number too, yet no ink may appear there.
    EXPECT_EQ(inkIn(page, 1), 0);
}

} // namespace

namespace {

TEST_F(PageViewDrops, ADragThatLeavesPutsTheSelectionBack)
{
    view->selectOnly(caption);
    QMimeData item;
    item.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(1));
    // Only an enter is sent, no drop. While the palette item hovers over the view the selection is
    // cleared; the leave must bring back the caption.
    QDragEnterEvent enter(at(Point{500, 650}), Qt::CopyAction, &item, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view->selectedElements().empty());
    QDragLeaveEvent leave;
    QApplication::sendEvent(port(), &leave);
    EXPECT_EQ(view->singleSelection(), caption);
}

TEST_F(PageViewDrops, ATemplateFillsAnEmptyPageAndAddsAPageOtherwise)
{
    // A template made from the current page, which holds panels and so is not empty.
    RefPtr<NSDictionary> pageTemplate(PageTemplates::templateFromPage(*page));
    QMimeData data;
    data.setData(QString::fromLatin1(DragForms::kPageTemplateForm), DragForms::encodePageTemplate(*pageTemplate));
    // Dropped on a page with content, the template asks the delegate for a new page.
    drop(&data, at(Point{300, 300}));
    EXPECT_EQ(delegate->count(QStringLiteral("addPageFromTemplate")), 1);
    auto* empty = new CSPage(comic->contentSize());
    comic->addPage(empty);
    // The empty page is shown as the second page, index 1.
    delegate->currentPage = 1;
    view->setPage(empty);
    // Dropped on the empty page, the template fills it with as many panels as the source has.
    drop(&data, at(Point{300, 300}));
    EXPECT_EQ(empty->panels().size(), page->panels().size());
    EXPECT_EQ(delegate->count(QStringLiteral("pageDidChangeContent")), 1);
    // Twice in total: once for each drop.
    EXPECT_EQ(delegate->count(QStringLiteral("closeTray")), 2);
}

} // namespace

namespace {

TEST_F(PageViewJourney, APictureIsDrawnFastWhileResizedAndProperlyAfter)
{
    // Work inside the panel, where the picture is selectable.
    QTest::mouseDClick(port(), Qt::LeftButton, Qt::NoModifier, at(centreOf(picture)));
    ASSERT_EQ(view->singleSelection(), picture);
    const Rect frame = picture->frame();
    const QPoint corner = at(Point{frame.maxX(), frame.maxY()});
    // The bottom-right corner handle is dragged inward and held, so the resize is still running
    // when the flag is read.
    dragFrom(corner, corner + QPoint(-20, -15), 3, Qt::NoModifier, false);
    EXPECT_TRUE(CSImageElement::isFastDrawing());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view.get(), &out);
    // Focus loss ends the resize and with it the fast drawing, while the frame keeps the size it
    // was dragged to.
    EXPECT_FALSE(CSImageElement::isFastDrawing());
    EXPECT_NE(picture->frame(), frame);
}

} // namespace
