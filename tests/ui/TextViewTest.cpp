// The in-place text window as a user drives it: the text commands on
// selections, their check marks and enabled states, keys, pasting, drops,
// the choosers, its own undo history, and what it shows at zoom 1 and 2.
#include "editors/CTextView.h"
#include "editors/CommandIds.h"
#include "PAFont.h"
#include "Resources.h"
#include "editors/TextChoosers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Shorthand for Verdana at a model size, with an optional PAFont style mask that defaults to
// plain.
const PAFont* verdana(int size, std::uint32_t style = 0)
{
    return PAFont::fontWithFamily(QStringLiteral("Verdana"), size, style);
}

// One piece of text with its font, used to build both the starting texts and the expected texts.
struct Run
{
    QString text;
    const PAFont* font;
};

// Appends each run in order, always in opaque black and left alignment, so only text and font vary
// between cases. Expectations give adjacent text with the same font as one Run.
CAttributedString styled(std::initializer_list<Run> runs)
{
    CAttributedString text;
    for (const Run& run : runs)
        text.appendString(run.text, run.font, kOpaqueBlack, TextAlignment::Left);
    return text;
}

// Sets the anchor at from and moves the position to to with KeepAnchor, giving a selection
// from..to; equal values place only a caret.
void select(CTextView& view, int from, int to)
{
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
}

// Renders the string followed by each run as [start,length font align n]; failing comparisons
// print it to show where the runs split.
std::string describe(const CAttributedString& text)
{
    std::string out = '"' + text.string().toStdString() + '"';
    for (const TextRun& run : text.runs())
        out += " [" + std::to_string(run.start) + "," + std::to_string(run.length) + " "
            + run.font->fontString().toStdString() + " align " + std::to_string(int(run.paragraph.alignment)) + "]";
    return out;
}

class TextViewTest : public testing::Test
{
protected:
    // The zoom goes to the constructor before the text is set. The view is sized to 300 by 200 but
    // not shown, so tests that send keys call show themselves.
    std::unique_ptr<CTextView> makeView(const CAttributedString& text, double zoom = 1.0)
    {
        auto view = std::make_unique<CTextView>(zoom);
        view->resize(300, 200);
        view->setStyledText(text);
        return view;
    }
};

// --- Commands on selections ------------------------------------------------

struct CommandCase
{
    const char* name;
    CAttributedString text;
    int from;
    int to;
    int command;
    // Whether the command's check mark should be on for the selection before the command runs.
    bool checkedBefore;
    CAttributedString expected;
};

TEST_F(TextViewTest, CommandsChangeTheSelectionAndShowItsState)
{
    // Bold on a half-bold selection reads as unchecked and makes all of it bold. Bigger and
    // Smaller step each run by one point separately, with 1 as the floor (1 stays 1, 30 becomes
    // 29). Superscript on the 2 of a subscript x2 leaves the x subscript.
    const CommandCase cases[] = {
        {"bold on half-bold text makes it all bold", styled({{"Hi ", verdana(12, PAFont::FontStyleBold)}, {"you", verdana(12)}}),
         0, 6, ID_TEXT_BOLD, false, styled({{"Hi you", verdana(12, PAFont::FontStyleBold)}})},
        {"bold on bold text makes it plain", styled({{"Hi you", verdana(12, PAFont::FontStyleBold)}}), 0, 6,
         ID_TEXT_BOLD, true, styled({{"Hi you", verdana(12)}})},
        {"italic on part of a run", styled({{"Hello", verdana(12)}}), 1, 3, ID_TEXT_ITALIC, false,
         styled({{"H", verdana(12)}, {"el", verdana(12, PAFont::FontStyleItalic)}, {"lo", verdana(12)}})},
        {"underline", styled({{"ab", verdana(12)}}), 0, 2, ID_TEXT_UNDERLINE, false,
         styled({{"ab", verdana(12, PAFont::FontStyleUnderline)}})},
        {"strike-out off", styled({{"ab", verdana(12, PAFont::FontStyleStrikeOut)}}), 0, 2, ID_TEXT_STRIKEOUT, true,
         styled({{"ab", verdana(12)}})},
        {"bigger keeps mixed sizes apart", styled({{"small", verdana(10)}, {"large", verdana(14)}}), 0, 10,
         ID_TEXT_BIGGER, false, styled({{"small", verdana(11)}, {"large", verdana(15)}})},
        {"smaller never goes below one point", styled({{"tiny", verdana(1)}, {"big", verdana(30)}}), 0, 7,
         ID_TEXT_SMALLER, false, styled({{"tiny", verdana(1)}, {"big", verdana(29)}})},
        {"bigger across a paragraph break", styled({{"one\ntwo", verdana(12)}}), 0, 7, ID_TEXT_BIGGER, false,
         styled({{"one\ntwo", verdana(13)}})},
        {"superscript replaces subscript", styled({{"x2", verdana(12, PAFont::FontStyleSubscript)}}), 1, 2,
         ID_TEXT_SUPERSCRIPT, false,
         styled({{"x", verdana(12, PAFont::FontStyleSubscript)}, {"2", verdana(12, PAFont::FontStyleSuperscript)}})},
        {"baseline clears both", styled({{"x2", verdana(12, PAFont::FontStyleSuperscript)}}), 0, 2, ID_TEXT_BASELINE,
         false, styled({{"x2", verdana(12)}})},
        {"a plain selection is on the baseline", styled({{"x2", verdana(12)}}), 0, 2, ID_TEXT_BASELINE, true,
         styled({{"x2", verdana(12)}})},
    };
    // Each case loads its text, selects from..to, and checks that the command is handled and
    // enabled with the expected check mark. It then runs the command and compares the whole styled
    // text.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView(c.text);
        select(*view, c.from, c.to);
        const CommandTarget::State before = view->commandState(c.command);
        EXPECT_TRUE(before.handled && before.enabled);
        EXPECT_EQ(before.checked, c.checkedBefore);
        EXPECT_TRUE(view->runCommand(c.command));
        const CAttributedString after = view->styledText();
        EXPECT_EQ(after, c.expected) << describe(after);
        // Running a command must not move or shrink the selection.
        EXPECT_EQ(view->textCursor().selectionStart(), c.from) << "the selection stays";
        EXPECT_EQ(view->textCursor().selectionEnd(), c.to);
    }
}

TEST_F(TextViewTest, AlignmentAppliesToEveryParagraphTheSelectionTouches)
{
    auto view = makeView(styled({{"one\ntwo\nthree", verdana(12)}}));
    // Selecting 2..5 spans the end of "one" and the start of "two", so both of those paragraphs
    // become right-aligned while "three" stays left.
    select(*view, 2, 5);
    EXPECT_TRUE(view->commandState(ID_TEXT_ALIGN_LEFT).checked);
    ASSERT_TRUE(view->runCommand(ID_TEXT_ALIGN_RIGHT));
    EXPECT_TRUE(view->commandState(ID_TEXT_ALIGN_RIGHT).checked);
    EXPECT_FALSE(view->commandState(ID_TEXT_ALIGN_LEFT).checked);

    const CAttributedString text = view->styledText();
    // The result has two runs, split after the second newline, because alignment is stored per run
    // by paragraph.
    ASSERT_EQ(text.runCount(), 2) << describe(text);
    EXPECT_EQ(text.runText(0), QStringLiteral("one\ntwo\n"));
    EXPECT_EQ(text.run(0).paragraph.alignment, TextAlignment::Right);
    EXPECT_EQ(text.run(1).paragraph.alignment, TextAlignment::Left);
}

TEST_F(TextViewTest, WithOnlyACaretCommandsChangeWhatIsTypedNext)
{
    auto view = makeView(styled({{"ab", verdana(12)}}));
    view->show();
    // With only a caret at the end, Bold and Bigger change the typing format rather than any text:
    // "ab" stays plain 12 while the typed "cd" comes in bold at 13.
    select(*view, 2, 2);
    view->runCommand(ID_TEXT_BOLD);
    view->runCommand(ID_TEXT_BIGGER);
    EXPECT_TRUE(view->commandState(ID_TEXT_BOLD).checked);
    QTest::keyClicks(view.get(), QStringLiteral("cd"));
    EXPECT_EQ(view->styledText(), styled({{"ab", verdana(12)}, {"cd", verdana(13, PAFont::FontStyleBold)}}))
        << describe(view->styledText());
}

TEST_F(TextViewTest, ShowsModelSizesScaledByTheZoomAndReadsThemBack)
{
    auto view = makeView(styled({{"Hi", verdana(12)}}), 2.0);
    select(*view, 0, 1);
    // At zoom 2 a 12-point model font is shown as 24 pixels, yet styledText reads it back as 12.
    EXPECT_EQ(view->textCursor().charFormat().intProperty(QTextFormat::FontPixelSize), 24);
    EXPECT_EQ(view->styledText(), styled({{"Hi", verdana(12)}}));

    // At a fractional zoom Bigger still adds exactly one point to the model size.
    auto fractional = makeView(styled({{"Hi", verdana(12)}}), 1.953125);
    select(*fractional, 0, 2);
    fractional->runCommand(ID_TEXT_BIGGER);
    EXPECT_EQ(fractional->styledText(), styled({{"Hi", verdana(13)}}));
}

// --- Enabled states ----------------------------------------------------------

TEST_F(TextViewTest, EditCommandsAreEnabledByTheSelectionAndTheClipboard)
{
    auto view = makeView(styled({{"Hello", verdana(12)}}));
    // With only a caret, cut, copy and clear are off, select-all is on, and freshly loaded text
    // leaves undo and redo off.
    select(*view, 2, 2);
    EXPECT_FALSE(view->commandState(ID_EDIT_CUT).enabled);
    EXPECT_FALSE(view->commandState(ID_EDIT_COPY).enabled);
    EXPECT_FALSE(view->commandState(ID_EDIT_CLEAR).enabled);
    EXPECT_TRUE(view->commandState(ID_EDIT_SELECT_ALL).enabled);
    EXPECT_FALSE(view->commandState(ID_EDIT_UNDO).enabled) << "loading the text is not an edit";
    EXPECT_FALSE(view->commandState(ID_EDIT_REDO).enabled);

    // Selecting all five characters enables cut, copy and clear and turns select-all off.
    select(*view, 0, 5);
    EXPECT_TRUE(view->commandState(ID_EDIT_CUT).enabled);
    EXPECT_TRUE(view->commandState(ID_EDIT_COPY).enabled);
    EXPECT_TRUE(view->commandState(ID_EDIT_CLEAR).enabled);
    EXPECT_FALSE(view->commandState(ID_EDIT_SELECT_ALL).enabled) << "everything is selected already";

    // A clipboard holding only an image leaves paste disabled; putting text on the clipboard
    // enables it.
    auto* picture = new QMimeData;
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(picture);
    EXPECT_FALSE(view->commandState(ID_EDIT_PASTE).enabled) << "a picture is no text";
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_TRUE(view->commandState(ID_EDIT_PASTE).enabled);

    // Commands that are not the window's are left to the main view.
    EXPECT_FALSE(view->commandState(32850).handled);
    // An id outside the window's command set is reported as not handled, and runCommand returns
    // false for it.
    EXPECT_FALSE(view->runCommand(32850));

    // A read-only view reports text commands as disabled and refuses to run them.
    view->setReadOnly(true);
    EXPECT_FALSE(view->commandState(ID_TEXT_BOLD).enabled);
    EXPECT_FALSE(view->runCommand(ID_TEXT_BOLD));
}

TEST_F(TextViewTest, UndoAndRedoWorkOnTheWindowsOwnTyping)
{
    auto view = makeView(styled({{"Hi", verdana(12)}}));
    view->show();
    select(*view, 2, 2);
    // Typing " there" after the caret creates edits in the window's own history.
    QTest::keyClicks(view.get(), QStringLiteral(" there"));
    ASSERT_EQ(view->toPlainText(), QStringLiteral("Hi there"));
    ASSERT_TRUE(view->commandState(ID_EDIT_UNDO).enabled);
    // Undo runs until it is disabled and must stop at "Hi", so the text loaded through
    // setStyledText is not part of that history.
    while (view->commandState(ID_EDIT_UNDO).enabled)
        ASSERT_TRUE(view->runCommand(ID_EDIT_UNDO));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Hi")) << "undo stops at the loaded text";
    ASSERT_TRUE(view->commandState(ID_EDIT_REDO).enabled);
    // How many steps the typing took is not fixed, so one redo is only required to change the
    // text.
    view->runCommand(ID_EDIT_REDO);
    EXPECT_NE(view->toPlainText(), QStringLiteral("Hi"));
}

// --- Keys ----------------------------------------------------------------

TEST_F(TextViewTest, DeleteStaysInTheWindowWhileAWindowActionHasTheKey)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new CTextView(1.0);
    layout->addWidget(view);
    view->setStyledText(styled({{"Hello", verdana(12)}}));
    // A window-wide Delete shortcut stands beside the view, so the test can check which of the two
    // receives the key.
    QAction deleteElement(&window);
    deleteElement.setShortcut(QKeySequence(Qt::Key_Delete));
    deleteElement.setShortcutContext(Qt::WindowShortcut);
    window.addAction(&deleteElement);
    QSignalSpy triggered(&deleteElement, &QAction::triggered);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    view->setFocus();
    // Focus arrives through the window system, so the test waits up to 5 seconds for it.
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);

    select(*view, 1, 1);
    // With a caret, Delete removes the next character; with the 0..2 selection it removes that
    // selection.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Hllo")) << "an empty selection loses the next character";
    select(*view, 0, 2);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("lo"));
    QTest::keyClick(view, Qt::Key_Backspace);
    // The spy shows that neither Delete nor Backspace reached the window's action.
    EXPECT_EQ(triggered.count(), 0) << "the window-level Delete never fired";
}

TEST_F(TextViewTest, ReturnMakesAParagraphAndKeypadEnterEndsEditing)
{
    auto view = makeView(styled({{"ab", verdana(12)}}));
    view->show();
    QSignalSpy ended(view.get(), &CTextView::endRequested);
    select(*view, 1, 1);
    // Return inserts a newline as a paragraph break, and endRequested stays silent.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->styledText().string(), QStringLiteral("a\nb"));
    EXPECT_EQ(ended.count(), 0);
    // Enter with KeypadModifier emits endRequested once and inserts no text.
    QTest::keyClick(view.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(view->styledText().string(), QStringLiteral("a\nb")) << "keypad Enter adds nothing";
}

// --- Only plain text comes in -------------------------------------------------

TEST_F(TextViewTest, PastesPlainTextInTheCurrentFormat)
{
    auto view = makeView(styled({{"ab", verdana(12, PAFont::FontStyleItalic)}}));
    select(*view, 1, 1);
    QMimeData rich;
    rich.setHtml(QStringLiteral("<b style='font-size:40px'>big</b><img src='data:image/png;base64,AAAA'>"));
    // Only this plain text reaches the clipboard. The \x01 is dropped, \r\n becomes one newline
    // and the tab stays, all in the italic format at the caret, giving a single run.
    rich.setText(QStringLiteral("big\x01\r\nline\ttab"));
    rich.setImageData(QImage(4, 4, QImage::Format_RGB32));
    // An empty QMimeData is set first so that no format left on the clipboard by an earlier test
    // can be pasted.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    QGuiApplication::clipboard()->setText(rich.text());
    ASSERT_TRUE(view->runCommand(ID_EDIT_PASTE));
    EXPECT_EQ(view->styledText(), styled({{"abig\nline\ttabb", verdana(12, PAFont::FontStyleItalic)}}))
        << describe(view->styledText());

    // The same through Qt's own paste path, with the HTML and the picture there too.
    auto other = makeView(styled({{"xy", verdana(12)}}));
    select(*other, 1, 1);
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<b>bold</b><img src='x.png'>"));
    QGuiApplication::clipboard()->setMimeData(html);
    // Qt's own paste() with HTML only must still insert the plain word in the surrounding plain
    // 12-point format, ignoring the bold tag and the image.
    other->paste();
    EXPECT_EQ(other->styledText(), styled({{"xboldy", verdana(12)}})) << describe(other->styledText());
}

TEST_F(TextViewTest, TextTypedAfterEverythingWasRemovedKeepsTheLoadedLook)
{
    // The editor's default is the style's font; the text loaded has its own.
    struct Case
    {
        const char* name;
        std::function<void(CTextView&)> clear;
    };
    // Each case empties the text a different way: selecting all then Backspace, cut or Delete, or
    // removing letters one at a time.
    const Case cases[] = {
        {"select all, Backspace", [](CTextView& v) { v.selectAll(); QTest::keyClick(&v, Qt::Key_Backspace); }},
        {"select all, cut", [](CTextView& v) { v.selectAll(); ASSERT_TRUE(v.runCommand(ID_EDIT_CUT)); }},
        {"Backspace letter by letter",
         [](CTextView& v) {
             select(v, 5, 5);
             for (int i = 0; i < 5; ++i)
                 QTest::keyClick(&v, Qt::Key_Backspace);
         }},
        {"two paragraphs, select all, Delete",
         [](CTextView& v) {
             select(v, 5, 5);
             QTest::keyClick(&v, Qt::Key_Return);
             QTest::keyClicks(&v, QStringLiteral("more"));
             v.selectAll();
             QTest::keyClick(&v, Qt::Key_Delete);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_unique<CTextView>(1.0);
        view->resize(300, 200);
        // The default style is set before the text and differs from it, so the check can tell
        // which font new typing receives.
        view->setDefaultStyle(verdana(10, PAFont::FontStyleItalic), kOpaqueBlack);
        view->setStyledText(styled({{"Howdy", verdana(14)}}));
        view->show();
        c.clear(*view);
        ASSERT_TRUE(view->toPlainText().isEmpty());
        QTest::keyClicks(view.get(), QStringLiteral("New"));
        // Typing after the text was emptied must keep the loaded plain 14-point Verdana, not the
        // italic 10-point default.
        EXPECT_EQ(view->styledText(), styled({{"New", verdana(14)}})) << describe(view->styledText());
    }
}

TEST_F(TextViewTest, AMegabytePasteStaysUsable)
{
    // The view starts from an empty 12-point run so the pasted text takes that format.
    auto view = makeView(styled({{"", verdana(12)}}));
    QString big;
    // 20000 lines of 49 characters plus a newline make 1,000,000 characters.
    for (int i = 0; i < 20000; ++i)
        big += QStringLiteral("fifty characters of pasted words, line after line\n");
    QGuiApplication::clipboard()->setText(big);
    ASSERT_TRUE(view->runCommand(ID_EDIT_PASTE));
    const CAttributedString text = view->styledText();
    // Every character must arrive, and since all of it has one format it must stay a single run.
    EXPECT_EQ(text.length(), big.size());
    EXPECT_EQ(text.runCount(), 1);
}

TEST_F(TextViewTest, RefusesDrops)
{
    auto view = makeView(styled({{"ab", verdana(12)}}));
    // Drops are disabled both on the view and on its viewport, where Qt delivers drag events.
    EXPECT_FALSE(view->acceptDrops());
    EXPECT_FALSE(view->viewport()->acceptDrops());
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A drag-enter sent directly is not accepted, and a drop sent anyway leaves the text
    // unchanged.
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("ab"));
}

TEST_F(TextViewTest, APressInTheSelectionPlacesTheCaretInsteadOfDraggingTheText)
{
    auto view = makeView(styled({{"Drag me not", verdana(12)}}));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // With everything selected, a press inside the selection must collapse it to a caret at the
    // pressed position.
    view->selectAll();
    const QRect start = view->cursorRect(QTextCursor(view->document()));
    // The press point is 30 pixels right of the caret rectangle at the document start, on the
    // first line's centre; the expected caret position is taken from that same point.
    const QPoint inside(start.left() + 30, start.center().y());
    const int pressed = view->cursorForPosition(inside).position();
    // A drag would run its own event loop here and never come back.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(view->textCursor().hasSelection());
    EXPECT_EQ(view->textCursor().position(), pressed);
    // Moving 40 pixels and releasing must leave the text where it was.
    QTest::mouseMove(view->viewport(), inside + QPoint(40, 0));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, inside + QPoint(40, 0));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Drag me not"));
}

// --- Choosers ----------------------------------------------------------------

class CannedChoosers : public TextChoosers
{
public:
    // The answers the choosers return; an empty value plays a cancelled dialog.
    std::optional<QFont> font;
    std::optional<QColor> color;
    // The initial font and colour the view offered, recorded so the test can check them.
    QFont offeredFont;
    QColor offeredColor;

    std::optional<QFont> chooseFont(const QFont& initial, QWidget*) override
    {
        offeredFont = initial;
        return font;
    }
    std::optional<QColor> chooseColor(const QColor& initial, QWidget*) override
    {
        offeredColor = initial;
        return color;
    }
};

TEST_F(TextViewTest, FontAndColourChoosersChangeTheSelectionAndCancelChangesNothing)
{
    auto owned = std::make_unique<CannedChoosers>();
    CannedChoosers* canned = owned.get();
    // The canned choosers replace the installed ones; the previous ones are kept and installed
    // again at the end.
    auto previous = TextChoosers::install(std::move(owned));

    CAttributedString text;
    text.appendString(QStringLiteral("Hello"), verdana(12, PAFont::FontStyleItalic), 0xFF112233u, TextAlignment::Left);
    auto view = makeView(text, 2.0);
    select(*view, 0, 5);

    // Cancel.
    EXPECT_TRUE(view->runCommand(ID_FONT_PANEL));
    EXPECT_TRUE(view->runCommand(ID_FONT_COLOR));
    EXPECT_EQ(view->styledText(), text);
    EXPECT_EQ(canned->offeredFont.family(), QStringLiteral("Verdana"));
    // At zoom 2 the font offered is still Verdana 12 italic, in model points.
    EXPECT_EQ(canned->offeredFont.pointSize(), 12) << "points as model sizes, whatever the zoom";
    EXPECT_TRUE(canned->offeredFont.italic());
    EXPECT_EQ(canned->offeredColor.rgb(), 0xFF112233u);

    QFont chosen(QStringLiteral("Tahoma"));
    // 17.6 points rounds to 18, and bold weight and underline become PAFont style bits.
    chosen.setPointSizeF(17.6);
    chosen.setWeight(QFont::Bold);
    chosen.setUnderline(true);
    canned->font = chosen;
    // The chosen colour becomes the fully opaque packed value 0xFF445566.
    canned->color = QColor(0x44, 0x55, 0x66);
    view->runCommand(ID_FONT_PANEL);
    view->runCommand(ID_FONT_COLOR);
    CAttributedString expected;
    expected.appendString(QStringLiteral("Hello"),
                          PAFont::fontWithFamily(QStringLiteral("Tahoma"), 18,
                                                 PAFont::FontStyleBold | PAFont::FontStyleUnderline),
                          0xFF445566u, TextAlignment::Left);
    EXPECT_EQ(view->styledText(), expected) << describe(view->styledText());

    // Weight 600 is not bold.
    chosen.setWeight(QFont::DemiBold);
    chosen.setUnderline(false);
    // A size of 0.2 is raised to the 1-point floor, and DemiBold without underline leaves no style
    // bits at all.
    chosen.setPointSizeF(0.2);
    canned->font = chosen;
    view->runCommand(ID_FONT_PANEL);
    // The comparison is by font pointer, so it expects fontWithFamily to return the same object
    // for equal family, size and style.
    EXPECT_EQ(view->styledText().run(0).font, PAFont::fontWithFamily(QStringLiteral("Tahoma"), 1, 0u));

    // Putting the previous choosers back keeps the canned answers out of later tests.
    TextChoosers::install(std::move(previous));
}

// --- Focus, activeness, the menu -----------------------------------------------

TEST_F(TextViewTest, HidesTheSelectionWhileTheFocusIsAway)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new CTextView(1.0);
    auto* elsewhere = new QLineEdit;
    layout->addWidget(view);
    layout->addWidget(elsewhere);
    view->setStyledText(styled({{"Hello", verdana(12)}}));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    view->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
    // The spy starts after the view has focus, so its first signal must be the loss of focus.
    QSignalSpy focus(view, &CTextView::focusChanged);
    select(*view, 1, 4);

    elsewhere->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(elsewhere->hasFocus(), 5000);
    // While the line edit has focus the view's cursor has no selection, yet selectedText still
    // returns "ell"; the cursor selection returns with the focus.
    EXPECT_FALSE(view->textCursor().hasSelection()) << "nothing selected is drawn";
    EXPECT_EQ(view->selectedText(), QStringLiteral("ell")) << "the selection is kept";
    view->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("ell"));
    ASSERT_GE(focus.count(), 2);
    // focusChanged carries false when focus leaves and true when it returns.
    EXPECT_FALSE(focus.at(0).at(0).toBool());
    EXPECT_TRUE(focus.at(1).at(0).toBool());
}

TEST_F(TextViewTest, ActiveTextViewIsTheLatestEditableWindow)
{
    auto first = std::make_unique<CTextView>();
    // Each newly created view becomes the active one.
    EXPECT_EQ(CTextView::activeTextView(), first.get());
    auto second = std::make_unique<CTextView>();
    EXPECT_EQ(CTextView::activeTextView(), second.get());
    // Making the latest view read-only clears the active view, and destroying it leaves none
    // rather than falling back to the earlier view.
    second->setReadOnly(true);
    EXPECT_EQ(CTextView::activeTextView(), nullptr);
    second->setReadOnly(false);
    second.reset();
    EXPECT_EQ(CTextView::activeTextView(), nullptr) << "not the earlier one either";
}

TEST_F(TextViewTest, ContextMenuIsBuiltFromTheCommands)
{
    auto view = makeView(styled({{"Bold", verdana(12, PAFont::FontStyleBold)}}));
    select(*view, 0, 4);
    // The clipboard is emptied so that paste's enabled state is fixed while the menu is built.
    QGuiApplication::clipboard()->setText(QString());
    std::unique_ptr<QMenu> menu(view->createCommandMenu());
    int seen = 0;
    // Every non-separator action carries its command id in data(), the localized command name, and
    // the view's enabled and checked state for that id.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const int id = action->data().toInt();
        SCOPED_TRACE(commandName(id).toString().toStdString());
        EXPECT_EQ(action->text(), localizedString(commandName(id)));
        const CommandTarget::State state = view->commandState(id);
        EXPECT_EQ(action->isEnabled(), state.enabled);
        EXPECT_EQ(action->isChecked(), state.checked);
        ++seen;
    }
    // The menu is expected to hold 21 command actions besides its separators.
    EXPECT_EQ(seen, 21);
    QAction* bold = nullptr;
    for (QAction* action : menu->actions())
        if (action->data().toInt() == ID_TEXT_BOLD)
            bold = action;
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->isChecked());
    // Triggering the checked Bold action runs the command and removes bold from the selection.
    bold->trigger();
    EXPECT_FALSE(view->styledText().run(0).font->isBold());
}

// --- Pixels ------------------------------------------------------------------

// Rows of the picture with dark pixels: the first and one past the last.
std::pair<int, int> inkRows(const QImage& image)
{
    int top = -1;
    int bottom = -1;
    // Each row stops at its first dark pixel (gray below 128), so only whether a row has ink
    // matters; top stays -1 when no row has any.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y + 1;
                break;
            }
        }
    }
    return {top, bottom};
}

TEST_F(TextViewTest, ALineAtZoomTwoIsTwiceAsTall)
{
    int heights[2] = {};
    int laidOut[2] = {};
    // The same line is drawn at zoom 1 and 2, in a white view scaled by the zoom and with only a
    // caret, so no selection colour adds ink.
    for (int i = 0; i < 2; ++i) {
        const double zoom = i + 1.0;
        auto view = makeView(styled({{"Hg|", verdana(12)}}), zoom);
        view->resize(int(200 * zoom), int(60 * zoom));
        view->setPalette(QPalette(Qt::white));
        select(*view, 0, 0);
        const QImage picture = view->grab().toImage();
        const auto [top, bottom] = inkRows(picture);
        ASSERT_GE(top, 0) << "the text shows at zoom " << zoom;
        heights[i] = bottom - top;
        laidOut[i] = view->contentHeight();
    }
    // The inked height and contentHeight must each roughly double, within 0.3 of a ratio of 2.
    EXPECT_NEAR(double(heights[1]) / heights[0], 2.0, 0.3) << heights[0] << " and " << heights[1] << " pixels";
    EXPECT_NEAR(double(laidOut[1]) / laidOut[0], 2.0, 0.3) << laidOut[0] << " and " << laidOut[1] << " pixels";
}

} // namespace
