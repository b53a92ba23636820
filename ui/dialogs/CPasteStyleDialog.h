#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QLineEdit;
#include <QMessageBox>

// Asked when a pasted style's name is taken: add the copied style under a
// new name, or replace the style of that name. The dialog only decides;
// the paste carries the decision out as one undo step.
class CPasteStyleDialog : public QDialog
{
    Q_OBJECT

public:
    // Dialog results besides Rejected.
    static constexpr int AddResult = 1062;
    static constexpr int ReplaceResult = 1050;

    // `nameTaken` tells whether a style of the copied kind has a name.
    CPasteStyleDialog(const QString& copiedName, const QString& proposal, std::function<bool(const QString&)> nameTaken,
                      QWidget* parent = nullptr);

    // The name to add under (AddResult).
    QString chosenName() const;

    QLineEdit* nameField() const { return m_name; }
    // The message shown by the last refused Add, if still open.
    QMessageBox* message() const { return m_message; }

public slots:
    void add();
    void replace();

private:
    void refuse(const QString& title, const QString& detail);

    QLineEdit* m_name = nullptr;
    std::function<bool(const QString&)> m_nameTaken;
    QPointer<QMessageBox> m_message;
};
