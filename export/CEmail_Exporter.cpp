#include "CEmail_Exporter.h"

#include "CSComic.h"
#include "MimeMessage.h"
#include "OutgoingMail.h"
#include "OutputDPIGuard.h"
#include "PAImage.h"
#include "Resources.h"
#include "TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

QString CEmail_Exporter::identifier() const { return QStringLiteral("Email_Exporter"); }

QString CEmail_Exporter::displayName() const { return localizedString(u"email comic"_key); }

bool CEmail_Exporter::exportComic(CSComic& comic, const QString&)
{
    setComic(comic);
    m_attachments.clear();
    m_pageFolder.clear();
    m_failedPage = 0;
    m_failedPath.clear();
    if (comic.pageCount() < 1)
        return finish(Outcome::NoPages);

    QString work = m_choices.workFolder;
    if (m_choices.route == Route::MailProgram) {
        if (work.isEmpty())
            work = OutgoingMail::folder();
        OutgoingMail::sweep(work);
    } else if (work.isEmpty() && TemporaryRoot::instance().isValid()) {
        work = TemporaryRoot::instance().path();
    }
    m_pageFolder = OutgoingMail::newMessageFolder(work.isEmpty() ? QDir::tempPath() : work);
    if (m_pageFolder.isEmpty()) {
        m_failedPath = work;
        return finish(Outcome::FolderNotCreated);
    }

    Outcome outcome = Outcome::Written;
    {
        const OutputDPIGuard outputDPI(comic, kDotsPerInch);
        createRenderer();
        startProgress();
        outcome = renderPages(comic);
        closeProgress();
        deleteRenderer();
    }
    if (outcome == Outcome::Written && m_choices.route == Route::MessageFile)
        outcome = writeMessage();
    if (outcome != Outcome::Written || m_choices.route == Route::MessageFile) {
        if (outcome != Outcome::Written)
            markCancelled();
        removeFolderTree(m_pageFolder);
        m_attachments.clear();
        m_pageFolder.clear();
    }
    return finish(outcome);
}

CEmail_Exporter::Outcome CEmail_Exporter::renderPages(CSComic& comic)
{
    const int quality = 10 * std::clamp(m_choices.qualitySlider, 2, 10);
    for (int index = 0; index < comic.pageCount(); ++index) {
        advanceProgress(index + 1);
        if (isCancelled())
            return Outcome::Cancelled;
        const QImage flat = renderFlatPage(index, float(kDotsPerInch));
        if (flat.isNull()) {
            m_failedPage = index + 1;
            return Outcome::PageNotRendered;
        }
        const QString path = m_pageFolder + QStringLiteral("/Page_%1.jpg").arg(index + 1);
        if (!PAImage::ok(RefPtr<PAImage>(new PAImage(flat))->saveToFile(path, float(kDotsPerInch), quality))) {
            m_failedPage = index + 1;
            m_failedPath = path;
            return Outcome::FileNotWritten;
        }
        m_attachments << path;
    }
    return Outcome::Written;
}

CEmail_Exporter::Outcome CEmail_Exporter::writeMessage()
{
    MimeMessage message;
    message.setSubject(m_choices.subject);
    for (const QString& path : std::as_const(m_attachments)) {
        QFile page(path);
        if (!page.open(QIODevice::ReadOnly)) {
            m_failedPath = path;
            return Outcome::FileNotWritten;
        }
        message.addAttachment(QFileInfo(path).fileName(), "image/jpeg", page.readAll());
    }
    QSaveFile file(m_choices.messageFile);
    if (!file.open(QIODevice::WriteOnly) || !message.writeTo(file) || !file.commit()) {
        m_failedPath = m_choices.messageFile;
        return Outcome::FileNotWritten;
    }
    return Outcome::Written;
}

bool CEmail_Exporter::finish(Outcome outcome)
{
    m_outcome = outcome;
    return outcome == Outcome::Written;
}
