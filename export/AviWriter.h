#pragma once

#include "AtomicFileWriter.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Writes a RIFF "AVI " movie of one Motion-JPEG video stream, one frame at a
// time: the headers first with room for what is known only at the end
// (frame count, largest frame), each frame as an "00dc" chunk as it comes,
// then the "idx1" index marking every frame a key frame.
//
// Written beside the path and renamed over it by finish(): until then an
// existing file at the path stays as it was, and a cancelled or failed movie
// leaves nothing.
class AviWriter
{
public:
    // A movie grows no larger than this.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    struct Format
    {
        int width = 0;
        int height = 0;
        // How long each frame is shown.
        int secondsPerFrame = 10;
        // Recorded in the stream header (the quality slider x 1000).
        int quality = 8000;
    };

    enum class Status { Ok, NotOpened, WriteFailed, TooLarge };

    explicit AviWriter(const QString& path);
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Opens the temporary file and writes the headers.
    Status open(const Format& format);
    // One JPEG picture as the next frame.
    Status addFrame(const QByteArray& jpeg);
    // Writes the index, completes the headers and puts the movie in place.
    Status finish();
    // Drops everything written; an existing file stays.
    void cancel();

    // A smaller limit than kMaxFileSize, for tests.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }

    int frameCount() const { return int(m_index.size()); }
    qint64 bytesWritten() const { return m_size; }
    // Why opening, a write or finishing failed: the system's reason.
    QString errorString() const { return m_file.errorString(); }

    // The size of the finished file with one more frame of the given size.
    qint64 sizeWithFrame(qint64 jpegSize) const;

private:
    struct IndexEntry
    {
        std::uint32_t offset;
        std::uint32_t size;
    };
    bool write(const QByteArray& bytes);
    bool patch(qint64 position, std::uint32_t value);

    AtomicFileWriter m_file;
    Format m_format;
    bool m_open = false;
    qint64 m_sizeLimit = kMaxFileSize;
    qint64 m_size = 0;
    qint64 m_moviStart = 0; // where the "movi" list's type code stands
    std::uint32_t m_largestFrame = 0;
    std::vector<IndexEntry> m_index;
};
