/*
 * Builds an AVI movie in one pass through an AtomicFileWriter. open() checks the format and writes
 * headers() with zeros where the totals go. addFrame() then appends each JPEG as a padded chunk
 * and remembers its offset and size. finish() appends the index and uses patch() to seek back and
 * fill in the zeros. m_size counts every byte that write() puts out, so it is both the current end
 * of the file and the base for index offsets and the size limit. Calls run open, then addFrame any
 * number of times, then finish; cancel() may come at any point.
 */
#include "AviWriter.h"

namespace {

// Byte positions of the fields completed at the end.
constexpr qint64 kRiffSizeAt = 4;
// The first 32 bytes are "RIFF", its size, "AVI ", the hdrl list's code, size and type, and avih's
// code and size, so avih data starts at 32. Its fields are four bytes each, so the second, fifth
// and eighth fields sit at +4, +16 and +28.
constexpr qint64 kAvihMaxBytesPerSecAt = 32 + 4;
constexpr qint64 kAvihTotalFramesAt = 32 + 16;
constexpr qint64 kAvihBufferSizeAt = 32 + 28;
// After the 56 bytes of avih data come the strl list's code, size and type and strh's code and
// size (20 bytes), giving 108. The frame length and the buffer are strh's ninth and tenth
// four-byte fields.
constexpr qint64 kStrhAt = 32 + 56 + 20; // "strh" chunk data
constexpr qint64 kStrhLengthAt = kStrhAt + 32;
constexpr qint64 kStrhBufferSizeAt = kStrhAt + 36;

constexpr std::uint32_t kHasIndex = 0x10;
constexpr std::uint32_t kKeyFrame = 0x10;
constexpr qint64 kIndexEntrySize = 16;

// Little-endian, lowest byte first, as RIFF stores every number.
void put32(QByteArray& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes += char((value >> shift) & 0xFF);
}

void put16(QByteArray& bytes, std::uint16_t value)
{
    bytes += char(value & 0xFF);
    bytes += char(value >> 8);
}

void putCode(QByteArray& bytes, const char (&code)[5]) { bytes.append(code, 4); }

// The size field holds the unpadded size, and an odd payload gets one zero byte so the next chunk
// starts at an even offset: 5001 bytes of JPEG take 8 + 5001 + 1 = 5010 bytes.
QByteArray chunk(const char (&code)[5], const QByteArray& data)
{
    QByteArray bytes;
    putCode(bytes, code);
    put32(bytes, std::uint32_t(data.size()));
    bytes += data;
    if (data.size() % 2)
        bytes += '\0';
    return bytes;
}

// The list size counts the four-byte type code plus the content. No padding is added here; every
// content passed in is built from padded chunks of even size.
QByteArray list(const char (&type)[5], const QByteArray& content)
{
    QByteArray bytes;
    putCode(bytes, "LIST");
    put32(bytes, std::uint32_t(content.size() + 4));
    putCode(bytes, type);
    bytes += content;
    return bytes;
}

// Returns everything up to and including the "movi" type code, so frame chunks follow directly.
// The zero fields marked "completed at the end" are the ones finish() patches.
QByteArray headers(const AviWriter::Format& format)
{
    const std::uint32_t width = std::uint32_t(format.width);
    const std::uint32_t height = std::uint32_t(format.height);
    QByteArray avih;
    // open() caps secondsPerFrame at 4000 so this product fits 32 bits: 4000 × 1,000,000 =
    // 4,000,000,000, below 4,294,967,295.
    put32(avih, std::uint32_t(format.secondsPerFrame) * 1'000'000u); // microseconds per frame
    put32(avih, 0); // largest bytes per second, completed at the end
    put32(avih, 0); // padding granularity
    put32(avih, kHasIndex);
    put32(avih, 0); // frame count, completed at the end
    put32(avih, 0); // initial frames
    put32(avih, 1); // streams
    put32(avih, 0); // suggested buffer, completed at the end
    put32(avih, width);
    put32(avih, height);
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);

    QByteArray strh;
    putCode(strh, "vids");
    putCode(strh, "MJPG");
    put32(strh, 0); // flags
    put16(strh, 0); // priority
    put16(strh, 0); // language
    put32(strh, 0); // initial frames
    // Scale over rate gives each frame's duration in seconds: with secondsPerFrame 10, rate 1 over
    // scale 10 means one frame every ten seconds.
    put32(strh, std::uint32_t(format.secondsPerFrame)); // scale
    put32(strh, 1); // rate: one frame per scale seconds
    put32(strh, 0); // start
    put32(strh, 0); // length in frames, completed at the end
    put32(strh, 0); // suggested buffer, completed at the end
    put32(strh, std::uint32_t(format.quality));
    put32(strh, 0); // sample size: frames vary
    put16(strh, 0);
    put16(strh, 0);
    // This 16-bit frame rectangle is why open() refuses sides above 0xFFFF.
    put16(strh, std::uint16_t(width));
    put16(strh, std::uint16_t(height));

    QByteArray strf;
    put32(strf, 40);
    put32(strf, width);
    put32(strf, height);
    put16(strf, 1);  // planes
    put16(strf, 24); // bits per pixel
    putCode(strf, "MJPG");
    put32(strf, width * height * 3);
    put32(strf, 0);
    put32(strf, 0);
    put32(strf, 0);
    put32(strf, 0);

    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    QByteArray bytes;
    putCode(bytes, "RIFF");
    put32(bytes, 0); // completed at the end
    putCode(bytes, "AVI ");
    bytes += hdrl;
    putCode(bytes, "LIST");
    put32(bytes, 0); // completed at the end
    putCode(bytes, "movi");
    return bytes;
}

} // namespace

AviWriter::AviWriter(const QString& path) : m_file(path) {}

AviWriter::~AviWriter() { cancel(); }

AviWriter::Status AviWriter::open(const Format& format)
{
    // Checked before the file is opened, so a bad format leaves no temporary file behind.
    if (format.width < 1 || format.height < 1 || format.width > 0xFFFF || format.height > 0xFFFF ||
        format.secondsPerFrame < 1 || format.secondsPerFrame > 4000)
        return Status::NotOpened;
    m_format = format;
    m_index.clear();
    m_largestFrame = 0;
    m_size = 0;
    if (!m_file.open())
        return Status::NotOpened;
    m_open = true;
    const QByteArray bytes = headers(format);
    // headers() ends with the "movi" code, so its position is the size minus 4. The movi list's
    // size field sits just before it, and index offsets are measured from it.
    m_moviStart = bytes.size() - 4;
    return write(bytes) ? Status::Ok : Status::WriteFailed;
}

// Gives the finished size, not the current one: the new chunk, the eight-byte "idx1" header, and
// sixteen bytes per index entry counting the new frame. With m_size 1000, no frames and a
// 5001-byte JPEG: 1000 + 5010 + 8 + 16 = 6034.
qint64 AviWriter::sizeWithFrame(qint64 jpegSize) const
{
    const qint64 chunkSize = 8 + jpegSize + (jpegSize % 2);
    return m_size + chunkSize + 8 + kIndexEntrySize * qint64(m_index.size() + 1);
}

AviWriter::Status AviWriter::addFrame(const QByteArray& jpeg)
{
    if (!m_open)
        return Status::NotOpened;
    // Checked before writing, so a refused frame leaves the file as it was, and the movie can
    // still be finished within the limit.
    if (sizeWithFrame(jpeg.size()) > m_sizeLimit)
        return Status::TooLarge;
    // The offset is taken before the write, so it points at this chunk's "00dc" code, counted from
    // the "movi" code. The recorded size is the unpadded JPEG size.
    const IndexEntry entry{std::uint32_t(m_size - m_moviStart), std::uint32_t(jpeg.size())};
    if (!write(chunk("00dc", jpeg)))
        return Status::WriteFailed;
    m_index.push_back(entry);
    m_largestFrame = std::max(m_largestFrame, entry.size);
    return Status::Ok;
}

AviWriter::Status AviWriter::finish()
{
    if (!m_open)
        return Status::NotOpened;
    // Taken before the index is written: the movi list holds only the "movi" code and the frame
    // chunks, not idx1.
    const qint64 moviSize = m_size - m_moviStart;
    QByteArray index;
    index.reserve(int(8 + kIndexEntrySize * qint64(m_index.size())));
    putCode(index, "idx1");
    put32(index, std::uint32_t(kIndexEntrySize * qint64(m_index.size())));
    for (const IndexEntry& entry : m_index) {
        putCode(index, "00dc");
        put32(index, kKeyFrame);
        put32(index, entry.offset);
        put32(index, entry.size);
    }
    if (!write(index))
        return Status::WriteFailed;
    const std::uint32_t frames = std::uint32_t(m_index.size());
    // The suggested buffer is the largest frame plus its eight-byte chunk header. Bytes per second
    // divides that by the frame duration and adds one: a 100000-byte largest frame at 10 seconds
    // gives 100008 and 10001.
    const std::uint32_t buffer = m_largestFrame + 8;
    // The RIFF size leaves out its own code and size field, hence m_size minus 8. The && chain
    // stops at the first patch that fails.
    const bool patched = patch(kRiffSizeAt, std::uint32_t(m_size - 8)) &&
                         patch(m_moviStart - 4, std::uint32_t(moviSize)) &&
                         patch(kAvihMaxBytesPerSecAt, buffer / std::uint32_t(m_format.secondsPerFrame) + 1) &&
                         patch(kAvihTotalFramesAt, frames) && patch(kAvihBufferSizeAt, buffer) &&
                         patch(kStrhLengthAt, frames) && patch(kStrhBufferSizeAt, buffer);
    // A half-completed header is not kept: cancel drops the temporary file and leaves any existing
    // file at the path untouched.
    if (!patched) {
        cancel();
        return Status::WriteFailed;
    }
    // Cleared before the commit, so later addFrame or finish calls return NotOpened whether or not
    // the commit succeeds.
    m_open = false;
    return m_file.commit() ? Status::Ok : Status::WriteFailed;
}

void AviWriter::cancel()
{
    m_file.cancel();
    m_open = false;
}

bool AviWriter::write(const QByteArray& bytes)
{
    // m_size grows only by complete writes, so offsets and the size check stay based on bytes
    // fully written.
    if (m_file.device()->write(bytes) != bytes.size())
        return false;
    m_size += bytes.size();
    return true;
}

bool AviWriter::patch(qint64 position, std::uint32_t value)
{
    QByteArray bytes;
    put32(bytes, value);
    // Seeks back to the end afterwards, so the next write still appends after the last byte.
    // Returns false if any of the three steps fails.
    const qint64 end = m_size;
    QIODevice* file = m_file.device();
    return file->seek(position) && file->write(bytes) == 4 && file->seek(end);
}
