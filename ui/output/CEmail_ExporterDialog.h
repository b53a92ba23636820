#pragma once

#include "CEmail_Exporter.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class ExportProgress;
class QProcess;
class QRadioButton;
class QLineEdit;
class QSlider;

// The choices of an e-mail: the subject, the picture quality and the route,
// the user's mail program (through "xdg-email", when there is one) or a
// message file.
class CEmail_ExporterDialog : public QDialog
{
    Q_OBJECT

public:
    CEmail_ExporterDialog(const QString& documentName, QWidget* parent = nullptr);

    // The route and quality; the message file is chosen afterwards.
    CEmail_Exporter::Choices choices() const;

    QLineEdit* subjectEdit() const { return m_subject; }
    QSlider* qualitySlider() const { return m_quality; }
    QRadioButton* mailProgramButton() const { return m_mailProgram; }
    QRadioButton* messageFileButton() const { return m_messageFile; }

    // "xdg-email" on the path, or empty.
    static QString mailProgram();

    // The dialog, then the export by the chosen route.
    static void run(CSComic& comic, const QString& documentName, QWidget* parent);

    // Renders the pages and hands them on by the route of the choices; the
    // message file must be set for that route. A failure is told to the
    // user; a cancel says nothing and starts nothing. The mail program is
    // watched without blocking; a failure there offers the message file.
    // Returns the mail program's process (owned by itself) or null.
    static QProcess* send(CSComic& comic, const QString& documentName, const CEmail_Exporter::Choices& choices,
                          ExportProgress& progress, QWidget* parent);

    // Asks for the message file ("<name>.eml" in the documents folder
    // first); empty when cancelled.
    static QString chooseMessageFile(const QString& documentName, QWidget* parent);
    // Tests answer the file question themselves.
    static void setMessageFileChooser(std::function<QString(const QString& documentName)> chooser);

private:
    QLineEdit* m_subject = nullptr;
    QSlider* m_quality = nullptr;
    QRadioButton* m_mailProgram = nullptr;
    QRadioButton* m_messageFile = nullptr;
};
