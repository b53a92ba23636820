#pragma once

#include "CExporterDialog.h"
#include "CImageFile_Exporter.h"

class CSComic;
class QButtonGroup;
class QComboBox;
class QRadioButton;
class QSlider;
class QSpinBox;
class QualitySlider;

// The choices of a picture export: file type (BMP first), resolution
// (96 dpi first), the JPEG quality (only for JPEG) and all pages or a range.
class CImageFile_ExporterDialog : public CExporterDialog
{
    Q_OBJECT

public:
    CImageFile_ExporterDialog(const CSComic& comic, const QString& documentName, QWidget* parent = nullptr);

    CImageFile_Exporter::Choices choices() const;

    // The extensions of the file types, in the list's order.
    static QStringList typeExtensions();
    static QList<int> resolutions();

    QComboBox* typeBox() const { return m_type; }
    QComboBox* resolutionBox() const { return m_resolution; }
    QSlider* qualitySlider() const { return m_quality; }
    QRadioButton* allPagesButton() const { return m_allPages; }
    QRadioButton* rangeButton() const { return m_range; }
    QSpinBox* fromBox() const { return m_from; }
    QSpinBox* toBox() const { return m_to; }

    // Shows the dialog and runs the export it asks for with a progress
    // window; a failure is told to the user. Whether pictures were written.
    static bool run(CSComic& comic, const QString& documentName, QWidget* parent);
    // The message for a failed export; empty for success and cancel.
    static QString failureMessage(const CImageFile_Exporter& exporter);

protected:
    QString extension() const override;
    bool acceptDestination(const QString& chosenPath) override;

private:
    void updateEnabled();

    QComboBox* m_type = nullptr;
    QComboBox* m_resolution = nullptr;
    QSlider* m_quality = nullptr;
    QualitySlider* m_qualityRow = nullptr;
    QRadioButton* m_allPages = nullptr;
    QRadioButton* m_range = nullptr;
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
};
