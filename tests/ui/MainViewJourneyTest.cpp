// The main view driven as a person would: through its commands, with the
// stand-in library and inspector, a recording sound player and answers to
// its questions given by the test.

#include "mainview/CPaneloraView.h"
#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSSFXElement.h"
#include "CSSpeechElement.h"
#include "CSComic.h"
#include "CSPage.h"
#include "CSStylesheet.h"
#include "CSTail.h"
#include "mainview/CommandSet.h"
#include "mainview/CSPageIconView.h"
#include "DocumentPackage.h"
#include "mainview/GSImageBrowser.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "NSDictionary.h"
#include "PAFont.h"
#include "PageTemplates.h"
#include "mainview/PlainDetailsPanel.h"
#include "mainview/PlainLibraryPanel.h"
#include "mainview/PlainToolbarStrip.h"
#include "Preferences.h"
#include "Resources.h"
#include "SmallDisk.h"
#include "SoundPlayer.h"
#include "TestEnvironment.h"
#include "dialogs/CGridPageDialog.h"
#include "dialogs/CGridSpacingDialog.h"
#include "dialogs/CPageFormatDialog.h"
#include "dialogs/CNewLetteringDialog.h"
#include "editors/CElementEditor.h"
#include "editors/CTextEditor.h"
#include "editors/CTextView.h"
#include "pageview/DragForms.h"
#include "editors/CommandIds.h"
#include "pageview/CSPageView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QMimeData>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Records the base name of every sound file played into the caller's list, so tests check sounds
// by name, such as "r tray open". completeBaseName drops only the last extension. Nothing is ever
// played, and stopAll has nothing to stop.
class RecordingSoundPlayer : public SoundPlayer
{
public:
    explicit RecordingSoundPlayer(QStringList* played) : m_played(played) {}
    void play(const QString& path, bool) override { *m_played << QFileInfo(path).completeBaseName(); }
    void stopAll() override {}

private:
    // Not owned. It points at the fixture's sounds list, and TearDown uninstalls the player before
    // that list goes away.
    QStringList* m_played;
};

// Each test gets a shown 1040 by 732 view with recording sounds and scripted prompts. attachComic
// then gives it a document. The view and document are held by pointer so TearDown can choose their
// order of destruction.
class MainViewJourney : public testing::Test
{
protected:
    void SetUp() override
    {
        initializeResources();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Both preferences are forced so earlier runs cannot change the outcome. Sounds must play
        // to be recorded, and the toolbar test expects the page view at y 55 with the toolbar
        // shown.
        setPrefBool(QStringLiteral("PlaySoundsPreference"), true);
        setPrefBool(QStringLiteral("ToolbarHidden"), false);
        // Installed before the view is created, so the view's sounds go to this recorder from the
        // start.
        SoundPlayer::install(std::make_unique<RecordingSoundPlayer>(&sounds));
        document = std::make_unique<DocumentPackage>();
        view = std::make_unique<CPaneloraView>();
        CPaneloraView::Prompts prompts;
        // The reply is read from `answer` each time a question comes, so a test sets `answer`
        // before running the command. Every question's text is kept in order.
        prompts.ask = [this](const QString& text) {
            questions << text;
            return answer;
        };
        prompts.reportError = [this](const QString& text) { errors << text; };
        // The file dialog is replaced by whatever path the test put in chosenFile; the other
        // arguments are ignored.
        prompts.chooseFile = [this](bool, const QString&, const QString&, const QString&) { return chosenFile; };
        view->setPrompts(prompts);
        view->resize(1040, 732);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void TearDown() override
    {
        // The view is attached to the document, so it is destroyed first. The sound player is
        // removed only after the view, which may still play sounds. The toolbar preference is
        // reset because the toolbar command stores it.
        view.reset();
        document.reset();
        SoundPlayer::install(nullptr);
        setPrefBool(QStringLiteral("ToolbarHidden"), false);
    }

    // A letter comic of `pages` pages, each with one caption, attached.
    CSComic* attachComic(int pages)
    {
        // Every page gets the comic's content size and one caption moved 10 units right per page:
        // pages 0, 1 and 2 have captions at x 20, 30 and 40.
        auto* comic = new CSComic(Size{612, 792});
        for (int i = 0; i < pages; ++i) {
            auto* page = new CSPage(comic->contentSize());
            page->addChild(new CSCaptionElement(Rect(20 + 10 * i, 20, 120, 40)));
            comic->addPage(page);
        }
        document->setComic(comic);
        view->attach(*document);
        // Sounds from attaching are dropped, so a test sees only the sounds of its own commands.
        sounds.clear();
        return comic;
    }

    // Enabled states are computed in an update pass, so one is forced before the action is read.
    bool enabled(int id)
    {
        view->commands().updateNow();
        return view->commands().action(id)->isEnabled();
    }

    // The tray test shows this can return true even when the command changes nothing. Tests
    // therefore check effects, not just this result.
    bool run(int id) { return view->commands().run(id); }

    // Runs a command that opens a modal dialog of type D, which `answer`
    // fills in and closes; false when the dialog never came.
    template <class D>
    bool runWithDialog(int id, const std::function<void(D&)>& answer)
    {
        // The zero-delay timer fires inside the modal dialog's own event loop, while run is still
        // blocked. `answer` must close the dialog, or run never returns. seen stays false when no
        // modal dialog of type D was active at that moment.
        bool seen = false;
        QTimer::singleShot(0, view.get(), [&seen, &answer] {
            if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
                seen = true;
                answer(*dialog);
            }
        });
        return run(id) && seen;
    }

    CSPage* shownPage() const { return view->pageView()->page(); }

    // A drop of the data at a point of the widget; whether it was taken.
    static bool drop(QWidget* target, const QMimeData& data, QPoint at)
    {
        // The enter event is sent first: a widget that refuses it never gets the drop. Both events
        // offer copy and move with the left button and no modifiers.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    // A palette item dropped on the page at a page point.
    bool dropItem(int item, Point at)
    {
        QMimeData data;
        // The page point is turned into viewport coordinates by pageToView and truncated to whole
        // pixels. For example, page point (300, 400) at zoom 1 with no scroll or offset stays
        // (300, 400).
        data.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(item));
        const Point v = view->pageView()->pageToView(at);
        return drop(view->pageView()->viewport(), data, QPoint(int(v.x), int(v.y)));
    }

    std::unique_ptr<DocumentPackage> document;
    std::unique_ptr<CPaneloraView> view;
    QStringList sounds;
    QStringList questions;
    QStringList errors;
    // Questions are answered yes unless a test says otherwise.
    bool answer = true;
    QString chosenFile;
};

TEST_F(MainViewJourney, AnEmptyComicHasOnlyNewPageEnabled)
{
    attachComic(0);
    // Every known command id is checked, and each one except New Page must be disabled.
    for (int id : CommandSet::commandIds())
        EXPECT_EQ(enabled(id), id == ID_NEW_PAGE) << "command " << id;
    EXPECT_EQ(shownPage(), nullptr);
    // With no pages, the current page index is -1.
    EXPECT_EQ(view->currentPage(), -1);
    EXPECT_TRUE(view->isUnused());
}

TEST_F(MainViewJourney, NewPageShowsPageOneOpensTheTrayAndPlaysItsSound)
{
    CSComic* comic = attachComic(0);
    // The spy is made before the command, so it counts exactly the one change from unmodified to
    // modified.
    QSignalSpy modified(view.get(), &CPaneloraView::modifiedChanged);
    ASSERT_TRUE(run(ID_NEW_PAGE));
    ASSERT_EQ(comic->pageCount(), 1);
    EXPECT_EQ(shownPage(), comic->pageAt(0));
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(view->pagePane()->selectedIndex(), 0);
    EXPECT_EQ(view->itemCount(*view->pagePane()), 1);
    // The label is the localized word, a space and the one-based page number: index 0 gives "Page
    // 1".
    EXPECT_EQ(view->itemLabel(*view->pagePane(), 0), localizedString(u"Page"_key) + QStringLiteral(" 1"));
    EXPECT_FALSE(view->itemPicture(*view->pagePane(), 0).isNull()) << "the new page has its thumbnail";
    EXPECT_TRUE(sounds.contains(QStringLiteral("r new page")));
    EXPECT_TRUE(sounds.contains(QStringLiteral("r tray open")));
    auto* library = dynamic_cast<PlainLibraryPanel*>(view->libraryPanel());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->preparedCount(), 1);
    // The tray opens over later timer ticks, so the state is polled for up to five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view->trayState(), LibraryPanel::TrayState::Open, 5000);
    EXPECT_FALSE(view->isTrayTimerRunning());
    // A movement's first step is 0.01 whatever the clock says. Later steps are the milliseconds
    // elapsed divided by 1000, as the clock-driven tray test shows.
    EXPECT_DOUBLE_EQ(library->lastStep(), 0.01) << "the first step of a movement";
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(modified.count(), 1);
    EXPECT_TRUE(enabled(ID_DELETE_PAGE));
}

TEST_F(MainViewJourney, TheFirstPageOfAnEmptyComicIsShownWhole)
{
    attachComic(0);
    // A zoom of 2 is set first, so the check shows the new page is fitted anyway and not left at
    // the old zoom.
    view->pageView()->setZoom(2.0f);
    ASSERT_TRUE(run(ID_NEW_PAGE));
    const float shownAt = view->pageView()->zoom();
    EXPECT_EQ(view->pageView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->pageView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Fitting again must leave the zoom unchanged, which shows the first fit was already complete.
    view->pageView()->zoomToFit();
    EXPECT_FLOAT_EQ(shownAt, view->pageView()->zoom()) << "a second fit finds it fitted";
}

TEST_F(MainViewJourney, DeletingTheLastOfThreePagesShowsPageTwo)
{
    CSComic* comic = attachComic(3);
    // Two steps forward from page index 0 reach index 2, the last.
    ASSERT_TRUE(run(ID_NEXT_PAGE));
    ASSERT_TRUE(run(ID_NEXT_PAGE));
    ASSERT_EQ(view->currentPage(), 2);
    ASSERT_TRUE(run(ID_DELETE_PAGE));
    // Exactly one question is asked, the delete confirmation.
    EXPECT_EQ(questions, QStringList{localizedString(u"SureDeletePage"_key)});
    ASSERT_EQ(comic->pageCount(), 2);
    // Removing index 2 of three leaves two pages, and the view moves to the new last index, 1.
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(shownPage(), comic->pageAt(1));
    EXPECT_EQ(view->pagePane()->selectedIndex(), 1);
}

TEST_F(MainViewJourney, NoAnswerKeepsThePage)
{
    CSComic* comic = attachComic(2);
    // A "no" leaves the pages and the modified flag untouched.
    answer = false;
    ASSERT_TRUE(run(ID_DELETE_PAGE));
    EXPECT_EQ(comic->pageCount(), 2);
    EXPECT_FALSE(document->isModified());
}

TEST_F(MainViewJourney, DeletingTheOnlyPageThenUndoBringsItBack)
{
    CSComic* comic = attachComic(1);
    CSPage* only = comic->pageAt(0);
    ASSERT_TRUE(run(ID_DELETE_PAGE));
    EXPECT_EQ(comic->pageCount(), 0);
    EXPECT_EQ(shownPage(), nullptr);
    EXPECT_EQ(view->currentPage(), -1);
    // Undo does not need pages.
    ASSERT_TRUE(enabled(ID_EDIT_UNDO));
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    ASSERT_EQ(comic->pageCount(), 1);
    // Undo puts back the same page object, not a copy.
    EXPECT_EQ(comic->pageAt(0), only);
    EXPECT_EQ(shownPage(), only);
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(view->pagePane()->selectedIndex(), 0);
}

// After the first page's deletion is undone, the page shown is the second:
// Delete page removes that one, not the page at the old index.
TEST_F(MainViewJourney, AfterUndoingTheFirstPagesDeletionDeletePageRemovesTheShownPage)
{
    // After the first page is deleted, the second is shown at index 0. Undo reinserts the first at
    // index 0, which pushes the shown page to index 1. The next delete must act on the shown page,
    // not on index 1's old occupant.
    CSComic* comic = attachComic(3);
    CSPage* first = comic->pageAt(0);
    CSPage* second = comic->pageAt(1);
    CSPage* third = comic->pageAt(2);
    ASSERT_TRUE(run(ID_DELETE_PAGE));
    ASSERT_EQ(shownPage(), second);
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    ASSERT_EQ(comic->pageAt(0), first);
    EXPECT_EQ(shownPage(), second);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(view->pagePane()->selectedIndex(), 1);
    ASSERT_TRUE(run(ID_DELETE_PAGE));
    ASSERT_EQ(comic->pageCount(), 2);
    EXPECT_EQ(comic->pageAt(0), first);
    EXPECT_EQ(comic->pageAt(1), third);
    EXPECT_EQ(shownPage(), third);
}

// Undo and redo change the comic: after a save they make it modified again.
// Redo clears the selection, which may name what it removes.
TEST_F(MainViewJourney, UndoAndRedoMarkModifiedAndRedoClearsTheSelection)
{
    CSComic* comic = attachComic(2);
    ASSERT_TRUE(run(ID_DELETE_PAGE));
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    // Clearing the flag stands for a save, so each of Redo and Undo must set it again by itself.
    document->setModified(false);
    QSignalSpy modified(view.get(), &CPaneloraView::modifiedChanged);
    ASSERT_TRUE(run(ID_EDIT_REDO));
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(modified.count(), 1);

    document->setModified(false);
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_TRUE(document->isModified());
    ASSERT_EQ(comic->pageCount(), 2);

    view->showPage(0);
    CSPage* page = comic->pageAt(0);
    CSElement* caption = page->children().front();
    // The caption is removed directly, outside any command, but inside an undo group so that the
    // removal becomes one undo step.
    document->undoManager().beginGroup();
    page->removeChild(caption);
    document->undoManager().endGroup();
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    // Undo brought the caption back, and it is selected so that Redo, which removes it again, must
    // also drop it from the selection.
    view->pageView()->selectOnly(caption);
    ASSERT_EQ(view->pageView()->selectedElements().size(), 1u);
    ASSERT_TRUE(run(ID_EDIT_REDO));
    EXPECT_TRUE(view->pageView()->selectedElements().empty());
}

TEST_F(MainViewJourney, APaneDropMovesAPageAndAnotherDocumentsPagesAreRefused)
{
    CSComic* comic = attachComic(3);
    CSPage* first = comic->pageAt(0);
    CSPage* second = comic->pageAt(1);
    CSPage* third = comic->pageAt(2);
    GSImageBrowser* pane = view->pagePane();
    // Page 0 may be dragged, and only as a move.
    ASSERT_EQ(view->dragEffects(*pane, 0), GSIBProxy::MoveDrag);
    QMimeData dragged;
    view->writeDragData(*pane, 0, dragged);
    // The drop point is the centre of the third cell in the pane's layout at its current scroll
    // position.
    const QPoint onLast = pane->layout().cellRect(2, pane->scrollPosition()).center();

    QMimeData foreign;
    // Page numbers tagged with a freshly made id stand for another document's pages. Each of
    // dropEffect, a real drop and acceptDrop must refuse them.
    foreign.setData(QString::fromLatin1(DragForms::kPageNumbersForm), DragForms::encodePageNumbers(QUuid::createUuid(), {0}));
    EXPECT_EQ(view->dropEffect(*pane, foreign), GSIBProxy::NoDrag);
    EXPECT_FALSE(drop(pane->viewport(), foreign, onLast));
    EXPECT_FALSE(view->acceptDrop(*pane, foreign, 2));
    ASSERT_EQ(comic->pageAt(0), first) << "another document's page numbers move nothing";

    // The shown page keeps its place on the screen but not its number.
    QCoreApplication::processEvents();
    CSPageView* pageView = view->pageView();
    // Handles pending events first, so queued repaints are counted, then returns how many paints
    // happened since `before`.
    const auto paintedSince = [pageView](int before) {
        QCoreApplication::processEvents();
        return pageView->paintCount() - before;
    };
    int paints = pageView->paintCount();
    // Moving page 0 onto cell 2 turns the order first, second, third into second, third, first.
    // The first page stays shown, now at index 2.
    ASSERT_TRUE(drop(pane->viewport(), dragged, onLast));
    EXPECT_GT(paintedSince(paints), 0) << "the page number is drawn again";
    EXPECT_EQ(comic->pageAt(0), second);
    EXPECT_EQ(comic->pageAt(1), third);
    EXPECT_EQ(comic->pageAt(2), first);
    EXPECT_EQ(shownPage(), first);
    EXPECT_EQ(view->currentPage(), 2);
    EXPECT_EQ(pane->selectedIndex(), 2);
    EXPECT_TRUE(document->isModified());

    paints = pageView->paintCount();
    // Undo puts the first page back at index 0, and the view follows it there.
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_GT(paintedSince(paints), 0);
    EXPECT_EQ(comic->pageAt(0), first);
    EXPECT_EQ(shownPage(), first);
    EXPECT_EQ(view->currentPage(), 0) << "the page shown is followed to its place";
}

TEST_F(MainViewJourney, ABalloonDroppedIsTypedIntoAndOneUndoRemovesIt)
{
    CSComic* comic = attachComic(1);
    CSPage* page = comic->pageAt(0);
    const std::size_t before = page->children().size();
    // Palette item 10 dropped at page point (300, 400) adds three elements, including the
    // sub-balloon that is selected. The change comes after the drop event returns, hence the poll.
    ASSERT_TRUE(dropItem(10, Point{300, 400}));
    // The drop is carried out once the drag is over.
    QTRY_COMPARE_WITH_TIMEOUT(page->children().size(), before + 3, 5000);
    CSElement* selected = view->pageView()->singleSelection();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->elementKind(), CSElementKind::SubBalloon);
    EXPECT_EQ(selected->text().string(), localizedString(u"YourWordsHere"_key));
    ASSERT_NE(view->pageView()->editor(), nullptr);
    EXPECT_TRUE(view->pageView()->editor()->isTextEditor());
    EXPECT_TRUE(sounds.contains(QStringLiteral("Inflate")));

    // Editing is closed before the next drop. Item 3 at the same point adds one element holding
    // the second placeholder text.
    view->finishEditing();
    ASSERT_TRUE(dropItem(3, Point{300, 400})) << "extend the balloon under the drop point";
    QTRY_COMPARE_WITH_TIMEOUT(page->children().size(), before + 4, 5000);
    EXPECT_EQ(view->pageView()->singleSelection()->text().string(), localizedString(u"MoreWordsHere"_key));

    view->finishEditing();
    // One undo per drop brings the page back to its count from before the first drop.
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(page->children().size(), before);
}

// The page pane's picture of a page follows a drop at once when the person
// goes to another page, without waiting for the refresh timer, and shows the
// words being typed there, which go into the page as it is left.
TEST_F(MainViewJourney, LeavingAPageDrawsItsThumbnailAgainAtOnce)
{
    CSComic* comic = attachComic(2);
    CSPageIconView* thumbnails = view->thumbnails();
    ASSERT_NE(thumbnails, nullptr);
    // Every picture is drawn now, so the drop below is the only cause of staleness on page 0.
    thumbnails->refreshStale();
    ASSERT_EQ(thumbnails->staleCount(), 0);
    const QImage before = thumbnails->thumbnail(0);
    const std::size_t count = comic->pageAt(0)->children().size();
    ASSERT_TRUE(dropItem(10, Point{300, 400}));
    QTRY_COMPARE_WITH_TIMEOUT(comic->pageAt(0)->children().size(), count + 3, 5000);
    ASSERT_TRUE(thumbnails->isStale(0));
    auto* editor = dynamic_cast<CTextEditor*>(view->pageView()->editor());
    ASSERT_NE(editor, nullptr);
    // Focus must reach the text view before typing, or the keys go elsewhere.
    QTRY_VERIFY_WITH_TIMEOUT(editor->textView()->hasFocus(), 5000);
    QTest::keyClicks(editor->textView(), QStringLiteral("Boom"));

    // The spy is made before leaving, so it shows the redraw happens during the page change. Its
    // first signal names page index 0.
    QSignalSpy drawn(thumbnails, &CSPageIconView::thumbnailChanged);
    ASSERT_TRUE(run(ID_NEXT_PAGE));
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_FALSE(thumbnails->isStale(0));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn.first().at(0).toInt(), 0);
    EXPECT_NE(thumbnails->thumbnail(0), before) << "the new balloon shows";
    // The words reach the page only once the editor closes on leaving, so their presence shows
    // they were committed.
    bool typed = false;
    for (const CSElement* element : comic->pageAt(0)->children())
        typed = typed || element->text().string() == u"Boom";
    EXPECT_TRUE(typed) << "the words typed are in the page drawn";
}

// Before the document is written, the words being typed go into the page
// and every page picture that lags behind its page is drawn again, so the
// pane and the file show the page as saved.
TEST_F(MainViewJourney, PreparingToSaveDrawsTheThumbnailsOfChangedPages)
{
    CSComic* comic = attachComic(3);
    CSPageIconView* thumbnails = view->thumbnails();
    thumbnails->refreshStale();
    // Moving page 2's caption directly makes that page's picture stale. The drop on page 0 makes a
    // second stale page, hence the count of two.
    comic->pageAt(2)->children().front()->moveBy(Size{30, 0});
    const std::size_t count = comic->pageAt(0)->children().size();
    ASSERT_TRUE(dropItem(10, Point{300, 400}));
    QTRY_COMPARE_WITH_TIMEOUT(comic->pageAt(0)->children().size(), count + 3, 5000);
    auto* editor = dynamic_cast<CTextEditor*>(view->pageView()->editor());
    ASSERT_NE(editor, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(editor->textView()->hasFocus(), 5000);
    QTest::keyClicks(editor->textView(), QStringLiteral("Boom"));
    ASSERT_EQ(thumbnails->staleCount(), 2);

    QSignalSpy drawn(thumbnails, &CSPageIconView::thumbnailChanged);
    // Both stale pictures are redrawn, one signal each, and the open text editor is closed with
    // its words kept.
    view->prepareToSave();
    EXPECT_EQ(thumbnails->staleCount(), 0);
    EXPECT_EQ(drawn.size(), 2);
    EXPECT_EQ(view->pageView()->editor(), nullptr);
    bool typed = false;
    for (const CSElement* element : comic->pageAt(0)->children())
        typed = typed || element->text().string() == u"Boom";
    EXPECT_TRUE(typed);
}

TEST_F(MainViewJourney, CopyingATailAndPastingGivesTheWholeBalloonAtItsPlace)
{
    CSComic* comic = attachComic(1);
    CSPage* page = comic->pageAt(0);
    ASSERT_TRUE(dropItem(10, Point{300, 400}));
    // One caption plus the three elements of the dropped balloon.
    QTRY_COMPARE_WITH_TIMEOUT(page->children().size(), 4u, 5000);
    view->finishEditing();
    CSSpeechElement* balloon = nullptr;
    // The balloon is reached through the master of a child; if several children qualify, the last
    // one found is kept.
    for (CSElement* element : page->children())
        if (element->master() && element->master()->elementKind() == CSElementKind::Balloon)
            balloon = static_cast<CSSpeechElement*>(element->master());
    ASSERT_NE(balloon, nullptr);
    ASSERT_EQ(balloon->tails().size(), 1u);
    // Only the tail is selected, yet the paste below yields a whole new balloon.
    view->pageView()->selectOnly(balloon->tails().front());
    ASSERT_TRUE(enabled(ID_EDIT_COPY));
    ASSERT_TRUE(run(ID_EDIT_COPY));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasFormat(QStringLiteral("PAElementPboardType")));

    ASSERT_TRUE(run(ID_EDIT_PASTE));
    // Three new elements join the four already there.
    EXPECT_EQ(page->children().size(), 7u) << "a second balloon with its bubble and tail";
    const std::vector<CSElement*> selected = view->pageView()->selectedElements();
    ASSERT_EQ(selected.size(), 1u);
    ASSERT_EQ(selected.front()->elementKind(), CSElementKind::Balloon);
    EXPECT_NE(selected.front(), balloon);
    auto* pasted = static_cast<CSSpeechElement*>(selected.front());
    ASSERT_EQ(pasted->subBalloons().size(), 1u);
    ASSERT_EQ(pasted->tails().size(), 1u);
    // At the same coordinates (the element block keeps them to a
    // hundred-thousandth of a unit).
    const auto near = [](const Rect& a, const Rect& b) {
        return std::abs(a.x() - b.x()) < 1e-3f && std::abs(a.y() - b.y()) < 1e-3f
            && std::abs(a.width() - b.width()) < 1e-3f && std::abs(a.height() - b.height()) < 1e-3f;
    };
    EXPECT_TRUE(near(pasted->subBalloons().front()->frame(), balloon->subBalloons().front()->frame()));
    EXPECT_TRUE(near(pasted->tails().front()->frame(), balloon->tails().front()->frame()));
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(page->children().size(), 4u) << "one undo takes the paste back";
}

// Two windows both titled "Untitled": the style copied in one is added to
// the other, which is another document; pasted back into the first it is
// applied, not added again.
TEST_F(MainViewJourney, PasteStyleBetweenTwoUntitledDocumentsAddsTheStyle)
{
    CSComic* first = attachComic(1);
    // A style named "Shout" for captions, holding one colour key, is added to the first comic's
    // stylesheet and given to its caption.
    RefPtr<CSStylesheet> shout(CSStylesheet::emptyStylesheet());
    shout->setColorForKey(0xFFFF0000u, QStringLiteral("Caption.BackgroundColor"));
    first->stylesheet()->addStyle(shout.get(), QStringLiteral("Caption"), QStringLiteral("Shout"));
    CSElement* caption = first->pageAt(0)->children().front();
    caption->setStyleName(QStringLiteral("Shout"));
    // Both windows carry the same title, so only the document ids, checked next, can tell the
    // documents apart.
    view->setWindowTitle(localizedString(u"Untitled"_key));

    DocumentPackage otherDocument;
    auto* secondComic = new CSComic(Size{612, 792});
    auto* secondPage = new CSPage(secondComic->contentSize());
    auto* secondCaption = new CSCaptionElement(Rect(10, 10, 100, 40));
    secondPage->addChild(secondCaption);
    secondComic->addPage(secondPage);
    otherDocument.setComic(secondComic);
    CPaneloraView other;
    other.setWindowTitle(localizedString(u"Untitled"_key));
    other.resize(1040, 732);
    other.attach(otherDocument);
    ASSERT_NE(other.documentId(), view->documentId());

    view->pageView()->selectOnly(caption);
    ASSERT_TRUE(enabled(ID_COPY_STYLE));
    ASSERT_TRUE(run(ID_COPY_STYLE));
    // The other view learns of the copied style through the clipboard after events run, so its
    // clipboard style name is polled.
    QTRY_VERIFY_WITH_TIMEOUT(other.commandContext().clipboardStyleName == QStringLiteral("Shout"), 5000);

    other.pageView()->selectOnly(secondCaption);
    other.commands().updateNow();
    ASSERT_TRUE(other.commands().action(ID_PASTE_STYLE)->isEnabled());
    // The style is missing in the other document, so pasting adds it and applies it, which marks
    // that document modified.
    ASSERT_TRUE(other.commands().run(ID_PASTE_STYLE));
    ASSERT_NE(secondComic->stylesheet()->namedStyle(QStringLiteral("Caption"), QStringLiteral("Shout")), nullptr)
        << "added to the other document";
    EXPECT_EQ(secondCaption->styleName(), QStringLiteral("Shout"));
    EXPECT_TRUE(otherDocument.isModified());

    // Pasting back where the style came from must leave the list of caption style names as it was.
    const QStringList before = first->stylesheet()->styleNames(QStringLiteral("Caption"));
    ASSERT_TRUE(run(ID_PASTE_STYLE));
    EXPECT_EQ(first->stylesheet()->styleNames(QStringLiteral("Caption")), before) << "applied in its own document";
    other.detach();
}

// Most elements show the default style, which has no name of its own.
TEST_F(MainViewJourney, TheDefaultStyleCopiedFromOneCaptionIsPastedOntoAnother)
{
    CSComic* comic = attachComic(1);
    CSPage* page = comic->pageAt(0);
    CSElement* plain = page->children().front();
    // The default style has an empty name.
    ASSERT_TRUE(plain->styleName().isEmpty());
    auto* loud = new CSCaptionElement(Rect(20, 200, 160, 40));
    CAttributedString words;
    // One run in bold Verdana at size 30 with its own colour, so the paste has something to
    // override.
    words.appendString(QStringLiteral("Loud"), PAFont::fontWithFamily(QStringLiteral("Verdana"), 30, PAFont::FontStyleBold),
                       0xFFFF0000u, TextAlignment::Left);
    loud->setText(words);
    page->addChild(loud);

    view->pageView()->selectOnly(plain);
    ASSERT_TRUE(run(ID_COPY_STYLE));
    // Copying the unnamed default style puts the localized word for "Default" on the clipboard as
    // its name.
    QTRY_COMPARE_WITH_TIMEOUT(view->commandContext().clipboardStyleName, localizedString(u"Default"_key), 5000);
    view->pageView()->selectOnly(loud);
    ASSERT_TRUE(enabled(ID_PASTE_STYLE));
    ASSERT_TRUE(run(ID_PASTE_STYLE));
    const CSStylesheet* root = comic->stylesheet();
    ASSERT_EQ(loud->text().runCount(), 1);
    // After the paste, the single run's font and colour equal the caption's attributes as resolved
    // through the comic's root stylesheet.
    EXPECT_EQ(loud->text().run(0).font, loud->fontAttribute(QStringLiteral("Font"), root));
    EXPECT_EQ(loud->text().run(0).color, loud->colorAttribute(QStringLiteral("FontColor"), root));
    EXPECT_TRUE(loud->styleName().isEmpty());

    ASSERT_TRUE(run(ID_EDIT_UNDO));
    // One undo restores the text exactly, runs included.
    EXPECT_EQ(loud->text(), words) << "one undo step";
}

// The style menus never offer a style that is gone nor miss one just added,
// and a replaced stylesheet's styles are the ones listed.
TEST_F(MainViewJourney, StylePreviewsFollowAddedRemovedAndReplacedStyles)
{
    CSComic* comic = attachComic(1);
    StylePreviewCache& previews = view->stylePreviews();
    const QString caption = QStringLiteral("Caption");
    ASSERT_FALSE(previews.keys(caption).contains(QStringLiteral("Shout")));
    RefPtr<CSStylesheet> shout(CSStylesheet::emptyStylesheet());
    // The style is added inside an undo group, so one Undo takes it away again. The preview cache
    // already lists it, with a picture, before any event is handled.
    document->undoManager().beginGroup();
    comic->stylesheet()->addStyle(shout.get(), caption, QStringLiteral("Shout"));
    document->undoManager().endGroup();
    EXPECT_TRUE(previews.keys(caption).contains(QStringLiteral("Shout")));
    EXPECT_FALSE(previews.preview(caption, QStringLiteral("Shout")).isNull());

    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_FALSE(previews.keys(caption).contains(QStringLiteral("Shout"))) << "gone with the undo";

    RefPtr<CSStylesheet> other(CSStylesheet::newStylesheet());
    RefPtr<CSStylesheet> whisper(CSStylesheet::emptyStylesheet());
    other->addStyle(whisper.get(), caption, QStringLiteral("Whisper"));
    // Another stylesheet holding "Whisper" is saved to a file that the chooser will return, so
    // that Open Stylesheet replaces the comic's stylesheet.
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("styles")) + QStringLiteral("/other.comicstl");
    ASSERT_TRUE(other->saveToFile(path));
    chosenFile = path;
    ASSERT_TRUE(run(ID_OPEN_STYLESHEET));
    EXPECT_TRUE(previews.keys(caption).contains(QStringLiteral("Whisper")));
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_FALSE(previews.keys(caption).contains(QStringLiteral("Whisper")));
}

TEST_F(MainViewJourney, LetteringOpensItsDialogOnlyAfterTheDrop)
{
    CSComic* comic = attachComic(1);
    CSPage* page = comic->pageAt(0);
    CNewLetteringDialog::forgetText();
    ASSERT_TRUE(dropItem(2, Point{200, 200}));
    // The dialog is not opened while the drop event is handled, so no modal widget exists right
    // after it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "not inside the drop";
    // The dialog's opening time is not known, so a timer every 10 ms looks for it, fills in "KRAK"
    // and accepts it. It then stops having any effect, since no lettering dialog remains.
    QTimer answer;
    bool answered = false;
    QObject::connect(&answer, &QTimer::timeout, [&answered] {
        if (auto* dialog = qobject_cast<CNewLetteringDialog*>(QApplication::activeModalWidget())) {
            dialog->textField()->setText(QStringLiteral("KRAK"));
            answered = true;
            dialog->accept();
        }
    });
    answer.start(10);
    QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
    answer.stop();
    QTRY_VERIFY_WITH_TIMEOUT(view->pageView()->singleSelection() != nullptr, 5000);
    CSElement* lettering = view->pageView()->singleSelection();
    ASSERT_EQ(lettering->elementKind(), CSElementKind::Lettering);
    EXPECT_EQ(static_cast<CSSFXElement*>(lettering)->letteringText(), QStringLiteral("KRAK"));
    EXPECT_TRUE(sounds.contains(QStringLiteral("r new effect")));
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    // One undo removes the lettering and leaves only the page's caption.
    EXPECT_EQ(page->children().size(), 1u);
}

TEST_F(MainViewJourney, DeleteInThePaneDeletesThePage)
{
    CSComic* comic = attachComic(2);
    // With focus in the page pane, Clear acts on pages rather than on elements of the shown page.
    view->activateWindow();
    view->pagePane()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(view->pagePane()->hasFocus(), 5000);
    ASSERT_TRUE(run(ID_EDIT_CLEAR));
    EXPECT_EQ(comic->pageCount(), 1);
    EXPECT_EQ(comic->pageAt(0)->children().size(), 1u) << "the page's elements were not the target";
}

TEST_F(MainViewJourney, ANewGridPageComesAfterTheCurrentOneInOneUndoStep)
{
    CSComic* comic = attachComic(2);
    CSPage* second = comic->pageAt(1);
    // A 2 by 2 grid gives four panels. The new page goes right after the current page 0, so it
    // becomes index 1 and the library tab is shown.
    ASSERT_TRUE(runWithDialog<CGridPageDialog>(ID_NEW_GRID_PAGE, [](CGridPageDialog& dialog) {
        dialog.rowsField()->setValue(2);
        dialog.columnsField()->setValue(2);
        dialog.accept();
    }));
    ASSERT_EQ(comic->pageCount(), 3);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(comic->pageAt(1)->panels().size(), 4u);
    EXPECT_EQ(view->sidebarTab(), 0);
    EXPECT_TRUE(sounds.contains(QStringLiteral("r new page")));
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(comic->pageCount(), 2);
    // The page shown is gone: the one now at its place.
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(shownPage(), second);
}

TEST_F(MainViewJourney, APageFormatChangeIsOneUndoStep)
{
    CSComic* comic = attachComic(2);
    const Size before = comic->orientedSize();
    // Choosing a custom format, a width of 500 and left and top margins of 20 and 30 happens in
    // one dialog and one undo step.
    ASSERT_TRUE(runWithDialog<CPageFormatDialog>(ID_PAGE_FORMAT, [](CPageFormatDialog& dialog) {
        dialog.customChoice()->setChecked(true);
        dialog.widthField()->setValue(500);
        dialog.marginField(CPageFormatDialog::Left)->setValue(20);
        dialog.marginField(CPageFormatDialog::Top)->setValue(30);
        dialog.accept();
    }));
    EXPECT_FLOAT_EQ(comic->orientedSize().width, 500);
    EXPECT_FLOAT_EQ(comic->leftMargin(), 20);
    EXPECT_FLOAT_EQ(comic->topMargin(), 30);
    // The pane's picture of page index 1 exists after the format change.
    EXPECT_FALSE(view->itemPicture(*view->pagePane(), 1).isNull());
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(comic->orientedSize(), before);
    // attachComic's comic starts with zero margins.
    EXPECT_FLOAT_EQ(comic->leftMargin(), 0);
    EXPECT_FLOAT_EQ(comic->topMargin(), 0);
}

TEST_F(MainViewJourney, ThePageFormatDialogOpensOnTheComicsNamedFormatAndOkWithoutChangesKeepsIt)
{
    CSComic* comic = attachComic(1);
    // The comic carries a named format, so the dialog must open with the named choice selected and
    // that name listed.
    comic->setPageName(QStringLiteral("US Letter"));
    const float margin = comic->leftMargin();
    bool named = false;
    QString listed;
    ASSERT_TRUE(runWithDialog<CPageFormatDialog>(ID_PAGE_FORMAT, [&](CPageFormatDialog& dialog) {
        named = dialog.namedChoice()->isChecked();
        listed = dialog.pageTypeField()->currentText();
        dialog.accept();
    }));
    EXPECT_TRUE(named);
    EXPECT_EQ(listed, QStringLiteral("US Letter"));
    EXPECT_EQ(comic->pageName(), QStringLiteral("US Letter"));
    EXPECT_EQ(comic->orientedSize(), (Size{612, 792}));
    EXPECT_FLOAT_EQ(comic->leftMargin(), margin);
}

TEST_F(MainViewJourney, NextAndPreviousStopAtTheEnds)
{
    CSComic* comic = attachComic(2);
    // Previous on the first page stays at index 0. Two Nexts in a two-page comic stop at index 1.
    ASSERT_TRUE(run(ID_PREVIOUS_PAGE));
    EXPECT_EQ(view->currentPage(), 0);
    ASSERT_TRUE(run(ID_NEXT_PAGE));
    ASSERT_TRUE(run(ID_NEXT_PAGE));
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(shownPage(), comic->pageAt(1));
    // Emitting the pane's clicked signal directly stands for a click on the first cell.
    emit view->pagePane()->clicked(0);
    EXPECT_EQ(shownPage(), comic->pageAt(0));
}

TEST_F(MainViewJourney, GridSettingsAreTheDocumentsAndMarkItModified)
{
    CSComic* comic = attachComic(1);
    // Each of the three toggles is run once from an unmodified state. It must set the modified
    // flag and show as checked after an update pass.
    for (int id : {ID_SHOW_GRID, ID_SNAP_TO_GRID, ID_SHOW_GUIDES}) {
        document->setModified(false);
        ASSERT_TRUE(run(id));
        EXPECT_TRUE(document->isModified()) << id;
        view->commands().updateNow();
        EXPECT_TRUE(view->commands().action(id)->isChecked()) << id;
    }
    EXPECT_TRUE(comic->showsGrid());
    EXPECT_TRUE(comic->snapsToGrid());
    EXPECT_TRUE(comic->showsAlignmentGuides());
    EXPECT_TRUE(view->showsGrid());
}

TEST(GridSpacingDialog, KeepsTheIntervalAndTheToleranceInTheirRanges)
{
    struct Case
    {
        int interval, tolerance, wantedInterval, wantedTolerance;
    };
    // Each case is an input pair and what the dialog reports. Interval is held to 5 through 100
    // and tolerance to 1 through 10: 4 and 0 give 5 and 1, and 101 and 11 give 100 and 10.
    for (const Case& c : {Case{15, 8, 15, 8}, Case{4, 0, 5, 1}, Case{101, 11, 100, 10}, Case{5, 1, 5, 1}, Case{100, 10, 100, 10}}) {
        CGridSpacingDialog dialog(15, 8);
        dialog.intervalField()->setValue(c.interval);
        dialog.toleranceField()->setValue(c.tolerance);
        EXPECT_EQ(dialog.interval(), c.wantedInterval) << c.interval;
        EXPECT_EQ(dialog.tolerance(), c.wantedTolerance) << c.tolerance;
    }
}

TEST_F(MainViewJourney, GridSpacingStoresIntoTheComicAndMarksItModified)
{
    CSComic* comic = attachComic(1);
    bool seen = false;
    // The dialog is handled by hand, not through runWithDialog, so the test can also check that it
    // opens with interval 15 and focus in the interval field.
    QTimer::singleShot(0, view.get(), [&seen] {
        auto* dialog = qobject_cast<CGridSpacingDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        EXPECT_EQ(dialog->interval(), 15);
        EXPECT_EQ(dialog->focusWidget(), dialog->intervalField());
        dialog->intervalField()->setValue(40);
        dialog->toleranceField()->setValue(3);
        dialog->accept();
    });
    ASSERT_TRUE(run(ID_GRID_SPACING));
    ASSERT_TRUE(seen);
    EXPECT_EQ(comic->gridInterval(), 40);
    EXPECT_EQ(comic->snapTolerance(), 3);
    EXPECT_TRUE(document->isModified());
}

TEST_F(MainViewJourney, ToolbarCommandHidesItStoresThePreferenceAndNamesTheOtherWay)
{
    attachComic(1);
    // With the toolbar shown the page view starts 55 pixels down; with it hidden, at 0.
    ASSERT_EQ(view->pageView()->y(), 55);
    ASSERT_TRUE(run(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(view->isToolbarHidden());
    EXPECT_TRUE(prefBool(QStringLiteral("ToolbarHidden")));
    EXPECT_EQ(view->pageView()->y(), 0);
    view->commands().updateNow();
    // While the toolbar is hidden, the command's text offers to show it.
    EXPECT_EQ(view->commands().action(ID_VIEW_TOOLBAR)->text(), localizedString(u"-show-toolbar"_key));
    ASSERT_TRUE(run(ID_VIEW_TOOLBAR));
    EXPECT_FALSE(prefBool(QStringLiteral("ToolbarHidden")));
    EXPECT_EQ(view->pageView()->y(), 55);
    auto* strip = dynamic_cast<PlainToolbarStrip*>(view->toolbar());
    ASSERT_NE(strip, nullptr);
    // Each update pass must update the toolbar exactly once.
    const int passes = strip->updateCount();
    view->commands().updateNow();
    EXPECT_EQ(strip->updateCount(), passes + 1) << "the toolbar reads every pass";
}

TEST_F(MainViewJourney, SidebarTabsAndDetailsFollowTheSelection)
{
    CSComic* comic = attachComic(1);
    // The details are tab 1 and the libraries tab 0. With nothing selected the details show the
    // page and the comic's stylesheet.
    ASSERT_TRUE(run(ID_SHOW_DETAILS));
    EXPECT_EQ(view->sidebarTab(), 1);
    auto* details = dynamic_cast<PlainDetailsPanel*>(view->detailsPanel());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->shown(), PlainDetailsPanel::Shown::Page);
    EXPECT_EQ(details->stylesheet(), comic->stylesheet());
    CSElement* caption = comic->pageAt(0)->children().front();
    view->pageView()->selectOnly(caption);
    EXPECT_EQ(details->shown(), PlainDetailsPanel::Shown::Element);
    EXPECT_EQ(details->element(), caption);
    ASSERT_TRUE(run(ID_SHOW_LIBRARIES));
    EXPECT_EQ(view->sidebarTab(), 0);
}

// A template chosen in the tray fills an empty current page; a page with
// elements gets a new page after it.
TEST_F(MainViewJourney, ATemplateFromTheLibraryFillsAnEmptyPageOrAddsOne)
{
    CSComic* comic = attachComic(1);
    RefPtr<CSPage> gridPage(CSPage::pageWithGrid(Size{540, 720}, 2, 2, 10));
    RefPtr<NSDictionary> grid(PageTemplates::templateFromPage(*gridPage));
    ASSERT_TRUE(grid);
    // Posting TemplateSelected with the library panel as sender stands for a choice in the tray.
    // Page 0 holds a caption, so a new page with four panels is added after it.
    NotificationCenter::defaultCenter().postNotification(NotificationNames::TemplateSelected, view->libraryPanel(),
                                                         grid.get());
    ASSERT_EQ(comic->pageCount(), 2);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(comic->pageAt(1)->panels().size(), 4u);

    ASSERT_TRUE(run(ID_NEW_PAGE));
    ASSERT_EQ(comic->pageCount(), 3);
    CSPage* empty = comic->pageAt(2);
    // The new page is empty and current, so the same template fills it in place and the page count
    // stays 3.
    NotificationCenter::defaultCenter().postNotification(NotificationNames::TemplateSelected, view->libraryPanel(),
                                                         grid.get());
    EXPECT_EQ(comic->pageCount(), 3);
    EXPECT_EQ(empty->panels().size(), 4u);
}

// A library whose tray takes several steps, driven by a clock the test moves.
class SlowTray : public PlainLibraryPanel
{
public:
    // Every time step the view passes in, in order.
    QList<double> steps;
    int stepsToGo = 3;
    // Counts down from 3. The first two calls keep the tray moving, and the third ends the
    // movement and resets the count, so each movement takes exactly three steps.
    TrayState animateTray(double dt, TrayState moving) override
    {
        steps << dt;
        if (--stepsToGo > 0)
            return moving;
        stepsToGo = 3;
        return moving == TrayState::Opening ? TrayState::Open : TrayState::Closed;
    }
};

TEST_F(MainViewJourney, TheTrayMovesByTheClockAndStopsItsTimer)
{
    attachComic(1);
    auto* tray = new SlowTray;
    view->setLibraryPanel(tray);
    qint64 now = 1000;
    // The clock returns `now` in milliseconds, so the test decides how much time each step sees.
    view->setTrayClock([&now] { return now; });
    ASSERT_TRUE(run(ID_OPEN_TRAY));
    EXPECT_EQ(view->trayState(), LibraryPanel::TrayState::Opening);
    EXPECT_TRUE(view->isTrayTimerRunning());
    // A second open while opening plays no second sound.
    ASSERT_TRUE(run(ID_OPEN_TRAY)) << "ignored while opening";
    EXPECT_EQ(sounds.count(QStringLiteral("r tray open")), 1);
    // The first step is 0.01 whatever the clock says; 25 and 40 ms later the steps are 0.025 and
    // 0.04. The third step ends the movement, so the tray is open and the timer stopped.
    view->stepTray();
    now += 25;
    view->stepTray();
    now += 40;
    view->stepTray();
    EXPECT_EQ(tray->steps, (QList<double>{0.01, 0.025, 0.04}));
    EXPECT_EQ(view->trayState(), LibraryPanel::TrayState::Open);
    EXPECT_FALSE(view->isTrayTimerRunning());

    // While the tray is held open, closeTray leaves it open; once released, closing starts and
    // plays its sound.
    tray->setTrayHeldOpen(true);
    view->closeTray();
    EXPECT_EQ(view->trayState(), LibraryPanel::TrayState::Open) << "held open";
    tray->setTrayHeldOpen(false);
    view->closeTray();
    EXPECT_EQ(view->trayState(), LibraryPanel::TrayState::Closing);
    EXPECT_TRUE(sounds.contains(QStringLiteral("r tray close")));
    // Closing runs on the view's own timer with the clock frozen. It takes three more steps, six
    // in all, and the fourth is again a first step of 0.01.
    QTRY_COMPARE_WITH_TIMEOUT(view->trayState(), LibraryPanel::TrayState::Closed, 5000);
    EXPECT_EQ(tray->steps.size(), 6);
    EXPECT_DOUBLE_EQ(tray->steps.at(3), 0.01) << "a new movement starts with its first step";
}

TEST_F(MainViewJourney, ADamagedStylesheetIsRefusedAndUndoGoesBackFromAGoodOne)
{
    CSComic* comic = attachComic(1);
    CSStylesheet* before = comic->stylesheet();
    ASSERT_NE(before, nullptr);
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("stylesheets"));
    chosenFile = folder + QStringLiteral("/damaged.comicstl");
    {
        QFile damaged(chosenFile);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // The file is cut off mid-tag, so it cannot be read as a stylesheet.
        damaged.write("<stylesheet><styles kind=");
    }
    ASSERT_TRUE(run(ID_OPEN_STYLESHEET));
    // A single error names the file, and the comic keeps its stylesheet and stays unmodified.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("damaged.comicstl"))) << errors.front().toStdString();
    EXPECT_EQ(comic->stylesheet(), before);
    EXPECT_FALSE(document->isModified());

    chosenFile = folder + QStringLiteral("/good.comicstl");
    {
        // The inner scope releases the saved stylesheet before the file is opened.
        RefPtr<CSStylesheet> good(CSStylesheet::newStylesheet());
        ASSERT_TRUE(good->saveToFile(chosenFile));
    }
    ASSERT_TRUE(run(ID_OPEN_STYLESHEET));
    CSStylesheet* opened = comic->stylesheet();
    ASSERT_NE(opened, before);
    auto* details = dynamic_cast<PlainDetailsPanel*>(view->detailsPanel());
    EXPECT_EQ(details->stylesheet(), opened);
    EXPECT_TRUE(document->isModified());

    // Undo and Redo swap the comic's stylesheet back and forth, and the details panel follows each
    // swap.
    ASSERT_TRUE(run(ID_EDIT_UNDO));
    EXPECT_EQ(comic->stylesheet(), before);
    EXPECT_EQ(details->stylesheet(), before) << "the view follows the comic's stylesheet back";
    ASSERT_TRUE(run(ID_EDIT_REDO));
    EXPECT_EQ(comic->stylesheet(), opened);
    EXPECT_EQ(details->stylesheet(), opened);
}

// Stylesheets and page templates are written beside the old file and
// renamed over it: a folder that takes no new file keeps the old one.
class SavingIntoAReadOnlyFolder : public MainViewJourney, public testing::WithParamInterface<int>
{
};

TEST_P(SavingIntoAReadOnlyFolder, KeepsTheOldFile)
{
    attachComic(1);
    // The parameter picks Save Stylesheet or Save Template, which differ only in the file name and
    // the error text.
    const bool stylesheet = GetParam() == ID_SAVE_STYLESHEET;
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("readonly")) + QStringLiteral("/disk");
    SmallDisk disk(folder);
    // Mounting needs rights the machine may not grant, so the test is skipped, not failed, when it
    // is refused.
    if (!disk.isMounted())
        GTEST_SKIP() << "no file system can be mounted here";
    const QString name = stylesheet ? QStringLiteral("Mine.comicstl") : QStringLiteral("Mine.comictpl");
    chosenFile = folder + QLatin1Char('/') + name;
    const QByteArray old = "<stylesheet>the old one</stylesheet>";
    {
        QFile file(chosenFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // The old file is written before the disk becomes read-only, so the save has something to
    // replace.
    disk.makeReadOnly();
    ASSERT_TRUE(run(GetParam()));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(), stylesheet ? localizedFormat(u"$StylesheetSaveFailed"_key, name)
                                         : localizedFormat(u"$TemplateSaveFailed"_key, name));
    QFile file(chosenFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // Hidden files are listed too, so any left-over temporary file from the failed save would show
    // up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

INSTANTIATE_TEST_SUITE_P(Commands, SavingIntoAReadOnlyFolder, testing::Values(int(ID_SAVE_STYLESHEET), int(ID_SAVE_TEMPLATE)),
                         [](const auto& info) { return info.param == ID_SAVE_STYLESHEET ? "Stylesheet" : "Template"; });

// A name typed without the extension gets it: the lists of stylesheets and
// templates only show files that have it.
class SavingUnderANameWithoutExtension : public MainViewJourney, public testing::WithParamInterface<int>
{
};

TEST_P(SavingUnderANameWithoutExtension, GetsTheExtensionAndAsksBeforeReplacing)
{
    attachComic(1);
    const bool stylesheet = GetParam() == ID_SAVE_STYLESHEET;
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("named"));
    const QString saved = folder + (stylesheet ? QStringLiteral("/Mine.comicstl") : QStringLiteral("/Mine.comictpl"));
    // The chosen path has no extension. The save must add it, without errors or questions, since
    // no file of that name exists yet.
    chosenFile = folder + QStringLiteral("/Mine");
    ASSERT_TRUE(run(GetParam()));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(saved).fileName()});
    if (stylesheet) {
        RefPtr<CSStylesheet> back(CSStylesheet::stylesheetFromFile(saved));
        EXPECT_NE(back.get(), nullptr) << "the saved stylesheet opens again";
    }

    // Typed again: the file of that name is replaced only when the user says so.
    QFile::resize(saved, 5);
    answer = false;
    ASSERT_TRUE(run(GetParam()));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().contains(QFileInfo(saved).fileName())) << questions.front().toStdString();
    EXPECT_EQ(QFileInfo(saved).size(), 5) << "kept";
    answer = true;
    ASSERT_TRUE(run(GetParam()));
    EXPECT_GT(QFileInfo(saved).size(), 5) << "replaced";
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Commands, SavingUnderANameWithoutExtension,
                         testing::Values(int(ID_SAVE_STYLESHEET), int(ID_SAVE_TEMPLATE)),
                         [](const auto& info) { return info.param == ID_SAVE_STYLESHEET ? "Stylesheet" : "Template"; });

TEST_F(MainViewJourney, DetachingEmptiesTheViewAndANewDocumentGetsANewIdentity)
{
    attachComic(2);
    const QUuid first = view->documentId();
    EXPECT_FALSE(first.isNull());
    // Detaching empties the view: no comic, no shown page, no pane items and a null document id.
    view->detach();
    EXPECT_EQ(view->comic(), nullptr);
    EXPECT_EQ(shownPage(), nullptr);
    EXPECT_EQ(view->itemCount(*view->pagePane()), 0);
    EXPECT_TRUE(view->documentId().isNull());
    // A new attach gets a new, non-null id, different from the first.
    attachComic(1);
    EXPECT_FALSE(view->documentId().isNull());
    EXPECT_NE(view->documentId(), first);
}

} // namespace
