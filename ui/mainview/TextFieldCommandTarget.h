#pragma once

#include "editors/CommandTarget.h"

#include <QPointer>
#include <QWidget>

// Gives a plain text field (line edit, spin box, text edit) first refusal on
// the edit commands, carried out by the field's own slots.
class TextFieldCommandTarget : public CommandTarget
{
public:
    // Whether the widget is a field this class speaks for.
    static bool isTextField(const QWidget* widget);

    void setField(QWidget* field) { m_field = field; }
    QWidget* field() const { return m_field; }

    State commandState(int id) const override;
    bool runCommand(int id) override;

private:
    QPointer<QWidget> m_field;
};
