// Pictures drawn without rotation or shear take a separable resampler; it
// must give the general two-dimensional resampler's pixels within one level.

#include "GraphicsTestSupport.h"

#include "CAGGraphicsPath.h"
#include "NSBezierPath.h"
#include "PAImage.h"
#include "ScopedCurrentContext.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace {

// Noise over a checkerboard and a ramp, with a band of partial transparency
// when withAlpha: the hardest case for a resampler (every tap matters, and
// the lobes of the kernels overshoot).
PAImage makeBusyPicture(int width, int height, bool withAlpha)
{
    QImage image(width, height, QImage::Format_ARGB32);
    std::uint32_t seed = 12345u + std::uint32_t(width * 31 + height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 24);
            const bool dark = ((x / 3) + (y / 5)) % 2 != 0;
            const int red = dark ? noise / 4 : 255 - noise / 8;
            const int green = (x * 255) / std::max(1, width - 1);
            const int blue = (x + y) % 7 == 0 ? 255 : noise;
            int alpha = 255;
            if (withAlpha)
                alpha = y < height / 3 ? 255 : y < 2 * height / 3 ? (noise & 1 ? 0 : 160) : (x * 255) / std::max(1, width - 1);
            image.setPixel(x, y, qRgba(red, green, blue, alpha));
        }
    return PAImage(withAlpha ? image : image.convertToFormat(QImage::Format_RGB888));
}

struct Drawing
{
    double scaleX, scaleY;
    bool flipX, flipY;
    bool clipped;
    int width, height;
    bool withAlpha;
};

std::string describe(const Drawing& d)
{
    std::ostringstream out;
    out << "scale " << d.scaleX << " x " << d.scaleY << (d.flipX ? " flipped across" : "")
        << (d.flipY ? " flipped down" : "") << (d.clipped ? " clipped" : "") << ", picture " << d.width << " x "
        << d.height << (d.withAlpha ? " with alpha" : " opaque");
    return out.str();
}

QImage draw(const Drawing& d, bool separable)
{
    auto context = makeContext(420, 300, 0);
    context->setSeparablePictures(separable);
    ScopedCurrentContext current(context.get());
    const PAImage picture = makeBusyPicture(d.width, d.height, d.withAlpha);
    if (d.clipped) {
        NSBezierPath clip = NSBezierPath::pathWithOval(Rect(40.5f, 30.25f, 150.0f, 120.0f));
        context->SetClip(&clip.path());
    }
    // Translations are appended in device units: a flip mirrors the
    // picture about x = 107.3 or y = 80.6.
    context->ScaleTransform(d.flipX ? -1.0f : 1.0f, d.flipY ? -1.0f : 1.0f);
    context->TranslateTransform(d.flipX ? 207.3f : 7.3f, d.flipY ? 155.6f : 5.6f);
    const Rect rect(-3.7f, 2.4f, float(d.width * d.scaleX), float(d.height * d.scaleY));
    context->DrawImage(picture, rect);
    return context->copyImage();
}

int worstDifference(const QImage& a, const QImage& b, int* differing)
{
    int worst = 0;
    *differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const std::uint8_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width() * 4; ++x) {
            const int d = std::abs(int(p[x]) - int(q[x]));
            worst = std::max(worst, d);
            *differing += d != 0;
        }
    }
    return worst;
}

} // namespace

TEST(PictureResampling, SeparablePathMatchesTheGeneralOneWithinOneLevel)
{
    std::vector<Drawing> drawings;
    for (const double scale : {0.1, 0.33, 0.5, 0.99, 1.0, 1.01, 2.0, 3.7})
        for (const bool withAlpha : {false, true})
            drawings.push_back({scale, scale, false, false, false, 61, 43, withAlpha});
    // Flips, clips, odd sizes and different scales across and down.
    drawings.push_back({0.5, 0.5, true, false, false, 61, 43, true});
    drawings.push_back({2.0, 2.0, false, true, false, 61, 43, false});
    drawings.push_back({0.33, 3.7, true, true, false, 37, 23, true});
    drawings.push_back({3.7, 0.33, true, true, true, 37, 23, false});
    drawings.push_back({0.1, 0.1, false, false, true, 999, 777, true});
    drawings.push_back({1.01, 0.99, true, false, true, 77, 51, true});
    drawings.push_back({60.0, 50.0, false, false, true, 1, 1, false});
    drawings.push_back({40.0, 0.2, false, false, false, 3, 101, false});

    int differingInAll = 0;
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(describe(d));
        const QImage general = draw(d, false);
        const QImage separable = draw(d, true);
        int differing = 0;
        EXPECT_LE(worstDifference(general, separable, &differing), 1);
        differingInAll += differing;
        QImage blank(general.size(), general.format());
        blank.fill(0);
        EXPECT_NE(general, blank);
    }
    // The two are different code: somewhere they round differently.
    EXPECT_GT(differingInAll, 0);
}

TEST(PictureResampling, RotatedPicturesKeepTheGeneralPath)
{
    const PAImage picture = makeBusyPicture(50, 40, true);
    QImage images[2];
    for (const bool separable : {false, true}) {
        auto context = makeContext(200, 200, 255);
        context->setSeparablePictures(separable);
        context->TranslateTransform(100, 20);
        context->RotateTransform(33.0f);
        context->DrawImage(picture, Rect(0, 0, 120, 90));
        context->RotateTransform(57.0f);
        context->DrawImage(picture, Rect(10, 10, 30, 20));
        images[separable] = context->copyImage();
    }
    EXPECT_EQ(images[0], images[1]);
}

TEST(PictureResampling, PictureWithinHalfAPixelOfItsSizeIsCopied)
{
    const PAImage picture = makeBusyPicture(301, 203, true);
    auto context = makeContext(420, 300, 0);
    // 300.9 x 202.8 device pixels from (10.3, 20.6): the picture's own size
    // within half a pixel, so its pixels land unchanged from (10, 21).
    context->DrawImage(picture, Rect(10.3f, 20.6f, 300.9f, 202.8f));
    const QImage expected = picture.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int mismatches = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            mismatches += pixelAt(*context, x + 10, y + 21) != expected.pixel(x, y);
    EXPECT_EQ(mismatches, 0) << std::hex << pixelAt(*context, 10, 21) << " " << expected.pixel(0, 0) << " "
                             << pixelAt(*context, 11, 21) << " " << expected.pixel(1, 0);
    EXPECT_EQ(pixelAt(*context, 9, 30), 0u);
    EXPECT_EQ(pixelAt(*context, 311, 30), 0u);

    // Flipped across, it is the mirror image, still copied.
    auto flipped = makeContext(420, 300, 0);
    flipped->ScaleTransform(-1.0f, 1.0f);
    flipped->TranslateTransform(320.0f, 0.0f);
    flipped->DrawImage(picture, Rect(9.7f, 20.6f, 301.2f, 203.0f));
    mismatches = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            mismatches += pixelAt(*flipped, 309 - x, y + 21) != expected.pixel(x, y);
    EXPECT_EQ(mismatches, 0);
}

// At its own size on whole pixels a picture's rows are blended in directly;
// they must equal the nearest-neighbour spans (a scale off 1 by less than
// the spans can tell takes that path), through a clip mask's edge coverage
// and a device clip, over a half-covered background.
TEST(PictureResampling, DirectCopyEqualsTheNearestNeighbourSpans)
{
    for (const bool withAlpha : {false, true}) {
        for (const bool clipped : {false, true}) {
            const PAImage picture = makeBusyPicture(121, 87, withAlpha);
            const auto paint = [&](double scale) {
                auto context = makeContext(260, 200, 0);
                context->FillRectangle(0x80306090u, Rect(0, 0, 260, 120));
                context->setDeviceClip(QRect(20, 15, 150, 160));
                if (clipped) {
                    NSBezierPath clip = NSBezierPath::pathWithOval(Rect(30.5f, 20.25f, 110.0f, 70.0f));
                    context->SetClip(&clip.path());
                }
                context->ScaleTransform(float(scale), float(scale));
                context->DrawImage(picture, Rect(11, 9, 121, 87));
                return context->copyImage();
            };
            const QImage direct = paint(1.0);
            const QImage spans = paint(1.0000005);
            int differing = 0;
            EXPECT_EQ(worstDifference(direct, spans, &differing), 0)
                << (withAlpha ? "with alpha" : "opaque") << (clipped ? ", clipped" : "");
        }
    }
}
