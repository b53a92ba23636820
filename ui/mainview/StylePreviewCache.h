#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class CSStylesheet;

// Small pictures of every style of a kind, for the style menus: per kind
// prefix, from a key to a 44 × 44 picture. The default style's key is
// " Default" (it sorts before every name), any other style's its name.
// A kind's pictures are made on its first lookup.
class StylePreviewCache
{
public:
    static constexpr int kSide = 44;
    static const QString& defaultKey();

    // Draws one preview: kind, and the style name (empty for the default).
    using Renderer = std::function<QImage(const QString& kind, const QString& name)>;

    explicit StylePreviewCache(Renderer renderer);

    // A replaced stylesheet empties the cache; null detaches.
    void setStylesheet(const CSStylesheet* stylesheet);

    // The key a style name is kept under: " Default" for an empty name or
    // the default's own name.
    static QString keyFor(const QString& name);
    // The picture's name: "Kind: " for the default, "Kind: Name" otherwise.
    static QString previewName(const QString& kind, const QString& name);

    // The kind's keys, " Default" first, then the names sorted.
    QStringList keys(const QString& kind);
    // Null for a style the stylesheet does not have.
    QImage preview(const QString& kind, const QString& name);

    // A style's values changed: its picture is drawn again.
    void styleChanged(const QString& kind, const QString& name);
    // A style of the kind was added or removed: the kind's list is made anew.
    void stylesChanged(const QString& kind);
    void clear();

private:
    struct KindPreviews
    {
        QStringList keys;
        QHash<QString, QImage> pictures;
    };
    KindPreviews& build(const QString& kind);
    QImage render(const QString& kind, const QString& key) const;

    Renderer m_renderer;
    const CSStylesheet* m_stylesheet = nullptr;
    QHash<QString, KindPreviews> m_kinds;
};
