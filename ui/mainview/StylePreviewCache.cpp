/*
 * Keeps, for each style kind, a list of keys and one picture per key, built on the first keys or
 * preview call for that kind and held in m_kinds until a change drops or redraws it. Pictures come
 * from the injected renderer, which gets an empty name for the default, and are scaled to kSide
 * square. setStylesheet and stylesChanged discard whole kinds, while styleChanged redraws just one
 * picture that is already cached.
 */
#include "StylePreviewCache.h"

#include "CSStylesheet.h"
#include "Resources.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>

namespace {

// The wait cursor for as long as a kind's pictures are being drawn.
class WaitCursor
{
public:
    WaitCursor()
    {
        // Without a GUI application, as under a plain core application, no override cursor is set
        // and m_shown tells the destructor not to restore one.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            m_shown = false;
    }
    ~WaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown = true;
};

} // namespace

const QString& StylePreviewCache::defaultKey()
{
    // The leading blank makes this key sort before any name that starts with a letter.
    static const QString key = QStringLiteral(" Default");
    return key;
}

StylePreviewCache::StylePreviewCache(Renderer renderer)
    : m_renderer(std::move(renderer))
{
}

void StylePreviewCache::setStylesheet(const CSStylesheet* stylesheet)
{
    m_stylesheet = stylesheet;
    clear();
}

QString StylePreviewCache::keyFor(const QString& name)
{
    // The untranslated and the localised default name fold into one key, so either finds the same
    // picture.
    if (name.isEmpty() || name == QLatin1String("Default") || name == localizedString(u"Default"_key))
        return defaultKey();
    return name;
}

QString StylePreviewCache::previewName(const QString& kind, const QString& name)
{
    return keyFor(name) == defaultKey() ? kind + QStringLiteral(": ") : kind + QStringLiteral(": ") + name;
}

QImage StylePreviewCache::render(const QString& kind, const QString& key) const
{
    if (!m_renderer)
        return QImage();
    QImage picture = m_renderer(kind, key == defaultKey() ? QString() : key);
    // Aspect ratio is kept: an 88 × 88 picture becomes 44 × 44, an 88 × 44 one becomes 44 × 22.
    if (!picture.isNull() && picture.size() != QSize(kSide, kSide))
        picture = picture.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

StylePreviewCache::KindPreviews& StylePreviewCache::build(const QString& kind)
{
    auto found = m_kinds.find(kind);
    if (found != m_kinds.end())
        return *found;

    WaitCursor wait;
    KindPreviews previews;
    QStringList names = m_stylesheet ? m_stylesheet->styleNames(kind) : QStringList();
    std::sort(names.begin(), names.end());
    previews.keys.append(defaultKey());
    // A stored name that keyFor folds into the default is dropped here, so the default key appears
    // once, first.
    for (const QString& name : names) {
        if (keyFor(name) != defaultKey())
            previews.keys.append(name);
    }
    for (const QString& key : previews.keys)
        previews.pictures.insert(key, render(kind, key));
    // The returned reference points into m_kinds and stays valid only until the hash is next
    // changed.
    return *m_kinds.insert(kind, std::move(previews));
}

QStringList StylePreviewCache::keys(const QString& kind)
{
    return build(kind).keys;
}

QImage StylePreviewCache::preview(const QString& kind, const QString& name)
{
    return build(kind).pictures.value(keyFor(name));
}

void StylePreviewCache::styleChanged(const QString& kind, const QString& name)
{
    auto found = m_kinds.find(kind);
    if (found == m_kinds.end())
        return;
    const QString key = keyFor(name);
    // Only a key already drawn is redrawn; a new name needs stylesChanged, since the key list
    // itself would change.
    if (found->pictures.contains(key))
        found->pictures.insert(key, render(kind, key));
}

void StylePreviewCache::stylesChanged(const QString& kind)
{
    m_kinds.remove(kind);
}

void StylePreviewCache::clear()
{
    m_kinds.clear();
}
