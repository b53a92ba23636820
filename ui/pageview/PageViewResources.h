#pragma once

#include "ResourceNames.h"

// The pictures and sounds the page view uses, named in one place.
namespace PageViewResources {

enum Indicator { NodeMove = 0, Move = 1, AddTail = 2 };

constexpr PictureName indicatorName(int which)
{
    switch (which) {
    case NodeMove: return u"Indicator-node_move-blue.png"_pic;
    case Move: return u"Indicator-move-green.png"_pic;
    default: return u"Indicator-add_tail-orange.png"_pic;
    }
}

constexpr SoundName dragSound = u"r drag"_snd;
constexpr SoundName rotateSound = u"rotate"_snd;
constexpr SoundName resizeSound = u"resizing"_snd;
constexpr SoundName newPhotoSound = u"r new photo"_snd;
constexpr SoundName duplicateSound = u"r unclipping"_snd;

} // namespace PageViewResources
