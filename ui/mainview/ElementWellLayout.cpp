/*
 * Picks the hint layout from the column right of the buttons, capped at kHintWidth: width 758
 * gives 160 (Full), 700 gives 102 (Beside), and below 670 the column is under 72 (Corner).
 */
#include "ElementWellLayout.h"

#include <algorithm>

ElementWellLayout ElementWellLayout::compute(int wellWidth, QSize pictureSize)
{
    ElementWellLayout l;
    const int column = std::min(kHintWidth, wellWidth - kMargin - kButtonsRight);
    const int bottom = kPanelHeight - kMargin;
    if (column >= kHintWidth) {
        l.hint = Hint::Full;
        l.picture = QRect(QPoint(kButtonsRight, kHintTop), pictureSize);
        // The words start 4 below the picture; their height is clamped at 0 when the picture
        // reaches past the bottom at 112.
        const int textTop = kHintTop + pictureSize.height() + 4;
        l.text = QRect(kButtonsRight, textTop, kHintWidth, std::max(0, bottom - textTop));
        return l;
    }
    if (column >= kMinimumColumn) {
        l.hint = Hint::Beside;
        l.text = QRect(kButtonsRight, kHintTop, column, bottom - kHintTop);
        return l;
    }
    l.hint = Hint::Corner;
    l.text = kCorner;
    return l;
}
