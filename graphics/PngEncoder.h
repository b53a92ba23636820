#pragma once

#include <QByteArray>

class QImage;
class QString;

// PNG through libpng for the pictures this program writes itself (pages,
// exports): rows taken straight from the picture's memory, premultiplied
// alpha made straight one row at a time (no copy of the whole picture), every
// row Paeth-filtered (the filter libpng's adaptive choice takes on nearly
// every row of a page, without trying the other four), compressed at
// kZlibLevel with zlib's default strategy. The file holds IHDR, pHYs (when a resolution is given),
// the image data and IEND, as Qt's writer would, with the same pixels.
class PngEncoder
{
public:
    // zlib level 4: about three times as fast as Qt's writer at its default
    // level 6 on a page, for files 5 to 12 % larger.
    static constexpr int kZlibLevel = 4;

    // The PNG of an image in one of PAImage's formats: BGR888 and RGB32 as
    // RGB, ARGB32_Premultiplied as straight RGBA (rounded as
    // PAImage::toStraightImage rounds), with dotsPerMeter (0: none). False,
    // with the reason in error when given, for any other format or a failure.
    static bool encode(const QImage& image, int dotsPerMeter, QByteArray& out, QString* error = nullptr);
};
