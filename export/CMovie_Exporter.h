#pragma once

#include "CExporter.h"
#include "PageRenderer.h"

#include <QByteArray>
#include <QString>

class QImage;

// Writes the comic as an AVI movie: every page one Motion-JPEG frame of the
// paper's size at 72 dpi, shown for a chosen number of seconds.
//
// Each page is drawn, encoded and written before the next, so memory does
// not grow with the page count. The movie is written beside the chosen path
// and put in its place only when complete: a failed or cancelled export
// keeps an existing movie as it was and leaves nothing behind.
class CMovie_Exporter : public CExporter
{
public:
    struct Choices
    {
        QString chosenFile;
        int secondsPerPage = 10;
        // 2 to 10; the JPEG quality is ten times this.
        int qualitySlider = 8;
    };

    enum class Outcome {
        Written,
        Cancelled,
        NoPages,
        FrameTooLarge,   // wider or higher than a JPEG frame may be (kMaxFrameSide)
        PageNotRendered,
        MovieTooLarge,   // the movie would pass AviWriter::kMaxFileSize
        FileNotWritten,
    };

    static constexpr int kDotsPerInch = 72;
    static constexpr int kMinSeconds = 10;
    static constexpr int kMaxSeconds = 100;
    static constexpr int kDefaultSeconds = 10;
    static constexpr int kMaxFrameSide = PageRenderer::kMaxJpegSide;

    QString identifier() const override;
    QString displayName() const override;
    bool exportComic(CSComic& comic, const QString& documentName) override;

    void setChoices(const Choices& choices) { m_choices = choices; }
    const Choices& choices() const { return m_choices; }

    // The frame for a page drawn at 72 dpi: flattened on white, JPEG-encoded.
    static QByteArray encodeFrame(const QImage& page, int quality);

    Outcome outcome() const { return m_outcome; }
    int failedPage() const { return m_failedPage; }
    QString failedPath() const { return m_failedPath; }
    // Why that path could not be written, as the system says.
    QString failedReason() const { return m_failedReason; }
    int framesWritten() const { return m_frames; }

private:
    bool finish(Outcome outcome);

    Choices m_choices;
    Outcome m_outcome = Outcome::Written;
    int m_failedPage = 0;
    QString m_failedPath;
    QString m_failedReason;
    int m_frames = 0;
};
