/*
 * Builds the movie export dialog on the shared exporter dialog by adding a seconds-per-page box
 * and a quality slider to its options form. choices turns the dialog's state into the exporter's
 * choices. run shows the dialog modally and, once it is accepted, gives the choices and a progress
 * window to a CMovie_Exporter and exports the comic. It then turns the exporter's outcome into at
 * most one warning through failureMessage. acceptDestination refuses a folder and asks before an
 * existing file is replaced.
 */
#include "CMovie_ExporterDialog.h"

#include "CExportProgressWindow.h"
#include "OutputHooks.h"
#include "OutputMessages.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "QualitySlider.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QSlider>
#include <QSpinBox>

// The base dialog is keyed by the identifier of a temporary CMovie_Exporter, the same string the
// registry and commands use for movies.
CMovie_ExporterDialog::CMovie_ExporterDialog(const QString& documentName, QWidget* parent)
    : CExporterDialog(CMovie_Exporter().identifier(), documentName, parent)
{
    setWindowTitle(localizedString(u"CMovie_ExporterDialog"_key));
    m_seconds = new QSpinBox(this);
    // The box's range and start value come from the exporter's own constants, so the dialog cannot
    // offer a duration outside the exporter's limits.
    m_seconds->setRange(CMovie_Exporter::kMinSeconds, CMovie_Exporter::kMaxSeconds);
    m_seconds->setValue(CMovie_Exporter::kDefaultSeconds);
    m_seconds->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    optionsLayout()->addRow(localizedString(u"CMovie_ExporterDialog.secondsPerPage"_key), m_seconds);
    auto* quality = new QualitySlider(this);
    // Only the inner slider is kept for reading the value; the QualitySlider row is a child of the
    // dialog and is freed with it.
    m_quality = quality->slider();
    optionsLayout()->addRow(localizedString(u"CMovie_ExporterDialog.quality"_key), quality);
}

CMovie_Exporter::Choices CMovie_ExporterDialog::choices() const
{
    CMovie_Exporter::Choices choices;
    choices.chosenFile = chosenPath();
    choices.secondsPerPage = m_seconds->value();
    choices.qualitySlider = m_quality->value();
    return choices;
}

bool CMovie_ExporterDialog::acceptDestination(const QString& chosenPath)
{
    // A folder at the chosen path gets a warning and false; an existing file is kept unless the
    // user answers yes; a path with nothing there is accepted at once.
    const QFileInfo info(chosenPath);
    if (info.isDir()) {
        OutputHooks::showWarning(this, localizedFormat(u"$ExportFolderExists"_key, QDir::toNativeSeparators(chosenPath)));
        return false;
    }
    if (info.exists())
        return OutputHooks::ask(this, localizedFormat(u"$ExportExists"_key, QDir::toNativeSeparators(chosenPath)));
    return true;
}

QString CMovie_ExporterDialog::failureMessage(const CMovie_Exporter& exporter, const QString& chosenFile)
{
    using Outcome = CMovie_Exporter::Outcome;
    switch (exporter.outcome()) {
    case Outcome::Written:
    case Outcome::Cancelled:
    case Outcome::NoPages:
        return QString();
    case Outcome::FrameTooLarge:
    case Outcome::PageNotRendered:
        // A failed page number of 0 or less is shown as page 1, so these two messages always name
        // a page.
        return localizedFormat(u"$ExportPageTooLarge"_key, std::max(1, exporter.failedPage()));
    case Outcome::MovieTooLarge:
        return localizedFormat(u"$ExportMovieTooLarge"_key, QDir::toNativeSeparators(chosenFile));
    case Outcome::FileNotWritten:
        break;
    }
    // FileNotWritten leaves the switch to reach this line; the exporter's own failed path is
    // preferred, and the chosen file is named when it gave none.
    const QString path = exporter.failedPath().isEmpty() ? chosenFile : exporter.failedPath();
    return OutputMessages::notWritten(path, exporter.failedReason());
}

bool CMovie_ExporterDialog::run(CSComic& comic, const QString& documentName, QWidget* parent)
{
    CMovie_ExporterDialog dialog(documentName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    CMovie_Exporter exporter;
    const CMovie_Exporter::Choices choices = dialog.choices();
    exporter.setChoices(choices);
    // The progress window lives on this stack frame until run returns, so the pointer handed to
    // the exporter stays valid through the whole export.
    CExportProgressWindow progress(parent);
    exporter.setProgress(&progress);
    // The return value reports whether pictures were written; a warning for a failed export is
    // shown before it is returned.
    const bool written = exporter.exportComic(comic, documentName);
    const QString message = failureMessage(exporter, choices.chosenFile);
    if (!message.isEmpty())
        OutputHooks::showWarning(parent, message);
    return written;
}
