// Screen copies of pictures: resampled once per scale in a context marked
// for the screen, made again when scale, frame or filter change, never made
// for thumbnails and exports, and drawn exactly where the picture is.

#include "CAGGraphics.h"
#include "CSImageElement.h"
#include "CSStylesheet.h"
#include "PictureTestSupport.h"
#include "ScopedCurrentContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct ScreenCopies : ::testing::Test
{
    RefPtr<CSStylesheet> sheet{CSStylesheet::newStylesheet()};
    RefPtr<PAImage> picture = memoryPicture(120, 130);
    CSImageElement image{Rect(10, 10, 120, 130)};

    ScreenCopies() { image.setPicture(picture.get()); }
    ~ScreenCopies() override { CSImageElement::setFastDrawing(false); }

    std::unique_ptr<CAGGraphics> draw(float scale, bool forScreen, float shift = 0.0f)
    {
        GraphicsParams params;
        params.width = 520;
        params.height = 520;
        auto context = CAGGraphics::create(params);
        context->setForScreen(forScreen);
        ScopedCurrentContext current(context.get());
        context->TranslateTransform(shift, shift);
        context->ScaleTransform(scale, scale);
        image.draw(sheet.get(), false, scale);
        return context;
    }
};

TEST_F(ScreenCopies, MadeOncePerScaleAndOnlyForTheScreen)
{
    draw(3.0f, false);
    EXPECT_EQ(image.screenCopy(), nullptr);
    const int filtered = image.filterRunCount();
    draw(3.0f, true);
    ASSERT_NE(image.screenCopy(), nullptr);
    EXPECT_EQ(image.screenCopy()->width(), 360);
    EXPECT_EQ(image.screenCopy()->height(), 390);
    for (int i = 0; i < 4; ++i)
        draw(3.0f, true);
    EXPECT_EQ(image.screenCopyRunCount(), 1);
    EXPECT_EQ(image.filterRunCount(), filtered);
    // A thumbnail or an export neither makes nor uses one.
    draw(0.25f, false);
    EXPECT_EQ(image.screenCopyRunCount(), 1);
    draw(2.0f, true);
    EXPECT_EQ(image.screenCopyRunCount(), 2);
    EXPECT_GT(CSImageElement::screenCopyBytes(), 0);
}

TEST_F(ScreenCopies, AFrameOrFilterChangeMakesANewOneAndFastDrawingKeepsTheOld)
{
    draw(3.0f, true);
    image.setMaintainAspectRatio(false);
    CSImageElement::setFastDrawing(true);
    image.setFrame(Rect(10, 10, 100, 130));
    draw(3.0f, true);
    EXPECT_EQ(image.screenCopyRunCount(), 1);
    CSImageElement::setFastDrawing(false);
    draw(3.0f, true);
    EXPECT_EQ(image.screenCopyRunCount(), 2);
    EXPECT_EQ(image.screenCopy()->width(), 300);
    image.markForRefilter();
    draw(3.0f, true);
    EXPECT_EQ(image.screenCopyRunCount(), 3);
}

TEST_F(ScreenCopies, TheCopyLandsWhereThePictureIsDrawnAtScaleOne)
{
    // At scale 1 on whole pixels the copy is the picture itself.
    const auto direct = draw(1.0f, false, 7.0f);
    const auto copied = draw(1.0f, true, 7.0f);
    EXPECT_EQ(image.screenCopyRunCount(), 1);
    EXPECT_EQ(std::memcmp(direct->pixels(), copied->pixels(), size_t(direct->stride()) * 520), 0);
}

TEST_F(ScreenCopies, NoCopyAlonePastTheLimit)
{
    // 120 x 130 units at scale 34: 4080 x 4420 device pixels, over 64 MiB.
    draw(34.0f, true);
    EXPECT_EQ(image.screenCopy(), nullptr);
}

} // namespace
