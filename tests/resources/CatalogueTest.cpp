// Every name the program asks for is shipped, and the languages agree.

#include "ResourceCatalogue.h"

#include "Resources.h"
#include "StringTable.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The program's source folders are scanned once, on first use, and every test in this file shares
// the result.
const ResourceCatalogue& programCatalogue()
{
    static const ResourceCatalogue catalogue =
        ResourceCatalogue::scan(QStringLiteral(PANELORA_SOURCE_DIR), programSourceFolders());
    return catalogue;
}

QString builtRoot()
{
    // Any root set earlier is cleared before resourceRoot is read, so every caller gets the same
    // path; language folders are appended to it directly.
    setResourceRoot(QString());
    return resourceRoot();
}

struct LanguageFiles
{
    StringTable strings;  // "Localizable.strings"
    StringTable xml;      // "strings.xml"
};

// Both string files of one language folder are read into separate tables, so keys and texts can be
// compared file by file.
LanguageFiles readLanguage(const QString& language)
{
    LanguageFiles files;
    const QString folder = builtRoot() + language + u'/';
    files.strings.readLocalizableStrings(readFile(folder + QStringLiteral("Localizable.strings")));
    files.xml.readStringsXml(readFile(folder + QStringLiteral("strings.xml")));
    return files;
}

// The placeholders of a text, sorted ("%@" reads as "%s"; "%%" is none).
QStringList placeholders(const QString& text)
{
    // The pattern matches %% (so it can be skipped), %s, %@, %d and % followed by a digit from 1
    // to 9. For "%d of %@ (100%%)" the result is %d and %s, sorted as "%d", "%s".
    static const QRegularExpression placeholder(QStringLiteral("%[%s@d1-9]"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        QString token = it.next().captured(0);
        if (token == QLatin1String("%%"))
            continue;
        found << (token == QLatin1String("%@") ? QStringLiteral("%s") : token);
    }
    found.sort();
    return found;
}

QString joined(const QStringList& lines)
{
    return lines.join(u'\n');
}

} // namespace

TEST(ResourceCatalogue, TheSourcesAskForNames)
{
    const ResourceCatalogue& catalogue = programCatalogue();
    // These spot checks show that the scan collects names of the key, loc and pic kinds from the
    // real sources.
    EXPECT_TRUE(catalogue.names.value("key").contains("SureDeletePage") || catalogue.names.value("key").contains("FileTooShort"));
    EXPECT_TRUE(catalogue.names.value("loc").contains("PageTypes.plist"));
    EXPECT_TRUE(catalogue.names.value("pic").contains("exclamation_mark_unsupported_format.png"));
}

TEST(ResourceCatalogue, EveryKeyHasATextInEveryLanguage)
{
    const QStringList missing = ResourceCatalogue::missingKeys(programCatalogue().names.value("key"), builtRoot());
    EXPECT_TRUE(missing.isEmpty()) << joined(missing).toStdString();
}

TEST(ResourceCatalogue, EveryLocalizedFileIsInEveryLanguage)
{
    const QStringList missing =
        ResourceCatalogue::missingLocalizedFiles(programCatalogue().names.value("loc"), builtRoot());
    EXPECT_TRUE(missing.isEmpty()) << joined(missing).toStdString();
}

// The pictures and sounds come from the artwork and sound generators.
TEST(ResourceCatalogue, EveryPictureIsShippedAtBothScales)
{
    // Pictures and button icons are checked together against the built resources.
    const QStringList missing = ResourceCatalogue::missingPictures(programCatalogue().names.value("pic"),
                                                                   programCatalogue().names.value("btn"), builtRoot());
    EXPECT_TRUE(missing.isEmpty()) << joined(missing).toStdString();
}

TEST(ResourceCatalogue, EverySoundIsShipped)
{
    const QStringList missing = ResourceCatalogue::missingSounds(programCatalogue().names.value("snd"), builtRoot());
    EXPECT_TRUE(missing.isEmpty()) << joined(missing).toStdString();
}

TEST(ResourceCatalogue, TheInterfaceHandsNoLiteralTextToAWidget)
{
    // The scan also records every literal text handed to a widget, and the program must have none.
    EXPECT_TRUE(programCatalogue().literalTexts.isEmpty()) << joined(programCatalogue().literalTexts).toStdString();
}

// The scan itself: a name that is not shipped, of every kind, is reported,
// and so is a literal text given to a widget.
TEST(ResourceCatalogue, ANameThatIsNotShippedFails)
{
    const QString source = TestEnvironment::makeTempFolder("catalogue-source");
    writeFile(source + "/ui/mainview/Probe.cpp",
              "// u\"InAComment\"_key is not asked for\n"
              "void probe() {\n"
              "    localizedString(u\"NotShipped \\\"quoted\\\"\"_key);\n"
              "    PAImage::resourcePicture(u\"not-shipped.png\"_pic);\n"
              "    ResourceArt::icon(u\"Not-Shipped-\"_btn);\n"
              "    playSound(u\"not shipped\"_snd);\n"
              "    localizedResourcePath(u\"Help/not-shipped.html\"_loc);\n"
              "    label->setText(QStringLiteral(\"Hello\"));\n"
              "    button->setToolTip(localizedString(u\"ToolbarSave\"_key));\n"
              "    QMessageBox::warning(this, title, \"Oops\");\n"
              "}\n");
    // Only the ui folder is scanned. The name inside the comment line is not collected and the
    // escaped quotes in the key come out unescaped. setText with QStringLiteral and the warning
    // with a plain literal are the two literal texts, while the tooltip that goes through
    // localizedString is not one.
    const ResourceCatalogue catalogue = ResourceCatalogue::scan(source, {"ui"});
    EXPECT_EQ(catalogue.names.value("key"), (QStringList{"NotShipped \"quoted\"", "ToolbarSave"}));
    EXPECT_EQ(catalogue.literalTexts.size(), 2) << joined(catalogue.literalTexts).toStdString();

    const QString root = builtRoot();
    // A single unshipped name can produce several reports, so these checks compare counts rather
    // than the names themselves.
    EXPECT_EQ(ResourceCatalogue::missingKeys(catalogue.names.value("key"), root).size(), 6);
    EXPECT_EQ(ResourceCatalogue::missingPictures(catalogue.names.value("pic"), catalogue.names.value("btn"), root).size(), 6);
    EXPECT_EQ(ResourceCatalogue::missingSounds(catalogue.names.value("snd"), root).size(), 1);
    EXPECT_EQ(ResourceCatalogue::missingLocalizedFiles(catalogue.names.value("loc"), root).size(), 6);
}

class LanguageAgreement : public ::testing::TestWithParam<const char*>
{
};

TEST_P(LanguageAgreement, KeysPlaceholdersAndTranslationMatchEnglish)
{
    const LanguageFiles english = readLanguage("English");
    const LanguageFiles language = readLanguage(GetParam());
    // The lower bounds catch a read that quietly produced few or no strings, which would otherwise
    // let every comparison below pass with nothing to compare.
    ASSERT_GT(english.strings.count(), 200);
    ASSERT_GT(english.xml.count(), 150);

    // Key sets are compared per file after sorting, so the order of entries within a file does not
    // matter.
    for (const auto& [file, ours, theirs] : {std::tuple{"Localizable.strings", &language.strings, &english.strings},
                                             std::tuple{"strings.xml", &language.xml, &english.xml}}) {
        QStringList mine = ours->keys(), expected = theirs->keys();
        mine.sort();
        expected.sort();
        EXPECT_EQ(mine, expected) << file;
    }
    int same = 0, total = 0;
    for (const auto* table : {&language.strings, &language.xml}) {
        const auto* englishTable = table == &language.strings ? &english.strings : &english.xml;
        for (const QString& key : table->keys()) {
            const QString text = table->localizedString(key);
            const QString englishText = englishTable->localizedString(key);
            // Each translated text must carry the same placeholders as the English text, counted
            // with repeats and regardless of order.
            EXPECT_EQ(placeholders(text), placeholders(englishText)) << GetParam() << " " << key.toStdString();
            ++total;
            // This counts the texts, across both files, that are identical to English.
            same += text == englishText;
        }
    }
    for (const QString& key : language.strings.keys())
        EXPECT_FALSE(language.xml.contains(key)) << "in both files: " << key.toStdString();
    if (QLatin1String(GetParam()) != QLatin1String("English")) {
        // Fewer than half of a translation's texts may equal English; English itself is exempt
        // because it always matches.
        EXPECT_LT(same * 2, total) << same << " of " << total << " texts are English's";
    }
}

// English is in the list too, so its own files are also checked for key overlap between them.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageAgreement,
                         ::testing::Values("English", "German", "Spanish", "French", "Italian", "Dutch"));
