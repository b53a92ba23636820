#include "InterfaceLanguage.h"
#include "Resources.h"
#include "StartupResources.h"
#include "StringTable.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

class ResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override { root = TestEnvironment::makeTempFolder("resources"); }
    void TearDown() override { setResourceRoot(QString()); }
    QString root;
};

TEST_F(ResourcesTest, LanguageChoice)
{
    QDir(root).mkpath("English");
    QDir(root).mkpath("French");
    struct Case { const char* languageFile; int localeNumber; const char* code; };
    const Case cases[] = {
        {nullptr, 12, "FRA"},  // the locale decides
        {nullptr, 7, "ENU"},   // German has no folder: English
        {nullptr, 42, "ENU"},
        {"FRA", 9, "FRA"},
        {"DEU", 12, "ENU"},    // named, but its folder is missing
        {"XYZ", 12, "ENU"},    // any other three bytes give English
        {"FR", 12, "FRA"},     // a short file falls through to the locale
        {"FRA\nrest", 9, "FRA"},
    };
    for (const Case& c : cases) {
        QFile::remove(root + "/language.txt");
        if (c.languageFile)
            writeFile(root + "/language.txt", c.languageFile);
        EXPECT_EQ(InterfaceLanguage::choose(root, c.localeNumber).code, QLatin1String(c.code))
            << (c.languageFile ? c.languageFile : "(none)") << " " << c.localeNumber;
    }
}

TEST_F(ResourcesTest, LocalizedPathsFallBackToEnglishThenTheRoot)
{
    writeFile(root + "/language.txt", "FRA");
    writeFile(root + "/French/about.txt", "fr");
    writeFile(root + "/English/PageTypes.plist", "en");
    writeFile(root + "/Sounds/Inflate.wav", "wav");
    setResourceRoot(root);
    initializeResources();
    EXPECT_EQ(interfaceLanguage().code, u"FRA");
    EXPECT_EQ(localizedResourcePath(u"about.txt"_loc), root + "/French/about.txt");
    EXPECT_EQ(localizedResourcePath(u"PageTypes.plist"_loc), root + "/English/PageTypes.plist");
    EXPECT_EQ(localizedResourcePath(u"Sounds/Inflate.wav"_loc), root + "/Sounds/Inflate.wav");
    EXPECT_EQ(localizedResourcePath(u"missing.txt"_loc), QString());
    EXPECT_EQ(resourcePath("icon.png", "Images"), root + "/Images/icon.png");
}

TEST_F(ResourcesTest, MissingLanguageUsesEnglishStrings)
{
    writeFile(root + "/language.txt", "DEU");
    writeFile(root + "/English/strings.xml", "<document><s name=\"BuiltIn\">Built-in</s></document>");
    setResourceRoot(root);
    initializeResources();
    EXPECT_EQ(interfaceLanguage().code, u"ENU");
    EXPECT_EQ(localizedString(u"BuiltIn"_key), u"Built-in");
    EXPECT_EQ(localizedString(u"Nope"_key), u"Nope");
}

TEST(BundledResources, EnglishStringsAreShippedAndRead)
{
    setResourceRoot(QString());
    initializeResources();
    EXPECT_TRUE(QFileInfo(resourceRoot()).isDir()) << resourceRoot().toStdString();
    EXPECT_EQ(localizedString(u"BuiltIn"_key), u"Built-in");
    EXPECT_NE(localizedString(u"$StylesheetSaveFailed"_key), u"$StylesheetSaveFailed");
    EXPECT_FALSE(localizedResourcePath(u"PageTypes.plist"_loc).isEmpty());
}

TEST(DocumentsFolder, CreatedOnDemandUnderThePrivateHome)
{
    const QString folder = documentsFolder("Page Templates");
    EXPECT_TRUE(folder.startsWith(TestEnvironment::home())) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith("/Panelora/Page Templates/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(documentsFile("Colors.xml"), documentsFolder() + "Colors.xml");
}

TEST(PictureAlbum, MachineValueThenUserValueThenPictures)
{
    const QString machineAlbum = TestEnvironment::makeTempFolder("machine-album");
    const QString userAlbum = TestEnvironment::makeTempFolder("user-album");
    const QString systemConfig = TestEnvironment::makeTempFolder("system-config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemConfig);
    QSettings machine(QSettings::NativeFormat, QSettings::SystemScope, "Oxlen", "Panelora");
    QSettings user(QSettings::NativeFormat, QSettings::UserScope, "Oxlen", "Panelora");

    user.setValue("Prefs/CustomPhotoAlbum", userAlbum);
    user.sync();
    EXPECT_EQ(customPictureAlbum(), userAlbum);

    machine.setValue("Prefs/CustomPhotoAlbum", machineAlbum);
    machine.sync();
    EXPECT_EQ(customPictureAlbum(), machineAlbum);

    machine.setValue("Prefs/CustomPhotoAlbum", "/");
    machine.sync();
    EXPECT_EQ(customPictureAlbum(), userAlbum) << "a one-character machine value is ignored";

    user.setValue("Prefs/CustomPhotoAlbum", "/no/such/folder");
    user.sync();
    EXPECT_EQ(customPictureAlbum(), QString());
    EXPECT_EQ(pictureAlbum(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));

    machine.remove("Prefs/CustomPhotoAlbum");
    user.remove("Prefs/CustomPhotoAlbum");
}

} // namespace

TEST(LocalizedFormat, PlaceholdersTakeTheirArguments)
{
    struct Case { const char16_t* text; QStringList arguments; const char16_t* expected; };
    const Case cases[] = {
        {u"The stylesheet “%s” could not be saved.", {"Mine"}, u"The stylesheet “Mine” could not be saved."},
        {u"%@ and %d", {"a", "7"}, u"a and 7"},
        {u"%2 before %1", {"one", "two"}, u"two before one"},                 // reordered
        {u"%1, %1 and %s", {"x", "y"}, u"x, x and x"},                        // positions do not advance the order
        {u"missing: [%s] [%s] [%3]", {"only"}, u"missing: [only] [] []"},     // a missing argument gives nothing
        {u"extra: %s", {"a", "b", "c"}, u"extra: a"},                         // extra arguments are left out
        {u"100%% sure, %%s stays", {"no"}, u"100% sure, %s stays"},
        {u"%x %0 %n %f %ls %.*s %", {"no"}, u"%x %0 %n %f %ls %.*s %"},      // nothing else is interpreted
        {u"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "nine"}, u"nine"},
        {u"%10", {"one"}, u"one0"},
        {u"", {"a"}, u""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(substituteArguments(text, c.arguments), QString::fromUtf16(c.expected)) << text.toStdString();
    }
}

TEST_F(ResourcesTest, LocalizedFormatReadsTheTextOfTheKey)
{
    writeFile(root + "/English/strings.xml",
              "<document><s name=\"Twice\">%2 / %1 / %d%%</s><s name=\"Printf\">%s%s%n%p</s></document>");
    setResourceRoot(root);
    initializeResources();
    EXPECT_EQ(localizedFormat(u"Twice"_key, QStringLiteral("a"), 5), u"5 / a / a%");
    // A text written for printf cannot reach memory it was not given.
    EXPECT_EQ(localizedFormat(u"Printf"_key), u"%n%p");
    // An absent key is shown as itself, its placeholders filled.
    EXPECT_EQ(localizedFormat(u"Absent %s"_key, "here"), u"Absent here");
}

namespace {
QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings.append(message);
}

// Collects the warnings given while it is listening, from a clean list.
class ListeningForWarnings
{
public:
    ListeningForWarnings() : m_previous((warnings.clear(), qInstallMessageHandler(collectWarnings))) {}
    ~ListeningForWarnings() { stop(); }
    void stop()
    {
        if (m_listening)
            qInstallMessageHandler(m_previous);
        m_listening = false;
    }

private:
    QtMessageHandler m_previous;
    bool m_listening = true;
};
} // namespace

TEST_F(ResourcesTest, AnAbsentKeyWarnsOnce)
{
    // Many English texts are their own key; those are present.
    writeFile(root + "/English/strings.xml", "<document><s name=\"Here\">here</s><s name=\"same\">same</s></document>");
    setResourceRoot(root);
    initializeResources();
    ListeningForWarnings listening;
    localizedString(u"Here"_key);
    EXPECT_EQ(localizedString(u"same"_key), u"same");
    EXPECT_EQ(localizedString(u"Here"_key), u"here");
    localizedString(u"NotShipped"_key);
    localizedString(u"NotShipped"_key);
    listening.stop();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("NotShipped"));
}

TEST_F(ResourcesTest, AnAbsentLocalizedFileWarnsOncePerResourceRoot)
{
    writeFile(root + "/English/about.txt", "en");
    setResourceRoot(root);
    initializeResources();
    ListeningForWarnings listening;
    localizedResourcePath(u"about.txt"_loc);
    EXPECT_TRUE(localizedResourcePath(u"Help/index.html"_loc).isEmpty());
    localizedResourcePath(u"Help/index.html"_loc);
    // Another root may lack it too: that is said again.
    setResourceRoot(root);
    localizedResourcePath(u"Help/index.html"_loc);
    listening.stop();
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].contains("Help/index.html"));
}

TEST_F(ResourcesTest, EveryLanguageTextOfOneKey)
{
    writeFile(root + "/English/strings.xml", "<document><s name=\"FilterNone\">None</s></document>");
    writeFile(root + "/German/strings.xml", "<document><s name=\"FilterNone\">Kein Filter</s></document>");
    writeFile(root + "/French/strings.xml", "<document><s name=\"Other\">x</s></document>");
    setResourceRoot(root);
    initializeResources();
    EXPECT_EQ(localizedStringInEveryLanguage(u"FilterNone"_key), (QStringList{"None", "Kein Filter"}));
}

// A damaged string file stops start-up with a message naming it, in English
// whatever the language, since the texts that should say it are the damaged ones.
TEST_F(ResourcesTest, DamagedStringFilesFailTheStartUpCheck)
{
    auto utf16 = [](const QString& text) {
        QByteArray bytes("\xFF\xFE");
        for (QChar c : text)
            bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return bytes;
    };
    struct Case { const char* file; QByteArray bytes; const char* reason; };
    const Case cases[] = {
        {"German/Localizable.strings", QByteArray("\"k\" = \"v\";"), "byte-order mark"},
        {"German/Localizable.strings", utf16("\"k\" = \"v\";\n\"open = \"v\";"), "not terminated"},
        {"German/Localizable.strings", utf16("\"k\" = \"v") + QByteArray(5 * 1024 * 1024, 'a'), "4 MB"},
        {"German/strings.xml", QByteArray("<document><s name=\"k\">v</document>"), "XML"},
        {"English/strings.xml", QByteArray("<document><s name=\"k\">v"), "XML"},
    };
    for (const Case& c : cases) {
        QDir(root).removeRecursively();
        writeFile(root + "/language.txt", "DEU");
        writeFile(root + "/German/Localizable.strings", utf16("\"k\" = \"v\";"));
        writeFile(root + "/English/Localizable.strings", utf16("\"k\" = \"v\";"));
        writeFile(root + "/German/strings.xml", "<document/>");
        writeFile(root + "/English/strings.xml", "<document/>");
        setResourceRoot(root);
        initializeResources();
        EXPECT_TRUE(checkStringFiles().isEmpty()) << checkStringFiles().toStdString();
        writeFile(root + '/' + c.file, c.bytes);
        const QString message = checkStringFiles();
        EXPECT_TRUE(message.contains(root + '/' + c.file)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << message.toStdString();
    }
}

TEST(ResourceNames, LiteralsOfEachKindAndButtonPictures)
{
    static constexpr ButtonPrefix well = u"Well-Balloon-Speech-"_btn;
    static_assert(well.view() == u"Well-Balloon-Speech-");
    static_assert(well.up().suffix() == u"Up.png" && well.down().suffix() == u"Down.png");
    static_assert(!(well.up() == well.down()));
    static_assert(u"Inflate"_snd == u"Inflate"_snd);
    EXPECT_EQ(well.up().fileName(), u"Well-Balloon-Speech-Up.png");
    EXPECT_EQ(well.down().fileName(), u"Well-Balloon-Speech-Down.png");
    EXPECT_EQ(u"icon.png"_pic.fileName(), u"icon.png");
    EXPECT_EQ(u"Pale green "_key.toString(), u"Pale green ");
    EXPECT_TRUE(StringKey().isEmpty());
}
