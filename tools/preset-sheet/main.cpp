// Runs every filter preset over one photograph and lays the results out on one
// sheet, the unfiltered picture first, each tile named below, so the whole
// set of looks can be judged at once. The photograph is reduced to the tile
// size before filtering, as the program filters a picture for the size it is
// shown at.
//
//     panelora-preset-sheet PHOTO OUT.png [TILE-WIDTH]

#include "PaneloraFilter.h"
#include "TileSheet.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kColumns = 6;
constexpr int kLabelHeight = 18;

QList<SheetTile> presetTiles(const QImage& photo)
{
    QList<SheetTile> tiles{{QStringLiteral("(unfiltered)"), photo}};
    for (const QString& name : presetNames())
        tiles.append(SheetTile{name, applyPreset(name, photo, false, false, 0)});
    return tiles;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: panelora-preset-sheet PHOTO OUT.png [TILE-WIDTH]\n");
        return 2;
    }
    const int tileWidth = argc > 3 ? std::clamp(std::atoi(argv[3]), 32, 2000) : 320;
    QImage photo(QString::fromLocal8Bit(argv[1]));
    if (photo.isNull()) {
        std::fprintf(stderr, "panelora-preset-sheet: %s: cannot read the picture\n", argv[1]);
        return 1;
    }
    photo = photo.scaledToWidth(tileWidth, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    if (!tileSheet(presetTiles(photo), photo.size(), kColumns, kLabelHeight, 12).save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "panelora-preset-sheet: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
