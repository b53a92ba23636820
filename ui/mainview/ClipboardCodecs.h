#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CSElement;

// The byte forms of the element clipboard, read as data from any program.
namespace ClipboardCodecs {

// The picture list: a 32-bit little-endian count, then each path as UTF-16LE
// ending in U+000A.
QByteArray encodePictureList(const QStringList& paths);
// The paths, or empty when the bytes are not exactly such a list of at most
// maxCount absolute paths of at most maxLength characters each, without
// control characters.
std::optional<QStringList> decodePictureList(const QByteArray& bytes, int maxCount, int maxLength);

// Kinds that may stand on a page at the top of the element list: panels,
// pictures, balloons, captions and lettering (never a page, a group, a
// balloon's part or a letter on its own).
bool mayStandOnPage(const CSElement* element);

// The elements of a block (new, count 0), or empty when the block is larger
// than maxBytes, holds more than maxElements, does not read whole, or holds a
// kind that may not stand on a page; nothing read is kept then.
std::vector<CSElement*> readElementBlock(const QByteArray& block, qsizetype maxBytes, std::uint32_t maxElements);

} // namespace ClipboardCodecs
