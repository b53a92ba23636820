/*
 * Carries the page format dialog's values from a comic and back. fromComic reads the comic's
 * current paper, margins and colour; problem checks them; applyTo writes them only when problem
 * returns empty. A page type is kept only when its size still matches the comic's paper. paperSize
 * then takes either that type's size or customSize.
 */
#include "PageFormatChange.h"

#include "CSComic.h"
#include "NSDictionary.h"
#include "PageTypes.h"
#include "Resources.h"

#include <algorithm>
#include <cmath>

namespace {

bool positiveFinite(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

bool validMargin(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

bool sameSides(Size a, Size b)
{
    // Sides within half a point count as equal, in either orientation: 595 x 842 matches 842.3 x
    // 595.2.
    const auto near = [](float x, float y) { return std::abs(x - y) < 0.5f; };
    return (near(a.width, b.width) && near(a.height, b.height))
        || (near(a.width, b.height) && near(a.height, b.width));
}

} // namespace

PageFormatChange PageFormatChange::fromComic(const CSComic& comic, const PageTypes* types)
{
    PageFormatChange change;
    if (types && !comic.pageName().isEmpty()) {
        NSDictionary* named = types->typeNamed(comic.pageName());
        // A name whose size no longer matches (another language's list, an
        // edited file) must not resize the paper when the dialog says OK.
        if (named && sameSides(PageTypes::sizeOf(*named), comic.pageSize()))
            change.pageType = named;
    }
    // Holds the comic's oriented size; problem sorts the sides itself, so either order of width
    // and height is accepted.
    change.customSize = comic.orientedSize();
    change.portrait = comic.isPortrait();
    change.leftMargin = comic.leftMargin();
    change.rightMargin = comic.rightMargin();
    change.topMargin = comic.topMargin();
    change.bottomMargin = comic.bottomMargin();
    change.backgroundColor = comic.backgroundColor();
    return change;
}

Size PageFormatChange::paperSize() const
{
    return pageType ? PageTypes::sizeOf(*pageType) : customSize;
}

QString PageFormatChange::problem() const
{
    const Size paper = paperSize();
    if (!positiveFinite(paper.width) || !positiveFinite(paper.height))
        return localizedString(u"$PageFormatSizeNotPositive"_key);
    // Each margin is checked before any sum is formed, so an infinite or NaN margin gets the
    // margin message rather than the no-room one.
    for (float margin : {leftMargin, rightMargin, topMargin, bottomMargin}) {
        if (!validMargin(margin))
            return localizedString(u"$PageFormatMarginsNegative"_key);
    }
    // The content area of the oriented paper.
    const float shorter = std::min(paper.width, paper.height);
    const float longer = std::max(paper.width, paper.height);
    const Size oriented = portrait ? Size{shorter, longer} : Size{longer, shorter};
    // For example, a 600 x 400 paper in portrait is 400 wide. Left and right margins of 200 each
    // leave 0, which is not positive, so the change is refused.
    if (!positiveFinite(oriented.width - (leftMargin + rightMargin))
        || !positiveFinite(oriented.height - (topMargin + bottomMargin)))
        return localizedString(u"$PageFormatNoRoom"_key);
    return QString();
}

bool PageFormatChange::applyTo(CSComic& comic) const
{
    // Checked before any setter runs, so a refused change returns false with the comic untouched.
    if (!problem().isEmpty())
        return false;
    if (pageType) {
        comic.applyPageType(*pageType);
    } else {
        comic.setPageName(QString());
        comic.setPageSize(customSize);
    }
    comic.setPortrait(portrait);
    comic.setLeftMargin(leftMargin);
    comic.setRightMargin(rightMargin);
    comic.setTopMargin(topMargin);
    comic.setBottomMargin(bottomMargin);
    comic.setBackgroundColor(backgroundColor);
    return true;
}
