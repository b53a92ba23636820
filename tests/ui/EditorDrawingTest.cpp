// What the editors draw, on an offscreen context at zoom 1 and 2: the green
// outline, the handles, crossed handles of a locked element, the rotation
// knob, point handles and the rubber band's fill.

#include "EditorTestHost.h"

#include "editors/CDragSelector.h"

#include "CAGGraphics.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "ScopedCurrentContext.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const Rect kEverything(-1.0e4f, -1.0e4f, 2.0e4f, 2.0e4f);

QImage drawEditor(CElementEditor& editor, float zoom)
{
    GraphicsParams params;
    params.width = 400 * zoom;
    params.height = 300 * zoom;
    auto context = CreateGraphicsContext(params);
    ScopedCurrentContext current(context.get());
    context->ScaleTransform(zoom, zoom);
    editor.draw(kEverything);
    return context->image().copy();
}

bool isDark(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; }
bool isWhite(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }
bool isGreenish(QRgb c) { return qGreen(c) > 200 && qGreen(c) - qRed(c) > 30 && qGreen(c) - qBlue(c) > 30; }

// Pixels inside a device rectangle that are not dark.
int lightPixels(const QImage& image, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += isDark(image.pixel(x, y)) ? 0 : 1;
    return count;
}

} // namespace

TEST(EditorDrawing, OutlineHandlesAndKnobAtZoomOneAndTwo)
{
    for (const int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        EditorTestHost host;
        host.setZoom(float(zoom));
        auto* caption = host.add(new CSCaptionElement(Rect(50, 40, 200, 100)));
        host.select({caption});
        const QImage image = drawEditor(*host.editor(), float(zoom));
        const int z = zoom;
        // The outline between the top-left and top handles.
        EXPECT_TRUE(isGreenish(image.pixel(100 * z, 40 * z - 1)) || isGreenish(image.pixel(100 * z, 40 * z)));
        EXPECT_TRUE(isWhite(image.pixel(100 * z, 40 * z + 4)));
        // Handle squares, 8 pixels wide at any zoom, at all eight handles.
        for (Point p : CElementEditor::handlePoints(caption->frame())) {
            const int cx = int(p.x * z), cy = int(p.y * z);
            EXPECT_EQ(lightPixels(image, cx - 3, cy - 3, cx + 3, cy + 3), 0) << p.x << "," << p.y;
            EXPECT_FALSE(isDark(image.pixel(cx + 6, cy + 6)) && isDark(image.pixel(cx - 6, cy - 6)));
        }
        // The knob: a black ring of 20 pixels about the centre, white inside.
        const int cx = 150 * z, cy = 90 * z;
        EXPECT_LT(qRed(image.pixel(cx, cy - 10)), 140);
        EXPECT_TRUE(isWhite(image.pixel(cx, cy - 5)));
        EXPECT_LT(qRed(image.pixel(cx + 15, cy)), 140) << "the arm to the knob's handle";
        EXPECT_EQ(lightPixels(image, cx + 20 - 3, cy - 3, cx + 20 + 3, cy + 3), 0) << "the knob's handle";
        // Nothing far from the element.
        EXPECT_TRUE(isWhite(image.pixel(350 * z, 250 * z)));
    }
}

TEST(EditorDrawing, ALockedElementShowsCrossedHandles)
{
    EditorTestHost host;
    auto* caption = host.add(new CSCaptionElement(Rect(50, 40, 200, 100)));
    host.select({caption});
    const QImage open = drawEditor(*host.editor(), 1);
    caption->setLocked(true);
    const QImage locked = drawEditor(*host.editor(), 1);
    if (qEnvironmentVariableIsSet("EDITOR_TEST_PNG"))
        locked.save(qEnvironmentVariable("EDITOR_TEST_PNG"));
    EXPECT_EQ(lightPixels(open, 46, 36, 54, 44), 0);
    EXPECT_GT(lightPixels(locked, 46, 36, 54, 44), 3) << "white under the dashed diagonals";
    EXPECT_EQ(lightPixels(locked, 46, 36, 54, 44), lightPixels(locked, 246, 136, 254, 144));
}

TEST(EditorDrawing, PointHandlesOfAnIrregularPanel)
{
    EditorTestHost host;
    CSCell* panel = host.addPanel(Rect(50, 40, 200, 100));
    panel->setIrregular(true);
    panel->setPointCount(3);
    host.select({panel});
    const QImage image = drawEditor(*host.editor(), 2);
    for (Point p : panel->editablePoints()) {
        const int cx = int(p.x * 2), cy = int(p.y * 2);
        EXPECT_EQ(lightPixels(image, cx - 3, cy - 3, cx + 3, cy + 3), 0) << p.x << "," << p.y;
    }
    // Point mode: no resize handle at the top-left corner (not a point at 3).
    EXPECT_TRUE(isWhite(image.pixel(100, 80)) || !isDark(image.pixel(100, 80)));
}

TEST(EditorDrawing, TheRubberBandIsFilledGrey)
{
    for (const int zoom : {1, 2}) {
        EditorTestHost host;
        host.setZoom(float(zoom));
        host.press(Point{20, 20});
        host.drag(Point{20, 20});
        host.drag(Point{200, 150});
        ASSERT_NE(dynamic_cast<CDragSelector*>(host.editor()), nullptr);
        const QImage image = drawEditor(*host.editor(), float(zoom));
        const QRgb inside = image.pixel(100 * zoom, 80 * zoom);
        EXPECT_NEAR(qRed(inside), 212, 6);
        EXPECT_EQ(qRed(inside), qBlue(inside));
        EXPECT_TRUE(isWhite(image.pixel(300 * zoom, 200 * zoom)));
    }
}
