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
// across the clip's edges or around it, at a fractional zoom.
void drawScene(CAGGraphics& context)
{
    context.Save();
    context.ScaleTransform(1.3f, 1.3f);
    context.FillRectangle(0xFFF8F0E0u, Rect(0, 0, 200, 150));
    context.Save();
    context.SetShadow(CShadow(Size{3, -3}, 4, 0xA0000000u));
    // A sheet far larger than any of the boxes: its shadow shows at its
    // edges only, and what follows must not pick up its coverage.
    context.FillRectangle(0x80FFFFFFu, Rect(4, 6, 185, 130));
    context.FillPath(SolidBrush(0xFF3070C0u), NSBezierPath::pathWithOval(Rect(20, 15, 80, 50)).path());
    context.DrawPath(GraphicsPen(0xFF000000u, 3.0f), NSBezierPath::pathWithRoundedCorners(Rect(60, 40, 70, 60), 9).path());
    const LinearGradientBrush brush(Rect(10, 70, 90, 50), 0xFFFF0000u, 0xFF0000FFu, 30);
    context.FillPathGradient(brush, NSBezierPath::pathWithRect(Rect(10, 70, 90, 50)).path());
    const NSBezierPath panel = NSBezierPath::pathWithRect(Rect(100, 20, 60, 70));
    context.SetClip(&panel.path());
    context.DrawImage(picture(), Rect(90, 10, 90, 75));
    // A fill through the clip's mask that crosses the panel's edge.
    context.FillPath(SolidBrush(0xC0FFD040u), NSBezierPath::pathWithOval(Rect(110, 50, 70, 50)).path());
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

// The clip path's mask is made only inside the device clip; moving the box
// while the clip path stays set must not leave the mask missing there.
TEST(DeviceClip, ClipPathFollowsTheBoxWhenItMoves)
{
    const NSBezierPath panel = NSBezierPath::pathWithOval(Rect(30, 20, 180, 150));
    const auto paint = [&](CAGGraphics& context) {
        context.FillRectangle(0xFFFFFFFFu, Rect(0, 0, 260, 200));  // not clipped by the path
        context.DrawImage(picture(), Rect(10.5f, 5.25f, 230, 180));
        context.FillPath(SolidBrush(0x8000A000u), NSBezierPath::pathWithRect(Rect(0, 90, 260, 30)).path());
    };
    auto whole = makeContext(260, 200, 255);
    whole->SetClip(&panel.path());
    paint(*whole);
    const QRect boxes[] = {QRect(40, 30, 50, 40), QRect(120, 100, 90, 80), QRect(0, 0, 260, 200)};
    auto moved = makeContext(260, 200, 255);
    moved->setDeviceClip(boxes[0]);
    moved->SetClip(&panel.path());
    for (const QRect& box : boxes) {
        moved->setDeviceClip(box);
        paint(*moved);
        int differ = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                differ += at(*moved, x, y) != at(*whole, x, y);
        EXPECT_EQ(differ, 0) << box.x() << "," << box.y();
    }
}

// An opaque rectangle hides its shadow where it covers whole pixels, so
// that part of the shadow is skipped and those pixels are filled directly;
// the pixels equal a shadow and a fill made whole. The same rectangle with a
// point on its top edge is not taken for one and draws both whole.
TEST(DeviceClip, ShadowHiddenUnderAnOpaqueRectangleEqualsTheWholeShadow)
{
    struct Case
    {
        const char* name;
        float scaleX, scaleY, dx, dy;
        CShadow shadow;
        QRect box;  // empty: no device clip
        bool clipPath;
        bool shadowed = true;
    };
    // The rectangle below lands at x 26.7-143.7, y 20.9-112.8 at zoom 1.3.
    const Case cases[] = {
        {"fractional zoom, clip across the left and top edges", 1.3f, 1.3f, 0.4f, 0.7f,
         CShadow(Size{0, 0}, 5, 0xFF484848u), QRect(10, 10, 60, 60), false},
        {"fractional zoom, clip across the right and bottom edges", 1.3f, 1.3f, 0.4f, 0.7f,
         CShadow(Size{0, 0}, 5, 0xFF484848u), QRect(120, 90, 60, 50), false},
        {"zoom 3, clip inside the rectangle", 3.0f, 3.0f, -31.0f, -17.0f, CShadow(Size{0, 0}, 10, 0xFF484848u),
         QRect(90, 60, 80, 70), false},
        {"offset shadow, no device clip", 1.0f, 1.0f, 0.5f, 0.25f, CShadow(Size{6, -4}, 4, 0xA0000000u), QRect(),
         false},
        {"flipped", -1.5f, 1.5f, 250.0f, 3.0f, CShadow(Size{0, 0}, 6, 0xFF000000u), QRect(60, 20, 100, 120), false},
        {"under a clip path", 2.0f, 2.0f, 0.0f, 0.0f, CShadow(Size{0, 0}, 6, 0xFF000000u), QRect(40, 30, 150, 150),
         true},
        {"no shadow, fractional zoom", 1.3f, 1.3f, 0.4f, 0.7f, CShadow(), QRect(), false, false},
        {"no shadow, clip across an edge", 1.7f, 1.7f, 0.25f, 0.0f, CShadow(), QRect(20, 20, 100, 60), false, false},
    };
    const Rect rect(20.25f, 15.5f, 90.0f, 70.75f);
    NSBezierPath plain = NSBezierPath::pathWithRect(rect);
    NSBezierPath pointed;
    pointed.path().AddMoveTo(Point{rect.minX(), rect.minY()});
    pointed.path().AddLineTo(Point{rect.midX(), rect.minY()});
    pointed.path().AddLineTo(Point{rect.maxX(), rect.minY()});
    pointed.path().AddLineTo(Point{rect.maxX(), rect.maxY()});
    pointed.path().AddLineTo(Point{rect.minX(), rect.maxY()});
    pointed.path().CloseFigure();
    const NSBezierPath clip = NSBezierPath::pathWithOval(Rect(10, 10, 100, 80));
    for (const Case& c : cases) {
        const auto draw = [&](CAGGraphics& context, int how) {
            if (!c.box.isEmpty())
                context.setDeviceClip(c.box);
            // Scaled, then moved by whole and part device pixels.
            context.ScaleTransform(c.scaleX, c.scaleY);
            context.TranslateTransform(c.dx, c.dy);
            if (c.clipPath)
                context.SetClip(&clip.path());
            if (c.shadowed)
                context.SetShadow(c.shadow);
            if (how == 0)
                context.FillPath(SolidBrush(0xFFF0E0D0u), pointed.path());
            else if (how == 1)
                context.FillPath(SolidBrush(0xFFF0E0D0u), plain.path());
            else
                context.FillRectangle(0xFFF0E0D0u, rect);
        };
        auto whole = makeContext(260, 200, 255);
        draw(*whole, 0);
        for (int how = 1; how <= 2; ++how) {
            if (how == 2 && c.clipPath)
                continue;  // the rectangle fill ignores clip paths; the path fill does not
            auto skipped = makeContext(260, 200, 255);
            draw(*skipped, how);
            int differ = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 260; ++x)
                    differ += at(*skipped, x, y) != at(*whole, x, y);
            EXPECT_EQ(differ, 0) << c.name << (how == 1 ? ", path" : ", rectangle");
        }
    }
}

} // namespace
