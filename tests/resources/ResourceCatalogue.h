#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The names the program's sources ask the resource root for: every literal
// with a suffix of ResourceNames.h, found by reading the sources.
struct ResourceCatalogue
{
    // Suffix ("key", "pic", "btn", "snd", "loc") to the names, each once, sorted.
    QMap<QString, QStringList> names;
    // "file:line: text" of every place in ui/ and app/ that hands a string
    // literal to a widget text setter or a message box.
    QStringList literalTexts;

    // Reads the .cpp and .h files below the given folders of the source tree.
    static ResourceCatalogue scan(const QString& sourceRoot, const QStringList& folders);
    // What is not shipped in the built resource root: one line per missing
    // name or file, empty when everything is there.
    static QStringList missingKeys(const QStringList& keys, const QString& resourceRoot);
    static QStringList missingPictures(const QStringList& pictures, const QStringList& buttons, const QString& resourceRoot);
    static QStringList missingSounds(const QStringList& sounds, const QString& resourceRoot);
    static QStringList missingLocalizedFiles(const QStringList& files, const QString& resourceRoot);
};

// The program's source folders (tests/ and tools/ are not the program).
QStringList programSourceFolders();
// The six language folders, English first.
QStringList languageFolderNames();
