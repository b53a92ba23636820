#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// Reads back a movie written by AviWriter, checking every chunk on the way:
// the RIFF and list sizes, the headers, the even padding of each frame and
// that each index entry points at its frame as a key frame. Whatever does
// not hold is listed in problems.
struct AviReader
{
    explicit AviReader(const QByteArray& file);

    QStringList problems;

    std::uint32_t microsecondsPerFrame = 0;
    std::uint32_t flags = 0;
    std::uint32_t totalFrames = 0;
    std::uint32_t streams = 0;
    std::uint32_t suggestedBuffer = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    QByteArray streamType;
    QByteArray handler;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    std::uint32_t length = 0;
    std::uint32_t quality = 0;

    std::uint32_t bitmapHeaderSize = 0;
    std::uint16_t bitCount = 0;
    QByteArray compression;

    QList<QByteArray> frames;
};
