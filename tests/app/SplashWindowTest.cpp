#include "CSplashWindow.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

namespace {

// Pixels whose colour differs from the plain picture's.
QRect changedArea(const QImage& before, const QImage& after)
{
    QRect area;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

TEST(SplashWindow, TheVersionIsDrawnInsideItsRectangleInItsColour)
{
    initializeResources();
    CSplashWindow window(QStringLiteral("8.8.8"));
    const QImage& composed = window.image();
    ASSERT_FALSE(composed.isNull());
    CSplashWindow blank{QString()};
    const QRect area = changedArea(blank.image(), composed);
    ASSERT_FALSE(area.isEmpty()) << "the version is drawn";
    EXPECT_TRUE(CSplashWindow::kVersionRect.contains(area));
    EXPECT_NEAR(area.center().x(), CSplashWindow::kVersionRect.center().x(), 2) << "centred";

    // The darkest pixel of the text is the text's colour itself.
    int darkest = 255 * 3;
    QRgb found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = composed.pixel(x, y);
            const int sum = qRed(pixel) + qGreen(pixel) + qBlue(pixel);
            if (sum < darkest) {
                darkest = sum;
                found = pixel;
            }
        }
    EXPECT_EQ(found & 0xFFFFFF, CSplashWindow::kVersionColor & 0xFFFFFF);
}

TEST(SplashWindow, FramelessOnTopTranslucentAndSizedToItsPicture)
{
    initializeResources();
    CSplashWindow window(QStringLiteral("1.0"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.windowType(), Qt::SplashScreen);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.size(), window.image().size());
    EXPECT_GT(window.width(), CSplashWindow::kVersionRect.right());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage grabbed = window.grab().toImage();
    const QString out = qEnvironmentVariable("PANELORA_SPLASH_PNG");
    if (!out.isEmpty())
        grabbed.save(out);
    EXPECT_EQ(grabbed.size(), window.size() * grabbed.devicePixelRatio());
}

// Start-up blocks the event loop right after the splash shows: it must be
// painted by then, not when the loop next runs.
TEST(SplashWindow, ShowPaintedReturnsWithTheSplashPainted)
{
    class CountingSplash : public CSplashWindow
    {
    public:
        using CSplashWindow::CSplashWindow;
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            ++paints;
            CSplashWindow::paintEvent(event);
        }
    };
    initializeResources();
    CountingSplash splash(QStringLiteral("1.0"));
    splash.showPainted();
    EXPECT_TRUE(splash.windowHandle() && splash.windowHandle()->isExposed());
    EXPECT_GE(splash.paints, 1);
}
