#pragma once

#include "CAttributedString.h"
#include "CommandTarget.h"

#include <QTextCursor>
#include <QTextEdit>

#include <optional>

class PAFont;
class QMenu;

// The in-place edit window laid over a balloon or a caption: the element's
// styled text at the page view's zoom, laid out as the page lays it out
// (no margin, design metrics, the page's wrapping and tab distance, every
// size S shown at S × zoom pixels), edited and read back as styled text.
//
// It carries the text commands for its selection (first refusal, see
// CommandTarget), and Undo and Redo on its own typing history, so that
// nothing reaches the document while the user types. Only plain text comes
// in: pastes are reduced to their text, drops are refused, control
// characters other than tab and line breaks are dropped. The selection is
// not drawn while the window has no focus.
class CTextView : public QTextEdit, public CommandTarget
{
    Q_OBJECT

public:
    explicit CTextView(double zoom = 1.0, QWidget* parent = nullptr);
    ~CTextView() override;

    // The most recently made text view while it exists and is editable.
    static CTextView* activeTextView();

    double zoom() const { return m_zoom; }

    // What typing in an empty window gives: the document's default font and
    // the current format.
    void setDefaultStyle(const PAFont* font, PackedColor color);

    // Inserts the runs at the insertion point without an undo record.
    void setStyledText(const CAttributedString& text);
    CAttributedString styledText() const;
    CAttributedString styledTextInRange(int start, int end) const;
    // The selection's characters, line breaks as "\n".
    QString selectedText() const;

    // Applied to the selection (or the typing format at a caret).
    using QTextEdit::setFont;
    void setFont(const PAFont* font);
    void setTextColor(PackedColor color);

    State commandState(int id) const override;
    bool runCommand(int id) override;

    // The context menu: the window's commands in their current states, the
    // texts from the string table. The caller owns it.
    QMenu* createCommandMenu(QWidget* parent = nullptr);

    // The height the laid-out text needs, in pixels.
    int contentHeight() const;

signals:
    void focusChanged(bool focused);
    // Enter on the numeric keypad.
    void endRequested();
    void contentHeightChanged(int height);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    struct Summary;

    // The selection, also while it is hidden.
    QTextCursor selectionCursor() const;
    Summary summarize(const QTextCursor& selection) const;
    void mergeFormat(const QTextCharFormat& format);
    void toggleEffect(int id);
    void changeSizes(int twipsDelta);
    void setAlignment(Qt::Alignment alignment);
    void chooseFont();
    void chooseColor();

    double m_zoom = 1.0;
    // Anchor and position of the selection hidden while the focus is away.
    std::optional<std::pair<int, int>> m_hiddenSelection;
};
