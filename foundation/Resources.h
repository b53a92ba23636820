#pragma once

#include "InterfaceLanguage.h"
#include "ResourceNames.h"

#include <QString>
#include <QStringList>

#include <concepts>

class StringTable;

// The resource root ("Resources" beside the program), the interface language
// and its string table, the user's documents folder and picture album.
// Paths use "/" and folders end with it.

// Chooses the language and loads its string table; called once at start-up.
// Tests and tools may call it again after setResourceRoot.
void initializeResources();

QString resourceRoot();
// Points the resource root elsewhere (tests, tools), or back beside the
// program when empty; resets the language and the string table until
// initializeResources runs again.
void setResourceRoot(const QString& folder);

// root + sub-folder/ + name; not tested for existence.
QString resourcePath(const QString& name, const QString& subFolder = QString());
// The first existing of the language folder, the English folder and the root
// (each + name, which may hold a sub-folder); empty when none exists.
QString localizedResourcePath(LocalizedName name);

const InterfaceLanguage& interfaceLanguage();
QString languageFolder();
QString englishFolder();

// The text of the key in the string table, or the key itself (and one
// warning per absent key).
QString localizedString(StringKey key);
StringTable& stringTable();

// The texts one key has in every language folder of the resource root (read
// once per root and kept), the English one first; languages without the key
// are left out.
QStringList localizedStringInEveryLanguage(StringKey key);

// Fills the placeholders of a localised text: "%s", "%@" and "%d" take the
// arguments in order, "%1" … "%9" by position, "%%" is "%"; nothing else is
// interpreted, and a placeholder without its argument gives nothing. The
// only way a translated text is formatted: translations never reach printf
// or QString::arg, so a wrong placeholder in one language cannot crash.
QString substituteArguments(QStringView text, const QStringList& arguments);

namespace LocalizedFormatDetail {
inline QString argument(const QString& text) { return text; }
inline QString argument(QStringView text) { return text.toString(); }
inline QString argument(const char16_t* text) { return QString::fromUtf16(text); }
inline QString argument(const char* text) { return QString::fromUtf8(text); }
template <std::integral Integer>
QString argument(Integer number) { return QString::number(number); }
} // namespace LocalizedFormatDetail

template <class... Arguments>
QString localizedFormat(StringKey key, const Arguments&... arguments)
{
    return substituteArguments(localizedString(key), QStringList{LocalizedFormatDetail::argument(arguments)...});
}

// The user's application folder in the documents folder (created when
// missing), or a sub-folder of it; ends with "/".
QString documentsFolder(const QString& subFolder = QString());
QString documentsFile(const QString& name);

// The custom album: the machine-wide "CustomPhotoAlbum" when longer than one
// character and an existing folder, else the user's when it names an existing
// folder; empty when neither.
QString customPictureAlbum();
// The custom album, or the user's pictures folder (created when missing).
QString pictureAlbum();
