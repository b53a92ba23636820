#include "DragForms.h"

#include "PropertyList.h"

#include <QFileInfo>
#include <QMimeData>
#include <QtEndian>

namespace DragForms {

Kind kindOf(const QMimeData& data)
{
    if (data.hasUrls())
        return Kind::Files;
    if (data.hasFormat(QString::fromLatin1(kElementForm)))
        return Kind::PaletteItem;
    if (data.hasFormat(QString::fromLatin1(kPageTemplateForm)))
        return Kind::PageTemplate;
    return Kind::None;
}

QByteArray encodePaletteItem(std::int32_t item)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian<std::int32_t>(item, bytes.data());
    return bytes;
}

std::optional<std::int32_t> decodePaletteItem(const QByteArray& payload)
{
    if (payload.size() != 4)
        return std::nullopt;
    return qFromLittleEndian<std::int32_t>(payload.constData());
}

QByteArray encodePageTemplate(const NSDictionary& pageTemplate)
{
    return PropertyList::propertyListText(&pageTemplate);
}

RefPtr<NSDictionary> decodePageTemplate(const QByteArray& payload)
{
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
        if (!file.isFile() || file.isSymLink())
            continue;
        files.append(target);
    }
    return files;
}

Payload copyPayload(const QMimeData& data)
{
    Payload payload;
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
