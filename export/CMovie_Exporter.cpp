/*
 * Writes the comic as a Motion-JPEG movie through AviWriter. exportComic first checks the page
 * count, the frame size and whether page 1 can be drawn, before anything is opened. It then holds
 * the comic at 72 dpi with an OutputDPIGuard, draws each page flat, encodes it with encodeFrame
 * and adds it as a frame. The first failure or cancellation stops the loop, records the page, path
 * and reason, and cancels the writer. Progress is closed and the renderer deleted on every path
 * that got that far.
 */
#include "CMovie_Exporter.h"

#include "AviWriter.h"
#include "CSComic.h"
#include "OutputDPIGuard.h"
#include "PAImage.h"
#include "Resources.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

QString CMovie_Exporter::identifier() const { return QStringLiteral("Movie_Exporter"); }

QString CMovie_Exporter::displayName() const { return localizedString(u"export movie"_key); }

// An empty result means the encoder failed, and exportComic reports that as the page not being
// rendered.
QByteArray CMovie_Exporter::encodeFrame(const QImage& page, int quality)
{
    const QImage frame = flattenedOnWhite(page);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(frame))
        return QByteArray();
    return jpeg;
}

bool CMovie_Exporter::exportComic(CSComic& comic, const QString&)
{
    setComic(comic);
    m_failedPage = 0;
    m_failedPath.clear();
    m_failedReason.clear();
    m_frames = 0;
    if (comic.pageCount() < 1)
        return finish(Outcome::NoPages);
    const Size paper = comic.orientedSize();
    AviWriter::Format format;
    // The paper is in points, so at 72 dpi one point is one pixel. Flooring drops a fraction:
    // 612.5 x 792 gives a 612 x 792 frame.
    format.width = int(std::floor(double(paper.width)));
    format.height = int(std::floor(double(paper.height)));
    if (format.width < 1 || format.height < 1 || format.width > kMaxFrameSide || format.height > kMaxFrameSide)
        return finish(Outcome::FrameTooLarge);
    if (PageRenderer::fitAt(comic, float(kDotsPerInch), kMaxFrameSide) != PageRenderer::Fit::Fits) {
        m_failedPage = 1;
        return finish(Outcome::PageNotRendered);
    }
    // A value outside 10 to 100 is pulled to the nearest end, so 5 seconds becomes 10.
    format.secondsPerFrame = std::clamp(m_choices.secondsPerPage, kMinSeconds, kMaxSeconds);
    const int slider = std::clamp(m_choices.qualitySlider, 2, 10);
    // A slider of 8 gives a format quality of 8000 here and a JPEG quality of 80 for each frame.
    format.quality = slider * 1000;

    const OutputDPIGuard outputDPI(comic, kDotsPerInch);
    createRenderer();
    startProgress();
    AviWriter writer(m_choices.chosenFile);
    Outcome outcome = Outcome::Written;
    // If opening fails, the outcome is no longer Written, so the loop is skipped but the cleanup
    // below still runs.
    if (writer.open(format) != AviWriter::Status::Ok) {
        m_failedPath = m_choices.chosenFile;
        m_failedReason = writer.errorString();
        outcome = Outcome::FileNotWritten;
    }
    for (int index = 0; outcome == Outcome::Written && index < comic.pageCount(); ++index) {
        advanceProgress(index + 1);
        if (isCancelled()) {
            outcome = Outcome::Cancelled;
            break;
        }
        const QImage page = renderFlatPage(index, float(kDotsPerInch));
        // A page that could not be drawn is not encoded; it ends up as the same empty frame as a
        // failed encoding.
        const QByteArray jpeg = page.isNull() ? QByteArray() : encodeFrame(page, slider * 10);
        if (jpeg.isEmpty()) {
            m_failedPage = index + 1;
            outcome = Outcome::PageNotRendered;
            break;
        }
        switch (writer.addFrame(jpeg)) {
        case AviWriter::Status::Ok:
            ++m_frames;
            break;
        // The page reported is the one whose frame would have pushed the movie past its size
        // limit.
        case AviWriter::Status::TooLarge:
            m_failedPage = index + 1;
            m_failedPath = m_choices.chosenFile;
            outcome = Outcome::MovieTooLarge;
            break;
        default:
            m_failedPath = m_choices.chosenFile;
            m_failedReason = writer.errorString();
            outcome = Outcome::FileNotWritten;
            break;
        }
    }
    // The movie is only finished when every frame was added.
    if (outcome == Outcome::Written && writer.finish() != AviWriter::Status::Ok) {
        m_failedPath = m_choices.chosenFile;
        m_failedReason = writer.errorString();
        outcome = Outcome::FileNotWritten;
    }
    // Any failure cancels the writer, and framesWritten then reports 0.
    if (outcome != Outcome::Written) {
        markCancelled();
        writer.cancel();
        m_frames = 0;
    }
    closeProgress();
    deleteRenderer();
    return finish(outcome);
}

bool CMovie_Exporter::finish(Outcome outcome)
{
    m_outcome = outcome;
    return outcome == Outcome::Written;
}
