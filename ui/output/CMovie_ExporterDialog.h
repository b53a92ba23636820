#pragma once

#include "CExporterDialog.h"
#include "CMovie_Exporter.h"

class CSComic;
class QSlider;
class QSpinBox;

// The choices of a movie: seconds per page and the picture quality. An
// existing movie is replaced only when the user agrees, and only once the
// new one is whole.
class CMovie_ExporterDialog : public CExporterDialog
{
    Q_OBJECT

public:
    CMovie_ExporterDialog(const QString& documentName, QWidget* parent = nullptr);

    CMovie_Exporter::Choices choices() const;

    QSpinBox* secondsBox() const { return m_seconds; }
    QSlider* qualitySlider() const { return m_quality; }

    static bool run(CSComic& comic, const QString& documentName, QWidget* parent);
    // The message for a failed export; empty for success and cancel.
    static QString failureMessage(const CMovie_Exporter& exporter, const QString& chosenFile);

protected:
    QString extension() const override { return QStringLiteral("avi"); }
    bool acceptDestination(const QString& chosenPath) override;

private:
    QSpinBox* m_seconds = nullptr;
    QSlider* m_quality = nullptr;
};
