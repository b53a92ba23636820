#include "CImageFile_Exporter.h"

#include "CSComic.h"
#include "EncodingPipeline.h"
#include "GifWriter.h"
#include "OutputDPIGuard.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList& exportableExtensions()
{
    static const QStringList extensions{
        QStringLiteral("bmp"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
        QStringLiteral("jfif"), QStringLiteral("gif"), QStringLiteral("tif"),  QStringLiteral("tiff"),
        QStringLiteral("png"),
    };
    return extensions;
}

bool sameExtension(const QString& extension, const char* name)
{
    return extension.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

QString CImageFile_Exporter::identifier() const { return QStringLiteral("ImageFile_Exporter"); }

QString CImageFile_Exporter::displayName() const { return localizedString(u"export images"_key); }

QString CImageFile_Exporter::folderForChosenFile(const QString& chosenFile)
{
    const QFileInfo info(chosenFile);
    if (info.completeBaseName().isEmpty())
        return QString();
    return info.dir().filePath(info.completeBaseName());
}

bool CImageFile_Exporter::isExportableExtension(const QString& extension)
{
    return exportableExtensions().contains(extension, Qt::CaseInsensitive);
}

bool CImageFile_Exporter::exportComic(CSComic& comic, const QString&)
{
    setComic(comic);
    m_firstPage = 1;
    m_lastPage = comic.pageCount();
    m_written.clear();
    m_createdFolder = false;
    m_failedPage = 0;
    m_failedPath.clear();
    m_failedReason.clear();
    m_folder = folderForChosenFile(m_choices.chosenFile);
    const QString extension = QFileInfo(m_choices.chosenFile).suffix();

    Outcome outcome = checkDestination(extension);
    if (outcome != Outcome::Written)
        return finish(outcome);

    clampPageRange();
    outcome = checkPageSize(comic, extension);
    if (outcome != Outcome::Written)
        return finish(outcome);
    const OutputDPIGuard outputDPI(comic, m_choices.dotsPerInch);
    createRenderer();
    startProgress();
    outcome = createFolder();
    if (outcome == Outcome::Written)
        outcome = writePages(extension);
    if (outcome != Outcome::Written) {
        markCancelled();
        removeWhatWasWritten();
    }
    closeProgress();
    deleteRenderer();
    return finish(outcome);
}

bool CImageFile_Exporter::finish(Outcome outcome)
{
    m_outcome = outcome;
    return outcome == Outcome::Written;
}

CImageFile_Exporter::Outcome CImageFile_Exporter::checkDestination(const QString& extension)
{
    if (m_lastPage < 1)
        return Outcome::NoPages;
    if (!isExportableExtension(extension))
        return Outcome::UnsupportedType;
    if (m_folder.isEmpty()) {
        m_failedPath = m_choices.chosenFile;
        return Outcome::FolderNotCreated;
    }
    const QFileInfo existing(m_folder);
    if (existing.exists() || existing.isSymLink()) {
        m_failedPath = m_folder;
        return Outcome::DestinationExists;
    }
    return Outcome::Written;
}

// Both ends are kept inside the comic: a range past the last page ends at
// it, and a range given backwards is the single page it starts at.
void CImageFile_Exporter::clampPageRange()
{
    if (m_choices.allPages)
        return;
    m_firstPage = std::clamp(m_choices.fromPage, 1, m_lastPage);
    m_lastPage = std::clamp(m_choices.toPage, m_firstPage, m_lastPage);
}

// Every page has the paper's size: one that cannot be drawn, or written in
// the chosen type, is refused before a folder is made or a page drawn.
CImageFile_Exporter::Outcome CImageFile_Exporter::checkPageSize(const CSComic& comic, const QString& extension)
{
    switch (PageRenderer::fitAt(comic, float(m_choices.dotsPerInch), PageRenderer::maxSideForExtension(extension))) {
    case PageRenderer::Fit::Fits:
        return Outcome::Written;
    case PageRenderer::Fit::TooSmall:
        m_failedPage = m_firstPage;
        return Outcome::PageTooSmall;
    case PageRenderer::Fit::TooLarge:
        break;
    }
    m_failedPage = m_firstPage;
    return Outcome::PageNotRendered;
}

// Only a folder made here is removed again, so it must not exist before;
// its parent is not made either.
CImageFile_Exporter::Outcome CImageFile_Exporter::createFolder()
{
    if (::mkdir(QFile::encodeName(m_folder).constData(), 0777) == 0) {
        m_createdFolder = true;
        return Outcome::Written;
    }
    const int error = errno;
    m_failedPath = m_folder;
    m_failedReason = QString::fromLocal8Bit(std::strerror(error));
    return error == EEXIST ? Outcome::DestinationExists : Outcome::FolderNotCreated;
}

// Page N is encoded on the pipeline's worker while page N + 1 is drawn. A
// page that fails to be written is found out once the next page is drawn;
// the outcome is the same as one page at a time.
CImageFile_Exporter::Outcome CImageFile_Exporter::writePages(const QString& extension)
{
    EncodingPipeline pipeline(m_encodeWhileDrawing ? EncodingPipeline::Mode::Worker : EncodingPipeline::Mode::Inline);
    Outcome outcome = Outcome::Written;
    for (int page = m_firstPage; page <= m_lastPage && outcome == Outcome::Written; ++page) {
        advanceProgress(page - m_firstPage + 1);
        if (isCancelled())
            outcome = Outcome::Cancelled;
        else
            outcome = writePage(pipeline, page, extension);
    }
    if (outcome == Outcome::Written) {
        if (!pipeline.finish())
            outcome = Outcome::FileNotWritten;
    } else {
        // An earlier page's failure is the one to report.
        pipeline.cancel();
        if (pipeline.hasFailed())
            outcome = Outcome::FileNotWritten;
    }
    return outcome;
}

CImageFile_Exporter::Outcome CImageFile_Exporter::writePage(EncodingPipeline& pipeline, int pageNumber,
                                                            const QString& extension)
{
    const float dotsPerInch = float(m_choices.dotsPerInch);
    const RefPtr<PAImage> picture = renderPage(pageNumber - 1, dotsPerInch, !sameExtension(extension, "bmp"));
    if (!picture) {
        if (!pipeline.finish())
            return Outcome::FileNotWritten;
        m_failedPage = pageNumber;
        return Outcome::PageNotRendered;
    }
    const QString path = m_folder + QStringLiteral("/Page_%1.%2").arg(pageNumber).arg(extension);
    const int quality = 10 * std::clamp(m_choices.qualitySlider, kMinQualitySlider, kMaxQualitySlider);
    const bool gif = sameExtension(extension, "gif");
    // The worker sees the picture only (no other holder changes it), the path
    // and the reason it may give; the outcome is read back on this thread.
    const PAImage* pixels = picture.get();
    auto reason = std::make_shared<QString>();
    EncodingPipeline::Job job;
    job.encode = [pixels, path, gif, dotsPerInch, quality, reason] {
        return gif ? GifWriter::write(pixels->toStraightImage(), path, true, reason.get())
                   : PAImage::ok(pixels->saveToFile(path, dotsPerInch, quality, reason.get()));
    };
    job.finished = [this, picture, path, pageNumber, reason](bool written) {
        if (written) {
            m_written << path;
        } else if (m_failedPage == 0) {
            m_failedPage = pageNumber;
            m_failedPath = path;
            m_failedReason = *reason;
        }
    };
    return pipeline.submit(std::move(job)) ? Outcome::Written : Outcome::FileNotWritten;
}

// Each file this export wrote, then its folder if this export made it and it
// is empty now; anything else found there stays.
void CImageFile_Exporter::removeWhatWasWritten()
{
    for (const QString& path : std::as_const(m_written))
        QFile::remove(path);
    m_written.clear();
    if (m_createdFolder)
        ::rmdir(QFile::encodeName(m_folder).constData());
    m_createdFolder = false;
}
