#include "EditorPictures.h"

#include "PAImage.h"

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
