/*
 * Turns a picture into a single-frame GIF held in memory. It quantizes the picture to at most 256
 * colours and opens giflib with a callback that appends to a QByteArray. It then writes, in order,
 * the screen descriptor with the palette as the global colour table, a transparency extension when
 * needed, the image descriptor, and one row of palette indices per line, and closes the file. Any
 * failure returns an empty array, which write takes as failure before handing the bytes to
 * PAImage::writeEncodedFile.
 */
#include "GifWriter.h"

#include "ColorQuantizer.h"
#include "PAImage.h"

#include <gif_lib.h>

#include <vector>

namespace {

// giflib's output callback: UserData is the QByteArray given to EGifOpen, and every byte is
// reported as written.
int appendToBuffer(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// The smallest bit count whose table holds the palette, at least 1: 2 colours give 1 bit, 5
// colours give 3 (8 entries), and 256 colours give 8.
int paletteBits(int colors)
{
    int bits = 1;
    while ((1 << bits) < colors)
        ++bits;
    return bits;
}

// Closes the giflib handle on every early return; the explicit close at the end clears gif so the
// handle is not closed twice.
struct GifCloser
{
    GifFileType* gif;
    ~GifCloser()
    {
        if (gif) {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
    }
};

} // namespace

QByteArray GifWriter::encode(const QImage& image, bool dither)
{
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide)
        return QByteArray();
    const ColorQuantizer::Result quantized = ColorQuantizer::quantize(image, 256, dither);

    QByteArray out;
    int error = 0;
    GifCloser closer{EGifOpen(&out, appendToBuffer, &error)};
    if (!closer.gif)
        return QByteArray();
    const int bits = paletteBits(int(quantized.palette.size()));
    // The colour table is padded to a power of two with black entries that no pixel index uses.
    std::vector<GifColorType> colors(std::size_t(1) << bits, GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < quantized.palette.size(); ++i)
        colors[std::size_t(i)] = GifColorType{GifByteType(qRed(quantized.palette[i])),
                                              GifByteType(qGreen(quantized.palette[i])),
                                              GifByteType(qBlue(quantized.palette[i]))};
    ColorMapObject* map = GifMakeMapObject(1 << bits, colors.data());
    if (!map)
        return QByteArray();
    // true asks for GIF89, the version the graphic control extension belongs to.
    EGifSetGifVersion(closer.gif, true);
    const bool screenWritten =
        EGifPutScreenDesc(closer.gif, image.width(), image.height(), bits, 0, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!screenWritten)
        return QByteArray();
    if (quantized.transparentIndex >= 0) {
        // Graphic control extension: transparency flag, no delay, the transparent index.
        const GifByteType control[4] = {0x01, 0, 0, GifByteType(quantized.transparentIndex)};
        if (EGifPutExtension(closer.gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR)
            return QByteArray();
    }
    if (EGifPutImageDesc(closer.gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_ERROR)
        return QByteArray();
    for (int y = 0; y < image.height(); ++y) {
        // quantized.indices holds one byte per pixel, in rows of image.width(); the cast only
        // meets EGifPutLine's non-const parameter.
        auto* line = const_cast<GifByteType*>(quantized.indices.data() + std::size_t(y) * std::size_t(image.width()));
        if (EGifPutLine(closer.gif, line, image.width()) == GIF_ERROR)
            return QByteArray();
    }
    // Closing flushes the last data, so its result decides whether out is returned.
    const int closed = EGifCloseFile(closer.gif, &error);
    closer.gif = nullptr;
    return closed == GIF_ERROR ? QByteArray() : out;
}

bool GifWriter::write(const QImage& image, const QString& path, bool dither, QString* error)
{
    const QByteArray bytes = encode(image, dither);
    // An empty result means encode failed, and error is left untouched in that case.
    if (bytes.isEmpty())
        return false;
    return PAImage::writeEncodedFile(bytes, path, error);
}
