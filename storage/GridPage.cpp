/*
 * Checks grid page settings and builds the page. problem returns the first refusal as localized
 * text, or an empty string when all settings pass; gridPage builds a page only in that empty case.
 */
#include "GridPage.h"

#include "CSPage.h"
#include "Resources.h"

#include <cmath>

namespace {

bool positiveFinite(float value)
{
    // std::isfinite rejects NaN and infinities, so a NaN size fails here instead of slipping
    // through the comparison.
    return std::isfinite(value) && value > 0.0f;
}

} // namespace

QString GridPage::problem(Size contentSize, int rows, int columns, float gutter)
{
    if (!positiveFinite(contentSize.width) || !positiveFinite(contentSize.height))
        return localizedString(u"$GridPageNoArea"_key);
    if (rows < 1 || rows > CSPage::kMaxGridLines)
        return localizedFormat(u"$GridPageRowsRange"_key, CSPage::kMaxGridLines);
    if (columns < 1 || columns > CSPage::kMaxGridLines)
        return localizedFormat(u"$GridPageColumnsRange"_key, CSPage::kMaxGridLines);
    if (!std::isfinite(gutter) || gutter < 0.0f)
        return localizedString(u"$GridPageGutterNegative"_key);
    // Gutters run along both outer edges as well as between cells, hence columns + 1. For example,
    // width 600 with 3 columns and gutter 10 gives (600 − 40) / 3 ≈ 186.7. Width 30 with 2 columns
    // and gutter 10 gives 0, which is refused.
    const float width = (contentSize.width - float(columns + 1) * gutter) / float(columns);
    const float height = (contentSize.height - float(rows + 1) * gutter) / float(rows);
    if (!positiveFinite(width) || !positiveFinite(height))
        return localizedString(u"$GridPageNoRoom"_key);
    return QString();
}

CSPage* GridPage::gridPage(Size contentSize, int rows, int columns, float gutter, QString* why)
{
    const QString refused = problem(contentSize, rows, columns, gutter);
    // why is written even on success, when it is set to an empty string.
    if (why)
        *why = refused;
    if (!refused.isEmpty())
        return nullptr;
    return CSPage::pageWithGrid(contentSize, rows, columns, gutter);
}
