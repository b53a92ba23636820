// The six interface languages: chosen by "language.txt", read from a resource
// root anywhere, with Qt's own dialogs in the same language.

#include "ResourceCatalogue.h"

#include "InterfaceFonts.h"
#include "Resources.h"
#include "StartupResources.h"
#include "StringTable.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Resets the resource root before reading it, so the copy below and each check start from the
// built tree whatever an earlier test set.
QString builtRoot()
{
    setResourceRoot(QString());
    return resourceRoot();
}

// Walks every file below from, subfolders included, and recreates its path relative to from under
// to; both are expected to end in a slash. QFile::copy does not overwrite, so a file already in
// the copy is left as it is.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
}

// A copy of the built resource root under a path with blanks and letters
// beyond ASCII, made once.
QString copiedRoot()
{
    // The lambda runs once per test process, so every test shares this copy and whatever
    // language.txt was last written into it.
    static const QString root = [] {
        const QString copy = TestEnvironment::makeTempFolder("resource copy") + QStringLiteral("/Ressourcen für Überall/");
        copyFolder(builtRoot(), copy);
        return copy;
    }();
    return root;
}

// One row per language: the code written to language.txt, the folder it must select, the start of
// Qt's locale name, and two expected translations.
struct LanguageCase
{
    const char* code;
    const char* folder;
    const char* qtLocale;
    const char16_t* save;  // the text of "ToolbarSave"
    const char16_t* no;    // Qt's "&No"
};

class LanguageChoice : public ::testing::TestWithParam<LanguageCase>
{
protected:
    // Undoes each case's choice: Qt goes back to English, the root back to the built tree, then
    // resources are read again.
    void TearDown() override
    {
        installQtTranslations(InterfaceLanguage::english());
        setResourceRoot(QString());
        initializeResources();
    }
};

} // namespace

TEST_P(LanguageChoice, LanguageFileGivesThatLanguageAndQtsDialogsSpeakIt)
{
    const LanguageCase& c = GetParam();
    const QString root = copiedRoot();
    // The file is written before the root is set and resources initialised, so initializeResources
    // finds the choice.
    writeFile(root + "language.txt", c.code);
    setResourceRoot(root);
    initializeResources();
    EXPECT_EQ(interfaceLanguage().code, QLatin1String(c.code));
    EXPECT_EQ(languageFolder(), root + QLatin1String(c.folder) + u'/');
    EXPECT_EQ(localizedString(u"ToolbarSave"_key), QString::fromUtf16(c.save));
    // An empty result means the string files raised no complaint; the call is repeated only to
    // print its text on failure.
    EXPECT_TRUE(checkStringFiles().isEmpty()) << checkStringFiles().toStdString();
    EXPECT_EQ(localizedResourcePath(u"Help/index.html"_loc), root + QLatin1String(c.folder) + QStringLiteral("/Help/index.html"));

    EXPECT_TRUE(installQtTranslations(interfaceLanguage()));
    // Only the language part is compared, so German passes with de_DE or de_AT alike.
    EXPECT_EQ(QLocale().name().left(2), QLatin1String(c.qtLocale));
    // A text from Qt's own catalogue rather than the program's string table, so this passes only
    // when installQtTranslations loaded Qt's translation.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), QString::fromUtf16(c.no));
}

// The name generator appends each case's code, so a failing run reads as .../DEU and so on.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageChoice,
                         ::testing::Values(LanguageCase{"ENU", "English", "en", u"Save", u"&No"},
                                           LanguageCase{"DEU", "German", "de", u"Sichern", u"&Nein"},
                                           LanguageCase{"ESP", "Spanish", "es", u"Guardar", u"&No"},
                                           LanguageCase{"FRA", "French", "fr", u"Enregistrer", u"&Non"},
                                           LanguageCase{"ITA", "Italian", "it", u"Salva", u"&No"},
                                           LanguageCase{"NLD", "Dutch", "nl", u"Bewaren", u"&Nee"}),
                         [](const auto& info) { return std::string(info.param.code); });

TEST(LanguageChoice, AnyLanguageFileGivesOneOfTheSix)
{
    const QString root = copiedRoot();
    // None of these is a clean code: a full name, a lowercase two-letter code, nothing, 5000 bytes
    // of 0xFF, three NULs, a code with a line ending and a lowercase code. Every one must still
    // end in one of the six folders with a full string table.
    for (const QByteArray& content : {QByteArray("DEUTSCH"), QByteArray("de"), QByteArray(""), QByteArray(5000, '\xFF'),
                                      QByteArray("\0\0\0", 3), QByteArray("NLD\r\n"), QByteArray("enu")}) {
        writeFile(root + "language.txt", content);
        setResourceRoot(root);
        initializeResources();
        // The content is printed in hex because most of these bytes do not print.
        EXPECT_TRUE(languageFolderNames().contains(interfaceLanguage().folderName)) << content.toHex().toStdString();
        EXPECT_GT(stringTable().count(), 300);
    }
    // Removes the choice from the shared copy and returns to the built root, so tests that run
    // later see neither.
    QFile::remove(root + "language.txt");
    setResourceRoot(QString());
    initializeResources();
}

TEST(LanguageChoice, AMissingQtTranslationLeavesQtInEnglish)
{
    InterfaceLanguage german;
    ASSERT_TRUE(InterfaceLanguage::fromCode("DEU", german));
    // German is installed first, so the switch back to English has a translation to take out.
    ASSERT_TRUE(installQtTranslations(german));
    ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), u"&Nein");
    // Back to English: the German translation is taken out again.
    EXPECT_TRUE(installQtTranslations(InterfaceLanguage::english()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), u"&No");
}

class LanguageFolder : public ::testing::TestWithParam<const char*>
{
};

TEST_P(LanguageFolder, AboutTextAndHintsDecode)
{
    const QString folder = builtRoot() + QLatin1String(GetParam()) + u'/';
    const QByteArray aboutBytes = readFile(folder + "about.txt");
    // The checks below decode the file as UTF-16 little endian, so they mean something only once
    // the mark is there.
    ASSERT_TRUE(aboutBytes.startsWith("\xFF\xFE")) << "about.txt is UTF-16 LE with a byte-order mark";
    const QString about = StringTable::decodeUtf16WithByteOrderMark(aboutBytes);
    for (const char* notice : {"Qt", "Anti-Grain Geometry", "TinyXML", "Comic Neue", "DejaVu"})
        EXPECT_TRUE(about.contains(QLatin1String(notice))) << notice;
    EXPECT_TRUE(about.contains(u'\t'));
    // A replacement character would mean some bytes did not decode.
    EXPECT_FALSE(about.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(readFile(folder + "Localizable.strings").startsWith("\xFF\xFE"));
    EXPECT_FALSE(QFile::exists(folder + "Localizable.strings.utf8")) << "the sources do not ship";

    for (const char* hint : {"cell-hint.html", "multi-hint.html", "no-video.html", "library-hint.html"}) {
        const QByteArray bytes = readFile(folder + hint);
        const QString text = QString::fromUtf8(bytes);
        EXPECT_TRUE(text.contains("<p>")) << hint;
        // Re-encoding gives back the same bytes only when they were valid UTF-8, since invalid
        // sequences decode to replacement characters.
        EXPECT_EQ(text.toUtf8(), bytes) << hint << " is UTF-8";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageFolder,
                         ::testing::Values("English", "German", "Spanish", "French", "Italian", "Dutch"));

TEST(InterfaceFonts, TheShippedFontsRegisterAndAnEmptyFolderFails)
{
    // failure holds the text of a problem and is empty on success, as both halves of this test
    // read it.
    const InterfaceFonts fonts = InterfaceFonts::registerFolder(builtRoot() + QStringLiteral("Fonts"));
    EXPECT_TRUE(fonts.failure.isEmpty()) << fonts.failure.toStdString();
    EXPECT_TRUE(fonts.families.contains(QStringLiteral("Comic Neue"))) << fonts.families.join(", ").toStdString();

    const QString empty = TestEnvironment::makeTempFolder("no fonts");
    // A folder whose only .ttf is not a font: no family may register, and the failure must be
    // reported.
    writeFile(empty + "/broken.ttf", "not a font");
    const InterfaceFonts none = InterfaceFonts::registerFolder(empty);
    EXPECT_TRUE(none.families.isEmpty());
    EXPECT_TRUE(none.failure.contains(QStringLiteral("no fonts"))) << none.failure.toStdString();
}
