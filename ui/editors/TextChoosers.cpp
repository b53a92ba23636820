/*
 * Holds one replaceable set of font and colour choosers and converts model fonts and colours to
 * and from their Qt forms. install swaps the set and hands back the old one. current always finds
 * a set, because installing null creates fresh defaults.
 */
#include "TextChoosers.h"

#include "PAFont.h"
#include "TextFormats.h"

#include <QColorDialog>
#include <QFontDialog>

#include <algorithm>
#include <cmath>

namespace {

std::unique_ptr<TextChoosers>& installed()
{
    // Created on first use, so the defaults exist before anything is installed.
    static std::unique_ptr<TextChoosers> choosers = std::make_unique<TextChoosers>();
    return choosers;
}

} // namespace

std::optional<QFont> TextChoosers::chooseFont(const QFont& initial, QWidget* parent)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
    // QFontDialog leaves ok false when the user cancels.
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<QColor> TextChoosers::chooseColor(const QColor& initial, QWidget* parent)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour on cancel.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

TextChoosers& TextChoosers::current()
{
    return *installed();
}

std::unique_ptr<TextChoosers> TextChoosers::install(std::unique_ptr<TextChoosers> choosers)
{
    std::unique_ptr<TextChoosers> previous = std::move(installed());
    installed() = choosers ? std::move(choosers) : std::make_unique<TextChoosers>();
    return previous;
}

QFont TextChoosers::dialogFont(const PAFont* font)
{
    if (!font)
        font = PAFont::defaultFont();
    QFont qt(font->family());
    // A model size outside kMinFontSize..kMaxFontSize is pulled to the nearest bound before Qt
    // sees it.
    qt.setPointSize(std::clamp(font->size(), kMinFontSize, kMaxFontSize));
    qt.setBold(font->isBold());
    qt.setItalic(font->isItalic());
    qt.setUnderline(font->style() & PAFont::FontStyleUnderline);
    qt.setStrikeOut(font->style() & PAFont::FontStyleStrikeOut);
    return qt;
}

const PAFont* TextChoosers::modelFont(const QFont& chosen)
{
    double points = chosen.pointSizeF();
    // pointSizeF is not positive for a font sized in pixels; the pixel count then serves as the
    // point size.
    if (!(points > 0) && chosen.pixelSize() > 0)
        points = chosen.pixelSize();
    // Example: 11.5 points rounds to 12. A non-finite size takes DefaultTextSize. The result
    // always stays within the size bounds.
    const std::int32_t size = std::int32_t(
        std::clamp(std::isfinite(points) ? std::round(points) : double(PAFont::DefaultTextSize), double(kMinFontSize),
                   double(kMaxFontSize)));
    std::uint32_t style = 0;
    if (chosen.weight() >= QFont::Bold)
        style |= PAFont::FontStyleBold;
    if (chosen.italic())
        style |= PAFont::FontStyleItalic;
    if (chosen.underline())
        style |= PAFont::FontStyleUnderline;
    if (chosen.strikeOut())
        style |= PAFont::FontStyleStrikeOut;
    return PAFont::fontWithFamily(chosen.family(), size, style);
}

PackedColor TextChoosers::modelColor(const QColor& chosen)
{
    // The top byte of Qt's packed value holds alpha; it is forced full, so the model colour is
    // opaque.
    return chosen.rgb() | 0xFF000000u;
}
