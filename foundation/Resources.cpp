/*
 * Locates resource files and interface texts under one resource root, keeping the root, the chosen
 * language, the string tables and their caches in a single lazily built state. resourceRoot and
 * interfaceLanguage fill themselves on first use; initializeResources chooses the language again
 * and reads that language's string files, and setResourceRoot empties the state so that later
 * calls rebuild it against the new root. File lookups search the chosen language's folder, then
 * English, then the root itself; missing names are warned about once, and texts are cached by the
 * address of their key's literal.
 */
#include "Resources.h"

#include "Preferences.h"
#include "StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <vector>

namespace {

struct ResourceState
{
    QString root;
    bool languageChosen = false;
    InterfaceLanguage language;
    StringTable strings;
    // Keys already warned about, so a missing text is reported once.
    QSet<QString> warnedKeys;
    // Files of the language folders already warned about, likewise.
    QSet<QString> warnedFiles;
    // Texts by the address of their key's literal: a lookup hashes a pointer,
    // not the key's characters. Filled on first use, emptied with the table.
    QHash<const char16_t*, QString> byLiteral;
    // Every language's table, read on first need.
    bool everyLanguageRead = false;
    std::vector<StringTable> everyLanguage;
    QHash<const char16_t*, QStringList> everyLanguageByLiteral;
};

ResourceState& state()
{
    // Built on first call and shared by the functions here.
    static ResourceState s;
    return s;
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object the path comes from the Linux /proc link to the running
    // executable; section drops its last component, leaving the folder.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

QString relative(const QString& name, const QString& subFolder)
{
    return subFolder.isEmpty() ? name : withSlash(subFolder) + name;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString resourceRoot()
{
    ResourceState& s = state();
    if (s.root.isEmpty())
        s.root = withSlash(programFolder()) + QStringLiteral("Resources/");
    return s.root;
}

void setResourceRoot(const QString& folder)
{
    ResourceState& s = state();
    // An empty folder clears the root, so the next resourceRoot call derives the default again.
    s.root = folder.isEmpty() ? QString() : withSlash(folder);
    s.languageChosen = false;
    s.strings.clear();
    s.warnedKeys.clear();
    s.warnedFiles.clear();
    s.byLiteral.clear();
    s.everyLanguageRead = false;
    s.everyLanguage.clear();
    s.everyLanguageByLiteral.clear();
}

const InterfaceLanguage& interfaceLanguage()
{
    ResourceState& s = state();
    if (!s.languageChosen) {
        s.language = InterfaceLanguage::choose(resourceRoot(), InterfaceLanguage::localeLanguageNumber());
        s.languageChosen = true;
    }
    return s.language;
}

void initializeResources()
{
    ResourceState& s = state();
    // Clearing the flag makes the next call choose again, reading language.txt and the locale
    // afresh.
    s.languageChosen = false;
    interfaceLanguage();
    s.strings.clear();
    s.warnedKeys.clear();
    s.warnedFiles.clear();
    s.byLiteral.clear();
    const QString strings = localizedResourcePath(u"Localizable.strings"_loc);
    // Both files feed the same table; a missing one is skipped here, after localizedResourcePath
    // has already warned about it.
    if (!strings.isEmpty())
        s.strings.readLocalizableStrings(readFile(strings));
    const QString xml = localizedResourcePath(u"strings.xml"_loc);
    if (!xml.isEmpty())
        s.strings.readStringsXml(readFile(xml));
}

QString resourcePath(const QString& name, const QString& subFolder)
{
    return resourceRoot() + relative(name, subFolder);
}

QString languageFolder()
{
    return resourceRoot() + interfaceLanguage().folderName + u'/';
}

QString englishFolder()
{
    return resourceRoot() + QStringLiteral("English/");
}

QString localizedResourcePath(LocalizedName name)
{
    const QString rel = name.toString();
    QStringList candidates{languageFolder() + rel};
    // When the language is English the two folders are the same, so the second check is left out.
    if (languageFolder() != englishFolder())
        candidates << englishFolder() + rel;
    candidates << resourceRoot() + rel;
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // Callers go on without the file (an empty about text, no page types),
    // so a damaged resource root would otherwise pass unnoticed.
    if (ResourceState& s = state(); !s.warnedFiles.contains(rel)) {
        s.warnedFiles.insert(rel);
        qWarning("The resource file \"%s\" is missing from the language folders of %s", qPrintable(rel),
                 qPrintable(resourceRoot()));
    }
    return QString();
}

QString localizedString(StringKey key)
{
    ResourceState& s = state();
    const char16_t* literal = key.view().data();
    // The cache is keyed by pointer, so equal keys written as different literals get separate
    // entries holding the same text.
    if (const auto cached = s.byLiteral.constFind(literal); cached != s.byLiteral.constEnd())
        return *cached;
    const QString keyText = key.toString();
    const QString* text = s.strings.find(keyText);
    if (text && !text->isEmpty()) {
        s.byLiteral.insert(literal, *text);
        return *text;
    }
    // An empty or absent text returns the key itself and is not cached, so later calls search the
    // table again but warn only once.
    if (!s.warnedKeys.contains(keyText)) {
        s.warnedKeys.insert(keyText);
        qWarning("No text for the key \"%s\" in the interface language", qPrintable(keyText));
    }
    return keyText;
}

QStringList localizedStringInEveryLanguage(StringKey key)
{
    ResourceState& s = state();
    if (!s.everyLanguageRead) {
        s.everyLanguageRead = true;
        // English comes first, so its text leads the list; folders that do not exist are skipped,
        // and a missing file reads as empty.
        for (const int number : {9, 7, 10, 12, 16, 19}) {
            const QString folder = resourceRoot() + InterfaceLanguage::fromNumber(number).folderName + u'/';
            if (!QFileInfo(folder).isDir())
                continue;
            StringTable table;
            table.readLocalizableStrings(readFile(folder + QStringLiteral("Localizable.strings")));
            table.readStringsXml(readFile(folder + QStringLiteral("strings.xml")));
            s.everyLanguage.push_back(std::move(table));
        }
    }
    const char16_t* literal = key.view().data();
    if (const auto cached = s.everyLanguageByLiteral.constFind(literal); cached != s.everyLanguageByLiteral.constEnd())
        return *cached;
    QStringList texts;
    const QString keyText = key.toString();
    for (const StringTable& table : s.everyLanguage) {
        if (table.contains(keyText)) {
            const QString text = table.localizedString(keyText);
            // A text shared by several languages appears once; a key that no table holds gives an
            // empty list, which is cached as well.
            if (!texts.contains(text))
                texts.append(text);
        }
    }
    s.everyLanguageByLiteral.insert(literal, texts);
    return texts;
}

// Walks the text once: "%s", "%@" and "%d" take the arguments in turn, "%1" to "%9" take one by
// position without moving that turn, "%%" writes a percent sign, and any other percent, including
// a final one, stays as written. With arguments "a" and "b", "%2 of %s, 100%%" gives "b of a,
// 100%"; an index past the list writes nothing.
QString substituteArguments(QStringView text, const QStringList& arguments)
{
    QString result;
    result.reserve(text.size());
    qsizetype next = 0;
    auto take = [&](qsizetype index) {
        if (index >= 0 && index < arguments.size())
            result += arguments[index];
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar after = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c != u'%' || after.isNull()) {
            result += c;
        } else if (after == u'%') {
            result += u'%';
            ++i;
        } else if (after == u's' || after == u'@' || after == u'd') {
            take(next++);
            ++i;
        } else if (after >= u'1' && after <= u'9') {
            take(after.unicode() - u'1');
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

StringTable& stringTable()
{
    return state().strings;
}

QString documentsFolder(const QString& subFolder)
{
    QString folder = withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        + QStringLiteral("Panelora/");
    if (!subFolder.isEmpty())
        folder += withSlash(subFolder);
    // Creates the folder and any missing parents on every call before returning it.
    QDir().mkpath(folder);
    return folder;
}

QString documentsFile(const QString& name)
{
    return documentsFolder() + name;
}

QString customPictureAlbum()
{
    const QString machine = machinePrefString(QStringLiteral("CustomPhotoAlbum"));
    // The machine-wide album wins when it names an existing folder of more than one character;
    // otherwise the user's own is used if it is a folder.
    if (machine.size() > 1 && QFileInfo(machine).isDir())
        return machine;
    const QString user = prefString(QStringLiteral("CustomPhotoAlbum"));
    if (!user.isEmpty() && QFileInfo(user).isDir())
        return user;
    return QString();
}

QString pictureAlbum()
{
    const QString custom = customPictureAlbum();
    if (!custom.isEmpty())
        return custom;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Without a custom album the standard Pictures location is used, and it is created if needed.
    QDir().mkpath(pictures);
    return pictures;
}
