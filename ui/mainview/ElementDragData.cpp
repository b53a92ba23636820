/*
 * Turns a palette item number into a 4-byte little-endian drag payload and back, and stores it in
 * or reads it from mime data under kFormat. Decoding refuses a payload of another length, or one
 * whose number is not a palette item, so itemOf gives empty for other drags.
 */
#include "ElementDragData.h"

#include <QMimeData>

namespace ElementDragData {

// Two ranges, 0 to 3 and 10 to 21; 4 to 9 and any negative number are no item.
bool isPaletteItem(std::int32_t item)
{
    return (item >= kPanelItem && item <= kExtendItem) || (item >= kFirstBalloonItem && item <= kLastBalloonItem);
}

QByteArray encode(std::int32_t item)
{
    // Byte i holds bits 8i to 8i+7: item 10 gives 0A 00 00 00, and -1 gives FF FF FF FF, which
    // decode rejects.
    const auto value = std::uint32_t(item);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

std::optional<int> decode(const QByteArray& bytes)
{
    if (bytes.size() != 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(std::uint8_t(bytes[i])) << (8 * i);
    const auto item = std::int32_t(value);
    if (!isPaletteItem(item))
        return std::nullopt;
    return item;
}

QMimeData* mimeData(int item)
{
    auto* mime = new QMimeData;
    mime->setData(kFormat, encode(item));
    return mime;
}

std::optional<int> itemOf(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(kFormat))
        return std::nullopt;
    return decode(mime->data(kFormat));
}

} // namespace ElementDragData
