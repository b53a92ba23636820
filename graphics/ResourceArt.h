#pragma once

#include "ResourceNames.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

// The interface pictures of the resource folder "Images" for widgets, at
// the screen's pixel density. Both read through PAImage::resourcePicture,
// so every file is decoded once and a missing one gives the placeholder.
namespace ResourceArt {

// An icon holding the 1x picture and, when there is one, the "@2x" file;
// Qt picks the one that suits the widget's device pixel ratio.
QIcon icon(PictureName name);

// The picture for a device pixel ratio: the "@2x" file above a ratio of 1
// when there is one, with its own ratio set, so it paints at its 1x size.
QPixmap pixmap(PictureName name, qreal devicePixelRatio);

// The same by file name, for tools and tests that walk the artwork's manifest.
QIcon iconOfFile(const QString& fileName);
QPixmap pixmapOfFile(const QString& fileName, qreal devicePixelRatio);

} // namespace ResourceArt
