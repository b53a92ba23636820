#include "PngEncoder.h"

#include "PAImage.h"

#include <QImage>
#include <QString>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

namespace {

struct Sink
{
    QByteArray* out;
    bool failed = false;
};

void writeBytes(png_structp png, png_bytep data, size_t length)
{
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    try {
        sink->out->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (...) {
        sink->failed = true;
    }
    if (sink->failed)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

void warnNothing(png_structp, png_const_charp) {}

} // namespace

bool PngEncoder::encode(const QImage& image, int dotsPerMeter, QByteArray& out, QString* error)
{
    const auto failed = [error](const char* reason) {
        if (error)
            *error = QString::fromLatin1(reason);
        return false;
    };
    const QImage::Format format = image.format();
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
    if (image.isNull() || (!premultiplied && format != QImage::Format_RGB32 && format != QImage::Format_BGR888))
        return failed("the picture's format cannot be written as PNG");
    const int width = image.width();
    const int height = image.height();

    // Everything with a destructor lives outside the part libpng may jump out of.
    out.clear();
    Sink sink{&out};
    std::vector<png_byte> straight(premultiplied ? std::size_t(width) * 4 : 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, warnNothing);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return failed("out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return failed(sink.failed ? "out of memory" : "the PNG encoder failed");
    }
    png_set_write_fn(png, &sink, writeBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 premultiplied ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (dotsPerMeter > 0)
        png_set_pHYs(png, info, png_uint_32(dotsPerMeter), png_uint_32(dotsPerMeter), PNG_RESOLUTION_METER);
    png_set_compression_level(png, kZlibLevel);
    // zlib's default strategy rather than the filtered one libpng picks for
    // filtered rows: on pages a fifth faster, and files no larger than 12 %
    // beyond level 6's.
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_write_info(png, info);
    // Memory holds blue, green, red (, alpha or a fourth byte to drop).
    png_set_bgr(png);
    if (format == QImage::Format_RGB32)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y) {
        const png_byte* row = image.constScanLine(y);
        if (premultiplied) {
            PAImage::straightenRow(row, straight.data(), width);
            row = straight.data();
        }
        // libpng copies the row before it transforms or filters it.
        png_write_row(png, const_cast<png_bytep>(row));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
