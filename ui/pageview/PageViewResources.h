#pragma once

#include <QString>

// The pictures and sounds the page view uses, named in one place.
namespace PageViewResources {

enum Indicator { NodeMove = 0, Move = 1, AddTail = 2 };

inline QString indicatorName(int which)
{
    switch (which) {
    case NodeMove: return QStringLiteral("Indicator-node_move-blue.png");
    case Move: return QStringLiteral("Indicator-move-green.png");
    default: return QStringLiteral("Indicator-add_tail-orange.png");
    }
}

inline QString dragSound() { return QStringLiteral("r drag"); }
inline QString rotateSound() { return QStringLiteral("rotate"); }
inline QString resizeSound() { return QStringLiteral("resizing"); }
inline QString newPhotoSound() { return QStringLiteral("r new photo"); }
inline QString duplicateSound() { return QStringLiteral("r unclipping"); }

} // namespace PageViewResources
