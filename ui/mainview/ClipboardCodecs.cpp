/*
 * Turns the picture list to and from bytes, and checks an element block read from the clipboard
 * before anything uses it. encodePictureList writes a four-byte count, then every path as two
 * bytes per UTF-16 unit, low byte first, each path followed by a newline unit. decodePictureList
 * reverses this and refuses anything not exactly of that shape. readElementBlock reads through
 * CSElementBlock and keeps the result only when every top element passes mayStandOnPage.
 */
#include "ClipboardCodecs.h"

#include "CSElement.h"
#include "CSElementBlock.h"

#include <QDir>

#include <cstdint>

namespace ClipboardCodecs {

QByteArray encodePictureList(const QStringList& paths)
{
    QByteArray bytes;
    // The count goes low byte first: three paths give the bytes 03 00 00 00.
    const auto count = std::uint32_t(paths.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((count >> shift) & 0xFF));
    for (const QString& path : paths) {
        for (QChar c : path + QChar(u'\n')) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
    }
    return bytes;
}

std::optional<QStringList> decodePictureList(const QByteArray& bytes, int maxCount, int maxLength)
{
    // Whatever follows the four count bytes must be whole two-byte units, so an odd remainder
    // cannot be a list.
    if (bytes.size() < 4 || (bytes.size() - 4) % 2 != 0)
        return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::uint32_t count = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16
        | std::uint32_t(data[3]) << 24;
    // Each path takes at least two characters (one and its newline).
    if (count > std::uint32_t(maxCount) || qsizetype(count) * 4 > bytes.size() - 4)
        return std::nullopt;
    QStringList paths;
    paths.reserve(int(count));
    QString path;
    for (qsizetype i = 4; i < bytes.size(); i += 2) {
        const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
        if (unit == u'\n') {
            // An empty path, a relative one, or a newline beyond the declared count ends the
            // decode; a repeated path is kept.
            if (path.isEmpty() || !QDir::isAbsolutePath(path) || paths.size() >= qsizetype(count))
                return std::nullopt;
            paths.append(path);
            path.clear();
            continue;
        }
        // Control characters and DEL are refused, and no path may grow past maxLength units before
        // its newline.
        if (unit < 0x20 || unit == 0x7F || path.size() >= maxLength)
            return std::nullopt;
        path.append(QChar(unit));
    }
    // Bytes that end without a closing newline, or hold fewer paths than the count says, are
    // refused.
    if (!path.isEmpty() || paths.size() != qsizetype(count))
        return std::nullopt;
    return paths;
}

bool mayStandOnPage(const CSElement* element)
{
    if (!element)
        return false;
    switch (element->elementKind()) {
    case CSElementKind::Panel:
    case CSElementKind::Image:
    case CSElementKind::Balloon:
    case CSElementKind::Caption:
    case CSElementKind::Lettering:
        return true;
    default:
        return false;
    }
}

std::vector<CSElement*> readElementBlock(const QByteArray& block, qsizetype maxBytes, std::uint32_t maxElements)
{
    if (block.isEmpty() || block.size() > maxBytes)
        return {};
    std::vector<CSElement*> elements = CSElementBlock::read(block, maxElements);
    for (const CSElement* element : elements) {
        // One element of a kind not allowed on a page discards the whole block, destroying every
        // element read.
        if (!mayStandOnPage(element)) {
            CSElementBlock::destroy(elements);
            return {};
        }
    }
    return elements;
}

} // namespace ClipboardCodecs
