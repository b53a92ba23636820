/*
 * Parses an AVI file held in memory, checking its layout and keeping the header fields, the frames
 * and a list of problems. The constructor walks the top-level RIFF chunks from offset 12 and
 * handles three kinds: an hdrl list read at fixed offsets as one avih, one strl, one strh and one
 * strf, a movi list whose chunks become frames, and an idx1 index checked against those frames.
 * Each failed check adds one message to problems. The walk stops early only where a size would
 * reach past the data.
 */
#include "AviReader.h"

#include <QStringList>

namespace {

// Reads a little-endian 32-bit value, so bytes 01 02 00 00 give 513; a read that would pass either
// end gives 0, so a truncated file yields zeros that the later checks report.
std::uint32_t u32(const QByteArray& b, qint64 at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The 16-bit counterpart of u32, with the same 0 for reads out of range.
std::uint16_t u16(const QByteArray& b, qint64 at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return std::uint16_t(p[0] | p[1] << 8);
}

// Near the end mid returns fewer than four bytes, so any comparison with a four-letter tag fails
// there instead of reading past the data.
QByteArray code(const QByteArray& b, qint64 at) { return b.mid(at, 4); }

} // namespace

AviReader::AviReader(const QByteArray& b)
{
    // Records the message when the check fails and hands the result back, so a caller can either
    // go on or return at once.
    auto require = [this](bool condition, const QString& what) {
        if (!condition)
            problems << what;
        return condition;
    };
    // Nothing below means anything without this header, so it is the one check at the start that
    // ends the parse.
    if (!require(code(b, 0) == "RIFF" && code(b, 8) == "AVI ", QStringLiteral("not a RIFF AVI file")))
        return;
    // The RIFF size leaves out its own 8-byte id and size, so a file of 1000 bytes must declare
    // 992.
    require(u32(b, 4) == std::uint32_t(b.size() - 8), QStringLiteral("RIFF size %1 for a file of %2 bytes")
                                                          .arg(u32(b, 4))
                                                          .arg(b.size()));
    qint64 at = 12;
    qint64 moviAt = -1;
    qint64 moviEnd = -1;
    bool sawIndex = false;
    while (at + 8 <= b.size()) {
        const QByteArray id = code(b, at);
        const std::uint32_t size = u32(b, at + 4);
        // Stops here because a wrong size would make every later offset meaningless.
        if (!require(at + 8 + size <= b.size(),
                     QStringLiteral("chunk %1 runs past the end").arg(QString::fromLatin1(id))))
            return;
        // The avih chunk starts 12 bytes into the list, after LIST, its size and the hdrl tag; its
        // 56 data bytes begin at avih + 8.
        if (id == "LIST" && code(b, at + 8) == "hdrl") {
            const qint64 avih = at + 12;
            require(code(b, avih) == "avih" && u32(b, avih + 4) == 56, QStringLiteral("avih"));
            microsecondsPerFrame = u32(b, avih + 8);
            flags = u32(b, avih + 20);
            totalFrames = u32(b, avih + 24);
            streams = u32(b, avih + 32);
            suggestedBuffer = u32(b, avih + 36);
            width = u32(b, avih + 40);
            height = u32(b, avih + 44);
            // Assumes a single stream: strl must come right after the 56 avih bytes and end
            // exactly where hdrl ends.
            const qint64 strl = avih + 8 + 56;
            require(code(b, strl) == "LIST" && code(b, strl + 8) == "strl", QStringLiteral("strl"));
            require(strl + 8 + u32(b, strl + 4) == at + 8 + size, QStringLiteral("strl does not end hdrl"));
            const qint64 strh = strl + 12;
            require(code(b, strh) == "strh" && u32(b, strh + 4) == 56, QStringLiteral("strh"));
            streamType = code(b, strh + 8);
            handler = code(b, strh + 12);
            scale = u32(b, strh + 28);
            rate = u32(b, strh + 32);
            length = u32(b, strh + 40);
            quality = u32(b, strh + 48);
            // strf follows the 56 strh bytes, and its 40 bytes must repeat the frame size from
            // avih.
            const qint64 strf = strh + 8 + 56;
            require(code(b, strf) == "strf" && u32(b, strf + 4) == 40, QStringLiteral("strf"));
            bitmapHeaderSize = u32(b, strf + 8);
            require(u32(b, strf + 12) == width && u32(b, strf + 16) == height, QStringLiteral("strf size"));
            require(u16(b, strf + 20) == 1, QStringLiteral("planes"));
            bitCount = u16(b, strf + 22);
            compression = code(b, strf + 24);
        } else if (id == "LIST" && code(b, at + 8) == "movi") {
            // Index offsets count from the movi tag itself, so an offset of 4 points at the first
            // chunk at at + 12.
            moviAt = at + 8;
            moviEnd = at + 8 + size;
            qint64 c = at + 12;
            while (c < moviEnd) {
                const std::uint32_t frameSize = u32(b, c + 4);
                require(code(b, c) == "00dc", QStringLiteral("chunk %1 in movi").arg(QString::fromLatin1(code(b, c))));
                if (!require(c + 8 + frameSize <= moviEnd, QStringLiteral("frame runs past movi")))
                    return;
                frames << b.mid(c + 8, frameSize);
                if (frameSize % 2)
                    require(b.at(c + 8 + frameSize) == '\0', QStringLiteral("padding byte is not zero"));
                // Odd frames carry one pad byte: a 5-byte frame moves c on by 8 + 5 + 1 = 14.
                c += 8 + frameSize + (frameSize % 2);
            }
            require(c == moviEnd, QStringLiteral("movi size does not end at a chunk"));
        } else if (id == "idx1") {
            sawIndex = true;
            // Each index entry is 16 bytes: id, flags, offset and size.
            require(size == std::uint32_t(16 * frames.size()), QStringLiteral("idx1 has %1 bytes for %2 frames")
                                                                     .arg(size)
                                                                     .arg(frames.size()));
            // Walks the entries that are actually there even when their count is wrong; the i <
            // frames.size() test keeps frames[i] in range.
            for (int i = 0; i < int(size / 16); ++i) {
                const qint64 e = at + 8 + 16 * i;
                const qint64 target = moviAt + u32(b, e + 8);
                require(code(b, e) == "00dc", QStringLiteral("index %1 id").arg(i));
                // 0x10 is the key-frame flag, which every entry must have.
                require(u32(b, e + 4) == 0x10, QStringLiteral("index %1 is not a key frame").arg(i));
                require(code(b, target) == "00dc" && u32(b, target + 4) == u32(b, e + 12) &&
                            i < frames.size() && u32(b, e + 12) == std::uint32_t(frames[i].size()) &&
                            b.mid(target + 8, u32(b, e + 12)) == frames[i],
                        QStringLiteral("index %1 does not point at its frame").arg(i));
            }
        }
        // Top-level chunks are padded to an even length in the same way as frames.
        at += 8 + size + (size % 2);
    }
    // A leftover of fewer than 8 bytes ends the loop without a chunk, so it shows up here as
    // trailing bytes.
    require(at == b.size(), QStringLiteral("trailing bytes"));
    require(moviAt >= 0, QStringLiteral("no movi list"));
    require(sawIndex, QStringLiteral("no idx1"));
}
