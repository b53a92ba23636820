/*
 * The shared base of the export dialogs: it lays out the name, folder and buttons, leaves a form
 * layout for subclass options, and validates on accept. A file-level map remembers, per exporter
 * identifier, the folder of the last accepted dialog in this process. initialFolder reads that
 * folder back only while it still exists. accept checks the name, then the subclass's
 * acceptDestination, and only then records the folder and closes.
 */
#include "CExporterDialog.h"

#include "CImageFile_Exporter.h"
#include "OutputHooks.h"
#include "Resources.h"
#include "ResourceNames.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Keyed by exporter identifier; filled only by a successful accept and emptied by forgetFolders.
QHash<QString, QString>& lastFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

} // namespace

CExporterDialog::CExporterDialog(const QString& exporterIdentifier, const QString& documentName, QWidget* parent)
    : QDialog(parent)
    , m_identifier(exporterIdentifier)
{
    setWindowTitle(localizedString(u"CExporterDialog"_key));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_nameEdit = new QLineEdit(documentName, this);
    form->addRow(localizedString(u"CExporterDialog.name"_key), m_nameEdit);

    auto* folderRow = new QHBoxLayout;
    m_folderLabel = new QLabel(this);
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderLabel->setMinimumWidth(260);
    m_chooseButton = new QPushButton(localizedString(u"CExporterDialog.choose"_key), this);
    folderRow->addWidget(m_folderLabel, 1);
    folderRow->addWidget(m_chooseButton);
    auto* folderLabel = new QLabel(localizedString(u"CExporterDialog.folder"_key), this);
    folderLabel->setBuddy(m_chooseButton);
    form->addRow(folderLabel, folderRow);
    layout->addLayout(form);
    m_options = form;

    auto* buttons = new QDialogButtonBox(this);
    m_exportButton = buttons->addButton(localizedString(u"CExporterDialog.export"_key), QDialogButtonBox::AcceptRole);
    buttons->addButton(localizedString(u"CExporterDialog.cancel"_key), QDialogButtonBox::RejectRole);
    m_exportButton->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CExporterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CExporterDialog::reject);
    connect(m_chooseButton, &QPushButton::clicked, this, &CExporterDialog::chooseFolder);

    setFolder(initialFolder(exporterIdentifier));
    m_nameEdit->selectAll();
    m_nameEdit->setFocus();
}

QString CExporterDialog::name() const { return m_nameEdit->text(); }

void CExporterDialog::setName(const QString& name) { m_nameEdit->setText(name); }

void CExporterDialog::setFolder(const QString& folder)
{
    // Cleaned so that trailing separators and ".." segments reach neither the label nor the saved
    // folder.
    m_folder = QDir::cleanPath(folder);
    m_folderLabel->setText(QDir::toNativeSeparators(m_folder));
}

QString CExporterDialog::chosenPath() const
{
    // Spaces at both ends are dropped, and the suffix after the last dot is compared with the
    // extension. With "html", "Comic" becomes "Comic.html", "Comic.HTML" stays as it is, and
    // "Comic.htm" becomes "Comic.htm.html".
    QString fileName = name().trimmed();
    const QString wanted = extension();
    if (!wanted.isEmpty() && QFileInfo(fileName).suffix().compare(wanted, Qt::CaseInsensitive) != 0)
        fileName += QLatin1Char('.') + wanted;
    return QDir(m_folder).filePath(fileName);
}

QString CExporterDialog::initialFolder(const QString& exporterIdentifier)
{
    const auto found = lastFolders().constFind(exporterIdentifier);
    // A remembered folder that has since been removed or renamed is passed over in favour of the
    // default.
    if (found != lastFolders().constEnd() && QFileInfo(*found).isDir())
        return *found;
    return defaultFolder();
}

QString CExporterDialog::defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void CExporterDialog::forgetFolders() { lastFolders().clear(); }

bool CExporterDialog::isUsableName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Refuses a name that is empty after trimming, holds "/" or a NUL character, or is "." or
    // "..".
    return !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('/')) && trimmed != QLatin1String(".")
        && trimmed != QLatin1String("..") && !trimmed.contains(QChar(0));
}

// The base accepts any destination; subclasses narrow this.
bool CExporterDialog::acceptDestination(const QString&) { return true; }

bool CExporterDialog::acceptNewFolder(const QString& chosenPath)
{
    const QString folder = CImageFile_Exporter::folderForChosenFile(chosenPath);
    const QFileInfo info(folder);
    // A dangling symbolic link also counts as taken: exists() follows the link and would report
    // false, but isSymLink still sees it.
    if (info.exists() || info.isSymLink()) {
        OutputHooks::showWarning(this, localizedFormat(u"$ExportFolderExists"_key, QDir::toNativeSeparators(folder)));
        return false;
    }
    return true;
}

void CExporterDialog::accept()
{
    if (!isUsableName(name())) {
        OutputHooks::showWarning(this, localizedFormat(u"$ExportNameInvalid"_key, name()));
        m_nameEdit->setFocus();
        return;
    }
    if (!acceptDestination(chosenPath()))
        return;
    // Recorded only after both checks pass, so a refused destination never becomes the next
    // initial folder.
    lastFolders().insert(m_identifier, m_folder);
    QDialog::accept();
}

void CExporterDialog::chooseFolder()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, localizedString(u"CExporterDialog"_key), m_folder);
    // An empty result means the folder chooser was cancelled, and the folder stays as it was.
    if (!chosen.isEmpty())
        setFolder(chosen);
}
