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
        // Resources are set up before resourcePath is asked, and the bundled fonts are registered
        // once for the whole suite.
        initializeResources();
        const QDir fonts(resourcePath(QString(), QStringLiteral("Fonts")));
        for (const QString& file : fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(file));
    }

    static QImage textArea(CAboutWindow& window)
    {
        // ARGB32 gives every grab the same pixel layout, so images and scan lines can be compared
        // byte for byte.
        return window.grab(CAboutWindow::kTextRect).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(AboutWindowTest, ShowsTheVersionWithTheBuildNumber)
{
    EXPECT_EQ(CAboutWindow::buildNumber(), 71);
    // The build number follows the version in parentheses: "2.1" gives "2.1 (71)".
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
    // Enough room to scroll for the tick checks below to mean something.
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

    // Runs until tick reports that the text did not move.
    while (window.tick()) {
    }
    EXPECT_EQ(window.offset(), window.lastOffset());
    EXPECT_FALSE(window.isScrolling());
    const QImage end = textArea(window);
    // A tick at the end moves nothing and draws nothing new.
    EXPECT_FALSE(window.tick());
    EXPECT_EQ(window.offset(), window.lastOffset());
    EXPECT_EQ(textArea(window), end);
    // A screenshot of the whole window is saved only when this variable names a file.
    const QString out = qEnvironmentVariable("PANELORA_ABOUT_PNG");
    if (!out.isEmpty())
        window.grab().save(out);
}

TEST_F(AboutWindowTest, EscapeAndAClickCloseIt)
{
    // Each way of closing gets a fresh window.
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "Escape");
        CAboutWindow window(QStringLiteral("2.1"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (click)
            QTest::mouseClick(&window, Qt::LeftButton, {}, CAboutWindow::kTextRect.center());
        else
            QTest::keyClick(&window, Qt::Key_Escape);
        // Closing need not happen at once, so visibility is polled for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    }
}

TEST_F(AboutWindowTest, WithoutAboutTextItShowsTheArtworkAndNothingScrolls)
{
    // A resource root with an empty language folder, so no about.txt is found.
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
    // Restores the default resources for the tests that follow.
    setResourceRoot(QString());
    initializeResources();
    // Text of spaces and line breaks renders to a null image.
    EXPECT_TRUE(CAboutWindow::renderText(QStringLiteral("  \n ")).isNull());
}

TEST_F(AboutWindowTest, ColumnsNarrowInProportionButNeverBelowTheirLongestWord)
{
    struct Case { QList<qreal> natural, least; qreal width; QList<qreal> expected; };
    // Second case: the natural widths total 400, 100 over 300; the slack above the least widths is
    // 50, 150 and 50 (250 in all), so they lose 20, 60 and 20. Third case: the least widths
    // already exceed the width, so they are used as they are.
    const Case cases[] = {
        {{50, 100, 80}, {20, 40, 30}, 300, {50, 100, 80}},   // all fit: as wide as they need
        {{100, 200, 100}, {50, 50, 50}, 300, {80, 140, 80}}, // 100 too wide, shared 50 : 150 : 50
        {{100, 200}, {90, 190}, 100, {90, 190}},             // words are never cut
    };
    for (const Case& c : cases) {
        const QList<qreal> widths = CAboutWindow::columnWidths(c.natural, c.least, c.width);
        ASSERT_EQ(widths.size(), c.expected.size());
        for (qsizetype i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 0.01) << "column " << i << " of width " << c.width;
    }
}

// A cell too long for its column wraps inside it: nothing runs back under
// the first column or into the next.
TEST_F(AboutWindowTest, ALongCellWrapsInsideItsOwnColumn)
{
    const QImage text = CAboutWindow::renderText(
        QStringLiteral("Qt\tThe company that makes it, with a long name that needs several lines\tLGPL\n"
                       "AGG\tMaxim\tBSD"))
                            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(text.isNull());
    const QFontMetrics metrics(QFont(QStringLiteral("Comic Neue"), 9));
    // Whether any pixel with alpha above 64 lies in the rectangle, clipped to the image.
    auto inkIn = [&](int left, int right, int top, int bottom) {
        for (int y = std::max(0, top); y < std::min(text.height(), bottom); ++y)
            for (int x = std::max(0, left); x < std::min(text.width(), right); ++x)
                if (qAlpha(text.pixel(x, y)) > 64)
                    return true;
        return false;
    };
    // Estimated from a 6-pixel margin, the width of the first column's text in the second row and
    // a 2-pixel gap.
    const int firstColumnEnd = 6 + metrics.horizontalAdvance(QStringLiteral("AGG")) + 2;
    const int secondLine = 6 + metrics.height() + 1;
    const int thirdLine = 6 + 2 * metrics.height() + 1;
    // Between the second and third lines the wrapped long cell shows ink in its own column; the
    // right edge leaves out the last column.
    EXPECT_TRUE(inkIn(firstColumnEnd + 10, text.width() - 60, secondLine, thirdLine)) << "the long cell wraps";
    EXPECT_FALSE(inkIn(0, firstColumnEnd, secondLine, thirdLine)) << "nothing wraps back under the first column";
    // The second row starts below the whole first one.
    EXPECT_TRUE(inkIn(0, firstColumnEnd, thirdLine - 1, text.height()));
    // Saved for inspection only; nothing checks the file.
    text.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/about-columns.png"));
}

} // namespace
