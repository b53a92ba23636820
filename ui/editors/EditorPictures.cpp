/*
 * Hands out the handle pictures by kind and keeps resampled copies of them in one process-wide
 * map, keyed by picture and side.
 */
#include "EditorPictures.h"

#include "PAImage.h"

#include <map>
#include <utility>

const PAImage* editorPicture(EditorPicture which)
{
    switch (which) {
    case EditorPicture::Resize:
        return PAImage::resourcePicture("Indicator-resizer-green.png");
    case EditorPicture::Point:
        return PAImage::resourcePicture("Indicator-node_move-blue.png");
    case EditorPicture::Rotate:
        return PAImage::resourcePicture("Indicator-rotate-purple.png");
    }
    return PAImage::placeholderPicture();
}

const PAImage* pictureOfSide(const PAImage* picture, int side)
{
    // Nothing is resampled for a null picture, a side outside 1 to 512, or a picture already that
    // size.
    if (!picture || side < 1 || side > 512 || (picture->width() == side && picture->height() == side))
        return picture;
    static std::map<std::pair<const PAImage*, int>, RefPtr<PAImage>> resampled;
    auto& entry = resampled[{picture, side}];
    if (!entry)
        entry = picture->scaledCopy(side, side);
    // When scaledCopy gives nothing, the original is used and the next call tries again.
    return entry ? entry.get() : picture;
}
