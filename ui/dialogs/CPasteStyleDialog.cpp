/*
 * Offers three ways out when a pasted style's name is taken: Add under the edited name, Replace
 * the existing style, or Cancel. Each one ends the dialog with its own result code. Add is refused
 * with a window-modal message while the trimmed name is empty or nameTaken reports it as in use.
 * Once that message closes, the name is selected again for editing.
 */
#include "CPasteStyleDialog.h"

#include "Resources.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

CPasteStyleDialog::CPasteStyleDialog(const QString& copiedName, const QString& proposal,
                                     std::function<bool(const QString&)> nameTaken, QWidget* parent)
    : QDialog(parent)
    , m_nameTaken(std::move(nameTaken))
{
    setWindowTitle(localizedString(u"CPasteStyleDialog"_key));

    auto* explain = new QLabel(localizedFormat(u"CPasteStyleDialog.explain"_key, copiedName), this);
    explain->setWordWrap(true);

    m_name = new QLineEdit(proposal, this);
    auto* form = new QFormLayout;
    form->addRow(localizedString(u"CPasteStyleDialog.name"_key), m_name);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* addButton = buttons->addButton(localizedString(u"CPasteStyleDialog.add"_key), QDialogButtonBox::AcceptRole);
    QPushButton* replaceButton = buttons->addButton(localizedString(u"CPasteStyleDialog.replace"_key), QDialogButtonBox::DestructiveRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    addButton->setDefault(true);
    connect(addButton, &QPushButton::clicked, this, &CPasteStyleDialog::add);
    connect(replaceButton, &QPushButton::clicked, this, &CPasteStyleDialog::replace);
    // Only Cancel goes through rejected. Add and Replace are wired to their own slots, and the
    // box's accepted signal is not connected.
    connect(buttons, &QDialogButtonBox::rejected, this, &CPasteStyleDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explain);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);

    m_name->selectAll();
    m_name->setFocus();
}

QString CPasteStyleDialog::chosenName() const
{
    return m_name->text().trimmed();
}

void CPasteStyleDialog::add()
{
    const QString name = chosenName();
    if (name.isEmpty()) {
        refuse(localizedString(u"EmptyStyleName"_key), localizedFormat(u"StyleNameFieldEmpty"_key, localizedString(u"NewStyle"_key)));
        return;
    }
    // A null nameTaken lets any non-empty name through.
    if (m_nameTaken && m_nameTaken(name)) {
        refuse(localizedString(u"DuplicateStyleName"_key), localizedFormat(u"StyleNameInUse"_key, name));
        return;
    }
    done(AddResult);
}

void CPasteStyleDialog::replace()
{
    done(ReplaceResult);
}

void CPasteStyleDialog::refuse(const QString& title, const QString& detail)
{
    // A message still open from an earlier refusal is deleted later, so m_message refers only to
    // the newest one. The QPointer turns null once a closed message deletes itself.
    if (m_message)
        m_message->deleteLater();
    m_message = new QMessageBox(this);
    m_message->setIcon(QMessageBox::Critical);
    m_message->setWindowTitle(windowTitle());
    m_message->setText(title);
    m_message->setInformativeText(detail);
    m_message->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_message, &QMessageBox::finished, this, [this] {
        m_name->selectAll();
        m_name->setFocus();
    });
    m_message->open();
}
