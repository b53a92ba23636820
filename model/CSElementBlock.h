#pragma once

#include <QByteArray>

#include <cstdint>

#include <vector>

class CSElement;

// The in-memory form of a set of elements, as a Ctrl-drag copies them and as
// the element clipboard holds them: a 32-bit count, then each element as an
// archived object, all in one archive scope so that masters and clip sources
// inside the set come back as references among the copies.
class CSElementBlock
{
public:
    static QByteArray write(const std::vector<const CSElement*>& elements);
    // New elements (count 0) in the order written. A block that does not read
    // whole (bytes left over included), holds anything but elements, or more
    // than maxElements of them gives nothing: what was read is destroyed again.
    static std::vector<CSElement*> read(const QByteArray& block, std::uint32_t maxElements = kMaxElements);
    // Destroys elements read but not kept; a master that holds its parts as
    // children takes them with it, each goes once.
    static void destroy(const std::vector<CSElement*>& elements);

    // More than this many objects is not a block this program wrote.
    static constexpr std::uint32_t kMaxElements = 100000;
};
