// Picture elements drawn into a drawing context, compared with reviewed
// reference pictures (tests/model/data/picture_*.png), and the clip of the
// panel they sit in.

#include "CAGGraphics.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSStylesheet.h"
#include "ElementTestKinds.h"
#include "GraphicsTestSupport.h"
#include "PictureTestSupport.h"
#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kCanvasWidth = 160;
constexpr int kCanvasHeight = 120;

// A panel whose clip path is a diamond inside its frame, turned with the
// panel: what clips the pictures placed into it is its clip path, not its
// frame.
class DiamondPanel : public TestPanel
{
public:
    using TestPanel::TestPanel;
    // The diamond's four corners are the midpoints of the frame's top, right, bottom and left
    // edges, so the frame's own four corners lie outside it; the path is then turned by the
    // panel's angle, which is why the clipping test's corner pixels stay white even with the panel
    // at 15 degrees.
    std::unique_ptr<NSBezierPath> clipPath(const CSStylesheet*) const override
    {
        const Rect f = frame();
        auto path = std::make_unique<NSBezierPath>();
        path->moveTo(Point{f.midX(), f.minY()});
        path->lineTo(Point{f.maxX(), f.midY()});
        path->lineTo(Point{f.midX(), f.maxY()});
        path->lineTo(Point{f.minX(), f.midY()});
        path->closePath();
        path->transformBy(rotationTransform(angle()));
        return path;
    }
};

// One look per case: the name picks the reference picture, style adds the case's attributes on top
// of the common frame settings, and zoom with output select a high-resolution output drawing.
struct DrawCase
{
    const char* name;
    std::function<void(CSImageElement&)> style;
    // Multiplies the canvas size and the context's scale; with output set, it also gives the
    // stylesheet an output resolution of 72 times this value.
    float zoom = 1.0f;
    bool output = false;
};

// Makes a canvas zoom times the base size (zoom 2 gives 320 x 240) and scales the context by the
// same factor, so the element draws in unzoomed page units. The element draws into the current
// context, so the push must come before draw and the pop after it.
std::unique_ptr<CAGGraphics> drawPicture(CSImageElement& image, float zoom, bool output, const CSStylesheet* sheet)
{
    auto context = makeContext(int(kCanvasWidth * zoom), int(kCanvasHeight * zoom));
    PushCurrentContext(context.get());
    context->ScaleTransform(zoom, zoom);
    image.draw(sheet, output, zoom);
    PopCurrentContext();
    return context;
}

class PictureDrawing : public ::testing::TestWithParam<DrawCase>
{
};

TEST_P(PictureDrawing, MatchesItsReference)
{
    const DrawCase& c = GetParam();
    RefPtr<CSStylesheet> sheet(CSStylesheet::newStylesheet());
    // Only output cases get a resolution; at zoom 2 this is 144, which makes the stylesheet draw
    // for output.
    if (c.output)
        sheet->setOutputDPI(int(72 * c.zoom));
    RefPtr<PAImage> picture = memoryPicture(48, 36);
    CSImageElement image(Rect(32, 24, 96, 72));
    image.setPicture(picture.get());
    // The frame settings are applied before c.style so that a case can override any of them.
    image.setColorAttribute(0xFF2848B0u, QStringLiteral("FrameColor"));
    image.setFloatAttribute(2, QStringLiteral("FrameWidth"));
    image.setBoolAttribute(true, QStringLiteral("DrawFrame"));
    c.style(image);
    auto context = drawPicture(image, c.zoom, c.output, sheet.get());
    // Each case is compared with the reviewed picture named "picture_" followed by the case name,
    // so renaming a case needs a matching reference file.
    EXPECT_TRUE(matchesReference(context->image(), QStringLiteral("picture_") + QString::fromLatin1(c.name), 24));
}

// The cases are drawn in this order and named after their first field, which must therefore be a
// valid and unique test name.
const DrawCase kCases[] = {
    {"plain", [](CSImageElement&) {}},
    {"flipped_horizontally", [](CSImageElement& i) { i.setFlipHorizontal(true); }},
    {"rotated_flipped_vertically_shadow",
     [](CSImageElement& i) {
         // Flip, rotation and shadow are combined so that one reference checks the order in which
         // they are applied.
         i.setFlipVertical(true);
         i.setAngle(20);
         i.setBoolAttribute(true, QStringLiteral("DrawShadow"));
         i.setColorAttribute(0x99302020u, QStringLiteral("ShadowColor"));
         i.setFloatAttribute(3, QStringLiteral("ShadowBlurRadius"));
         i.setFloatAttribute(0.25f, QStringLiteral("ShadowXOffset"));
         i.setFloatAttribute(-0.25f, QStringLiteral("ShadowYOffset"));
     }},
    {"inverted",
     [](CSImageElement& i) {
         // "None" with Invert still needs filtering (see NoneWithInvertIsFiltered), so this draws
         // an inverted picture.
         i.setStringAttribute(QStringLiteral("None"), QStringLiteral("Filter"));
         i.setBoolAttribute(true, QStringLiteral("Invert"));
     }},
    {"comicify", [](CSImageElement& i) { i.setStringAttribute(QStringLiteral("Comicify!"), QStringLiteral("Filter")); }},
    {"output_zoom2_colorized",
     [](CSImageElement& i) {
         // Drawn for output at zoom 2, so colorizing runs on the output form of the picture and
         // not on the screen form.
         i.setBoolAttribute(true, QStringLiteral("Colorize"));
         i.setColorAttribute(0xFF30A0F0u, QStringLiteral("ColorizeColor"));
     },
     2.0f, true},
};

INSTANTIATE_TEST_SUITE_P(Looks, PictureDrawing, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// A picture larger than its turned diamond panel shows only inside the
// diamond: the corners of the panel's frame stay white.
TEST(PictureClipping, APictureIsClippedByItsPanelsClipPath)
{
    RefPtr<CSStylesheet> sheet(CSStylesheet::newStylesheet());
    // The page owns the panel and the image once they are added, and destroyTree at the end frees
    // all three.
    auto* page = new TestKind(Rect(0, 0, kCanvasWidth, kCanvasHeight));
    auto* panel = new DiamondPanel(Rect(30, 10, 100, 100));
    // The image (10..150 by 0..120) reaches beyond the panel's frame (30..130 by 10..110) on every
    // side, so only the clip can keep the frame's corners white.
    auto* image = new CSImageElement(Rect(10, 0, 140, 120));
    page->addChild(panel);
    page->addChild(image);
    panel->setAngle(15);
    // Without this, setPicture would reshape the frame to the picture's 70 x 60 shape; the frame
    // is set again afterwards so the element keeps its oversized box.
    image->setMaintainAspectRatio(false);
    RefPtr<PAImage> picture = memoryPicture(70, 60);
    image->setPicture(picture.get());
    image->setFrame(Rect(10, 0, 140, 120));
    // The panel's clip path, and not its frame, clips the image from here on.
    image->setClipSource(panel);

    auto context = drawPicture(*image, 1, false, sheet.get());
    EXPECT_TRUE(matchesReference(context->image(), QStringLiteral("picture_clipped_diamond"), 24));
    // Inside the panel's frame but outside its diamond: untouched.
    for (Point corner : {Point{36, 16}, Point{124, 16}, Point{36, 104}, Point{124, 104}})
        EXPECT_EQ(pixelAt(*context, int(corner.x), int(corner.y)), 0xFFFFFFFFu) << corner.x << ", " << corner.y;
    // The diamond's middle shows the picture.
    EXPECT_NE(pixelAt(*context, 80, 60), 0xFFFFFFFFu);

    // Not clipped when the element's clip flag is off.
    image->setClipsToFrame(false);
    // After the clip flag is turned off, the same draw covers (36, 16), a point that stayed white
    // while the image was clipped.
    context = drawPicture(*image, 1, false, sheet.get());
    EXPECT_NE(pixelAt(*context, 36, 16), 0xFFFFFFFFu);
    CSElement::destroyTree(page);
}

TEST(PictureDrawingPlaceholder, AMissingPictureShowsTheWarning)
{
    // A picture read from a path that does not exist; the element still takes its name from the
    // last part of the path.
    RefPtr<PAImage> missing(new PAImage(QStringLiteral("/nonexistent/folder/photo.jpg"), false));
    CSImageElement image(Rect(40, 20, 80, 80));
    // Maintaining the ratio is turned off before the picture is set, and the frame is set again
    // after it, so the placeholder fills exactly the 80 x 80 box that the reference expects.
    image.setMaintainAspectRatio(false);
    image.setPicture(missing.get());
    image.setFrame(Rect(40, 20, 80, 80));
    // A null stylesheet: the placeholder is drawn without any style.
    auto context = drawPicture(image, 1, false, nullptr);
    EXPECT_TRUE(matchesReference(context->image(), QStringLiteral("picture_placeholder"), 24));
    EXPECT_EQ(image.imageName(), QStringLiteral("photo.jpg"));
}

} // namespace

// A comic that was never exported has no output resolution: its pages draw
// for the screen, so pictures come from their screen form and are not
// filtered again for output.
TEST(PageOutputResolution, UnsetMeansTheScreensResolution)
{
    struct Case
    {
        const char* name;
        std::optional<std::int32_t> dpi;
        bool forOutput;
    };
    // Only a positive resolution other than 72 counts as output: 0, negative values and a missing
    // value fall back to the screen, just as 72 does.
    const Case cases[] = {
        {"never set", std::nullopt, false},
        {"0", 0, false},
        {"negative", -300, false},
        {"screen", 72, false},
        {"print", 300, true},
        {"e-mail", 96, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh comic, so one case's resolution cannot leak into the next.
        CSComic comic(Size{200, 150});
        auto* page = new CSPage;
        comic.addPage(page);
        auto* image = new CSImageElement(Rect(10, 10, 80, 60));
        RefPtr<PAImage> picture = memoryPicture(80, 60);
        image->setPicture(picture.get());
        page->addChild(image);
        if (c.dpi)
            comic.stylesheet()->setIntForKey(*c.dpi, QStringLiteral("OutputDPI"));
        EXPECT_EQ(comic.stylesheet()->drawsAtHighResolution(), c.forOutput);

        auto context = makeContext(200, 150);
        PushCurrentContext(context.get());
        page->drawPage(comic);
        PopCurrentContext();
        // The picture is reduced and filtered for output only when the stylesheet draws at high
        // resolution, and then exactly once for the single page drawn.
        EXPECT_EQ(image->outputRunCount(), c.forOutput ? 1 : 0);
        // (40, 15) lies inside the image frame (10, 10, 80, 60), 30 units in and 5 down, in the
        // picture's upper left.
        const quint32 red = pixelAt(*context, 40, 15);
        EXPECT_GT(qRed(red), 180) << "the picture is drawn either way";
    }
}
