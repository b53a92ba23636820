#include "mainview/ImageBrowserLayout.h"

#include <gtest/gtest.h>

namespace {

// A page pane: 83 wide, one column of square cells; and a library tray of
// three columns at f = 0.3.
ImageBrowserLayout layout(QSize client, double fraction, int count)
{
    ImageBrowserLayout l;
    l.setClientSize(client);
    l.setCellFraction(fraction);
    l.setCount(count);
    return l;
}

TEST(ImageBrowserLayout, CellsFollowTheFraction)
{
    const ImageBrowserLayout pane = layout({83, 400}, 1.0, 10);
    EXPECT_EQ(pane.columns(), 1);
    EXPECT_EQ(pane.cellWidth(), 83);
    EXPECT_EQ(pane.cellHeight(), 83);
    EXPECT_EQ(pane.cellRect(2, 0), QRect(0, 166, 83, 83));
    EXPECT_EQ(pane.cellRect(2, 100), QRect(0, 66, 83, 83));
    EXPECT_TRUE(pane.cellRect(10, 0).isNull());

    const ImageBrowserLayout tray = layout({300, 200}, 0.3, 7);
    EXPECT_EQ(tray.columns(), 3);
    EXPECT_EQ(tray.cellWidth(), 100);
    EXPECT_EQ(tray.cellHeight(), 90);
    EXPECT_EQ(tray.rows(), 3);
    EXPECT_EQ(tray.cellRect(4, 0), QRect(100, 90, 100, 90));

    // A slider value of -5 asks for f = 0.2: five columns.
    EXPECT_EQ(layout({300, 200}, 1.0 / 5, 0).columns(), 5);
    // Nonsense fractions are ignored.
    ImageBrowserLayout kept = tray;
    kept.setCellFraction(0.0);
    kept.setCellFraction(-1.0);
    EXPECT_EQ(kept.columns(), 3);
}

// The items a paint asks for: whole rows meeting the area, none past the
// last item.
TEST(ImageBrowserLayout, ItemsMeetingAnArea)
{
    const ImageBrowserLayout pane = layout({83, 400}, 1.0, 1000);
    const ImageBrowserLayout tray = layout({300, 200}, 0.3, 7);
    const struct
    {
        const ImageBrowserLayout& layout;
        int top, bottom, scroll;
        std::pair<int, int> items;
    } cases[] = {
        {pane, 0, 399, 0, {0, 4}},
        {pane, 0, 82, 0, {0, 0}},
        {pane, 83, 83, 0, {1, 1}},
        {pane, 0, 399, 83 * 500 + 10, {500, 504}},
        {pane, 0, 399, 83 * 500 + 20, {500, 505}},
        {pane, 0, 399, 83 * 999, {999, 999}},
        {pane, 10, 5, 0, {-1, -1}},
        {tray, 0, 199, 0, {0, 6}},
        {tray, 100, 150, 0, {3, 5}},
        {tray, 0, 50, 200, {6, 6}},
        {layout({83, 400}, 1.0, 0), 0, 399, 0, {-1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.layout.itemsMeeting(c.top, c.bottom, c.scroll), c.items) << c.top << ".." << c.bottom << " at " << c.scroll;
    EXPECT_EQ(pane.visibleItems(83), (std::pair<int, int>{1, 5}));
}

TEST(ImageBrowserLayout, HitsAndDrops)
{
    const ImageBrowserLayout tray = layout({300, 200}, 0.3, 7);
    const struct
    {
        QPoint point;
        int scroll;
        int index;
        int drop;
    } cases[] = {
        {{5, 5}, 0, 0, 0},
        {{150, 100}, 0, 4, 4},
        {{250, 185}, 0, -1, 6}, // row 2, column 2: past the last item
        {{50, 185}, 0, 6, 6},
        {{50, 5}, 180, 6, 6},   // scrolled by two rows
        {{-1, 5}, 0, -1, 0},
        {{299, 5}, 0, 2, 2},
        {{50, 1000}, 0, -1, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tray.indexAt(c.point, c.scroll), c.index) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(tray.dropIndexAt(c.point, c.scroll), c.drop) << c.point.x() << "," << c.point.y();
    }
    EXPECT_EQ(layout({300, 200}, 0.3, 0).dropIndexAt({5, 5}, 0), -1);
}

TEST(ImageBrowserLayout, ScrollsUntilTheLastRowReachesTheBottom)
{
    const ImageBrowserLayout pane = layout({83, 400}, 1.0, 10);
    EXPECT_EQ(pane.scrollMaximum(), 83 * 11 - 400 - 1);
    EXPECT_EQ(pane.pageStep(), 83);
    EXPECT_EQ(layout({83, 400}, 1.0, 2).scrollMaximum(), 0);

    // In view: unchanged; below or above: its row at the top.
    EXPECT_EQ(pane.scrollToShow(1, 0), 0);
    EXPECT_EQ(pane.scrollToShow(6, 0), 6 * 83);
    EXPECT_EQ(pane.scrollToShow(0, 200), 0);
    EXPECT_EQ(pane.scrollToShow(9, 0), pane.scrollMaximum());
}

TEST(ImageBrowserLayout, KeysMoveTheSelectionWithinTheItems)
{
    const ImageBrowserLayout tray = layout({300, 200}, 0.3, 7);
    const struct
    {
        int current;
        int key;
        int next;
    } cases[] = {
        {4, Qt::Key_Home, 0}, {1, Qt::Key_End, 6},   {4, Qt::Key_Left, 3},  {0, Qt::Key_Left, 0},
        {4, Qt::Key_Right, 5}, {6, Qt::Key_Right, 6}, {4, Qt::Key_Up, 1},   {1, Qt::Key_Up, 0},
        {4, Qt::Key_Down, 6},  {5, Qt::Key_Down, 6},  {4, Qt::Key_A, 4},    {-1, Qt::Key_Right, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tray.indexAfterKey(c.current, c.key), c.next) << c.current << " key " << c.key;

    // End needs two items; nothing moves in an empty browser.
    EXPECT_EQ(layout({300, 200}, 0.3, 1).indexAfterKey(0, Qt::Key_End), 0);
    EXPECT_EQ(layout({300, 200}, 0.3, 0).indexAfterKey(-1, Qt::Key_Down), -1);
}

TEST(ImageBrowserLayout, PictureAndLabelAreas)
{
    // A wide cell loses half the difference on each side.
    EXPECT_EQ(ImageBrowserLayout::pictureArea(QRect(0, 0, 100, 60)), QRect(20, 4, 60, 40));
    // A square one at least 3.
    EXPECT_EQ(ImageBrowserLayout::pictureArea(QRect(0, 0, 83, 83)), QRect(3, 4, 77, 63));
    EXPECT_EQ(ImageBrowserLayout::fitPicture(QSize(200, 100), QRect(0, 0, 100, 100)), QRect(0, 25, 100, 50));
    EXPECT_TRUE(ImageBrowserLayout::fitPicture(QSize(), QRect(0, 0, 100, 100)).isNull());
    EXPECT_EQ(ImageBrowserLayout::labelRect(QRect(0, 0, 83, 83), 14), QRect(2, 68, 79, 14));
}

} // namespace
