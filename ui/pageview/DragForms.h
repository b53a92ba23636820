#pragma once

#include "CRefCountObject.h"
#include "NSDictionary.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

class QMimeData;

// The forms data takes when dragged between the program's windows and from
// other programs, and how each is written and read. Only these forms are
// decoded; anything else a drag offers is left alone.
namespace DragForms {

// A palette item of the element well: a 4-byte little-endian int32.
inline constexpr const char* kElementForm = "Panelora.CSElement";
// Pages dragged in the page pane: the document's identity (16 bytes, RFC
// 4122 order), a count, then each page index, both 32-bit little-endian.
// Only the document they came from takes them.
inline constexpr const char* kPageNumbersForm = "Panelora.CSPageNumbers";
// A page template: its dictionary as property-list text, as a template file holds it.
inline constexpr const char* kPageTemplateForm = "Panelora.CSPageTemplate";
// Files: QMimeData's "text/uri-list".
inline constexpr const char* kFileListForm = "text/uri-list";

// Template text above this size is refused unread.
inline constexpr qsizetype kMaxTemplateBytes = 4 * 1024 * 1024;

// Page numbers beyond this many are refused unread.
inline constexpr int kMaxPageNumbers = 1 << 20;

// Palette items: 0 panel, 1 caption, 2 lettering, 3 extend, 10 + kind a
// balloon of that kind (0 speech … 11 TV).
inline constexpr int kPanelItem = 0;
inline constexpr int kCaptionItem = 1;
inline constexpr int kLetteringItem = 2;
inline constexpr int kExtendItem = 3;
inline constexpr int kFirstBalloonItem = 10;
inline constexpr int kLastBalloonItem = 21;

// The forms the page view takes; page numbers belong to the page pane.
enum class Kind { None, Files, PaletteItem, PageTemplate };

// The form the view takes from this data: local files named as pictures
// first, then a palette item, then a template.
Kind kindOf(const QMimeData& data);

bool isPaletteItem(std::int32_t item);
QByteArray encodePaletteItem(std::int32_t item);
// Empty unless the payload is exactly 4 bytes naming a palette item.
std::optional<std::int32_t> decodePaletteItem(const QByteArray& payload);
// A new drag payload holding the item (the caller owns it).
QMimeData* paletteItemMimeData(std::int32_t item);
// The palette item the data carries, if it carries a valid one.
std::optional<std::int32_t> paletteItemOf(const QMimeData* data);

QByteArray encodePageNumbers(const QUuid& document, const QList<int>& indices);
// The indices, in their order, when the payload is exactly the identity of
// document (not null), a count from 1 to kMaxPageNumbers and that many
// indices, each within 0..pageCount − 1 and none twice; empty otherwise.
std::optional<QList<int>> decodePageNumbers(const QByteArray& payload, const QUuid& document, int pageCount);
bool hasPageNumbers(const QMimeData& data);
// The page numbers the data carries for this document, as decodePageNumbers.
std::optional<QList<int>> pageNumbersOf(const QMimeData* data, const QUuid& document, int pageCount);

QByteArray encodePageTemplate(const NSDictionary& pageTemplate);
// Null for text over kMaxTemplateBytes or text that does not parse.
RefPtr<NSDictionary> decodePageTemplate(const QByteArray& payload);

// The dropped files worth opening: local file URLs only, symbolic links
// resolved (loops and missing targets skipped), regular files only, so a
// FIFO or a device under a picture's name is never opened.
QStringList localRegularFiles(const QList<QUrl>& urls);

// The whole of a drag's payload, copied out while the drag still lives.
struct Payload
{
    Kind kind = Kind::None;
    QList<QUrl> urls;
    QByteArray bytes;
};
Payload copyPayload(const QMimeData& data);

} // namespace DragForms
