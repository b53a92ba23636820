#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <utility>

// The geometry of the thumbnail browser, without a window: cells in rows
// and columns across the client width, scrolled vertically, and the moves
// of the selection by key.
class ImageBrowserLayout
{
public:
    static constexpr int kLineStep = 10;

    void setClientSize(QSize size) { m_client = size; }
    QSize clientSize() const { return m_client; }
    // Columns = the whole part of 1 / f; the cell height is f × the width.
    void setCellFraction(double fraction);
    double cellFraction() const { return m_fraction; }
    int columns() const { return m_columns; }
    void setCount(int count) { m_count = count < 0 ? 0 : count; }
    int count() const { return m_count; }

    int cellWidth() const;
    int cellHeight() const;
    int rows() const;

    // The item's cell in client coordinates at a scroll position.
    QRect cellRect(int index, int scroll) const;
    // The item under a client point, or -1.
    int indexAt(QPoint point, int scroll) const;
    // The row under a point, whether or not it holds an item there (drops
    // past the last item go to the last).
    int dropIndexAt(QPoint point, int scroll) const;

    // The first and last item whose cells meet the client rows top..bottom
    // (inclusive) at a scroll position; {-1, -1} when none does.
    std::pair<int, int> itemsMeeting(int top, int bottom, int scroll) const;
    // The items of the visible client area.
    std::pair<int, int> visibleItems(int scroll) const { return itemsMeeting(0, m_client.height() - 1, scroll); }

    // The scroll range is 0..scrollMaximum: the last row can reach the bottom.
    int scrollMaximum() const;
    int pageStep() const { return cellHeight(); }
    // The scroll position that shows the item: unchanged when it is in view,
    // else its row at the top.
    int scrollToShow(int index, int scroll) const;

    // The selection after a key (Qt::Key_…); the current one when the key
    // moves nothing.
    int indexAfterKey(int current, int key) const;

    // Where a cell's picture goes: narrowed on each side by
    // max(3, (width − height) / 2), inset 10 at top and bottom, up 6.
    static QRect pictureArea(const QRect& cell);
    // A picture of that size fitted into the area, aspect kept, centred.
    static QRect fitPicture(QSize picture, const QRect& area);
    // The label line: the cell narrowed by 2 on each side, raised by 1,
    // `height` high at the bottom.
    static QRect labelRect(const QRect& cell, int height);

private:
    QSize m_client;
    double m_fraction = 1.0;
    int m_columns = 1;
    int m_count = 0;
};
