#pragma once

#include "Geometry.h"

#include <cstdint>

class CSComic;
class CSStylesheet;
class NSDictionary;
class PageTypes;

// A new comic without pages, its paper and look chosen by the caller (the
// new-comic and quick-comic commands, the command line): a named page type
// with its size and margins, or a custom paper without margins, in either
// orientation, with a given stylesheet. Nothing comes from the preferences, except in
// fromPreferences.
class NewComic
{
public:
    // The comic takes the stylesheet; null gives it the built-in defaults.
    static CSComic* withPageType(const NSDictionary& pageType, bool portrait, CSStylesheet* stylesheet);
    static CSComic* withPaperSize(Size paper, bool portrait, CSStylesheet* stylesheet);

    // The comic a new document starts with, as the preferences describe it:
    // the page type named "PageFormatPreference" (any case, the last of that
    // name) unless "PageFormatCustomPreference" is set, else a paper of
    // "PageFormatSizePreference" with the preferred stylesheet, margins 18,
    // snapping on (grid 15, tolerance 8) and no guides; then the orientation
    // of "PageOrientationPreference". No pages.
    static CSComic* fromPreferences();
    static CSComic* fromPreferences(const PageTypes& pageTypes);
    // "PageFormatSizePreference" when it holds a usable paper (1 to 14400
    // points each way), else 600 x 400.
    static Size customPaperFromPreferences();
    static constexpr float kMinCustomSide = 1;
    static constexpr float kMaxCustomSide = 14400;

    // Gives every page and element the identifier "oid: <n>.<stem>", n
    // counting up in hexadecimal in page and child order, in place of the
    // identifiers made from the process and the time: a comic built the
    // same way then writes the same bytes on every run and machine.
    static void numberElements(CSComic& comic, std::uint32_t stem);
};
