/*
 * The web-site export dialog: it adds theme and quality controls to the shared export dialog and
 * refuses a destination whose site folder already exists. It then runs the export with a progress
 * window and reports the outcome. On success it opens Launcher.html in the folder derived from the
 * chosen file; if that fails, it shows a message naming the folder.
 */
#include "CHTML_ExporterDialog.h"

#include "CExportProgressWindow.h"
#include "CImageFile_Exporter.h"
#include "OutputHooks.h"
#include "OutputMessages.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "QualitySlider.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QSlider>
#include <QUrl>

CHTML_ExporterDialog::CHTML_ExporterDialog(const QString& documentName, QWidget* parent)
    : CExporterDialog(CHTML_Exporter().identifier(), documentName, parent)
{
    setWindowTitle(localizedString(u"CHTML_ExporterDialog"_key));
    m_theme = new QComboBox(this);
    m_theme->addItems(CHTML_Exporter::themeNames());
    // Selects the first theme, or nothing when no themes were found.
    m_theme->setCurrentIndex(m_theme->count() > 0 ? 0 : -1);
    optionsLayout()->addRow(localizedString(u"CHTML_ExporterDialog.theme"_key), m_theme);
    auto* quality = new QualitySlider(this);
    m_quality = quality->slider();
    optionsLayout()->addRow(localizedString(u"CHTML_ExporterDialog.quality"_key), quality);
}

CHTML_Exporter::Choices CHTML_ExporterDialog::choices() const
{
    CHTML_Exporter::Choices choices;
    choices.chosenFile = chosenPath();
    choices.theme = m_theme->currentText();
    choices.qualitySlider = m_quality->value();
    return choices;
}

bool CHTML_ExporterDialog::acceptDestination(const QString& chosenPath)
{
    return acceptNewFolder(chosenPath);
}

void CHTML_ExporterDialog::tellOutcome(const CHTML_Exporter& exporter, const QString& chosenFile, QWidget* parent)
{
    using Outcome = CHTML_Exporter::Outcome;
    // Messages and the launcher path use the folder derived from the chosen file, not the chosen
    // file's own path.
    const QString folder = CImageFile_Exporter::folderForChosenFile(chosenFile);
    switch (exporter.outcome()) {
    case Outcome::Cancelled:
    case Outcome::NoPages:
        return;
    case Outcome::Written: {
        const QString launcher = QDir(folder).filePath(QStringLiteral("Launcher.html"));
        if (!OutputHooks::openUrl(QUrl::fromLocalFile(launcher)))
            OutputHooks::showWarning(parent, localizedFormat(u"$SiteSaved"_key, QDir::toNativeSeparators(folder)));
        return;
    }
    case Outcome::DestinationExists:
        OutputHooks::showWarning(parent, localizedFormat(u"$ExportFolderExists"_key, QDir::toNativeSeparators(folder)));
        return;
    case Outcome::PageNotRendered:
        OutputHooks::showWarning(parent, localizedFormat(u"$ExportPageTooLarge"_key, exporter.failedPage()));
        return;
    case Outcome::ThemeNotCopied:
        // The theme's side: missing since the dialog listed it, or unreadable.
        OutputHooks::showWarning(parent, localizedFormat(u"$ThemeNotRead"_key, exporter.choices().theme));
        return;
    // Any other outcome falls through to the generic not-written message.
    default:
        break;
    }
    // Falls back to the site folder when the exporter named no failing path.
    const QString path = exporter.failedPath().isEmpty() ? folder : exporter.failedPath();
    OutputHooks::showWarning(parent, OutputMessages::notWritten(path, exporter.failedReason()));
}

bool CHTML_ExporterDialog::run(CSComic& comic, const QString& documentName, QWidget* parent)
{
    CHTML_ExporterDialog dialog(documentName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    CHTML_Exporter exporter;
    const CHTML_Exporter::Choices choices = dialog.choices();
    exporter.setChoices(choices);
    CExportProgressWindow progress(parent);
    exporter.setProgress(&progress);
    const bool written = exporter.exportComic(comic, documentName);
    // The outcome is reported in every case, including failure, before the write result is
    // returned.
    tellOutcome(exporter, choices.chosenFile, parent);
    return written;
}
