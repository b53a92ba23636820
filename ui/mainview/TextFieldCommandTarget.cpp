/*
 * Lets a Qt text field answer the seven edit commands before other targets. commandState reduces a
 * QLineEdit (including one inside a spin box), QTextEdit or QPlainTextEdit to FieldFacts and maps
 * each command to enabled or not. runCommand checks that state again, then calls the field's own
 * slot. Any other widget or command, or a field already destroyed (the QPointer reads null), is
 * reported as not handled, so the command passes on.
 */
#include "TextFieldCommandTarget.h"

#include "editors/CommandIds.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace {

bool isEditCommand(int id)
{
    switch (id) {
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_EDIT_CLEAR:
    case ID_EDIT_SELECT_ALL:
        return true;
    }
    return false;
}

QLineEdit* lineEditOf(QWidget* widget)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line;
    // A spin box is served through its child line edit; without one the result is null and the
    // field is not handled.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        return spin->findChild<QLineEdit*>();
    return nullptr;
}

// What the field can do now, in one shape for the three kinds of field.
struct FieldFacts
{
    bool undo = false;
    bool redo = false;
    bool selection = false;
    bool readOnly = false;
    bool empty = true;
};

template <class Edit>
FieldFacts documentFacts(const Edit* edit)
{
    const QTextDocument* document = edit->document();
    // Undo and redo count as unavailable on a read-only field even when its document keeps
    // history.
    return {document->isUndoAvailable() && !edit->isReadOnly(), document->isRedoAvailable() && !edit->isReadOnly(),
            edit->textCursor().hasSelection(), edit->isReadOnly(), document->isEmpty()};
}

} // namespace

bool TextFieldCommandTarget::isTextField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

CommandTarget::State TextFieldCommandTarget::commandState(int id) const
{
    if (!m_field || !isEditCommand(id))
        return State::notMine();

    FieldFacts facts;
    if (QLineEdit* line = lineEditOf(m_field))
        facts = {line->isUndoAvailable() && !line->isReadOnly(), line->isRedoAvailable() && !line->isReadOnly(),
                 line->hasSelectedText(), line->isReadOnly(), line->text().isEmpty()};
    else if (auto* text = qobject_cast<QTextEdit*>(m_field.data()))
        facts = documentFacts(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field.data()))
        facts = documentFacts(plain);
    else
        return State::notMine();

    switch (id) {
    case ID_EDIT_UNDO: return State::of(facts.undo);
    case ID_EDIT_REDO: return State::of(facts.redo);
    case ID_EDIT_CUT:
    // Cut and Clear need a selection on a writable field; Copy needs only the selection.
    case ID_EDIT_CLEAR: return State::of(facts.selection && !facts.readOnly);
    case ID_EDIT_COPY: return State::of(facts.selection);
    case ID_EDIT_PASTE: return State::of(!facts.readOnly);
    // Select All is enabled only when the field has text to select.
    case ID_EDIT_SELECT_ALL: return State::of(!facts.empty);
    }
    return State::notMine();
}

bool TextFieldCommandTarget::runCommand(int id)
{
    const State state = commandState(id);
    // The state is checked again so a disabled or foreign command returns false and is not run.
    if (!state.handled || !state.enabled)
        return false;

    auto apply = [id](auto* edit) {
        switch (id) {
        case ID_EDIT_UNDO: edit->undo(); break;
        case ID_EDIT_REDO: edit->redo(); break;
        case ID_EDIT_CUT: edit->cut(); break;
        case ID_EDIT_COPY: edit->copy(); break;
        case ID_EDIT_PASTE: edit->paste(); break;
        case ID_EDIT_SELECT_ALL: edit->selectAll(); break;
        }
    };
    if (QLineEdit* line = lineEditOf(m_field)) {
        // QLineEdit::del() removes the selected text, and the state above guarantees a selection
        // exists.
        if (id == ID_EDIT_CLEAR)
            line->del();
        else
            apply(line);
    } else if (auto* text = qobject_cast<QTextEdit*>(m_field.data())) {
        if (id == ID_EDIT_CLEAR)
            text->textCursor().removeSelectedText();
        else
            apply(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field.data())) {
        if (id == ID_EDIT_CLEAR)
            plain->textCursor().removeSelectedText();
        else
            apply(plain);
    }
    return true;
}
