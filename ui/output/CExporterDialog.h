#pragma once

#include <QDialog>
#include <QString>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog every exporter starts with: the name (initially the document's),
// the folder with a button to choose another, the exporter's own controls and
// Export / Cancel. The first time per exporter and process it offers the
// documents folder, afterwards the folder that exporter last wrote into.
//
// The chosen path is checked before the dialog closes: a name holding "/" or
// equal to "." or ".." is refused, and each exporter refuses or asks about
// what already lies where it would write; the dialog then stays open.
class CExporterDialog : public QDialog
{
    Q_OBJECT

public:
    CExporterDialog(const QString& exporterIdentifier, const QString& documentName, QWidget* parent = nullptr);

    QString name() const;
    void setName(const QString& name);
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);

    // The folder and the name, given the type's extension when it lacks it.
    QString chosenPath() const;

    // The folder the exporter last wrote into in this process, or the
    // default folder.
    static QString initialFolder(const QString& exporterIdentifier);
    // The documents folder, or the home folder where there is none yet:
    // a folder offered as the destination must exist.
    static QString defaultFolder();
    // Tests start each case afresh.
    static void forgetFolders();

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QPushButton* chooseButton() const { return m_chooseButton; }
    QPushButton* exportButton() const { return m_exportButton; }

    void accept() override;

protected:
    // Where the exporter's own controls go, below the name and folder.
    QFormLayout* optionsLayout() const { return m_options; }

    // The extension of the chosen type, without the dot.
    virtual QString extension() const = 0;
    // Whether writing to the chosen path may go ahead; shows why not.
    virtual bool acceptDestination(const QString& chosenPath);
    // For exporters writing a folder beside the chosen name: refuses (and
    // says so) when anything is already at that folder's path.
    bool acceptNewFolder(const QString& chosenPath);

private:
    void chooseFolder();
    static bool isUsableName(const QString& name);

    QString m_identifier;
    QString m_folder;
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_folderLabel = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QFormLayout* m_options = nullptr;
};
