#pragma once

#include "PackedColor.h"

#include <QColor>
#include <QFont>

#include <memory>
#include <optional>

class PAFont;
class QWidget;

// The font and colour choosers the text window opens. Replaceable, so that
// tests (and later the program's own colour chooser) answer instead of a
// modal dialog. Both return nothing when the user cancels.
class TextChoosers
{
public:
    virtual ~TextChoosers() = default;

    // The default asks QFontDialog; sizes are in points, one point per model size.
    virtual std::optional<QFont> chooseFont(const QFont& initial, QWidget* parent);
    // The default asks QColorDialog.
    virtual std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent);

    // The choosers in use; the defaults until replaced.
    static TextChoosers& current();
    // Installs choosers (null: the defaults again) and returns the previous ones.
    static std::unique_ptr<TextChoosers> install(std::unique_ptr<TextChoosers> choosers);

    // The dialog font of a model font: its face, its size as points, its effects.
    static QFont dialogFont(const PAFont* font);
    // The model font of a chosen one: the family at the size rounded to whole
    // points (at least 1), bold from weight 700 up, italic, underline and
    // strike-out as chosen.
    static const PAFont* modelFont(const QFont& chosen);
    static PackedColor modelColor(const QColor& chosen);
};
