#pragma once

#include "CExporter.h"

#include <QString>
#include <QStringList>

// Renders every page at 96 dpi as "Page_<n>.jpg" into a new folder and then
// either writes one message file with the pages attached (the MessageFile
// route, done here) or leaves the folder for a mail program to attach from
// (the MailProgram route: the caller hands attachments() to it).
//
// A failed or cancelled export hands nothing on, removes the folder and,
// for a message file, keeps an existing file at the path as it was.
class CEmail_Exporter : public CExporter
{
public:
    enum class Route { MessageFile, MailProgram };

    struct Choices
    {
        QString subject;
        // 2 to 10; the JPEG quality is ten times this.
        int qualitySlider = 8;
        Route route = Route::MessageFile;
        // The ".eml" file of the MessageFile route.
        QString messageFile;
        // Where the page folder is made. Empty: for MailProgram the
        // "Outgoing mail" folder, else the process's temporary root. For
        // MailProgram, message folders older than a day are swept from it first.
        QString workFolder;
    };

    enum class Outcome {
        Written,
        Cancelled,
        NoPages,
        FolderNotCreated,
        PageNotRendered,
        FileNotWritten,
    };

    static constexpr int kDotsPerInch = 96;

    QString identifier() const override;
    QString displayName() const override;
    bool exportComic(CSComic& comic, const QString& documentName) override;

    void setChoices(const Choices& choices) { m_choices = choices; }
    const Choices& choices() const { return m_choices; }

    Outcome outcome() const { return m_outcome; }
    // The page files of the MailProgram route (empty after a failure, and
    // for the MessageFile route, whose folder is gone once the file is written).
    QStringList attachments() const { return m_attachments; }
    QString pageFolder() const { return m_pageFolder; }
    int failedPage() const { return m_failedPage; }
    QString failedPath() const { return m_failedPath; }
    // Why that path could not be made or written, as the system says.
    QString failedReason() const { return m_failedReason; }

    // One message with the pictures attached as image/jpeg under their file
    // names, put in place of path only when complete. False with the
    // system's reason in error (and the file it is about in failedFile).
    static bool writeMessageFile(const QString& path, const QString& subject, const QStringList& pictures,
                                 QString* error, QString* failedFile = nullptr);

private:
    Outcome renderPages(CSComic& comic);
    Outcome writeMessage();
    bool finish(Outcome outcome);

    Choices m_choices;
    Outcome m_outcome = Outcome::Written;
    QString m_pageFolder;
    QStringList m_attachments;
    int m_failedPage = 0;
    QString m_failedPath;
    QString m_failedReason;
};
