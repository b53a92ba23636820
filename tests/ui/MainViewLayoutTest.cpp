// Where the main view puts its children: the table of rectangles at the
// window's smallest size with and without the toolbar, and the same places
// on a real view, checked on its pixels.

#include "mainview/CPaneloraView.h"
#include "CSComic.h"
#include "CSPage.h"
#include "DocumentPackage.h"
#include "mainview/CSElementWellView.h"
#include "mainview/ElementWellLayout.h"
#include "mainview/GSImageBrowser.h"
#include "mainview/MainViewLayout.h"
#include "mainview/PictureButton.h"
#include "Preferences.h"
#include "ResourceArt.h"
#include "Resources.h"
#include "mainview/ToolbarStrip.h"
#include "pageview/CSPageView.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr QSize kWindow(1040, 732);
constexpr QSize kWellPanel(758, 120);

struct LayoutCase
{
    const char* name;
    QRect MainViewLayout::*part;
    // Window size that every row of the table below was worked out for. The well asks for
    // kWellPanel, which is wider than the 608-pixel strip it gets at this size.
    QRect withToolbar;
    QRect withoutToolbar;
};

const LayoutCase kCases[] = {
    {"toolbar", &MainViewLayout::toolbar, {0, 0, 1040, 55}, {0, 0, 1040, 0}},
    {"content", &MainViewLayout::content, {0, 55, 1040, 677}, {0, 0, 1040, 732}},
    {"pane", &MainViewLayout::pane, {0, 55, 83, 677}, {0, 0, 83, 732}},
    {"pane browser", &MainViewLayout::paneBrowser, {0, 55, 83, 655}, {0, 0, 83, 710}},
    {"add button", &MainViewLayout::addButton, {0, 710, 24, 22}, {0, 710, 24, 22}},
    {"delete button", &MainViewLayout::deleteButton, {24, 710, 24, 22}, {24, 710, 24, 22}},
    {"menu button", &MainViewLayout::menuButton, {48, 710, 35, 22}, {48, 710, 35, 22}},
    {"page view", &MainViewLayout::pageView, {83, 55, 608, 557}, {83, 0, 608, 612}},
    {"well strip", &MainViewLayout::wellStrip, {83, 612, 608, 120}, {83, 612, 608, 120}},
    // Never wider than its strip: the well puts its hint elsewhere.
    {"well panel", &MainViewLayout::wellPanel, {83, 612, 608, 120}, {83, 612, 608, 120}},
    {"sidebar", &MainViewLayout::sidebar, {691, 55, 349, 677}, {691, 0, 349, 732}},
    {"libraries tab", &MainViewLayout::librariesTab, {705, 59, 160, 26}, {705, 4, 160, 26}},
    {"details tab", &MainViewLayout::detailsTab, {865, 59, 160, 26}, {865, 4, 160, 26}},
    {"sidebar stack", &MainViewLayout::sidebarStack, {691, 85, 349, 647}, {691, 30, 349, 702}},
};

// The second argument of compute is true when the toolbar is hidden, which is why `shown` passes
// false.
TEST(MainViewLayout, RectanglesAtTheSmallestWindow)
{
    const MainViewLayout shown = MainViewLayout::compute(kWindow, false, kWellPanel);
    const MainViewLayout hidden = MainViewLayout::compute(kWindow, true, kWellPanel);
    for (const LayoutCase& c : kCases) {
        EXPECT_EQ(shown.*c.part, c.withToolbar) << c.name << " with the toolbar";
        EXPECT_EQ(hidden.*c.part, c.withoutToolbar) << c.name << " without the toolbar";
    }
}

// At 1600 by 900 the strip is 1600-83-349=1168 wide and starts at 900-120=780, so the 758-wide
// panel is centred at x=83+205=288. At 100 by 40, which is smaller than the fixed parts alone,
// compute must clamp every part rather than return negative sizes.
TEST(MainViewLayout, WellPanelCentredInAWideStripAndNothingNegativeWhenTiny)
{
    const MainViewLayout wide = MainViewLayout::compute(QSize(1600, 900), false, kWellPanel);
    EXPECT_EQ(wide.wellStrip, QRect(83, 780, 1168, 120));
    EXPECT_EQ(wide.wellPanel, QRect(83 + (1168 - 758) / 2, 780, 758, 120));
    EXPECT_EQ(wide.sidebar, QRect(1251, 55, 349, 845));

    const MainViewLayout tiny = MainViewLayout::compute(QSize(100, 40), false, kWellPanel);
    for (const LayoutCase& c : kCases) {
        const QRect r = tiny.*c.part;
        EXPECT_GE(r.width(), 0) << c.name;
        EXPECT_GE(r.height(), 0) << c.name;
    }
}

// From the smallest window up, the well stays within its strip and its hint
// within the well, clear of every button.
TEST(ElementWellLayout, TheHintFitsBesideOrAboveTheButtonsAtEveryWidth)
{
    // Resources must be loaded before ResourceArt can find any picture. The hint picture's width
    // at scale 1 must equal the kHintWidth that ElementWellLayout uses in its arithmetic.
    initializeResources();
    const QSize picture = ResourceArt::pixmap(u"Well-Hint-DragThese.png"_pic, 1.0).deviceIndependentSize().toSize();
    ASSERT_EQ(picture.width(), ElementWellLayout::kHintWidth);
    // Button rectangles are built in the well's own coordinates, from each button's position and
    // the size of its up-state picture.
    std::vector<QRect> buttons;
    for (const CSElementWellView::Button& button : CSElementWellView::buttons())
        buttons.emplace_back(button.position, ResourceArt::pixmap(button.prefix.up(), 1.0).deviceIndependentSize().toSize());
    // The "extend" label under the last button.
    const QRect extend = buttons.back();
    // The label box starts 2 pixels below the last button, reaches 20 pixels past it on each side,
    // and is 18 tall.
    buttons.emplace_back(extend.left() - 20, extend.bottom() + 2, extend.width() + 40, 18);

    // Sweeps window widths from 1040 to 1700 in steps of 4. At each width the text must exist, and
    // every non-empty part must lie inside the panel and clear every button.
    for (int windowWidth = 1040; windowWidth <= 1700; windowWidth += 4) {
        const MainViewLayout view = MainViewLayout::compute(QSize(windowWidth, 732), false, kWellPanel);
        ASSERT_TRUE(view.wellStrip.contains(view.wellPanel)) << windowWidth;
        const ElementWellLayout well = ElementWellLayout::compute(view.wellPanel.width(), picture);
        // Measured from the origin because ElementWellLayout places its parts in the well's local
        // coordinates.
        const QRect inside(0, 0, view.wellPanel.width(), view.wellPanel.height());
        ASSERT_FALSE(well.text.isEmpty()) << windowWidth;
        for (const QRect& part : {well.text, well.picture}) {
            // Only Full mode has a picture, so the empty picture of the other modes is skipped.
            if (part.isEmpty())
                continue;
            EXPECT_TRUE(inside.contains(part)) << windowWidth;
            for (const QRect& button : buttons)
                EXPECT_FALSE(part.intersects(button)) << windowWidth << " over the button at " << button.x();
        }
    }

    struct Case
    {
        int wellWidth;
        ElementWellLayout::Hint hint;
        QRect picture;
        QRect text;
    };
    // From 758 up, the picture and the text are stacked at x=590, each 160 wide. Below that,
    // Beside drops the picture, and the text spans to 8 pixels short of the right edge:
    // 700-590-8=102 and 670-590-8=72. At 669 the layout falls back to the fixed kCorner box, so
    // 670 is the narrowest width at which Beside holds.
    const Case cases[] = {
        {758, ElementWellLayout::Hint::Full, {590, 16, 160, 40}, {590, 60, 160, 52}},
        {2000, ElementWellLayout::Hint::Full, {590, 16, 160, 40}, {590, 60, 160, 52}},
        {700, ElementWellLayout::Hint::Beside, {}, {590, 16, 102, 96}},
        {670, ElementWellLayout::Hint::Beside, {}, {590, 16, 72, 96}},
        {669, ElementWellLayout::Hint::Corner, {}, ElementWellLayout::kCorner},
        {608, ElementWellLayout::Hint::Corner, {}, ElementWellLayout::kCorner},
    };
    for (const Case& c : cases) {
        const ElementWellLayout l = ElementWellLayout::compute(c.wellWidth, picture);
        EXPECT_EQ(l.hint, c.hint) << c.wellWidth;
        EXPECT_EQ(l.picture, c.picture) << c.wellWidth;
        EXPECT_EQ(l.text, c.text) << c.wellWidth;
    }
}

// Every on-screen test loads resources and uses the Fusion style, so sizes and grabbed pixels come
// from one known style. TearDown puts ToolbarHidden back to false so that later tests start with
// the toolbar shown.
class MainViewOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        initializeResources();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    void TearDown() override { setPrefBool(QStringLiteral("ToolbarHidden"), false); }
};

// The children sit where the table says, and the pane's add button shows
// its picture at the pane's bottom-left corner.
TEST_F(MainViewOnScreen, ChildrenFollowTheTableAndTheToolbarToggle)
{
    for (bool hidden : {false, true}) {
        // The preference is set before the view is built, and each pass builds a fresh view in
        // that state.
        setPrefBool(QStringLiteral("ToolbarHidden"), hidden);
        CPaneloraView view;
        view.resize(kWindow);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The expected layout uses the well's own sizeHint as the panel size, not kWellPanel.
        const MainViewLayout expected = MainViewLayout::compute(kWindow, hidden, view.elementWell()->sizeHint());
        EXPECT_EQ(view.currentLayout().pageView, expected.pageView);
        EXPECT_EQ(view.pageView()->geometry(), expected.pageView) << "hidden " << hidden;
        EXPECT_EQ(view.pagePane()->geometry(), expected.paneBrowser);
        EXPECT_EQ(view.addPageButton()->geometry(), expected.addButton);
        // The well's geometry is relative to the strip, so it is shifted by the strip's top-left
        // before being compared with wellPanel in view coordinates.
        EXPECT_EQ(view.elementWell()->geometry().translated(expected.wellStrip.topLeft()), expected.wellPanel);
        // At 1040 the panel is 608 wide, below the 670 that Beside needs, so the well must be in
        // Corner mode.
        EXPECT_EQ(view.elementWell()->hintLayout().hint, ElementWellLayout::Hint::Corner);
        EXPECT_EQ(view.toolbar()->widget()->isVisible(), !hidden);

        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // On a high-DPI screen the grab has more device pixels than logical ones, so the picture
        // is fetched at the same ratio and positions are scaled by it.
        const qreal ratio = shot.devicePixelRatio();
        QImage picture = ResourceArt::pixmap(u"PagePane-buttons-add.png"_pic, ratio).toImage();
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull());
        // An opaque pixel of the picture, found at the same place on the view.
        const QPoint inside(picture.width() / 2, int(10 * ratio));
        const QRgb wanted = picture.pixel(inside);
        // The pixel is required to be fully opaque, so the background behind the button cannot
        // change its colour on screen.
        ASSERT_EQ(qAlpha(wanted), 255);
        // The button's top-left is scaled to device pixels and offset by the same point inside the
        // picture.
        const QPoint onView = (expected.addButton.topLeft() * ratio) + inside;
        EXPECT_EQ(shot.pixel(onView), wanted) << "hidden " << hidden;
    }
}

// Attached before its window is laid out and placed, the page fits the size
// the view is first seen at or changed to after showing (the window manager
// maximising it, the user's first resize), not an interim size given while
// hidden; a zoom the user chose meanwhile stands, and later sizes keep the zoom.
TEST_F(MainViewOnScreen, TheAttachedPageFitsTheFirstSizeTheViewIsSeenAt)
{
    const QSize large(1400, 1000);
    struct Case
    {
        const char* name;
        bool userZooms;
        // Given the zoom fitted at the large size and the zoom just before the resize, returns the
        // zoom each case expects afterwards.
        float (*expected)(float fitted, float before);
    };
    const Case cases[] = {
        {"fits the larger size", false, [](float fitted, float) { return fitted; }},
        {"the user's zoom stands", true, [](float, float before) { return before; }},
    };
    // The zoom of a view shown at the large size from the start.
    float fittedLarge = 0;
    {
        // Reference run: a view shown at 1400 by 1000 before the page is attached, then fitted,
        // gives fittedLarge.
        DocumentPackage document;
        auto* comic = new CSComic(Size{612, 792});
        comic->addPage(new CSPage(comic->contentSize()));
        document.setComic(comic);
        CPaneloraView view;
        view.resize(large);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.attach(document);
        view.pageView()->zoomToFit();
        fittedLarge = view.pageView()->zoom();
        view.detach();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPackage document;
        auto* comic = new CSComic(Size{612, 792});
        comic->addPage(new CSPage(comic->contentSize()));
        document.setComic(comic);
        CPaneloraView view;
        // Here the page is attached first and the view is shown at 900 by 600. The zoom it fits
        // there must be below fittedLarge, or the later check could not tell the two sizes apart.
        view.attach(document);
        view.resize(900, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const float shown = view.pageView()->zoom();
        EXPECT_LT(shown, fittedLarge);
        if (c.userZooms)
            view.pageView()->zoomIn();
        const float before = view.pageView()->zoom();
        view.resize(large);
        // The relayout after a resize is not immediate, so the test waits up to 5 seconds for the
        // page view to reach the layout's size before reading its zoom.
        QTRY_COMPARE_WITH_TIMEOUT(view.pageView()->size(), view.currentLayout().pageView.size(), 5000);
        EXPECT_FLOAT_EQ(view.pageView()->zoom(), c.expected(fittedLarge, before));

        // Only the first: later sizes keep the zoom.
        const float after = view.pageView()->zoom();
        // A second resize after the first one must leave the zoom unchanged.
        view.resize(1100, 800);
        QTRY_COMPARE_WITH_TIMEOUT(view.pageView()->size(), view.currentLayout().pageView.size(), 5000);
        EXPECT_FLOAT_EQ(view.pageView()->zoom(), after);
        view.detach();
    }
}

} // namespace
