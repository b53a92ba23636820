/*
 * Reads and writes the drag forms: a palette item as a 4-byte little-endian int, page numbers as a
 * document identity followed by a count and indices, a page template as property-list text, and
 * dropped file URLs narrowed to regular local files. Each decoder checks size, range and identity
 * before using the data, and returns empty or null on any mismatch. kindOf picks the single form
 * the page view takes. copyPayload copies only that form's data out, so it can still be used after
 * the drag's mime data is gone.
 */
#include "DragForms.h"

#include "PAImage.h"
#include "PropertyList.h"

#include <QFileInfo>
#include <QMimeData>
#include <QtEndian>

#include <unordered_set>

namespace DragForms {

Kind kindOf(const QMimeData& data)
{
    // Only pictures: other files (a comic document above all) are left to
    // the window, which opens them.
    const QList<QUrl> urls = data.hasUrls() ? data.urls() : QList<QUrl>();
    // One supported local picture among the URLs is enough; a palette item or template offered in
    // the same drag is then ignored.
    for (const QUrl& url : urls)
        if (url.isLocalFile() && PAImage::isSupportedPictureFile(url.toLocalFile()))
            return Kind::Files;
    if (data.hasFormat(QString::fromLatin1(kElementForm)))
        return Kind::PaletteItem;
    if (data.hasFormat(QString::fromLatin1(kPageTemplateForm)))
        return Kind::PageTemplate;
    return Kind::None;
}

bool isPaletteItem(std::int32_t item)
{
    // Two ranges, 0..3 and 10..21; the values 4..9 name no item.
    return (item >= kPanelItem && item <= kExtendItem) || (item >= kFirstBalloonItem && item <= kLastBalloonItem);
}

QByteArray encodePaletteItem(std::int32_t item)
{
    QByteArray bytes(4, Qt::Uninitialized);
    // Written little-endian whatever the host, so decodePaletteItem reads back the same value.
    qToLittleEndian<std::int32_t>(item, bytes.data());
    return bytes;
}

std::optional<std::int32_t> decodePaletteItem(const QByteArray& payload)
{
    // Any other length is refused before reading, which keeps the 4-byte read below in bounds.
    if (payload.size() != 4)
        return std::nullopt;
    const auto item = qFromLittleEndian<std::int32_t>(payload.constData());
    if (!isPaletteItem(item))
        return std::nullopt;
    return item;
}

QMimeData* paletteItemMimeData(std::int32_t item)
{
    // Returned raw; the caller takes ownership.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kElementForm), encodePaletteItem(item));
    return data;
}

std::optional<std::int32_t> paletteItemOf(const QMimeData* data)
{
    const QString form = QString::fromLatin1(kElementForm);
    if (!data || !data->hasFormat(form))
        return std::nullopt;
    return decodePaletteItem(data->data(form));
}

namespace {

constexpr qsizetype kIdentityBytes = 16;
constexpr qsizetype kPageNumbersHeader = kIdentityBytes + 4;

} // namespace

QByteArray encodePageNumbers(const QUuid& document, const QList<int>& indices)
{
    // The 16 identity bytes come first, then the buffer grows to header plus 4 bytes per index,
    // every byte filled below; 3 indices give 16 + 4 + 12 = 32 bytes.
    QByteArray bytes = document.toRfc4122();
    bytes.resize(kPageNumbersHeader + 4 * indices.size());
    char* out = bytes.data() + kIdentityBytes;
    qToLittleEndian<std::uint32_t>(std::uint32_t(indices.size()), out);
    out += 4;
    for (const int index : indices) {
        qToLittleEndian<std::int32_t>(index, out);
        out += 4;
    }
    return bytes;
}

std::optional<QList<int>> decodePageNumbers(const QByteArray& payload, const QUuid& document, int pageCount)
{
    if (document.isNull() || payload.size() < kPageNumbersHeader)
        return std::nullopt;
    // Pages dragged from another document carry another identity and are refused here.
    if (QUuid::fromRfc4122(QByteArrayView(payload.constData(), kIdentityBytes)) != document)
        return std::nullopt;
    const auto count = qFromLittleEndian<std::uint32_t>(payload.constData() + kIdentityBytes);
    // Compared as 64-bit sizes: a count near 2^32 must not wrap the product.
    if (count == 0 || count > std::uint32_t(kMaxPageNumbers)
        || std::int64_t(payload.size()) != std::int64_t(kPageNumbersHeader) + 4 * std::int64_t(count))
        return std::nullopt;
    QList<int> indices;
    indices.reserve(qsizetype(count));
    std::unordered_set<int> seen;
    const char* in = payload.constData() + kPageNumbersHeader;
    for (std::uint32_t i = 0; i < count; ++i, in += 4) {
        const auto index = qFromLittleEndian<std::int32_t>(in);
        // One index out of range or repeated rejects the whole payload, not just that index.
        if (index < 0 || index >= pageCount || !seen.insert(index).second)
            return std::nullopt;
        indices.append(index);
    }
    return indices;
}

bool hasPageNumbers(const QMimeData& data)
{
    return data.hasFormat(QString::fromLatin1(kPageNumbersForm));
}

std::optional<QList<int>> pageNumbersOf(const QMimeData* data, const QUuid& document, int pageCount)
{
    if (!data || !hasPageNumbers(*data))
        return std::nullopt;
    return decodePageNumbers(data->data(QString::fromLatin1(kPageNumbersForm)), document, pageCount);
}

QByteArray encodePageTemplate(const NSDictionary& pageTemplate)
{
    return PropertyList::propertyListText(&pageTemplate);
}

RefPtr<NSDictionary> decodePageTemplate(const QByteArray& payload)
{
    // The size is checked before parsing, so oversized text never reaches the parser.
    if (payload.isEmpty() || payload.size() > kMaxTemplateBytes)
        return nullptr;
    return RefPtr<NSDictionary>(PropertyList::propertyListFromText(payload));
}

QStringList localRegularFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo link(url.toLocalFile());
        // Empty for a missing target and for a loop of links.
        const QString target = link.canonicalFilePath();
        if (target.isEmpty())
            continue;
        const QFileInfo file(target);
        // Tested on the resolved target: directories, FIFOs and devices fail isFile.
        if (!file.isFile() || file.isSymLink())
            continue;
        files.append(target);
    }
    return files;
}

Payload copyPayload(const QMimeData& data)
{
    Payload payload;
    // The kind decides which single form is copied; None copies nothing.
    payload.kind = kindOf(data);
    switch (payload.kind) {
    case Kind::Files: payload.urls = data.urls(); break;
    case Kind::PaletteItem: payload.bytes = data.data(QString::fromLatin1(kElementForm)); break;
    case Kind::PageTemplate: payload.bytes = data.data(QString::fromLatin1(kPageTemplateForm)); break;
    case Kind::None: break;
    }
    return payload;
}

} // namespace DragForms
