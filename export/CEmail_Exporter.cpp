/*
 * Exports a comic as JPEG mail attachments. exportComic() resets the result fields, checks the
 * page size, picks a work folder, makes a new message folder in it and renders every page there
 * with renderPages() under a 96 dpi output guard. For the MessageFile route it then packs the
 * pages into one file with writeMessageFile(). Each failure records the outcome, page, path and
 * system reason in fields the caller reads afterwards, and finish() turns the outcome into the
 * boolean result.
 */
#include "CEmail_Exporter.h"

#include "AtomicFileWriter.h"
#include "CSComic.h"
#include "MimeMessage.h"
#include "OutgoingMail.h"
#include "OutputDPIGuard.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "Resources.h"
#include "TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

QString CEmail_Exporter::identifier() const { return QStringLiteral("Email_Exporter"); }

QString CEmail_Exporter::displayName() const { return localizedString(u"email comic"_key); }

// Every result field is cleared first, so nothing from an earlier export carries over into this
// one.
bool CEmail_Exporter::exportComic(CSComic& comic, const QString&)
{
    setComic(comic);
    m_attachments.clear();
    m_pageFolder.clear();
    m_failedPage = 0;
    m_failedPath.clear();
    m_failedReason.clear();
    if (comic.pageCount() < 1)
        return finish(Outcome::NoPages);
    // Checked before any folder exists, so a comic too large to render at 96 dpi fails as page 1
    // with nothing to clean up.
    if (PageRenderer::fitAt(comic, float(kDotsPerInch), PageRenderer::kMaxJpegSide) != PageRenderer::Fit::Fits) {
        m_failedPage = 1;
        return finish(Outcome::PageNotRendered);
    }

    QString work = m_choices.workFolder;
    if (m_choices.route == Route::MailProgram) {
        if (work.isEmpty())
            work = OutgoingMail::folder();
        // The MailProgram route sweeps old message folders from whichever work folder it uses,
        // chosen or default.
        OutgoingMail::sweep(work);
    } else if (work.isEmpty() && TemporaryRoot::instance().isValid()) {
        work = TemporaryRoot::instance().path();
    }
    if (work.isEmpty())
        work = QDir::tempPath();
    // errno is zeroed so that a reason is reported only when newMessageFolder itself set one;
    // otherwise m_failedReason stays empty.
    errno = 0;
    m_pageFolder = OutgoingMail::newMessageFolder(work);
    if (m_pageFolder.isEmpty()) {
        m_failedPath = work;
        if (errno != 0)
            m_failedReason = QString::fromLocal8Bit(std::strerror(errno));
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
    // The folder is removed on any failure, and also after a MessageFile success because the pages
    // then live inside the message file. Only a successful MailProgram export keeps the folder and
    // the attachment list.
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
    // The slider is clamped to 2..10 and scaled: 8 gives 80, 1 gives 20, 12 gives 100.
    const int quality = 10 * std::clamp(m_choices.qualitySlider, 2, 10);
    for (int index = 0; index < comic.pageCount(); ++index) {
        // Progress advances before the cancel check, so a cancel pressed while the previous page
        // was drawn stops the loop before the next page.
        advanceProgress(index + 1);
        if (isCancelled())
            return Outcome::Cancelled;
        const QImage flat = renderFlatPage(index, float(kDotsPerInch));
        if (flat.isNull()) {
            m_failedPage = index + 1;
            return Outcome::PageNotRendered;
        }
        const QString path = m_pageFolder + QStringLiteral("/Page_%1.jpg").arg(index + 1);
        QString reason;
        if (!PAImage::ok(RefPtr<PAImage>(new PAImage(flat))->saveToFile(path, float(kDotsPerInch), quality, &reason))) {
            m_failedPage = index + 1;
            m_failedPath = path;
            m_failedReason = reason;
            return Outcome::FileNotWritten;
        }
        // A page is listed only after its file has been saved.
        m_attachments << path;
    }
    return Outcome::Written;
}

CEmail_Exporter::Outcome CEmail_Exporter::writeMessage()
{
    QString failedFile;
    if (!writeMessageFile(m_choices.messageFile, m_choices.subject, m_attachments, &m_failedReason, &failedFile)) {
        m_failedPath = failedFile;
        return Outcome::FileNotWritten;
    }
    return Outcome::Written;
}

bool CEmail_Exporter::writeMessageFile(const QString& path, const QString& subject, const QStringList& pictures,
                                       QString* error, QString* failedFile)
{
    // Fills in whichever out-parameters were given and returns false, so each failure path takes
    // one line.
    const auto failed = [&](const QString& file, const QString& reason) {
        if (error)
            *error = reason;
        if (failedFile)
            *failedFile = file;
        return false;
    };
    MimeMessage message;
    message.setSubject(subject);
    // Each picture is read whole into memory and attached under its own file name. The first one
    // that cannot be opened stops the message before anything is written.
    for (const QString& picture : pictures) {
        QFile file(picture);
        if (!file.open(QIODevice::ReadOnly))
            return failed(picture, file.errorString());
        message.addAttachment(QFileInfo(picture).fileName(), "image/jpeg", file.readAll());
    }
    AtomicFileWriter out(path);
    // The message goes through an AtomicFileWriter and is cancelled on failure, so the path keeps
    // whatever it held before.
    if (!out.open() || !message.writeTo(*out.device())) {
        out.cancel();
        return failed(path, out.errorString());
    }
    if (!out.commit())
        return failed(path, out.errorString());
    return true;
}

// Stores the outcome for outcome(); the result is true only for Written.
bool CEmail_Exporter::finish(Outcome outcome)
{
    m_outcome = outcome;
    return outcome == Outcome::Written;
}
