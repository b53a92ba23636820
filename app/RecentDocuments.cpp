/*
 * Keeps the recent-documents list in the user's native settings store, one string value per slot.
 * load reads and filters the slots, while add and remove rewrite the whole list through save.
 * Nothing is read or written while the preference store is detached.
 */
#include "RecentDocuments.h"

#include "Preferences.h"

#include <QFileInfo>
#include <QSettings>

namespace {

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oxlen"), QStringLiteral("Panelora"));
}

QString entryName(int index)
{
    // Slots are numbered from one: index 0 names File1.
    return QStringLiteral("File%1").arg(index + 1);
}

bool sameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so a missing file matches only by
    // identical text.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

void save(const QStringList& paths)
{
    if (isPreferenceStoreDetached())
        return;
    QSettings settings = store();
    settings.beginGroup(QStringLiteral("Recent File List"));
    // Slots past the end of the list are removed, so a shorter list does not leave stale entries
    // behind.
    for (int i = 0; i < RecentDocuments::kCount; ++i) {
        if (i < paths.size())
            settings.setValue(entryName(i), paths.at(i));
        else
            settings.remove(entryName(i));
    }
}

} // namespace

namespace RecentDocuments {

QStringList load()
{
    if (isPreferenceStoreDetached())
        return {};
    QSettings settings = store();
    settings.beginGroup(QStringLiteral("Recent File List"));
    QStringList paths;
    for (int i = 0; i < kCount; ++i) {
        const QVariant value = settings.value(entryName(i));
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString path = value.toString();
        // Values that are not strings, or are empty, relative or repeated, are skipped; later
        // entries move up to close the gap.
        if (!path.isEmpty() && QFileInfo(path).isAbsolute() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void add(const QString& path)
{
    QStringList paths = load();
    paths.erase(std::remove_if(paths.begin(), paths.end(), [&](const QString& entry) { return sameFile(entry, path); }),
                paths.end());
    paths.prepend(path);
    save(paths.mid(0, kCount));
}

void remove(const QString& path)
{
    QStringList paths = load();
    paths.removeAll(path);
    save(paths);
}

} // namespace RecentDocuments
