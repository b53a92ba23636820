/*
 * Pure arithmetic for the thumbnail grid, with no widget involved. The cell fraction sets the
 * column count and the cell height, and the client width sets the cell width. Items fill the grid
 * row by row, so index = row × columns + column. Every query converts between that index and a
 * client point, subtracting or adding the scroll offset. The cell width and cell height are both
 * kept at least 1, so the queries can divide by them.
 */
#include "ImageBrowserLayout.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

void ImageBrowserLayout::setCellFraction(double fraction)
{
    // Zero, negative, NaN and infinite fractions are ignored, and the previous fraction and column
    // count stay; any fraction above 1 gives one column.
    if (!std::isfinite(fraction) || fraction <= 0.0)
        return;
    m_fraction = fraction;
    // Truncation picks the columns: f = 0.3 gives int(3.33) = 3 columns, and f = 0.25 gives 4.
    m_columns = std::max(1, int(1.0 / fraction));
}

int ImageBrowserLayout::cellWidth() const
{
    // Integer division leaves the remainder at the right edge outside every cell: a width of 100
    // with 3 columns gives cells 33 wide and 1 spare pixel.
    return std::max(1, m_client.width() / m_columns);
}

int ImageBrowserLayout::cellHeight() const
{
    // The height is taken from the whole client width, not the cell width: width 300 and f = 0.3
    // give cells 100 wide and 90 high.
    return std::max(1, int(m_client.width() * m_fraction));
}

int ImageBrowserLayout::rows() const
{
    // Ceiling division: 7 items in 3 columns make 3 rows, and 0 items make 0 rows.
    return (m_count + m_columns - 1) / m_columns;
}

QRect ImageBrowserLayout::cellRect(int index, int scroll) const
{
    if (index < 0 || index >= m_count)
        return QRect();
    const int column = index % m_columns;
    const int row = index / m_columns;
    return QRect(column * cellWidth(), row * cellHeight() - scroll, cellWidth(), cellHeight());
}

int ImageBrowserLayout::indexAt(QPoint point, int scroll) const
{
    if (point.x() < 0 || point.y() + scroll < 0)
        return -1;
    const int column = point.x() / cellWidth();
    if (column >= m_columns)
        return -1;
    // Negative y + scroll was rejected above, so the division cannot round a point above the
    // content into row 0; with cells 100×90, 3 columns and scroll 0, the point (150, 100) is
    // column 1, row 1, index 4.
    const int index = (point.y() + scroll) / cellHeight() * m_columns + column;
    return index < m_count ? index : -1;
}

std::pair<int, int> ImageBrowserLayout::itemsMeeting(int top, int bottom, int scroll) const
{
    // The arithmetic is in 64 bits, so adding the scroll to top or bottom cannot overflow; rows
    // above the content are clipped to 0.
    const long long first = std::max(0LL, (long long)(top) + scroll);
    const long long last = (long long)(bottom) + scroll;
    if (m_count == 0 || last < first)
        return {-1, -1};
    const long long firstRow = first / cellHeight();
    // The last row is clamped to the final row, so empty space below the content meets no item.
    const long long lastRow = std::min<long long>(last / cellHeight(), rows() - 1);
    if (firstRow > lastRow)
        return {-1, -1};
    const long long from = firstRow * m_columns;
    // The last row may be partial, so the result is clamped to the last item: with 7 items in 3
    // columns, rows 1..2 give items 3..6.
    const long long to = std::min<long long>(lastRow * m_columns + m_columns - 1, m_count - 1);
    return {int(from), int(to)};
}

int ImageBrowserLayout::dropIndexAt(QPoint point, int scroll) const
{
    if (m_count == 0)
        return -1;
    // Unlike indexAt, points outside the grid are pulled in: left of it gives column 0, right of
    // it the last column, above it row 0, and anything past the last item gives the last item.
    const int column = std::clamp(point.x() / cellWidth(), 0, m_columns - 1);
    const int row = std::max(0, (point.y() + scroll) / cellHeight());
    const long long index = (long long)row * m_columns + column;
    return int(std::min<long long>(index, m_count - 1));
}

int ImageBrowserLayout::scrollMaximum() const
{
    // The extent counts one row more than the rows holding items; 3 rows of 90 in a client 200
    // high give 90 × 4 − 200 − 1 = 159, and a short list gives 0.
    return std::max(0, cellHeight() * (rows() + 1) - m_client.height() - 1);
}

int ImageBrowserLayout::scrollToShow(int index, int scroll) const
{
    const QRect cell = cellRect(index, scroll);
    // An out-of-range index gives a null cell and leaves the scroll unchanged; QRect::bottom() is
    // top + height − 1, so a cell ending exactly at the client's lower edge still counts as in
    // view.
    if (cell.isNull() || (cell.top() >= 0 && cell.bottom() < m_client.height()))
        return scroll;
    // Otherwise the item's row goes to the top, clamped so the position never exceeds
    // scrollMaximum.
    return std::clamp((index / m_columns) * cellHeight(), 0, scrollMaximum());
}

int ImageBrowserLayout::indexAfterKey(int current, int key) const
{
    if (m_count == 0)
        return current;
    int next = current;
    switch (key) {
    case Qt::Key_Home: return 0;
    // With a single item, End returns the current index unchanged instead of jumping to 0.
    case Qt::Key_End: return m_count >= 2 ? m_count - 1 : current;
    case Qt::Key_Left: next = current - 1; break;
    case Qt::Key_Right: next = current + 1; break;
    case Qt::Key_Up: next = current - m_columns; break;
    case Qt::Key_Down: next = current + m_columns; break;
    default: return current;
    }
    // Moves are clamped, not wrapped: Down from 5 with 3 columns and 7 items gives clamp(8) = 6,
    // and Left or Right from −1 (no selection) gives 0.
    return std::clamp(next, 0, m_count - 1);
}

QRect ImageBrowserLayout::pictureArea(const QRect& cell)
{
    // For a cell 100×90, side = max(3, 5) = 5, which gives an area 90 wide and 70 high, raised by
    // 6; square or tall cells still lose 3 on each side.
    const int side = std::max(3, (cell.width() - cell.height()) / 2);
    return cell.adjusted(side, 10, -side, -10).translated(0, -6);
}

QRect ImageBrowserLayout::fitPicture(QSize picture, const QRect& area)
{
    // An empty picture or an empty area gives a null rectangle; otherwise a 200×100 picture in a
    // 90×70 area becomes 90×45, centred.
    if (picture.isEmpty() || area.isEmpty())
        return QRect();
    const QSize fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    QRect rect(QPoint(0, 0), fitted);
    rect.moveCenter(area.center());
    return rect;
}

QRect ImageBrowserLayout::labelRect(const QRect& cell, int height)
{
    const QRect narrowed = cell.adjusted(2, 0, -2, -1);
    // QRect::bottom() is inclusive, so adding 1 makes the label end exactly on the narrowed
    // bottom, one pixel above the cell's own.
    return QRect(narrowed.left(), narrowed.bottom() - height + 1, narrowed.width(), height);
}
