#pragma once

#include "CExporterDialog.h"
#include "CHTML_Exporter.h"

class CSComic;
class QComboBox;
class QSlider;

// The choices of a web site: the theme (sorted by name, the first
// selected) and the picture quality. The site's folder must not exist yet.
class CHTML_ExporterDialog : public CExporterDialog
{
    Q_OBJECT

public:
    CHTML_ExporterDialog(const QString& documentName, QWidget* parent = nullptr);

    CHTML_Exporter::Choices choices() const;

    QComboBox* themeBox() const { return m_theme; }
    QSlider* qualitySlider() const { return m_quality; }

    // The dialog, the export with a progress window, then the site opened.
    static bool run(CSComic& comic, const QString& documentName, QWidget* parent);
    // Opens the written site, or says where it is; the message for a
    // failure otherwise (empty for cancel).
    static void tellOutcome(const CHTML_Exporter& exporter, const QString& chosenFile, QWidget* parent);

protected:
    QString extension() const override { return QStringLiteral("html"); }
    bool acceptDestination(const QString& chosenPath) override;

private:
    QComboBox* m_theme = nullptr;
    QSlider* m_quality = nullptr;
};
