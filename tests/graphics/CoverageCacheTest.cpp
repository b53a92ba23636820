// A context that draws the same picture again replays the coverage of its
// shapes: the pixels must be those of a fresh context, whatever was drawn
// before, and anything a shape's coverage depends on must tell it apart.

#include "CoverageCache.h"
#include "GraphicsTestSupport.h"
#include "NSBezierPath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

enum class Variant { Base, MovedVertex, Zoomed, WiderPen, Dashed, OtherClip, OtherShadow };

// Curves, an overlap under the non-zero rule, a frame stroke, a dashed
// stroke, a shadow and a clip: every path through the cache.
void drawScene(CAGGraphics& context, Variant variant)
{
    context.Save();
    if (variant == Variant::Zoomed)
        context.ScaleTransform(1.25f, 1.25f);
    NSBezierPath shape = NSBezierPath::pathWithOval(Rect(10, 10, 60, 40));
    shape.appendPath(NSBezierPath::pathWithOval(Rect(50, 30, 40, 40)));
    shape.moveTo({20, 45});
    shape.lineTo({variant == Variant::MovedVertex ? 14.0f : 12.0f, 78});
    shape.lineTo({32, 48});
    shape.closePath();

    const NSBezierPath clip = NSBezierPath::pathWithRect(Rect(0, 0, variant == Variant::OtherClip ? 100 : 80, 90));
    context.SetClip(&clip.path());
    context.Save();
    context.SetShadow(CShadow(Size{2, variant == Variant::OtherShadow ? -4.0f : -2.0f}, 2, 0x80203040u));
    context.FillPath(SolidBrush(0xFFFFFFF0u), shape.path());
    context.Restore();

    GraphicsPen frame(kOpaqueBlack, variant == Variant::WiderPen ? 4.0f : 3.0f);
    if (variant == Variant::Dashed)
        frame.setDash(5, 5);
    context.DrawPath(frame, shape.path());
    context.FillPath(SolidBrush(0xFFFFFFF0u), shape.path());
    context.SetClip(nullptr);
    context.DrawPath(GraphicsPen(0xFF2060A0u, 0.0f), NSBezierPath::pathWithRect(Rect(4, 4, 92, 82)).path());
    context.Restore();
}

bool samePixels(const CAGGraphics& a, const CAGGraphics& b)
{
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight()
        && std::memcmp(a.pixels(), b.pixels(), size_t(a.stride()) * size_t(a.pixelHeight())) == 0;
}

std::unique_ptr<CAGGraphics> freshDrawing(Variant variant)
{
    auto context = makeContext(120, 100);
    drawScene(*context, variant);
    return context;
}

} // namespace

TEST(CoverageCacheDrawing, RepeatedDrawingsReplayTheSamePixels)
{
    const auto fresh = freshDrawing(Variant::Base);
    auto context = makeContext(120, 100);
    long long hitsBefore = 0, storesBefore = 0;
    for (int drawing = 1; drawing <= 3; ++drawing) {
        SCOPED_TRACE(drawing);
        context->Clear();
        drawScene(*context, Variant::Base);
        EXPECT_TRUE(samePixels(*context, *fresh));
        const CoverageCache& cache = context->coverageCache();
        if (drawing == 3) {
            // Every path operation of the scene replayed (the shadow pass, two
            // fills, two strokes), nothing new to keep.
            EXPECT_EQ(cache.hits() - hitsBefore, 5);
            EXPECT_EQ(cache.stores(), storesBefore);
        }
        hitsBefore = cache.hits();
        storesBefore = cache.stores();
    }
}

// After the base scene is stored, a scene that differs in one thing must
// look as it does in a context that never saw the base scene.
TEST(CoverageCacheDrawing, WhatTheCoverageDependsOnTellsShapesApart)
{
    const Variant variants[] = {Variant::MovedVertex, Variant::Zoomed, Variant::WiderPen, Variant::Dashed,
                                Variant::OtherClip, Variant::OtherShadow};
    for (const Variant variant : variants) {
        SCOPED_TRACE(int(variant));
        auto context = makeContext(120, 100);
        for (int i = 0; i < 3; ++i) {
            context->Clear();
            drawScene(*context, Variant::Base);
        }
        context->Clear();
        drawScene(*context, variant);
        EXPECT_TRUE(samePixels(*context, *freshDrawing(variant)));
        EXPECT_FALSE(samePixels(*context, *freshDrawing(Variant::Base)));
    }
}

TEST(CoverageCacheBudget, OldEntriesMakeRoomAndHugeOnesAreNotKept)
{
    CoverageCache cache(512 * 1024);
    auto store = [&](const CAGGraphicsPath& path, double tx) {
        cache.prepare(path, CoverageCache::Operation{}, agg::trans_affine_translation(tx, 0), 0, 0, 99, 99);
        if (cache.find())
            return true;
        CoverageCache::Entry* entry = cache.entryToStore();
        return entry && cache.commit() == entry;
    };
    const auto zigzag = [](int points) {
        CAGGraphicsPath path;
        path.AddMoveTo({0, 0});
        for (int i = 0; i < points; ++i)
            path.AddLineTo({float(i % 97), float(i % 89)});
        return path;
    };
    // About 24 KB of key each: some twenty fit.
    const CAGGraphicsPath medium = zigzag(1000);
    for (int i = 0; i < 60; ++i) {
        EXPECT_FALSE(store(medium, i));  // first sighting: nothing kept
        EXPECT_TRUE(store(medium, i));
        EXPECT_LE(cache.byteSize(), size_t(512 * 1024));
    }
    EXPECT_LT(cache.entryCount(), 30);
    // The most recent entries survive, the oldest went first.
    cache.prepare(medium, CoverageCache::Operation{}, agg::trans_affine_translation(59, 0), 0, 0, 99, 99);
    EXPECT_NE(cache.find(), nullptr);
    cache.prepare(medium, CoverageCache::Operation{}, agg::trans_affine_translation(0, 0), 0, 0, 99, 99);
    EXPECT_EQ(cache.find(), nullptr);

    // A path whose key alone takes more than a quarter of the budget.
    const CAGGraphicsPath huge = zigzag(10000);
    EXPECT_FALSE(store(huge, 0));
    EXPECT_FALSE(store(huge, 0));
    cache.prepare(huge, CoverageCache::Operation{}, agg::trans_affine_translation(0, 0), 0, 0, 99, 99);
    EXPECT_EQ(cache.find(), nullptr);
}

// A page's panels at a high zoom are kept while it scrolls only if a large
// fill costs a few bytes a row, not one a pixel.
TEST(CoverageCacheBudget, ALargeFillKeepsAFewBytesARow)
{
    auto context = makeContext(1200, 1000);
    const NSBezierPath panel = NSBezierPath::pathWithRect(Rect(100.5f, 80.25f, 1000, 800));
    for (int drawing = 0; drawing < 3; ++drawing)
        context->FillPath(SolidBrush(0xFF102030u), panel.path());
    const CoverageCache& cache = context->coverageCache();
    EXPECT_EQ(cache.entryCount(), 1);
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_LT(cache.byteSize(), size_t(64 * 1024));  // 800 KB a pixel a byte
}

