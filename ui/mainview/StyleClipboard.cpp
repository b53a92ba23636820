/*
 * Moves one named style between a stylesheet and the clipboard. copyStyle archives the style's
 * sheet into bytes, and writeTo stores the kind, name, display name, document id and bytes as
 * separate mime entries. readFrom checks those entries and reads them back, and stylesheetFrom
 * unarchives the bytes into a CSStylesheet. conflictProposal uses nextStyleName to pick a free
 * name when a pasted style would clash with an existing one.
 */
#include "StyleClipboard.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "CSElement.h"
#include "CSStylesheet.h"
#include "ModelArchiveClasses.h"
#include "Resources.h"
#include "StyleKeys.h"

#include <QMimeData>

#include <limits>

namespace {

// The clipboard's entry names; other running copies of the program read them.
const QString kTypeFormat = QStringLiteral("PAStyleTypePboardType");
const QString kNameFormat = QStringLiteral("$styleName");
const QString kDisplayNameFormat = QStringLiteral("$displayName");
const QString kDataFormat = QStringLiteral("PAStyleDataPboardType");
const QString kDocumentFormat = QStringLiteral("PADocumentPboardType");

QString textEntry(const QMimeData& mime, const QString& format)
{
    const QByteArray bytes = mime.data(format);
    // Names are short; a huge entry is not one of ours.
    if (bytes.size() > 4096)
        return QString();
    return QString::fromUtf8(bytes);
}

} // namespace

namespace StyleClipboard {

QString nextStyleName(const QString& name)
{
    // Only the part after the last space can count as a number, and a trailing space leaves
    // nothing to count.
    const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
    if (blank >= 0 && blank + 1 < name.size()) {
        const QStringView digits = QStringView(name).mid(blank + 1);
        bool allDigits = true;
        for (QChar c : digits)
            allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        bool ok = false;
        const qlonglong number = allDigits ? digits.toLongLong(&ok) : 0;
        // Zero, values too large to parse and the maximum fall through to appending: "Title 2"
        // gives "Title 3", "Title 0" gives "Title 0 2", and "Title" gives "Title 2".
        if (ok && number > 0 && number < std::numeric_limits<qlonglong>::max())
            return name.left(blank + 1) + QString::number(number + 1);
    }
    return name + QStringLiteral(" 2");
}

std::optional<QString> conflictProposal(const CSStylesheet& root, const QString& kind, const QString& name,
                                        const QString& defaultName, const QString& newStyleName)
{
    // The default name is always treated as taken, so a style under it is renamed starting from
    // newStyleName.
    const bool isDefault = name == defaultName;
    if (!isDefault && !root.styleExists(kind, name))
        return std::nullopt;
    QString proposal = isDefault ? newStyleName : name;
    // Bounded: a stylesheet holds finitely many names.
    for (int guard = 0; guard < 100000 && (root.styleExists(kind, proposal) || proposal == defaultName); ++guard)
        proposal = nextStyleName(proposal);
    return proposal;
}

std::optional<CopiedStyle> copyStyle(const CSStylesheet& root, const QString& kind, const QString& name)
{
    const std::optional<StyleKind> styleKind = StyleKeys::kindForPrefix(kind);
    if (!styleKind)
        return std::nullopt;

    const CSStylesheet* style = root.styleFor(kind, name);
    RefPtr<CSStylesheet> defaults;
    // A result equal to &root means root's own values stand for the style, so only this kind's
    // keys are copied into a fresh sheet, and root's other settings are not archived.
    if (style == &root) {
        defaults = CSStylesheet::emptyStylesheet();
        defaults->setNotificationsEnabled(false);
        for (const StyleKey& key : StyleKeys::keysOf(*styleKind)) {
            // Keys that root holds no value for stay unset in the copy.
            if (const NSObject* value = root.valueForKey(key.key))
                defaults->setObjectForKey(*value, key.key);
        }
        style = defaults.get();
    }

    // defaults keeps the temporary sheet alive until writeObject has archived it.
    ArchiveWriter writer;
    writer.writeObject(style);
    CopiedStyle copied;
    copied.kind = kind;
    copied.name = name;
    // displayName and documentId keep their defaults here.
    copied.data = writer.data();
    return copied;
}

std::optional<CopiedStyle> copyStyleOf(const CSStylesheet& root, const CSElement& element)
{
    // An element with no style name is copied under the localized "Default" name.
    const QString name = element.styleName().isEmpty() ? localizedString(u"Default"_key) : element.styleName();
    return copyStyle(root, element.stylePrefix(), name);
}

void writeTo(QMimeData& mime, const CopiedStyle& style)
{
    mime.setData(kTypeFormat, style.kind.toUtf8());
    mime.setData(kNameFormat, style.name.toUtf8());
    mime.setData(kDisplayNameFormat, style.displayName.toUtf8());
    mime.setData(kDocumentFormat, style.documentId.toUtf8());
    mime.setData(kDataFormat, style.data);
}

std::optional<CopiedStyle> readFrom(const QMimeData& mime)
{
    // These three entries are required; the display-name and document entries are optional.
    if (!mime.hasFormat(kTypeFormat) || !mime.hasFormat(kNameFormat) || !mime.hasFormat(kDataFormat))
        return std::nullopt;
    CopiedStyle style;
    style.kind = textEntry(mime, kTypeFormat);
    style.name = textEntry(mime, kNameFormat);
    // An unknown kind or a blank name is rejected before the data entry is read.
    if (!StyleKeys::kindForPrefix(style.kind) || style.name.trimmed().isEmpty())
        return std::nullopt;
    style.data = mime.data(kDataFormat);
    // Empty data, or data over kMaxStyleBytes, is rejected.
    if (style.data.isEmpty() || style.data.size() > kMaxStyleBytes)
        return std::nullopt;
    style.displayName = textEntry(mime, kDisplayNameFormat);
    // Optional entries that are missing or over-long read as empty strings.
    style.documentId = textEntry(mime, kDocumentFormat);
    return style;
}

RefPtr<CSStylesheet> stylesheetFrom(const QByteArray& data)
{
    // The same limits as in readFrom apply, since the bytes need not come through readFrom.
    if (data.isEmpty() || data.size() > kMaxStyleBytes)
        return {};
    // The reader knows only registered classes; a style may be the first
    // thing the process reads.
    registerModelArchiveClasses();
    ArchiveReader reader(data);
    RefPtr<CSStylesheet> sheet(static_cast<CSStylesheet*>(reader.readObjectOfClass("CSStylesheet")));
    // A null object, a reader error or bytes left after the object each give an empty pointer.
    if (!sheet || reader.failed() || !reader.atEnd())
        return {};
    return sheet;
}

} // namespace StyleClipboard
