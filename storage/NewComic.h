#pragma once

#include "Geometry.h"

#include <cstdint>

class CSComic;
class CSStylesheet;
class NSDictionary;

// A new comic without pages, its paper and look chosen by the caller (the
// new-comic and quick-comic commands, the command line): a named page type
// with its size and margins, or a custom paper without margins, in either
// orientation, with a given stylesheet. Nothing comes from the preferences.
class NewComic
{
public:
    // The comic takes the stylesheet; null gives it the built-in defaults.
    static CSComic* withPageType(const NSDictionary& pageType, bool portrait, CSStylesheet* stylesheet);
    static CSComic* withPaperSize(Size paper, bool portrait, CSStylesheet* stylesheet);

    // Gives every page and element the identifier "oid: <n>.<stem>", n
    // counting up in hexadecimal in page and child order, in place of the
    // identifiers made from the process and the time: a comic built the
    // same way then writes the same bytes on every run and machine.
    static void numberElements(CSComic& comic, std::uint32_t stem);
};
