// The about window: its text scrolls one pixel per tick and stops at its end;
// it closes on Escape and at a click; a missing "about.txt" is silence.

#include "CAboutWindow.h"
#include "Resources.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFontDatabase>
#include <QTest>

#include <cstring>

#include <gtest/gtest.h>

namespace {

class AboutWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        initializeResources();
        const QDir fonts(resourcePath(QString(), QStringLiteral("Fonts")));
        for (const QString& file : fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(file));
    }

    static QImage textArea(CAboutWindow& window)
    {
        return window.grab(CAboutWindow::kTextRect).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(AboutWindowTest, ShowsTheVersionWithTheBuildNumber)
{
    EXPECT_EQ(CAboutWindow::buildNumber(), 71);
    EXPECT_EQ(CAboutWindow::versionText(QStringLiteral("2.1")), QStringLiteral("2.1 (71)"));
    CAboutWindow window(QStringLiteral("2.1"));
    EXPECT_EQ(window.windowType(), Qt::Popup);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.size(), window.background().size());
    EXPECT_TRUE(QRect(QPoint(), window.size()).contains(CAboutWindow::kTextRect));
}

TEST_F(AboutWindowTest, TheTextMovesOnePixelPerTickAndStopsAtItsEnd)
{
    CAboutWindow window(QStringLiteral("2.1"));
    ASSERT_FALSE(window.textImage().isNull()) << "about.txt is read";
    ASSERT_GT(window.lastOffset(), 10) << "the credits are taller than the window";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.isScrolling());

    const QImage before = textArea(window);
    const int start = window.offset();
    ASSERT_TRUE(window.tick());
    EXPECT_EQ(window.offset(), start + 1);
    const QImage after = textArea(window);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_NE(before, after);
    // Each row now shows what the row below it showed.
    const int ratio = int(after.devicePixelRatio());
    for (int y = 0; y + ratio < after.height(); ++y)
        ASSERT_EQ(std::memcmp(after.constScanLine(y), before.constScanLine(y + ratio), size_t(after.bytesPerLine())), 0)
            << "row " << y;

    while (window.tick()) {
    }
    EXPECT_EQ(window.offset(), window.lastOffset());
    EXPECT_FALSE(window.isScrolling());
    const QImage end = textArea(window);
    EXPECT_FALSE(window.tick());
    EXPECT_EQ(window.offset(), window.lastOffset());
    EXPECT_EQ(textArea(window), end);
    const QString out = qEnvironmentVariable("PANELORA_ABOUT_PNG");
    if (!out.isEmpty())
        window.grab().save(out);
}

TEST_F(AboutWindowTest, EscapeAndAClickCloseIt)
{
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "Escape");
        CAboutWindow window(QStringLiteral("2.1"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (click)
            QTest::mouseClick(&window, Qt::LeftButton, {}, CAboutWindow::kTextRect.center());
        else
            QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    }
}

TEST_F(AboutWindowTest, WithoutAboutTextItShowsTheArtworkAndNothingScrolls)
{
    const QString root = TestEnvironment::makeTempFolder(QStringLiteral("about-root"));
    QDir().mkpath(root + QStringLiteral("/English"));
    setResourceRoot(root);
    initializeResources();
    EXPECT_TRUE(CAboutWindow::aboutText().isEmpty());
    {
        CAboutWindow window(QStringLiteral("2.1"));
        EXPECT_TRUE(window.textImage().isNull());
        EXPECT_EQ(window.lastOffset(), 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_FALSE(window.isScrolling());
        EXPECT_FALSE(window.tick());
        EXPECT_FALSE(window.grab().isNull());
    }
    setResourceRoot(QString());
    initializeResources();
    EXPECT_TRUE(CAboutWindow::renderText(QStringLiteral("  \n ")).isNull());
}

} // namespace
