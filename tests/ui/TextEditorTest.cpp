// Editing a caption's and a sub-balloon's words in place: where the window
// lies at zoom 1 and 2, how it grows, when the text goes back into the
// element and as how many undo steps, and that an element which left the
// page is never written into.
#include "EditorTestHost.h"

#include "editors/CTextEditor.h"
#include "editors/CTextView.h"
#include "editors/CTextViewRoot.h"
#include "editors/CommandIds.h"
#include "editors/EditorFactory.h"

#include "CAGGraphics.h"
#include "CGraphicsInterface.h"
#include "GraphicsParams.h"
#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSImageElement.h"
#include "CSSpeechElement.h"
#include "CSTail.h"
#include "PAFont.h"
#include "PATextRootWindow.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class TextHost;

// The page view's stand-in on screen: the page drawn at the host's zoom and
// the editor's drawing over it; the text window is its child.
class PageCanvas : public QWidget
{
public:
    // Holds a reference only; the canvas is a member of the host it refers to, so it never
    // outlives it.
    explicit PageCanvas(TextHost& host) : m_host(host) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TextHost& m_host;
};

// The fake page view with a real widget for the text window.
class TextHost : public EditorTestHost
{
public:
    // The window has to be shown, exposed and active before a test starts, because each test waits
    // for the text view to take the keyboard focus.
    TextHost()
        : m_view(*this)
    {
        m_view.resize(800, 1000);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.activateWindow();
    }

    // The text window becomes a child of this canvas; the const_cast is needed only because the
    // override is const.
    QWidget* editorParent() const override { return const_cast<PageCanvas*>(&m_view); }
    QWidget& view() { return m_view; }

    // Opens a text editor on the element, as the view's text editing command does.
    CTextEditor* editText(CSElement* element)
    {
        // For a single selection the factory is switched: the element gets a CTextEditor when
        // editsTextOf accepts it, and anything else gets the usual editor.
        factory = [](EditorTestHost& host) -> std::unique_ptr<CElementEditor> {
            CSElement* selected = host.singleSelection();
            if (CTextEditor::editsTextOf(selected))
                return std::make_unique<CTextEditor>(host, selected);
            return editorForSelection(host);
        };
        selectOnly(element);
        // Restored at once, so later selections, such as the one clickAway makes, go through the
        // usual editor choice.
        factory = [](EditorTestHost& host) { return editorForSelection(host); };
        // Null when the element got no text editor; the tests check for that before going on.
        return dynamic_cast<CTextEditor*>(editor());
    }

    // A click on empty page: the view's selection logic ends the text editor.
    void clickAway() { click(Point{700, 950}); }

private:
    PageCanvas m_view;
};

// Renders the page into an offscreen context the size of the widget, scaled by the zoom, and the
// editor draws over the page area the widget covers. For example, 800 pixels at zoom 2 cover 400
// page units. The context is pushed first because drawPage and draw paint into the current
// context; the finished image is then copied onto the widget.
void PageCanvas::paintEvent(QPaintEvent*)
{
    GraphicsParams params;
    params.width = float(width());
    params.height = float(height());
    auto context = CreateGraphicsContext(params);
    if (!context)
        return;
    PushCurrentContext(context.get());
    const float zoom = m_host.zoom();
    context->ScaleTransform(zoom, zoom);
    m_host.pageRef().drawPage(m_host.comic());
    if (CElementEditor* editor = m_host.editor())
        editor->draw(Rect(0, 0, float(width()) / zoom, float(height()) / zoom));
    PopCurrentContext();
    QPainter painter(this);
    painter.drawImage(0, 0, context->image());
}

CAttributedString words(const QString& text)
{
    return CAttributedString(text, PAFont::fontWithFamily(QStringLiteral("Verdana"), 12), kOpaqueBlack);
}

// Allows one unit either way, because the window's QRect is in whole pixels while the expected
// float rect is not rounded.
void expectNear(const QRect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1.0);
    EXPECT_NEAR(actual.y(), expected.y(), 1.0);
    EXPECT_NEAR(actual.width(), expected.width(), 1.0);
    EXPECT_NEAR(actual.height(), expected.height(), 1.0);
}

TEST(TextEditor, WindowLiesOverTheTextBoxAtZoomOneAndTwo)
{
    for (const float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        TextHost host;
        host.setZoom(zoom);
        auto* caption = host.add(new CSCaptionElement(Rect(50, 60, 200, 100)));
        caption->setText(words(QStringLiteral("Hi")));
        CTextEditor* editor = host.editText(caption);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->textView(), nullptr);
        const Rect box = caption->textRect();
        // The window must cover the caption's text box scaled by the zoom; at zoom 2 every
        // coordinate and size doubles.
        expectNear(editor->windowRect(), Rect(box.x() * zoom, box.y() * zoom, box.width() * zoom, box.height() * zoom));
        EXPECT_EQ(editor->textView()->zoom(), zoom);
        EXPECT_EQ(editor->textView()->selectedText(), QStringLiteral("Hi")) << "the whole text is selected";
        // The focus arrives after the window shows, so it is polled for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(editor->textView()->hasFocus(), 5000);
        EXPECT_EQ(CTextView::activeTextView(), editor->textView());
    }
}

TEST(TextEditor, TypingThenEndingIsOneUndoStepForTextAndFrame)
{
    TextHost host;
    auto* caption = host.add(new CSCaptionElement(Rect(50, 60, 120, 30)));
    caption->setText(words(QStringLiteral("Short")));
    // The history is cleared after setup, so the only undo step left is the edit itself.
    host.clearHistory();
    const Rect frameBefore = caption->frame();
    // The serialized document before editing; Undo must restore exactly these bytes.
    const QByteArray before = host.xml();

    CTextEditor* editor = host.editText(caption);
    ASSERT_NE(editor, nullptr);
    CTextView* view = editor->textView();
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
    QTest::keyClicks(view, QStringLiteral("A much longer caption that needs several lines to be read"));
    EXPECT_GT(editor->windowRect().height(), 30) << "the window grew with its text";
    const QRect window = editor->windowRect();
    EXPECT_EQ(window.topLeft(), QPoint(52, 65)) << "a caption's window keeps its top-left corner";

    // Clicking away ends the editor, and only then do the text and the grown frame go into the
    // caption.
    host.clickAway();
    ASSERT_EQ(caption->text().string(), QStringLiteral("A much longer caption that needs several lines to be read"));
    EXPECT_GT(caption->frame().height(), frameBefore.height()) << "the frame holds the grown window";
    // Half a unit of slack for the float text rect against the window's whole-pixel height.
    EXPECT_GE(caption->textRect().height() + 0.5f, float(window.height()));
    const QByteArray after = host.xml();

    // After that one Undo the history must be empty, which shows that text and frame were recorded
    // as a single step.
    ASSERT_TRUE(host.undo().canUndo());
    host.undo().undo();
    EXPECT_EQ(host.xml(), before) << "one Undo gives back text and frame";
    EXPECT_FALSE(host.undo().canUndo());
    host.undo().redo();
    EXPECT_EQ(host.xml(), after);
}

// The page lays the words out with its own engine, whose lines may break a
// little differently from the window's at a zoom: every line typed is still
// on the page once editing ends.
TEST(TextEditor, EveryLineTypedIsShownOnThePageAfterwards)
{
    // A short line, a 63-letter word with no space to break at, and a line with accented letters.
    const QString typed = QStringLiteral("Meanwhile\n") + QString(63, QLatin1Char('A')) + QStringLiteral("\nna\u00efve caf\u00e9");
    struct Case
    {
        float zoom;
        bool bubble;
    };
    const Case cases[] = {{1.0f, false}, {0.614f, false}, {0.654f, false}, {0.5f, false},
                          {2.0f, false}, {0.614f, true},  {0.654f, true},  {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << (c.bubble ? " bubble" : " caption"));
        TextHost host;
        host.setZoom(c.zoom);
        CSElement* element = nullptr;
        if (c.bubble) {
            // The bubble is a child of the speech balloon and is edited on its own.
            auto* balloon = host.add(new CSSpeechElement(Rect(100, 100, 70, 40)));
            auto* bubble = new CSBubble(Rect(100, 100, 70, 40), balloon);
            balloon->addChild(bubble);
            element = bubble;
        } else {
            element = host.add(new CSCaptionElement(Rect(50, 60, 100, 20)));
        }
        // The comic font of the captions, in italics, as a new caption has it.
        element->setText(CAttributedString(QStringLiteral("Your words here"),
                                           PAFont::fontWithFamily(QStringLiteral("DigitalStrip"), 10, PAFont::FontStyleItalic),
                                           kOpaqueBlack));
        CTextEditor* editor = host.editText(element);
        ASSERT_NE(editor, nullptr);
        CTextView* view = editor->textView();
        QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
        for (const QChar ch : typed) {
            if (ch == QLatin1Char('\n')) {
                // Return inserts a line break; only keypad Enter ends editing.
                QTest::keyClick(view, Qt::Key_Return);
                continue;
            }
            // Typed as the keyboard sends it, accents included.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(view, &press);
        }
        host.clickAway();
        ASSERT_EQ(element->text().string(), typed);

        // Repeats the page's own layout: the shared text root lays the final text out in the frame
        // inset by the element's margin.
        const Size margin = element->margin();
        const Rect box = insetRect(element->frame(), margin.width, margin.height);
        PATextRootWindow& root = sharedTextRoot();
        root.setFrame(box, 0);
        root.setLayoutSize(box.size);
        root.setText(element->text());
        // The used height may exceed the box only by a hundredth of a unit, to allow for float
        // rounding.
        EXPECT_LE(root.usedTextRect().height(), box.height() + 0.01f) << "the last lines would not be drawn";
    }
}

TEST(TextEditor, EndingWithoutAChangeRecordsNothing)
{
    TextHost host;
    auto* caption = host.add(new CSCaptionElement(Rect(50, 60, 300, 200)));
    CAttributedString text;
    // Two runs, one of them in a face that does not exist, at a non-round zoom: opening and
    // closing without typing must give back an equal attributed string and record no undo step.
    text.appendString(QStringLiteral("Two "), PAFont::fontWithFamily(QStringLiteral("Verdana"), 12, 0u), 0xFF123456u,
                      TextAlignment::Center);
    text.appendString(QStringLiteral("runs"), PAFont::fontWithFamily(QStringLiteral("No Such Face"), 13, 0u),
                      0xFF123456u, TextAlignment::Center);
    caption->setText(text);
    host.setZoom(1.953125f);
    host.clearHistory();
    host.editText(caption);
    host.clickAway();
    EXPECT_FALSE(host.undo().canUndo());
    EXPECT_EQ(caption->text(), text);
}

TEST(TextEditor, ABubblesWindowGrowsAboutItsCentreAndNeverShrinksBelowItsFirstHeight)
{
    TextHost host;
    auto* balloon = host.add(new CSSpeechElement(Rect(100, 100, 220, 120)));
    auto* bubble = new CSBubble(Rect(100, 100, 220, 120), balloon);
    balloon->addChild(bubble);
    host.clearHistory();
    CTextEditor* editor = host.editText(bubble);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->textView(), nullptr);
    const QRect first = editor->windowRect();
    const Rect box = bubble->textRect();
    // At first the window covers the bubble's text box exactly, within one unit.
    expectNear(first, box);

    CTextView* view = editor->textView();
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
    // Twelve empty lines push the text past the first height, and the window grows upward and
    // downward alike.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("bottom"));
    const QRect grown = editor->windowRect();
    EXPECT_GT(grown.height(), first.height());
    EXPECT_NEAR(grown.center().y(), first.center().y(), 1) << "re-centred on the text box";
    EXPECT_EQ(grown.width(), first.width());

    // Deleting everything shrinks the text below the first height, yet the window goes back
    // exactly to its first rect.
    view->selectAll();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(editor->windowRect(), first) << "never below the first height";
}

TEST(TextEditor, LosingTheFocusWritesTheTextBack)
{
    TextHost host;
    auto* caption = host.add(new CSCaptionElement(Rect(50, 60, 300, 200)));
    caption->setText(words(QStringLiteral("Old")));
    host.clearHistory();
    CTextEditor* editor = host.editText(caption);
    CTextView* view = editor->textView();
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
    QTest::keyClicks(view, QStringLiteral("New"));
    EXPECT_EQ(caption->text().string(), QStringLiteral("Old")) << "nothing is written while typing";

    // Moving the focus to the canvas is what triggers the write-back here; no click ends the
    // editor.
    host.view().setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!view->hasFocus(), 5000);
    EXPECT_EQ(caption->text().string(), QStringLiteral("New"));
    EXPECT_EQ(host.undo().undoCount(), 1);
    EXPECT_EQ(host.editor(), editor) << "the editor stays open";

    // The typing history stays the window's own.
    view->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
    // Undo is asked of the view rather than the document's manager, and the view reports its own
    // typing history as undoable.
    EXPECT_TRUE(view->commandState(ID_EDIT_UNDO).enabled);
}

TEST(TextEditor, NothingIsWrittenIntoAnElementThatLeftThePage)
{
    TextHost host;
    host.clearHistory();
    // Made after the history starts: the document's Undo can take it away again.
    auto* caption = new CSCaptionElement(Rect(50, 60, 300, 200));
    // Adding the child records an undo step, which the assert below relies on.
    host.pageRef().addChild(caption);
    ASSERT_TRUE(host.undo().canUndo());

    CTextEditor* editor = host.editText(caption);
    CTextView* view = editor->textView();
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
    QTest::keyClicks(view, QStringLiteral("typed"));

    // The document's Undo takes the caption off the page while its editor is still open with typed
    // text in it.
    host.undo().undo();
    ASSERT_FALSE(host.pageRef().containsDescendant(caption));
    ASSERT_TRUE(host.undo().canRedo());
    // Both the focus loss and the click that ends the editor would normally write the text back;
    // neither may touch a caption that is no longer on the page.
    host.view().setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!view->hasFocus(), 5000);
    host.clickAway();

    EXPECT_TRUE(caption->text().isEmpty()) << "the removed caption was not written into";
    EXPECT_TRUE(host.undo().canRedo()) << "the redo stack survives";
    host.undo().redo();
    EXPECT_TRUE(host.pageRef().containsDescendant(caption));
}

TEST(TextEditor, TheWindowGoesWhenTheEditorEnds)
{
    TextHost host;
    auto* caption = host.add(new CSCaptionElement(Rect(50, 60, 300, 200)));
    CTextEditor* editor = host.editText(caption);
    // A QPointer turns null once its widget is destroyed, which is how the test sees the window
    // go.
    QPointer<CTextViewRoot> root = editor->textViewRoot();
    ASSERT_TRUE(root);
    // The window is parented to the host's canvas through editorParent.
    EXPECT_EQ(root->parentWidget(), &host.view());
    host.clickAway();
    EXPECT_FALSE(root) << "the window is destroyed with the editor";
    EXPECT_EQ(CTextView::activeTextView(), nullptr);
}

TEST(TextEditor, KeypadEnterEndsEditingAndWritesTheText)
{
    TextHost host;
    auto* caption = host.add(new CSCaptionElement(Rect(50, 60, 300, 200)));
    host.clearHistory();
    CTextEditor* editor = host.editText(caption);
    CTextView* view = editor->textView();
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
    QTest::keyClicks(view, QStringLiteral("Done"));
    // Keypad Enter ends the editor at once, unlike plain Return, which adds a line.
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(editor->hasEnded());
    EXPECT_EQ(caption->text().string(), QStringLiteral("Done"));
}

TEST(TextEditor, WorksFarOutAndAtTheExtremeZooms)
{
    for (const float zoom : {0.1f, 32.0f}) {
        SCOPED_TRACE(zoom);
        TextHost host;
        host.setZoom(zoom);
        // A zero-size caption a million units away, opened at the smallest and the largest zoom
        // tested.
        auto* far = host.add(new CSCaptionElement(Rect(1e6f, -1e6f, 0, 0)));
        host.clearHistory();
        CTextEditor* editor = host.editText(far);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->textView(), nullptr);
        EXPECT_GE(editor->windowRect().width(), 1);
        EXPECT_GE(editor->windowRect().height(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(editor->textView()->hasFocus(), 5000);
        QTest::keyClicks(editor->textView(), QStringLiteral("far"));
        host.clickAway();
        EXPECT_EQ(far->text().string(), QStringLiteral("far"));
        const Rect frame = far->frame();
        // Once the text goes back, the grown frame must be finite and have a positive width.
        EXPECT_TRUE(std::isfinite(frame.width()) && std::isfinite(frame.height()) && frame.width() > 0);
        // Undo removes the write-back and leaves the caption empty again.
        host.undo().undo();
        EXPECT_TRUE(far->text().isEmpty());
    }
}

// The glow around the window: blue while it has the focus, grey without.
TEST(TextEditor, DrawsTheFocusedAndTheUnfocusedGlow)
{
    TextHost host;
    auto* caption = host.add(new CSCaptionElement(Rect(50, 60, 300, 200)));
    CTextEditor* editor = host.editText(caption);
    CTextView* view = editor->textView();
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);

    // Draws the editor alone into a fresh 400 by 300 image and returns one pixel, so the glow is
    // sampled with no page under it.
    const auto glowAt = [&](Point p) {
        GraphicsParams params;
        params.width = 400;
        params.height = 300;
        auto context = CreateGraphicsContext(params);
        PushCurrentContext(context.get());
        editor->draw(Rect(0, 0, 400, 300));
        PopCurrentContext();
        return context->image().pixel(int(p.x), int(p.y));
    };
    const QRect window = editor->windowRect();
    // Two pixels left of the window's edge, level with its centre, where the glow lies.
    const Point outside{float(window.left() - 2), float(window.center().y())};
    const QRgb focused = glowAt(outside);
    EXPECT_GT(qBlue(focused), qRed(focused) + 20) << "a blue glow " << std::hex << focused;
    const QRgb inside = glowAt(Point{float(window.center().x()), float(window.center().y())});
    EXPECT_EQ(inside & 0xFFFFFF, 0xFFFFFFu) << "the window's area is white";

    host.view().setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!view->hasFocus(), 5000);
    const QRgb unfocused = glowAt(outside);
    // Grey here means darker than 245, with blue and red within 8 of each other.
    EXPECT_LT(qGray(unfocused), 245) << "a grey glow " << std::hex << unfocused;
    EXPECT_NEAR(qBlue(unfocused), qRed(unfocused), 8);
}

} // namespace

namespace {

// Pictures to look at: a sub-balloon being edited at zoom 1 and 2, in a real
// window when run under Xvfb (QT_QPA_PLATFORM=xcb), offscreen otherwise;
// written to build/screenshots/editors/.
TEST(TextEditor, ScreenshotsOfABubbleBeingEdited)
{
    // The pictures go next to the test binary's folder, under ../screenshots/editors, and mkpath
    // creates any folders that are missing.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/editors");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const float zoom : {1.0f, 2.0f}) {
        TextHost host;
        host.setZoom(zoom);
        // The canvas is sized with the zoom, so both pictures show the same 360 by 260 page area.
        host.view().resize(int(360 * zoom), int(260 * zoom));
        auto* balloon = host.add(new CSSpeechElement(Rect(40, 30, 240, 120)));
        auto* bubble = new CSBubble(Rect(40, 30, 240, 120), balloon);
        balloon->addChild(bubble);
        balloon->addChild(new CSTail(Point{90, 220}));
        bubble->setText(CAttributedString(QStringLiteral("Where did everybody go?"),
                                          PAFont::fontWithFamily(QStringLiteral("DigitalStrip"), 14, 0u),
                                          kOpaqueBlack, TextAlignment::Center));
        // A first drawing lays the text out and gives the bubble its text box.
        host.view().grab();
        CTextEditor* editor = host.editText(bubble);
        ASSERT_NE(editor, nullptr);
        CTextView* view = editor->textView();
        QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 5000);
        // Ctrl+End puts the cursor at the end of the text; a new line is typed, then the cursor
        // goes back to the line's start with its anchor kept, which selects Hello? for the bold
        // command.
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("Hello?"));
        QTextCursor cursor = view->textCursor();
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        view->runCommand(ID_TEXT_BOLD);
        host.view().update();
        const QImage shot = host.view().grab().toImage();
        const QString path = folder + QStringLiteral("/bubble-editing-zoom%1.png").arg(int(zoom));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        const QRect window = editor->windowRect();
        // With alpha forced to full, the pixel two inside the window's top-left corner must be
        // white.
        EXPECT_EQ(shot.pixel(window.topLeft() + QPoint(2, 2)) | 0xFF000000u, 0xFFFFFFFFu) << "the window shows its white page";
    }
}

} // namespace

namespace {

// Every element object in the info output, wherever it lies, with the path of
// types that leads to it.
void collectElements(const QJsonArray& elements, const QString& path, std::vector<std::pair<QString, QJsonObject>>& out)
{
    // Each path is the types of the element's ancestors followed by its own, each after a slash,
    // so an element of type T inside a top-level element of type P gets "/P/T".
    for (const QJsonValue& value : elements) {
        const QJsonObject element = value.toObject();
        const QString here = path + u'/' + element.value(QStringLiteral("type")).toString();
        out.emplace_back(here, element);
        collectElements(element.value(QStringLiteral("children")).toArray(), here, out);
    }
}

// A user's session, then the saved file as the command line reads it: a
// picture dropped into a panel, the panel moved on the grid, a caption retyped.
TEST(TextEditor, AScriptedEditSavesWhatTheUserSaw)
{
    TextHost host;
    CSCell* panel = host.addPanel(Rect(50, 50, 200, 150));
    CSImageElement* picture = host.addPicture(Rect(350, 400, 80, 60));
    auto* caption = host.add(new CSCaptionElement(Rect(300, 60, 200, 60)));
    caption->setText(words(QStringLiteral("Old words")));

    host.select({picture});
    // Pressed on the picture and dragged through two points into the panel; dropping it there
    // makes the panel its clip source.
    host.gesture(Point{390, 430}, {Point{300, 300}, Point{150, 120}});
    ASSERT_EQ(picture->clipSource(), panel);

    host.setContainer(&host.pageRef());
    // Snapping is on for the panel's move, so where the panel lands depends on the grid; the test
    // only asserts that its origin changed.
    host.setSnapping(true, 10, 3);
    host.select({panel});
    host.gesture(Point{200, 100}, {Point{213.2f, 111.6f}, Point{226.4f, 123.1f}});
    const Rect panelFrame = panel->frame();
    ASSERT_NE(panelFrame.origin, (Point{50, 50}));
    EXPECT_EQ(picture->frame().origin, panelFrame.origin) << "the picture moved with its panel";

    CTextEditor* editor = host.editText(caption);
    ASSERT_NE(editor, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(editor->textView()->hasFocus(), 5000);
    QTest::keyClicks(editor->textView(), QStringLiteral("Meanwhile, at the harbour"));
    host.clickAway();
    ASSERT_EQ(caption->text().string(), QStringLiteral("Meanwhile, at the harbour"));

    // The file is saved to a fresh temporary folder and read back by the command-line tool in a
    // separate process, so the checks go through the file itself.
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("scripted")) + QStringLiteral("/edit.comic");
    ASSERT_TRUE(host.comic().saveToFile(path));
    QProcess cli;
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/panelora-cli"), {QStringLiteral("info"), path});
    ASSERT_TRUE(cli.waitForFinished(60000));
    // If the tool fails, its standard error is printed with the failure.
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QJsonDocument info = QJsonDocument::fromJson(cli.readAllStandardOutput());
    const QJsonArray pages = info.object().value(QStringLiteral("pages")).toArray();
    ASSERT_EQ(pages.size(), 1);
    std::vector<std::pair<QString, QJsonObject>> all;
    // The first and only page's tree is flattened, so the picture is found wherever it was saved.
    collectElements(pages[0].toObject().value(QStringLiteral("elements")).toArray(), QString(), all);

    int pictures = 0;
    int captions = 0;
    for (const auto& [where, element] : all) {
        const QString type = element.value(QStringLiteral("type")).toString();
        if (element.value(QStringLiteral("oid")).toString() == picture->identifier()) {
            ++pictures;
            // Section 1 is the type of the top-level ancestor, the first part after the leading
            // slash, and it must be the panel's kind name.
            EXPECT_EQ(where.section(u'/', 1, 1), QString::fromLatin1(panel->kindName()))
                << "the picture is the panel's child: " << where.toStdString();
            EXPECT_EQ(element.value(QStringLiteral("clipSource")).toString(), panel->identifier());
        }
        // Captions are found by type rather than by oid; there must be exactly one, and it must
        // hold the typed words.
        if (type == QStringLiteral("caption")) {
            ++captions;
            EXPECT_EQ(element.value(QStringLiteral("text")).toString(), QStringLiteral("Meanwhile, at the harbour"));
        }
    }
    EXPECT_EQ(pictures, 1) << "the picture is saved once";
    EXPECT_EQ(captions, 1);
}

} // namespace
