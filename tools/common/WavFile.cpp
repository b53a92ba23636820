/*
 * Decodes a RIFF WAVE held in memory: read checks the header and the RIFF size, then walks the
 * chunks in file order, noting each id, taking format fields from any "fmt " chunk and decoding a
 * "data" chunk only when 16 bits a sample are already known. An error ends the walk but keeps what
 * was read before it. peak and peakDb measure the decoded samples.
 */
#include "WavFile.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Little-endian; the caller keeps at + 3 inside the array.
std::uint32_t le32(const QByteArray& b, qsizetype at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8
           | std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

int le16(const QByteArray& b, qsizetype at)
{
    return int(std::uint8_t(b[at])) | int(std::uint8_t(b[at + 1])) << 8;
}

} // namespace

WavFile WavFile::read(const QByteArray& bytes)
{
    WavFile wav;
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        wav.error = QStringLiteral("not a RIFF WAVE file");
        return wav;
    }
    // A file of 100 samples from make-sounds has 244 bytes and a size field of 236.
    if (le32(bytes, 4) != std::uint32_t(bytes.size() - 8)) {
        wav.error = QStringLiteral("the RIFF size is not the file's");
        return wav;
    }
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qsizetype(le32(bytes, at + 4));
        if (at + 8 + size > bytes.size()) {
            wav.error = QStringLiteral("chunk \"%1\" runs past the end").arg(QString::fromLatin1(id));
            return wav;
        }
        wav.chunks.append(QString::fromLatin1(id));
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16) {
            wav.format = le16(bytes, body);
            wav.channels = le16(bytes, body + 2);
            wav.sampleRate = int(le32(bytes, body + 4));
            wav.bitsPerSample = le16(bytes, body + 14);
        } else if (id == "data" && wav.bitsPerSample == 16) {
            // An odd size leaves its last byte unread.
            wav.samples.resize(std::size_t(size / 2));
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = std::int16_t(le16(bytes, body + qsizetype(2 * i)));
        }
        // Chunk bodies are padded to even length, so a 7-byte chunk moves at on by 8 + 7 + 1 = 16.
        at = body + size + (size & 1);
    }
    // Fewer than eight trailing bytes, or a final pad byte that is not there, leave at unequal to
    // the size.
    if (at != bytes.size())
        wav.error = QStringLiteral("bytes after the last chunk");
    return wav;
}

double WavFile::peak(std::size_t from, std::size_t to) const
{
    to = std::min(to, samples.size());
    int largest = 0;
    for (std::size_t i = from; i < to; ++i)
        largest = std::max(largest, std::abs(int(samples[i])));
    // Scaled by 32767, so a sample of -32768 gives slightly more than 1.
    return largest / 32767.0;
}

double WavFile::peakDb() const
{
    const double p = peak();
    // Silent or empty samples give -1000 dB instead of the log of zero.
    return p > 0 ? 20.0 * std::log10(p) : -1000.0;
}
