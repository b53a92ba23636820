/*
 * Turns the pictures PAImage::resourcePictureFile returns into Qt icons and pixmaps. Each pixmap
 * carries the picture's resource scale as its device pixel ratio, and the by-name functions go
 * through the by-file-name ones.
 */
#include "ResourceArt.h"

#include "PAImage.h"

namespace ResourceArt {

namespace {

QPixmap pixmapOf(const PAImage* picture)
{
    QPixmap pixmap = QPixmap::fromImage(picture->image());
    pixmap.setDevicePixelRatio(picture->resourceScale());
    return pixmap;
}

} // namespace

QIcon iconOfFile(const QString& fileName)
{
    QIcon icon;
    const PAImage* single = PAImage::resourcePictureFile(fileName, 1);
    icon.addPixmap(pixmapOf(single));
    const PAImage* twice = PAImage::resourcePictureFile(fileName, 2);
    // The 2x lookup can give back the same picture as the 1x one; that picture is then added only
    // once.
    if (twice != single)
        icon.addPixmap(pixmapOf(twice));
    return icon;
}

QPixmap pixmapOfFile(const QString& fileName, qreal devicePixelRatio)
{
    // Any ratio above 1.0 asks for the 2x picture; 1.0 and below ask for the 1x one.
    return pixmapOf(PAImage::resourcePictureFile(fileName, devicePixelRatio > 1.0 ? 2 : 1));
}

QIcon icon(PictureName name)
{
    return iconOfFile(name.fileName());
}

QPixmap pixmap(PictureName name, qreal devicePixelRatio)
{
    return pixmapOfFile(name.fileName(), devicePixelRatio);
}

} // namespace ResourceArt
