/*
 * Lists the recovery sets an earlier run left behind and carries out the user's answer. The
 * constructor fills one row per set and wires each button to choose, which records a Choice and
 * closes the dialog; reject records Later for every other way of closing. offer runs the dialog
 * modally and hands its choice to carryOut. carryOut removes or opens the sets and passes each
 * opened document with its folder to the AutosaveManager. carryOut needs no dialog, so a caller
 * that already has a Choice can run it directly.
 */
#include "CRecoveryDialog.h"

#include "AutosaveManager.h"
#include "Resources.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CRecoveryDialog::CRecoveryDialog(const QList<RecoverySet>& sets, QWidget* parent)
    : QDialog(parent)
    , m_sets(sets)
{
    setWindowTitle(localizedString(u"CRecoveryDialog"_key));

    auto* explanation = new QLabel(localizedString(u"CRecoveryDialog.explain"_key), this);
    explanation->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A long path keeps its file name in sight.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setHeaderLabels({localizedString(u"CRecoveryDialog.title"_key), localizedString(u"CRecoveryDialog.file"_key),
                             localizedString(u"CRecoveryDialog.time"_key)});
    const QLocale locale;
    for (const RecoverySet& set : m_sets) {
        auto* item = new QTreeWidgetItem(m_list);
        if (set.damaged) {
            // A damaged set may have no title, so the name of its process folder stands in; the
            // row is disabled because such a set can only be discarded.
            item->setText(0, set.title.isEmpty() ? set.processName : set.title);
            item->setText(1, localizedString(u"CRecoveryDialog.damaged"_key));
            item->setDisabled(true);
        } else {
            item->setText(0, set.title);
            // A set whose manifest gives no usable original path shows the never-saved text
            // instead of a file.
            item->setText(1, set.originalPath.isEmpty() ? localizedString(u"CRecoveryDialog.neverSaved"_key)
                                                        : set.originalPath);
        }
        // An invalid time leaves the column empty; a valid time is shown in local time, in the
        // locale's short format.
        if (set.savedAt.isValid())
            item->setText(2, locale.toString(set.savedAt.toLocalTime(), QLocale::ShortFormat));
        // The tooltip repeats column 1, so a path shortened by middle elision can still be read in
        // full.
        item->setToolTip(1, item->text(1));
    }
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    auto* buttons = new QDialogButtonBox(this);
    m_recover = buttons->addButton(localizedString(u"CRecoveryDialog.recover"_key), QDialogButtonBox::AcceptRole);
    m_discard = buttons->addButton(localizedString(u"CRecoveryDialog.discard"_key), QDialogButtonBox::DestructiveRole);
    m_later = buttons->addButton(localizedString(u"CRecoveryDialog.later"_key), QDialogButtonBox::RejectRole);
    // With only damaged sets, Recover is neither enabled nor the default button.
    m_recover->setEnabled(!recoverable().isEmpty());
    m_recover->setDefault(m_recover->isEnabled());
    connect(m_recover, &QPushButton::clicked, this, [this] { choose(Choice::Recover); });
    connect(m_discard, &QPushButton::clicked, this, [this] { choose(Choice::Discard); });
    connect(m_later, &QPushButton::clicked, this, [this] { choose(Choice::Later); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(720, 300);
}

QList<RecoverySet> CRecoveryDialog::recoverable() const
{
    QList<RecoverySet> sound;
    for (const RecoverySet& set : m_sets)
        if (!set.damaged)
            sound.append(set);
    return sound;
}

void CRecoveryDialog::choose(Choice choice)
{
    // The choice is stored before closing, so choice() is already right when exec returns.
    m_choice = choice;
    if (choice == Choice::Later)
        QDialog::reject();
    else
        QDialog::accept();
}

void CRecoveryDialog::reject()
{
    // Escape and the close button keep the sets for later.
    m_choice = Choice::Later;
    QDialog::reject();
}

int CRecoveryDialog::offer(const QList<RecoverySet>& sets, QWidget* parent, const SetOpener& open,
                           AutosaveManager& manager)
{
    if (sets.isEmpty())
        return 0;
    CRecoveryDialog dialog(sets, parent);
    // The return value of exec is not used; only the recorded choice decides what happens next.
    dialog.exec();
    QStringList notRecovered;
    const int recovered = carryOut(dialog.choice(), sets, open, manager, &notRecovered);
    // Only Recover fills notRecovered, and only for sets whose opener returned null; their titles
    // are joined with the locale's list separators into one warning.
    if (!notRecovered.isEmpty())
        QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(),
                             localizedFormat(u"$RecoveryFailed"_key, QLocale().createSeparatedList(notRecovered)));
    return recovered;
}

int CRecoveryDialog::carryOut(Choice choice, const QList<RecoverySet>& sets, const SetOpener& open,
                              AutosaveManager& manager, QStringList* notRecovered)
{
    int recovered = 0;
    for (const RecoverySet& set : sets) {
        if (choice == Choice::Discard) {
            // Discard removes every set, damaged ones included, and counts none of them as
            // recovered.
            RecoverySets::remove(set.folder);
        } else if (choice == Choice::Recover && !set.damaged && open) {
            if (AutosaveDocument* document = open(set)) {
                // The manager takes the opened document together with its set folder; the count
                // covers only these documents.
                manager.adoptRecoveredSet(document, set.folder);
                ++recovered;
            } else if (notRecovered) {
                notRecovered->append(set.title);
            }
        }
    }
    return recovered;
}
