/*
 * Drives a shown GSImageBrowser through a GSIBProxy that serves numbered, coloured items. The
 * tests check painting through viewport grabs, label contrast with and without focus, selection by
 * mouse and keys with scrolling, and reload. The pixel checks recompute cell, picture and label
 * rectangles with ImageBrowserLayout's static helpers, so they assume the browser draws at exactly
 * those places.
 */
#include "mainview/GSIBProxy.h"
#include "mainview/GSImageBrowser.h"

#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Items with a coloured picture each (none for item 2), labelled by number.
class Pictures : public GSIBProxy
{
public:
    int itemCount(const GSImageBrowser&) override { return count; }
    QImage itemPicture(const GSImageBrowser&, int index) override
    {
        // Item 2 gets a null image, so the browser has one item without a picture.
        if (index == 2)
            return QImage();
        QImage picture(60, 80, QImage::Format_ARGB32_Premultiplied);
        // The hue steps 40 degrees per item, so item 0 is hue 0, the colour the drawing test
        // expects at its picture centre.
        picture.fill(QColor::fromHsv((index * 40) % 360, 200, 230));
        return picture;
    }
    QString itemLabel(const GSImageBrowser&, int index) override { return QStringLiteral("Page %1").arg(index + 1); }
    // Only text payloads are offered a copy drop; anything else is refused.
    int dropEffect(const GSImageBrowser&, const QMimeData& mime) override { return mime.hasText() ? CopyDrag : NoDrag; }
    bool acceptDrop(const GSImageBrowser&, const QMimeData&, int index) override
    {
        dropped = index;
        return true;
    }
    // Public and mutable so a test can shrink the source before calling reload.
    int count = 12;
    int dropped = -2;
};

class ImageBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The proxy is set before showing so the first paint already has its items, and the wait
        // for exposure lets later grabs see painted content.
        browser.resize(100, 300);
        browser.setProxy(&pictures);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }
    Pictures pictures;
    GSImageBrowser browser;
};

TEST_F(ImageBrowserTest, DrawsPicturesWithShadowsAndLabels)
{
    browser.select(1);
    browser.setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(browser.hasFocus(), 5000);
    // The shot is also saved under screenshots/mainview in the working directory; the assertions
    // read the in-memory image.
    const QImage shot = browser.viewport()->grab().toImage();
    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots/mainview");
    QDir().mkpath(folder);
    shot.save(folder + QStringLiteral("/browser.png"));

    const ImageBrowserLayout& layout = browser.layout();
    const QRect cell = layout.cellRect(0, 0);
    const QRect picture = ImageBrowserLayout::fitPicture(QSize(60, 80), ImageBrowserLayout::pictureArea(cell));
    const QColor background = browser.palette().color(QPalette::Base);
    // Inside: the picture; just outside its left edge: the shadow, darker
    // than the background; far from it: the background.
    EXPECT_EQ(shot.pixel(picture.center()), QColor::fromHsv(0, 200, 230).rgb());
    // The shadow pixel must be more than 3 grey levels darker than the Base colour.
    EXPECT_LT(qGray(shot.pixel(picture.left() - 1, picture.center().y())), qGray(background.rgb()) - 3);
    // Item 1 is the selected one, so the corner of item 0's cell shows the plain background.
    EXPECT_EQ(shot.pixel(cell.left() + 1, cell.top() + 1), background.rgb());

    browser.setShadows(false);
    const QImage plain = browser.viewport()->grab().toImage();
    EXPECT_EQ(plain.pixel(picture.left() - 1, picture.center().y()), background.rgb());
}

// The selected item's label stands out from its cell whether or not the
// browser has the focus (without it the label once turned a disabled grey on
// light grey); the selection still shows against the background.
TEST_F(ImageBrowserTest, TheSelectedLabelIsReadableWithAndWithoutFocus)
{
    // A second window that takes the focus away from the browser in the unfocused pass.
    QLineEdit elsewhere;
    elsewhere.show();
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        browser.select(1);
        if (focused) {
            browser.activateWindow();
            browser.setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(browser.hasFocus(), 5000);
        } else {
            elsewhere.activateWindow();
            elsewhere.setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(!browser.hasFocus(), 5000);
        }
        const QImage shot = browser.viewport()->grab().toImage();
        const QRect cell = browser.layout().cellRect(1, 0);
        // Sampled one pixel inside the selected cell as the fill that the label must contrast
        // with.
        const QRgb fill = shot.pixel(cell.left() + 1, cell.top() + 1);
        EXPECT_GT(std::abs(qGray(fill) - qGray(browser.palette().color(QPalette::Base).rgb())), 8)
            << "the selection shows";
        // The label height comes from a 12-pixel Tahoma font, so this assumes the browser labels
        // with that font.
        QFont labelFont(QStringLiteral("Tahoma"));
        labelFont.setPixelSize(12);
        // Clipped to the grab so that pixel() never reads outside the image.
        const QRect label = ImageBrowserLayout::labelRect(cell, QFontMetrics(labelFont).height()).intersected(shot.rect());
        int contrast = 0;
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x)
                contrast = std::max(contrast, std::abs(qGray(shot.pixel(x, y)) - qGray(fill)));
        }
        // The largest grey difference from the fill anywhere in the label must reach 110 out of
        // 255.
        EXPECT_GE(contrast, 110) << "the label against its cell";
    }
}

TEST_F(ImageBrowserTest, ClicksAndKeysSelect)
{
    QSignalSpy clicks(&browser, &GSImageBrowser::clicked);
    const QRect second = browser.layout().cellRect(1, 0);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(browser.selectedIndex(), 1);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);

    // Down from 1 gives 2, so the 100-wide browser lays its items in one column.
    QTest::keyClick(&browser, Qt::Key_Down);
    EXPECT_EQ(browser.selectedIndex(), 2);
    QTest::keyClick(&browser, Qt::Key_End);
    EXPECT_EQ(browser.selectedIndex(), 11);
    // The last item was scrolled into view.
    EXPECT_GT(browser.verticalScrollBar()->value(), 0);
    const QRect last = browser.layout().cellRect(11, browser.verticalScrollBar()->value());
    EXPECT_GE(last.top(), 0);
    QTest::keyClick(&browser, Qt::Key_Home);
    EXPECT_EQ(browser.selectedIndex(), 0);
    EXPECT_EQ(browser.verticalScrollBar()->value(), 0);
    // The click and each of the three key moves emitted clicked.
    EXPECT_EQ(clicks.count(), 4);
}

TEST_F(ImageBrowserTest, ReloadFollowsTheSource)
{
    browser.select(10);
    pictures.count = 3;
    browser.reload();
    EXPECT_EQ(browser.layout().count(), 3);
    // The old selection, 10, is past the new count of 3, so it is cleared to -1.
    EXPECT_EQ(browser.selectedIndex(), -1);
    EXPECT_EQ(browser.verticalScrollBar()->maximum(), browser.layout().scrollMaximum());
}

} // namespace
