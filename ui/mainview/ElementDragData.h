#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class QMimeData;

// The drag form of a palette item (a new panel, caption, lettering, extend,
// or a balloon of a kind): the item number as 4 bytes, little-endian.
namespace ElementDragData {

inline const QString kFormat = QStringLiteral("Panelora.CSElement");

// Palette items: 0 panel, 1 caption, 2 lettering, 3 extend, 10 + kind a
// balloon of that kind (0 speech … 11 TV).
inline constexpr int kPanelItem = 0;
inline constexpr int kCaptionItem = 1;
inline constexpr int kLetteringItem = 2;
inline constexpr int kExtendItem = 3;
inline constexpr int kFirstBalloonItem = 10;
inline constexpr int kLastBalloonItem = 21;

bool isPaletteItem(std::int32_t item);

QByteArray encode(std::int32_t item);
// The item, or empty when the bytes are not exactly one known item.
std::optional<int> decode(const QByteArray& bytes);

// A new mime data object holding the item (the caller owns it).
QMimeData* mimeData(int item);
std::optional<int> itemOf(const QMimeData* mime);

} // namespace ElementDragData
