/*
 * The image-file export dialog: it adds file type, resolution, JPEG quality and page-range
 * controls to the shared export dialog. The type index maps by position onto typeExtensions, which
 * decides both the extension added to the name and whether the quality row is enabled. run shows
 * the dialog, exports with a progress window, and turns any failing outcome into a single warning.
 */
#include "CImageFile_ExporterDialog.h"

#include "CExportProgressWindow.h"
#include "OutputHooks.h"
#include "OutputMessages.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "QualitySlider.h"

#include "CSComic.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

CImageFile_ExporterDialog::CImageFile_ExporterDialog(const CSComic& comic, const QString& documentName, QWidget* parent)
    : CExporterDialog(CImageFile_Exporter().identifier(), documentName, parent)
{
    setWindowTitle(localizedString(u"CImageFile_ExporterDialog"_key));

    // The order of these items must match typeExtensions: index 1 is JPEG and maps to "jpg".
    m_type = new QComboBox(this);
    m_type->addItem(localizedString(u"CImageFile_ExporterDialog.typeBMP"_key));
    m_type->addItem(localizedString(u"CImageFile_ExporterDialog.typeJPEG"_key));
    m_type->addItem(localizedString(u"CImageFile_ExporterDialog.typeGIF"_key));
    m_type->addItem(localizedString(u"CImageFile_ExporterDialog.typeTIFF"_key));
    m_type->addItem(localizedString(u"CImageFile_ExporterDialog.typePNG"_key));
    optionsLayout()->addRow(localizedString(u"CImageFile_ExporterDialog.type"_key), m_type);

    m_resolution = new QComboBox(this);
    for (int dpi : resolutions())
        m_resolution->addItem(localizedFormat(u"CImageFile_ExporterDialog.dpi"_key, dpi), dpi);
    // Selects the exporter's default resolution. If that value is not in the list, indexOf gives
    // -1 and no item is selected.
    m_resolution->setCurrentIndex(int(resolutions().indexOf(CImageFile_Exporter::kDefaultDotsPerInch)));
    optionsLayout()->addRow(localizedString(u"CImageFile_ExporterDialog.resolution"_key), m_resolution);

    m_qualityRow = new QualitySlider(this);
    m_quality = m_qualityRow->slider();
    optionsLayout()->addRow(localizedString(u"CImageFile_ExporterDialog.quality"_key), m_qualityRow);

    // Page numbers from 1 to the page count, the whole comic first.
    const int pageCount = std::max(1, comic.pageCount());
    m_allPages = new QRadioButton(localizedString(u"CImageFile_ExporterDialog.allPages"_key), this);
    m_range = new QRadioButton(localizedString(u"CImageFile_ExporterDialog.pageRange"_key), this);
    m_from = new QSpinBox(this);
    m_to = new QSpinBox(this);
    // Both boxes share the range 1 to the page count; with zero pages the range is 1 to 1.
    for (QSpinBox* box : {m_from, m_to})
        box->setRange(1, pageCount);
    m_from->setValue(1);
    m_to->setValue(pageCount);
    auto* toLabel = new QLabel(localizedString(u"CImageFile_ExporterDialog.to"_key), this);
    toLabel->setBuddy(m_to);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_range);
    rangeRow->addWidget(m_from);
    rangeRow->addWidget(toLabel);
    rangeRow->addWidget(m_to);
    rangeRow->addStretch(1);
    optionsLayout()->addRow(m_allPages);
    optionsLayout()->addRow(rangeRow);
    m_allPages->setChecked(true);

    connect(m_type, &QComboBox::currentIndexChanged, this, &CImageFile_ExporterDialog::updateEnabled);
    connect(m_range, &QRadioButton::toggled, this, &CImageFile_ExporterDialog::updateEnabled);
    // The two handlers keep from no greater than to. Raising from to 5 while to is 3 lifts to to
    // 5, and lowering to to 2 while from is 4 drops from to 2. Each set fires the other handler,
    // which then finds nothing to change.
    connect(m_from, &QSpinBox::valueChanged, this, [this](int from) {
        if (m_to->value() < from)
            m_to->setValue(from);
    });
    connect(m_to, &QSpinBox::valueChanged, this, [this](int to) {
        if (m_from->value() > to)
            m_from->setValue(to);
    });
    // Run once for the initial state, all pages with BMP first, which disables the quality row and
    // both range boxes.
    updateEnabled();
}

// Positions must stay in step with the type box items added in the constructor.
QStringList CImageFile_ExporterDialog::typeExtensions()
{
    return {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("tif"),
            QStringLiteral("png")};
}

QList<int> CImageFile_ExporterDialog::resolutions() { return {72, 96, 150, 300, 400, 600}; }

// value() gives an empty string for an index outside the list, such as -1 with no selection, and
// chosenPath then appends no extension.
QString CImageFile_ExporterDialog::extension() const { return typeExtensions().value(m_type->currentIndex()); }

void CImageFile_ExporterDialog::updateEnabled()
{
    // The quality slider applies only to JPEG.
    m_qualityRow->setEnabled(extension() == QLatin1String("jpg"));
    const bool range = m_range->isChecked();
    m_from->setEnabled(range);
    m_to->setEnabled(range);
}

CImageFile_Exporter::Choices CImageFile_ExporterDialog::choices() const
{
    CImageFile_Exporter::Choices choices;
    choices.chosenFile = chosenPath();
    // The range is passed even when all pages are chosen; the flag tells the exporter which of the
    // two applies.
    choices.allPages = m_allPages->isChecked();
    choices.fromPage = m_from->value();
    choices.toPage = m_to->value();
    choices.dotsPerInch = m_resolution->currentData().toInt();
    choices.qualitySlider = m_quality->value();
    return choices;
}

bool CImageFile_ExporterDialog::acceptDestination(const QString& chosenPath)
{
    return acceptNewFolder(chosenPath);
}

QString CImageFile_ExporterDialog::failureMessage(const CImageFile_Exporter& exporter)
{
    using Outcome = CImageFile_Exporter::Outcome;
    // Falls back to the export folder when no single failing path was recorded.
    const QString path = QDir::toNativeSeparators(exporter.failedPath().isEmpty() ? exporter.folder() : exporter.failedPath());
    switch (exporter.outcome()) {
    case Outcome::Written:
    case Outcome::Cancelled:
    case Outcome::NoPages:
        return QString();
    case Outcome::DestinationExists:
        return localizedFormat(u"$ExportFolderExists"_key, path);
    case Outcome::PageTooSmall:
        return localizedFormat(u"$ExportPageTooSmall"_key, exporter.failedPage());
    case Outcome::PageNotRendered:
        return localizedFormat(u"$ExportPageTooLarge"_key, exporter.failedPage());
    case Outcome::UnsupportedType:
    case Outcome::FolderNotCreated:
    case Outcome::FileNotWritten:
        break;
    }
    // An unsupported type and folder or file failures share the generic not-written message.
    return OutputMessages::notWritten(path, exporter.failedReason());
}

bool CImageFile_ExporterDialog::run(CSComic& comic, const QString& documentName, QWidget* parent)
{
    CImageFile_ExporterDialog dialog(comic, documentName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    CImageFile_Exporter exporter;
    exporter.setChoices(dialog.choices());
    CExportProgressWindow progress(parent);
    exporter.setProgress(&progress);
    const bool written = exporter.exportComic(comic, documentName);
    const QString message = failureMessage(exporter);
    if (!message.isEmpty())
        OutputHooks::showWarning(parent, message);
    return written;
}
