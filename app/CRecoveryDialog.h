#pragma once

#include "RecoverySets.h"

#include <QDialog>
#include <QList>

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
