/*
 * Collects an e-mail export's subject, quality and route, renders the pages through
 * CEmail_Exporter, and then either hands them to the mail program or writes a message file. run
 * shows the dialog and branches: the message-file route first asks for the path, and both routes
 * then go through send with a progress window. send reports failures, opens a written message
 * file, or starts the mail program as a detached, self-deleting process. If that process fails,
 * the user is offered a message file built from the attachments already written. A process-wide
 * chooser can stand in for the file dialog.
 */
#include "CEmail_ExporterDialog.h"

#include "CExportProgressWindow.h"
#include "CExporterDialog.h"
#include "OutgoingMail.h"
#include "OutputHooks.h"
#include "OutputMessages.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "QualitySlider.h"

#include "CSComic.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The function-local static exists before its first use and is empty by default; empty means the
// real file dialog is shown.
std::function<QString(const QString&)>& messageFileChooser()
{
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

// Returns empty for outcomes that need no warning: success, a cancel, or a comic with no pages.
// Folder and file failures fall through to the generic not-written message, which carries the
// failing path and reason.
QString failureMessage(const CEmail_Exporter& exporter)
{
    using Outcome = CEmail_Exporter::Outcome;
    switch (exporter.outcome()) {
    case Outcome::Written:
    case Outcome::Cancelled:
    case Outcome::NoPages:
        return QString();
    case Outcome::PageNotRendered:
        return localizedFormat(u"$ExportPageTooLarge"_key, exporter.failedPage());
    case Outcome::FolderNotCreated:
    case Outcome::FileNotWritten:
        break;
    }
    return OutputMessages::notWritten(exporter.failedPath(), exporter.failedReason());
}

// Takes the choices by value, so the route and path are filled in without touching the caller's
// copy. A cancelled file question ends here, before any rendering.
void saveMessageFile(CSComic& comic, const QString& documentName, CEmail_Exporter::Choices choices, QWidget* parent)
{
    choices.route = CEmail_Exporter::Route::MessageFile;
    choices.messageFile = CEmail_ExporterDialog::chooseMessageFile(documentName, parent);
    if (choices.messageFile.isEmpty())
        return;
    CExportProgressWindow progress(parent);
    CEmail_ExporterDialog::send(comic, documentName, choices, progress, parent);
}

} // namespace

CEmail_ExporterDialog::CEmail_ExporterDialog(const QString& documentName, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(u"CEmail_ExporterDialog"_key));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_subject = new QLineEdit(documentName, this);
    // The field is sized to about forty average characters of its current font.
    m_subject->setMinimumWidth(m_subject->fontMetrics().averageCharWidth() * 40);
    form->addRow(localizedString(u"CEmail_ExporterDialog.subject"_key), m_subject);
    auto* quality = new QualitySlider(this);
    m_quality = quality->slider();
    form->addRow(localizedString(u"CEmail_ExporterDialog.quality"_key), quality);
    m_mailProgram = new QRadioButton(localizedString(u"CEmail_ExporterDialog.mailProgram"_key), this);
    m_messageFile = new QRadioButton(localizedString(u"CEmail_ExporterDialog.messageFile"_key), this);
    form->addRow(m_mailProgram);
    form->addRow(m_messageFile);
    layout->addLayout(form);

    // Without xdg-email on the path, the mail-program route is disabled and the message-file route
    // is preselected, so choices() can only report MailProgram when the program was found at
    // construction.
    const bool haveMailProgram = !mailProgram().isEmpty();
    m_mailProgram->setEnabled(haveMailProgram);
    (haveMailProgram ? m_mailProgram : m_messageFile)->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localizedString(u"CExporterDialog.export"_key), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(localizedString(u"CExporterDialog.cancel"_key), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_subject->selectAll();
    m_subject->setFocus();
}

CEmail_Exporter::Choices CEmail_ExporterDialog::choices() const
{
    CEmail_Exporter::Choices choices;
    choices.subject = m_subject->text();
    choices.qualitySlider = m_quality->value();
    choices.route = m_mailProgram->isChecked() ? CEmail_Exporter::Route::MailProgram : CEmail_Exporter::Route::MessageFile;
    return choices;
}

QString CEmail_ExporterDialog::mailProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

QString CEmail_ExporterDialog::chooseMessageFile(const QString& documentName, QWidget* parent)
{
    // A set hook answers in place of the dialog and receives only the document name.
    if (messageFileChooser())
        return messageFileChooser()(documentName);
    const QString folder = CExporterDialog::defaultFolder();
    QString chosen = QFileDialog::getSaveFileName(parent, localizedString(u"CEmail_ExporterDialog"_key),
                                                  QDir(folder).filePath(documentName + QStringLiteral(".eml")),
                                                  localizedString(u"CEmail_ExporterDialog.filter"_key));
    // Appends .eml only when it is missing, compared case-insensitively: "Comic.EML" stays as it
    // is, while "Comic" becomes "Comic.eml". A cancelled, empty answer stays empty.
    if (!chosen.isEmpty() && !chosen.endsWith(QStringLiteral(".eml"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".eml");
    return chosen;
}

void CEmail_ExporterDialog::setMessageFileChooser(std::function<QString(const QString&)> chooser)
{
    messageFileChooser() = std::move(chooser);
}

QProcess* CEmail_ExporterDialog::send(CSComic& comic, const QString& documentName,
                                      const CEmail_Exporter::Choices& choices, ExportProgress& progress,
                                      QWidget* parent)
{
    CEmail_Exporter exporter;
    exporter.setChoices(choices);
    exporter.setProgress(&progress);
    // A false result also covers a cancel and an empty comic; failureMessage stays silent for
    // those.
    if (!exporter.exportComic(comic, documentName)) {
        const QString message = failureMessage(exporter);
        if (!message.isEmpty())
            OutputHooks::showWarning(parent, message);
        return nullptr;
    }
    // For the message-file route, opening the written file with the system handler is the success
    // path. If nothing opens it, the user is told where the file was saved instead.
    if (choices.route == CEmail_Exporter::Route::MessageFile) {
        if (!OutputHooks::openUrl(QUrl::fromLocalFile(choices.messageFile)))
            OutputHooks::showWarning(parent, localizedFormat(u"$MessageFileSaved"_key,
                                                             QDir::toNativeSeparators(choices.messageFile)));
        return nullptr;
    }

    // The mail program may run until the user closes it, and reads the
    // attachments when the message goes out: the process has no parent, so
    // quitting never ends it, and it removes itself once it finishes.
    const QString program = mailProgram();
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(OutgoingMail::xdgEmailArguments(choices.subject, exporter.attachments()));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The comic may be closed by the time the mail program gives up: the
    // offered message is made from the pages already written.
    QPointer<QWidget> guardedParent(parent);
    // Captures copies of the name, subject and attachment list rather than the exporter, which is
    // destroyed when send returns. The parent is held through QPointer, so a closed window reads
    // as null instead of dangling.
    auto offerMessageFile = [guardedParent, documentName, subject = choices.subject,
                             files = exporter.attachments()]() {
        const QString question = localizedString(u"$MailSendFailed"_key) + QLatin1Char(' ')
            + localizedString(u"$MailOfferMessageFile"_key);
        if (!OutputHooks::ask(guardedParent, question))
            return;
        const QString path = chooseMessageFile(documentName, guardedParent);
        if (path.isEmpty())
            return;
        QString error;
        if (!CEmail_Exporter::writeMessageFile(path, subject, files, &error))
            OutputHooks::showWarning(guardedParent, OutputMessages::notWritten(path, error));
        else if (!OutputHooks::openUrl(QUrl::fromLocalFile(path)))
            OutputHooks::showWarning(guardedParent, localizedFormat(u"$MessageFileSaved"_key, QDir::toNativeSeparators(path)));
    };
    // Any crash or non-zero exit code counts as a failed send. deleteLater takes effect only once
    // control returns to the event loop, so the process object stays valid while the offer shows
    // its dialogs.
    QObject::connect(process, &QProcess::finished, process, [process, offerMessageFile](int status, QProcess::ExitStatus how) {
        process->deleteLater();
        if (how != QProcess::NormalExit || status != 0)
            offerMessageFile();
    });
    // Only FailedToStart is handled here, because Qt emits no finished signal in that case. This
    // is the only place that such a process is freed and the offer made; any other error is left
    // to the finished handler.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, offerMessageFile](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            offerMessageFile();
        }
    });
    process->start();
    // The caller gets the running process but must not delete it, since it frees itself.
    return process;
}

void CEmail_ExporterDialog::run(CSComic& comic, const QString& documentName, QWidget* parent)
{
    CEmail_ExporterDialog dialog(documentName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CEmail_Exporter::Choices choices = dialog.choices();
    if (choices.route == CEmail_Exporter::Route::MessageFile) {
        saveMessageFile(comic, documentName, choices, parent);
        return;
    }
    // This progress window lives on the stack only for the rendering inside send; the mail program
    // outlives it.
    CExportProgressWindow progress(parent);
    send(comic, documentName, choices, progress, parent);
}
