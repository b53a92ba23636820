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

QIcon icon(const QString& name)
{
    QIcon icon;
    const PAImage* single = PAImage::resourcePicture(name, 1);
    icon.addPixmap(pixmapOf(single));
    const PAImage* twice = PAImage::resourcePicture(name, 2);
    if (twice != single)
        icon.addPixmap(pixmapOf(twice));
    return icon;
}

QPixmap pixmap(const QString& name, qreal devicePixelRatio)
{
    return pixmapOf(PAImage::resourcePicture(name, devicePixelRatio > 1.0 ? 2 : 1));
}

} // namespace ResourceArt
