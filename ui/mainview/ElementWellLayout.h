#pragma once

#include <QRect>
#include <QSize>

// Where the element well puts its hint, for the width the well is given.
// The buttons keep their fixed places; the hint ("drag these to your comic"
// with its arrow picture) takes what is left:
// - Full: the picture right of the buttons with the words wrapped under it,
//   when the well has its preferred width;
// - Beside: without room for the picture, the words alone wrapped in the
//   narrower column right of the buttons;
// - Corner: with no column worth the name (a window at its smallest), the
//   words in the free corner above the caption button.
// Words that do not fit their rectangle wrapped are drawn as one elided line.
struct ElementWellLayout
{
    static constexpr int kPanelHeight = 120;
    // The right edge of the buttons and of the "extend" label under the last.
    static constexpr int kButtonsRight = 590;
    static constexpr int kHintWidth = 160;
    static constexpr int kHintTop = 16;
    static constexpr int kMargin = 8;
    static constexpr int kPreferredWidth = kButtonsRight + kHintWidth + kMargin;
    // Narrower than this, a column of words would hold a word or two a line.
    static constexpr int kMinimumColumn = 72;
    // Above the caption button, left of the first balloon: two short lines.
    static constexpr QRect kCorner{10, 1, 146, 27};

    enum class Hint { Full, Beside, Corner };

    Hint hint = Hint::Full;
    // Empty unless the picture is shown.
    QRect picture;
    QRect text;

    // pictureSize is the hint picture's size in the well's coordinates.
    static ElementWellLayout compute(int wellWidth, QSize pictureSize);
};
