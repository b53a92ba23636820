#pragma once

#include "CRefCountObject.h"
#include "NSDictionary.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

// The forms data takes when dragged between the program's windows and from
// other programs, and how each is written and read. Only these forms are
// decoded; anything else a drag offers is left alone.
namespace DragForms {

// A palette item of the element well: a 4-byte little-endian int32.
inline constexpr const char* kElementForm = "Panelora.CSElement";
// A page template: its dictionary as property-list text, as a template file holds it.
inline constexpr const char* kPageTemplateForm = "Panelora.CSPageTemplate";
// Files: QMimeData's "text/uri-list".
inline constexpr const char* kFileListForm = "text/uri-list";

// Template text above this size is refused unread.
inline constexpr qsizetype kMaxTemplateBytes = 4 * 1024 * 1024;

enum class Kind { None, Files, PaletteItem, PageTemplate };

// The form the view takes from this data: files first, then a palette
// item, then a template.
Kind kindOf(const QMimeData& data);

QByteArray encodePaletteItem(std::int32_t item);
// Empty unless the payload is exactly 4 bytes.
std::optional<std::int32_t> decodePaletteItem(const QByteArray& payload);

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
