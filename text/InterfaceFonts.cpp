/*
 * Registers every TrueType and OpenType file in a folder with Qt's application font database and
 * collects the family names they provide, each name once, in file-name order. A failure message is
 * set only when no family at all was registered.
 */
#include "InterfaceFonts.h"

#include "StartupResources.h"

#include <QDir>
#include <QFontDatabase>

InterfaceFonts InterfaceFonts::registerFolder(const QString& folder)
{
    InterfaceFonts fonts;
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.TTF"),
                                             QStringLiteral("*.OTF")},
                                            QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        // A file Qt cannot load is skipped without affecting the others.
        if (id < 0)
            continue;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            if (!fonts.families.contains(family))
                fonts.families.append(family);
        }
    }
    if (fonts.families.isEmpty())
        fonts.failure = startupFailureMessage(folder, QStringLiteral("no font in it can be used"));
    return fonts;
}
