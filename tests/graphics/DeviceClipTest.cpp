// The device clip: nothing is written outside the rectangle, and inside it
// the pixels equal drawing without it, for every kind of drawing and for
// shadows that straddle its edge; stored coverage replays while it moves.

#include "GraphicsTestSupport.h"
#include "LinearGradientBrush.h"
#include "NSBezierPath.h"
#include "PAImage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

PAImage& picture()
{
    static PAImage* image = [] {
        QImage pixels(37, 29, QImage::Format_RGB32);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                pixels.setPixel(x, y, qRgb(x * 7, y * 9, (x * y) % 256));
        return new PAImage(pixels);
    }();
    return *image;
}

// Fills, strokes, a gradient, a picture in a clipped panel, all shadowed
// across the clip's edges, at a fractional zoom.
void drawScene(CAGGraphics& context)
{
    context.Save();
    context.ScaleTransform(1.3f, 1.3f);
    context.FillRectangle(0xFFF8F0E0u, Rect(0, 0, 200, 150));
    context.Save();
    context.SetShadow(CShadow(Size{3, -3}, 4, 0xA0000000u));
    context.FillPath(SolidBrush(0xFF3070C0u), NSBezierPath::pathWithOval(Rect(20, 15, 80, 50)).path());
    context.DrawPath(GraphicsPen(0xFF000000u, 3.0f), NSBezierPath::pathWithRoundedCorners(Rect(60, 40, 70, 60), 9).path());
    const LinearGradientBrush brush(Rect(10, 70, 90, 50), 0xFFFF0000u, 0xFF0000FFu, 30);
    context.FillPathGradient(brush, NSBezierPath::pathWithRect(Rect(10, 70, 90, 50)).path());
    const NSBezierPath panel = NSBezierPath::pathWithRect(Rect(100, 20, 60, 70));
    context.SetClip(&panel.path());
    context.DrawImage(picture(), Rect(90, 10, 90, 75));
    context.SetClip(nullptr);
    GraphicsPen dashed(0xFF208020u, 2.0f);
    dashed.setDash(4, 3);
    context.DrawLineSegments(dashed, std::array<Point, 2>{Point{5, 140}, Point{190, 100}}.data(), 2);
    context.Restore();
    context.Restore();
}

quint32 at(const CAGGraphics& c, int x, int y) { return pixelAt(c, x, y); }

TEST(DeviceClip, InsideEqualsDrawingWithoutItAndOutsideIsUntouched)
{
    auto whole = makeContext(260, 200, 255);
    drawScene(*whole);
    const QRect boxes[] = {QRect(40, 30, 70, 50), QRect(120, 20, 50, 90), QRect(0, 120, 260, 25), QRect(5, 5, 1, 1)};
    for (const QRect& box : boxes) {
        auto clipped = makeContext(260, 200, 255);
        clipped->setDeviceClip(box);
        // Kept across the state stack and clip paths inside the scene.
        drawScene(*clipped);
        EXPECT_TRUE(clipped->hasDeviceClip());
        int differ = 0;
        int written = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 260; ++x) {
                if (box.contains(x, y))
                    differ += at(*clipped, x, y) != at(*whole, x, y);
                else
                    written += at(*clipped, x, y) != 0xFFFFFFFFu;
            }
        EXPECT_EQ(differ, 0) << box.x() << "," << box.y();
        EXPECT_EQ(written, 0) << box.x() << "," << box.y();
    }
}

TEST(DeviceClip, StoredCoverageReplaysWhileTheBoxMoves)
{
    auto context = makeContext(260, 200, 255);
    drawScene(*context);
    const long long before = context->coverageCache().hits();
    for (int step = 0; step < 5; ++step) {
        context->setDeviceClip(QRect(20 + step * 10, 20, 60, 60));
        drawScene(*context);
    }
    EXPECT_GT(context->coverageCache().hits(), before);
    context->clearDeviceClip();
    EXPECT_FALSE(context->hasDeviceClip());
}

} // namespace
