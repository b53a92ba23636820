/*
 * Turns a QTextEdit into the in-place edit window. It sets the widget up to lay text out the way
 * the page does at the given zoom, and it converts styled text to and from the Qt document through
 * the StyledTextFormats helpers. Menus and the host ask commandState for a command's state, and
 * runCommand checks that state again before acting. When the focus leaves, the selection is hidden
 * and stored, and it is shown again when the focus returns. selectionCursor lets every command act
 * on the stored selection in the meantime. All typed, pasted and dropped input is reduced to plain
 * text.
 */
#include "CTextView.h"

#include "CommandIds.h"
#include "PAFont.h"
#include "PATextRootWindow.h"
#include "Resources.h"
#include "StyledTextFormats.h"
#include "TextChoosers.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace StyledTextFormats;

namespace {

// A function-local static, so the one pointer is made on first use. As a QPointer it also becomes
// null on its own when the view it names is destroyed.
QPointer<CTextView>& lastTextView()
{
    static QPointer<CTextView> view;
    return view;
}

// A stretch of the document in one character format; paragraph marks are
// pieces of their own (in the format of the paragraph they start).
struct Piece
{
    int from = 0;
    int to = 0;
    QTextCharFormat format;
    bool isMark = false;
};

// Walks the blocks from the one holding start while they begin before end, and clips each fragment
// to [start, end). For "ab\ncd" and the range 1..4 the result is "b" [1,2), the mark [2,3) and "c"
// [3,4).
std::vector<Piece> piecesOf(const QTextDocument& document, int start, int end)
{
    std::vector<Piece> pieces;
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from < to)
                pieces.push_back({from, to, fragment.charFormat(), false});
        }
        // A block's length counts its separator, so this is the separator's position. Only blocks
        // with a next block add it, because the last block's final position is the document's end
        // and not a paragraph mark.
        const int mark = block.position() + block.length() - 1;
        if (block.next().isValid() && mark >= start && mark < end)
            pieces.push_back({mark, mark + 1, block.next().charFormat(), true});
    }
    return pieces;
}

// Keeps tab and line breaks; every line break becomes one "\n".
QString plainInput(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        // A CR directly followed by LF is consumed as a pair, so "a\r\nb" gives "a\nb", while a
        // lone "\r" still gives one "\n".
        if (c == u'\r') {
            clean += u'\n';
            if (i + 1 < size && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            clean += u'\n';
        } else if (c == u'\t') {
            clean += c;
        } else if (c.category() == QChar::Other_Control || c == QChar::ObjectReplacementCharacter
                   || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1) {
            // Control characters, and what the text engine would take for
            // objects or frames, never enter the text.
        } else {
            clean += c;
        }
    }
    return clean;
}

// The text of a clipboard or a drop: its plain text, else its HTML reduced
// to text; empty when it holds neither.
QString plainTextOf(const QMimeData* source)
{
    // Plain text is preferred over HTML when the source has both.
    if (!source)
        return QString();
    if (source->hasText())
        return source->text();
    if (source->hasHtml())
        return QTextDocumentFragment::fromHtml(source->html()).toPlainText();
    return QString();
}

bool holdsText(const QMimeData* source)
{
    return source && (source->hasText() || source->hasHtml());
}

bool isEditShortcut(QKeyEvent* event)
{
    // Delete and Backspace count with any modifiers; the rest are matched against the platform's
    // standard key sequences.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        return true;
    for (const QKeySequence::StandardKey key :
         {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord}) {
        if (event->matches(key))
            return true;
    }
    return false;
}

} // namespace

// What the check marks show: whether every character of the selection has
// an effect, and every paragraph it touches an alignment.
struct CTextView::Summary
{
    // Every flag starts true and is ANDed with each format examined, so one character or paragraph
    // without the effect clears it. `first` is the first format examined, and the font and colour
    // choosers start from it.
    bool bold = true;
    bool italic = true;
    bool underline = true;
    bool strikeOut = true;
    bool superscript = true;
    bool subscript = true;
    bool baseline = true;
    bool left = true;
    bool center = true;
    bool right = true;
    QTextCharFormat first;
};

// A zoom that is NaN, infinite, zero or negative falls back to 1.0, so every size scaled by m_zoom
// stays positive.
CTextView::CTextView(double zoom, QWidget* parent)
    : QTextEdit(parent), m_zoom(std::isfinite(zoom) && zoom > 0 ? zoom : 1.0)
{
    // The newest view replaces any earlier one as the one activeTextView reports.
    lastTextView() = this;
    setFrameShape(QFrame::NoFrame);
    // Scroll bars are off; the text's height is reported through contentHeightChanged instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(false);
    // QTextEdit takes drops on its viewport, so the viewport must refuse them as well as the
    // widget.
    viewport()->setAcceptDrops(false);
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    QTextDocument* text = document();
    text->setDocumentMargin(0);
    text->setUseDesignMetrics(true);
    QTextOption option = text->defaultTextOption();
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The tab distance is scaled by the zoom like every other size, so tabs line up as they do on
    // the page.
    option.setTabStopDistance(PATextRootWindow::kDefaultTabDistance * m_zoom);
    text->setDefaultTextOption(option);
    // This runs after m_zoom is set, because setDefaultStyle scales the font by it.
    setDefaultStyle(PAFont::defaultFont(), kOpaqueBlack);

    // The height is rounded up, so a layout 20.3 pixels tall reports 21 and the last line is never
    // cut off.
    connect(text->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) { emit contentHeightChanged(int(std::ceil(size.height()))); });
}

CTextView::~CTextView()
{
    // The pointer is cleared only if it still names this view, so destroying an older view keeps a
    // newer one registered.
    if (lastTextView() == this)
        lastTextView() = nullptr;
}

CTextView* CTextView::activeTextView()
{
    CTextView* view = lastTextView();
    // A read-only view is not reported even when it is the newest.
    return view && !view->isReadOnly() ? view : nullptr;
}

void CTextView::setDefaultStyle(const PAFont* font, PackedColor color)
{
    const QTextCharFormat format = charFormatOf(font, color, m_zoom);
    document()->setDefaultFont(format.font());
    QTextCursor cursor = textCursor();
    // Paragraph and block formats are set only on an empty document, so loaded text keeps its own
    // paragraphs. The typing format below is always replaced.
    if (document()->isEmpty()) {
        cursor.setBlockFormat(blockFormatOf(ParagraphFormat(), m_zoom));
        cursor.setBlockCharFormat(format);
    }
    setCurrentCharFormat(format);
}

void CTextView::setStyledText(const CAttributedString& text)
{
    const bool undo = document()->isUndoRedoEnabled();
    // With undo off, the loaded text is no step in the window's history, so Undo cannot take it
    // away. The earlier undo setting is restored afterwards.
    document()->setUndoRedoEnabled(false);
    const bool wasEmpty = document()->isEmpty();
    QTextCursor cursor = textCursor();
    insertStyledText(cursor, text, m_zoom);
    if (wasEmpty && text.runCount() > 0) {
        // The text's first look becomes the window's own, so that what is
        // typed once everything was removed still looks like the text.
        QTextCursor(document()).setBlockCharFormat(charFormatOf(text.run(0), m_zoom));
    }
    // The cursor that insertStyledText moved to the end of the inserted runs becomes the caret.
    setTextCursor(cursor);
    document()->setUndoRedoEnabled(undo);
}

CAttributedString CTextView::styledText() const
{
    // characterCount includes the final paragraph separator, so the whole document is passed.
    return readStyledText(*document(), 0, document()->characterCount(), m_zoom);
}

CAttributedString CTextView::styledTextInRange(int start, int end) const
{
    return readStyledText(*document(), start, end, m_zoom);
}

QString CTextView::selectedText() const
{
    QString text = selectionCursor().selectedText();
    // QTextCursor reports paragraph breaks as U+2029 and soft breaks as U+2028; both become "\n".
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

QTextCursor CTextView::selectionCursor() const
{
    QTextCursor cursor = textCursor();
    // The stored ends are clamped to [0, characterCount - 1] because the text may have shrunk
    // since. For example, a stored (2, 10) in a six-character text gives 2..6. The anchor is set
    // first and the position second, so the selection keeps its direction.
    if (m_hiddenSelection) {
        const int last = document()->characterCount() - 1;
        cursor.setPosition(std::clamp(m_hiddenSelection->first, 0, last));
        cursor.setPosition(std::clamp(m_hiddenSelection->second, 0, last), QTextCursor::KeepAnchor);
    }
    return cursor;
}

void CTextView::setFont(const PAFont* font)
{
    QTextCharFormat format = charFormatOf(font, kOpaqueBlack, m_zoom);
    // The foreground is removed so the selected text keeps its colour; kOpaqueBlack is only needed
    // to build the format.
    format.clearProperty(QTextFormat::ForegroundBrush);
    // A chosen font is plain unless it says otherwise.
    if (!format.hasProperty(ModelStyleProperty))
        format.setProperty(ModelStyleProperty, 0);
    mergeFormat(format);
}

void CTextView::setTextColor(PackedColor color)
{
    QTextCharFormat format;
    format.setForeground(QColor(colorRed(color), colorGreen(color), colorBlue(color)));
    mergeFormat(format);
}

void CTextView::mergeFormat(const QTextCharFormat& format)
{
    QTextCursor cursor = selectionCursor();
    // With a selection, the format goes onto the selected characters, the hidden selection
    // included, and the visible caret stays where it is. At a caret, only the cursor's typing
    // format changes, and setTextCursor hands that format to the widget for the next typed
    // characters.
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(format);
    } else {
        cursor.mergeCharFormat(format);
        setTextCursor(cursor);
    }
}

CTextView::Summary CTextView::summarize(const QTextCursor& selection) const
{
    Summary summary;
    std::vector<QTextCharFormat> formats;
    // Paragraph marks are left out, so a selection over a line break is judged by its characters
    // alone.
    if (selection.hasSelection()) {
        for (const Piece& piece : piecesOf(*document(), selection.selectionStart(), selection.selectionEnd())) {
            if (!piece.isMark)
                formats.push_back(piece.format);
        }
    }
    // At a caret, or when no character was found, the format before the caret decides the check
    // marks.
    if (formats.empty())
        formats.push_back(selection.charFormat());
    summary.first = formats.front();
    for (const QTextCharFormat& format : formats) {
        summary.bold = summary.bold && format.fontWeight() >= QFont::Bold;
        summary.italic = summary.italic && format.fontItalic();
        summary.underline = summary.underline && format.fontUnderline();
        summary.strikeOut = summary.strikeOut && format.fontStrikeOut();
        const auto vertical = format.verticalAlignment();
        summary.superscript = summary.superscript && vertical == QTextCharFormat::AlignSuperScript;
        summary.subscript = summary.subscript && vertical == QTextCharFormat::AlignSubScript;
        // Baseline holds when a character is neither raised nor lowered.
        summary.baseline = summary.baseline && vertical != QTextCharFormat::AlignSuperScript
            && vertical != QTextCharFormat::AlignSubScript;
    }
    const QTextBlock last = document()->findBlock(selection.selectionEnd());
    // Every paragraph from the selection's first to the one holding its end is checked, that one
    // included. isValid ends the walk if the last one is never met.
    for (QTextBlock block = document()->findBlock(selection.selectionStart()); block.isValid();
         block = block.next()) {
        const TextAlignment alignment = alignmentOf(block.blockFormat().alignment());
        summary.left = summary.left && alignment == TextAlignment::Left;
        summary.center = summary.center && alignment == TextAlignment::Center;
        summary.right = summary.right && alignment == TextAlignment::Right;
        if (block == last)
            break;
    }
    return summary;
}

CommandTarget::State CTextView::commandState(int id) const
{
    const QTextCursor selection = selectionCursor();
    switch (id) {
    case ID_TEXT_BOLD:
    case ID_TEXT_ITALIC:
    case ID_TEXT_UNDERLINE:
    case ID_TEXT_STRIKEOUT:
    case ID_TEXT_SUPERSCRIPT:
    case ID_TEXT_SUBSCRIPT:
    case ID_TEXT_BASELINE:
    case ID_TEXT_ALIGN_LEFT:
    case ID_TEXT_ALIGN_CENTER:
    case ID_TEXT_ALIGN_RIGHT: {
        const Summary summary = summarize(selection);
        const bool checked = id == ID_TEXT_BOLD ? summary.bold
            : id == ID_TEXT_ITALIC              ? summary.italic
            : id == ID_TEXT_UNDERLINE           ? summary.underline
            : id == ID_TEXT_STRIKEOUT           ? summary.strikeOut
            : id == ID_TEXT_SUPERSCRIPT         ? summary.superscript
            : id == ID_TEXT_SUBSCRIPT           ? summary.subscript
            : id == ID_TEXT_BASELINE            ? summary.baseline
            : id == ID_TEXT_ALIGN_LEFT          ? summary.left
            : id == ID_TEXT_ALIGN_CENTER        ? summary.center
                                                : summary.right;
        // Check marks are shown even in a read-only window, but the command is then disabled.
        return State::of(!isReadOnly(), checked);
    }
    case ID_TEXT_BIGGER:
    case ID_TEXT_SMALLER:
    case ID_FONT_PANEL:
    case ID_FONT_COLOR: return State::of(!isReadOnly());
    case ID_EDIT_CUT:
    case ID_EDIT_CLEAR: return State::of(!isReadOnly() && selection.hasSelection());
    case ID_EDIT_COPY: return State::of(selection.hasSelection());
    case ID_EDIT_PASTE: {
        const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
        return State::of(!isReadOnly() && holdsText(clipboard));
    }
    case ID_EDIT_SELECT_ALL:
        // The selection length is compared with characterCount - 1, which leaves out the final
        // separator. For "abc" (count 4), a selection 0..3 disables Select All.
        return State::of(selection.selectionEnd() - selection.selectionStart() < document()->characterCount() - 1);
    case ID_EDIT_UNDO: return State::of(!isReadOnly() && document()->isUndoAvailable());
    case ID_EDIT_REDO: return State::of(!isReadOnly() && document()->isRedoAvailable());
    // Ids outside this list are reported as not handled, so other command targets may take them.
    default: return State::notMine();
    }
}

bool CTextView::runCommand(int id)
{
    // The state is checked again, so a command that is not this window's, or that became disabled
    // after a menu was built, does nothing and returns false.
    const State state = commandState(id);
    if (!state.handled || !state.enabled)
        return false;
    switch (id) {
    case ID_TEXT_BOLD:
    case ID_TEXT_ITALIC:
    case ID_TEXT_UNDERLINE:
    case ID_TEXT_STRIKEOUT:
    case ID_TEXT_SUPERSCRIPT:
    case ID_TEXT_SUBSCRIPT:
    case ID_TEXT_BASELINE: toggleEffect(id); break;
    case ID_TEXT_BIGGER: changeSizes(kTwipsPerUnit); break;
    case ID_TEXT_SMALLER: changeSizes(-kTwipsPerUnit); break;
    case ID_TEXT_ALIGN_LEFT: setAlignment(qtAlignment(TextAlignment::Left)); break;
    case ID_TEXT_ALIGN_CENTER: setAlignment(qtAlignment(TextAlignment::Center)); break;
    case ID_TEXT_ALIGN_RIGHT: setAlignment(qtAlignment(TextAlignment::Right)); break;
    case ID_FONT_PANEL: chooseFont(); break;
    case ID_FONT_COLOR: chooseColor(); break;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY: {
        QGuiApplication::clipboard()->setText(selectedText());
        if (id == ID_EDIT_CUT)
            selectionCursor().removeSelectedText();
        break;
    }
    case ID_EDIT_CLEAR: selectionCursor().removeSelectedText(); break;
    case ID_EDIT_PASTE: insertFromMimeData(QGuiApplication::clipboard()->mimeData()); break;
    case ID_EDIT_SELECT_ALL:
        // The stored selection is dropped first, so that selectionCursor afterwards follows the
        // full visible selection.
        m_hiddenSelection.reset();
        selectAll();
        break;
    case ID_EDIT_UNDO: undo(); break;
    case ID_EDIT_REDO: redo(); break;
    default: return false;
    }
    return true;
}

void CTextView::toggleEffect(int id)
{
    const Summary summary = summarize(selectionCursor());
    QTextCharFormat format;
    switch (id) {
    // Bold, italic, underline and strike-out are turned off only when the whole selection has
    // them. A mixed selection, such as one bold and one plain character, is made all bold.
    case ID_TEXT_BOLD: format.setFontWeight(summary.bold ? QFont::Normal : QFont::Bold); break;
    case ID_TEXT_ITALIC: format.setFontItalic(!summary.italic); break;
    case ID_TEXT_UNDERLINE: format.setFontUnderline(!summary.underline); break;
    case ID_TEXT_STRIKEOUT: format.setFontStrikeOut(!summary.strikeOut); break;
    // The three vertical positions are set outright, not toggled.
    case ID_TEXT_SUPERSCRIPT: format.setVerticalAlignment(QTextCharFormat::AlignSuperScript); break;
    case ID_TEXT_SUBSCRIPT: format.setVerticalAlignment(QTextCharFormat::AlignSubScript); break;
    case ID_TEXT_BASELINE: format.setVerticalAlignment(QTextCharFormat::AlignNormal); break;
    default: return;
    }
    mergeFormat(format);
}

void CTextView::changeSizes(int twipsDelta)
{
    const auto changed = [&](const QTextCharFormat& format) {
        // The new size is the run's model size plus the delta, clamped to the range from
        // kMinFontSize to kMaxFontSize, in twips.
        const std::int32_t twips = modelSizeOf(format, m_zoom) + twipsDelta;
        QTextCharFormat size;
        setModelSize(size, std::clamp(twips, kMinFontSize * kTwipsPerUnit, kMaxFontSize * kTwipsPerUnit), m_zoom);
        return size;
    };
    QTextCursor selection = selectionCursor();
    if (!selection.hasSelection()) {
        selection.mergeCharFormat(changed(selection.charFormat()));
        setTextCursor(selection);
        return;
    }
    // Each run by itself, so that mixed sizes keep their differences.
    const std::vector<Piece> pieces = piecesOf(*document(), selection.selectionStart(), selection.selectionEnd());
    QTextCursor cursor(document());
    // One edit block, so growing every run is a single Undo step. Runs of 12 and 18 units grow to
    // 13 and 19 and keep their difference.
    cursor.beginEditBlock();
    for (const Piece& piece : pieces) {
        cursor.setPosition(piece.from);
        cursor.setPosition(piece.to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(changed(piece.format));
    }
    cursor.endEditBlock();
}

void CTextView::setAlignment(Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // mergeBlockFormat sets the alignment of every paragraph the selection touches, and of the
    // caret's paragraph when nothing is selected.
    selectionCursor().mergeBlockFormat(format);
}

void CTextView::chooseFont()
{
    // The chooser may take the focus; the selection it works on is kept here.
    QTextCursor target = selectionCursor();
    const Summary summary = summarize(target);
    const std::optional<QFont> chosen
        = TextChoosers::current().chooseFont(TextChoosers::dialogFont(fontOf(summary.first, m_zoom)), window());
    if (chosen) {
        // A chosen font is applied plain and on the baseline. Its colour is removed so the text
        // keeps its own.
        QTextCharFormat format = charFormatOf(TextChoosers::modelFont(*chosen), kOpaqueBlack, m_zoom);
        format.clearProperty(QTextFormat::ForegroundBrush);
        format.setProperty(ModelStyleProperty, 0);
        format.setVerticalAlignment(QTextCharFormat::AlignNormal);
        target.mergeCharFormat(format);
        if (!target.hasSelection())
            setTextCursor(target);
    }
    // The focus comes back whether a font was chosen or not. This shows a selection hidden while
    // the chooser had the focus.
    setFocus(Qt::OtherFocusReason);
}

void CTextView::chooseColor()
{
    QTextCursor target = selectionCursor();
    const Summary summary = summarize(target);
    const std::optional<QColor> chosen
        = TextChoosers::current().chooseColor(QColor::fromRgb(colorOf(summary.first)), window());
    if (chosen) {
        QTextCharFormat format;
        // Built from rgb(), which carries no alpha of the chosen colour, so the text colour is
        // always opaque.
        format.setForeground(QColor(chosen->rgb()));
        target.mergeCharFormat(format);
        if (!target.hasSelection())
            setTextCursor(target);
    }
    setFocus(Qt::OtherFocusReason);
}

QMenu* CTextView::createCommandMenu(QWidget* parent)
{
    // Zeros mark separators.
    static constexpr int kItems[] = {
        ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL, 0,
        ID_TEXT_BOLD, ID_TEXT_ITALIC, ID_TEXT_UNDERLINE, ID_TEXT_STRIKEOUT, 0, ID_TEXT_BIGGER, ID_TEXT_SMALLER, 0,
        ID_TEXT_SUPERSCRIPT, ID_TEXT_SUBSCRIPT, ID_TEXT_BASELINE, 0, ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_CENTER,
        ID_TEXT_ALIGN_RIGHT, 0, ID_FONT_PANEL, ID_FONT_COLOR,
    };
    auto* menu = new QMenu(parent);
    for (const int id : kItems) {
        if (id == 0) {
            menu->addSeparator();
            continue;
        }
        // States are taken when the menu is built; only checked actions are made checkable.
        const State state = commandState(id);
        QAction* action = menu->addAction(localizedString(commandName(id)));
        action->setData(id);
        action->setEnabled(state.enabled);
        if (state.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        QPointer<CTextView> self(this);
        // runCommand checks the state again when the action fires, so an action built as enabled
        // does nothing if the command has become unavailable since.
        connect(action, &QAction::triggered, this, [self, id] {
            if (self)
                self->runCommand(id);
        });
    }
    return menu;
}

int CTextView::contentHeight() const
{
    // Rounded up in the same way as the value sent by contentHeightChanged.
    return int(std::ceil(document()->documentLayout()->documentSize().height()));
}

bool CTextView::event(QEvent* event)
{
    // Accepting ShortcutOverride makes Qt deliver the key to this widget as a key press instead of
    // firing a shortcut.
    if (event->type() == QEvent::ShortcutOverride && isEditShortcut(static_cast<QKeyEvent*>(event))) {
        // Delete, Backspace and the edit keys are the window's while it has
        // the focus, whatever the window-level actions say.
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void CTextView::keyPressEvent(QKeyEvent* event)
{
    // Only Enter on the numeric keypad ends editing; Return and the main Enter key fall through
    // and break the paragraph.
    if (event->key() == Qt::Key_Enter && (event->modifiers() & Qt::KeypadModifier)) {
        event->accept();
        emit endRequested();
        return;
    }
    // Plain Delete removes the selection, or else extends the cursor one character forward and
    // removes that character. Delete with modifiers goes to QTextEdit.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        QTextCursor cursor = textCursor();
        if (!cursor.hasSelection())
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        setTextCursor(cursor);
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Return, Enter, Tab, Backspace and Control combinations carry control characters that
    // QTextEdit acts on itself, so they are not filtered here. Text that is already clean, or that
    // is nothing but control characters, also goes to QTextEdit.
    if (!typed.isEmpty() && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter
        && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
        const QString clean = plainInput(typed);
        if (clean != typed && !clean.isEmpty()) {
            // Text with control characters in it: only the rest goes in.
            textCursor().insertText(clean);
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void CTextView::mousePressEvent(QMouseEvent* event)
{
    // The selection is collapsed before QTextEdit sees the press, so QTextEdit finds no selection
    // under the pointer to start a drag from. Both ends of the selection count as inside it.
    if (event->button() == Qt::LeftButton) {
        // A press in the selection places the caret: text is never dragged
        // out of the window.
        const QTextCursor cursor = textCursor();
        const int position = cursorForPosition(event->position().toPoint()).position();
        if (cursor.hasSelection() && position >= cursor.selectionStart() && position <= cursor.selectionEnd()) {
            QTextCursor caret = cursor;
            caret.setPosition(position);
            setTextCursor(caret);
        }
    }
    QTextEdit::mousePressEvent(event);
}

void CTextView::focusInEvent(QFocusEvent* event)
{
    // The stored selection is read through selectionCursor before it is cleared, then shown again
    // as the visible selection.
    if (m_hiddenSelection) {
        const QTextCursor selection = selectionCursor();
        m_hiddenSelection.reset();
        setTextCursor(selection);
    }
    QTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void CTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // A popup, such as the context menu, takes the focus without hiding the selection or reporting
    // a focus change.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    QTextCursor cursor = textCursor();
    // An already stored selection is not overwritten, so one that was never shown again keeps its
    // first range.
    if (cursor.hasSelection() && !m_hiddenSelection) {
        m_hiddenSelection = std::make_pair(cursor.anchor(), cursor.position());
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    emit focusChanged(false);
}

void CTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createCommandMenu(this);
    // The menu deletes itself when closed. popup does not block, so this returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void CTextView::dragEnterEvent(QDragEnterEvent* event)
{
    // All drags are ignored, so no text is ever dropped into the window.
    event->ignore();
}

void CTextView::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void CTextView::dropEvent(QDropEvent* event)
{
    event->ignore();
}

bool CTextView::canInsertFromMimeData(const QMimeData* source) const
{
    // Text or HTML is accepted, matching the sources that plainTextOf can read.
    return holdsText(source);
}

void CTextView::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly())
        return;
    // Both pasted forms are filtered like typed text. A paste that leaves nothing inserts nothing.
    const QString text = plainInput(plainTextOf(source));
    if (text.isEmpty())
        return;
    // In the current format: the pasted text takes the look of the place it goes.
    QTextCursor cursor = selectionCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}
