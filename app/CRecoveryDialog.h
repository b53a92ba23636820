#pragma once

#include "RecoverySets.h"

#include <QDialog>
#include <QList>

#include <functional>

class AutosaveDocument;
class AutosaveManager;

class QPushButton;
class QTreeWidget;

// Offers the documents a previous run left unsaved when it ended abruptly:
// each set's title, file and time. Recover opens them, Discard deletes them,
// Later keeps them for the next start. A damaged set can only be discarded.
class CRecoveryDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Choice { Later, Recover, Discard };

    explicit CRecoveryDialog(const QList<RecoverySet>& sets, QWidget* parent = nullptr);

    // Opens a set in a window of its own as the document of its original
    // path, modified; null when it cannot be opened.
    using SetOpener = std::function<AutosaveDocument*(const RecoverySet&)>;
    // The start-up offer: nothing without sets; otherwise the dialog, then
    // the choice carried out. A recovered set stays until its document has
    // been autosaved anew, saved or closed; one that fails to open stays for
    // the next start, and the user is told which did not open. Returns how
    // many documents were recovered.
    static int offer(const QList<RecoverySet>& sets, QWidget* parent, const SetOpener& open, AutosaveManager& manager);
    // The choice carried out without asking (the dialog's answer, or tests);
    // the titles of the sets Recover could not open go to notRecovered.
    static int carryOut(Choice choice, const QList<RecoverySet>& sets, const SetOpener& open, AutosaveManager& manager,
                        QStringList* notRecovered = nullptr);

    Choice choice() const { return m_choice; }
    // The sets Recover opens: every set that is not damaged.
    QList<RecoverySet> recoverable() const;
    const QList<RecoverySet>& sets() const { return m_sets; }

    QTreeWidget* list() const { return m_list; }
    QPushButton* recoverButton() const { return m_recover; }
    QPushButton* discardButton() const { return m_discard; }
    QPushButton* laterButton() const { return m_later; }

protected:
    void reject() override;

private:
    void choose(Choice choice);

    QList<RecoverySet> m_sets;
    Choice m_choice = Choice::Later;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_recover = nullptr;
    QPushButton* m_discard = nullptr;
    QPushButton* m_later = nullptr;
};
