#pragma once

// One picture of many small ones, each with a caption below, for looking over
// a whole set at once (page templates, filter presets). Used by the tools.

#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

#include <algorithm>

struct SheetTile
{
    QString caption;
    QImage picture;
};

inline const QColor kSheetGround(96, 100, 108);

inline void setCaptionStyle(QPainter& painter, int fontPixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(fontPixels);
    painter.setFont(font);
    painter.setPen(Qt::white);
}

// Tiles of tileSize in rows of columns, on a grey ground, with labelHeight
// pixels of caption (lines split at "\n") below each.
inline QImage tileSheet(const QList<SheetTile>& tiles, QSize tileSize, int columns, int labelHeight, int fontPixels)
{
    constexpr int kSpacing = 12;
    const int rows = (int(tiles.size()) + columns - 1) / columns;
    const int cellWidth = tileSize.width() + kSpacing;
    const int cellHeight = tileSize.height() + labelHeight + kSpacing;
    QImage sheet(kSpacing + columns * cellWidth, kSpacing + rows * cellHeight, QImage::Format_RGB32);
    sheet.fill(kSheetGround);
    QPainter painter(&sheet);
    setCaptionStyle(painter, fontPixels);
    for (int index = 0; index < tiles.size(); ++index) {
        const int x = kSpacing + (index % columns) * cellWidth;
        const int y = kSpacing + (index / columns) * cellHeight;
        painter.drawImage(x, y, tiles[index].picture);
        painter.drawText(QRect(x, y + tileSize.height() + 2, tileSize.width(), labelHeight),
                         Qt::AlignHCenter | Qt::AlignTop, tiles[index].caption);
    }
    painter.end();
    return sheet;
}

// Tiles of their own sizes, laid left to right in rows no wider than width
// (a wider tile gets a row of its own), each captioned like tileSheet's.
inline QImage flowSheet(const QList<SheetTile>& tiles, int width, int labelHeight, int fontPixels)
{
    constexpr int kSpacing = 12;
    struct Placed { QPoint at; int index; };
    QList<Placed> placed;
    int x = kSpacing;
    int y = kSpacing;
    int rowHeight = 0;
    int widest = 0;
    for (int index = 0; index < tiles.size(); ++index) {
        const QSize size = tiles[index].picture.size();
        if (x > kSpacing && x + size.width() > width) {
            x = kSpacing;
            y += rowHeight + labelHeight + kSpacing;
            rowHeight = 0;
        }
        placed.append({QPoint(x, y), index});
        x += size.width() + kSpacing;
        widest = std::max(widest, x);
        rowHeight = std::max(rowHeight, size.height());
    }
    QImage sheet(std::max(width, widest), y + rowHeight + labelHeight + kSpacing, QImage::Format_RGB32);
    sheet.fill(kSheetGround);
    QPainter painter(&sheet);
    setCaptionStyle(painter, fontPixels);
    for (const Placed& tile : placed) {
        const SheetTile& source = tiles[tile.index];
        painter.drawImage(tile.at, source.picture);
        painter.drawText(QRect(tile.at.x(), tile.at.y() + source.picture.height() + 2, source.picture.width(), labelHeight),
                         Qt::AlignLeft | Qt::AlignTop, source.caption);
    }
    painter.end();
    return sheet;
}
