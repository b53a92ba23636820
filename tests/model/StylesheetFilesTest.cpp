/*
 * Tests for stylesheet files: that the built-in sheets are present and complete, how the saved
 * preference picks a sheet, and how reading and saving files behave. The built-in sheets are each
 * loaded and checked for every catalogue key, for named styles of every kind that hold all their
 * kind's keys, for byte-for-byte agreement with what the writer produces, and for font families
 * from a fixed shipped list. A fixture writes user sheets into the real user folder, and the
 * preference tests resolve the StylesheetPreference value through preferredStylesheet. The last
 * two tests check that unreadable paths give no stylesheet and that a save replaces the file
 * completely or leaves it alone.
 */
#include "CSStylesheet.h"

#include "PAFont.h"
#include "Preferences.h"
#include "Resources.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened yields an empty array, so a missing file compares as empty text
// rather than failing here.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes sure a shorter write leaves none of the old bytes behind. ASSERT_TRUE inside a
// void helper returns only from this helper, so the calling test keeps running after a failed
// open.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The name is appended with no separator, so the folder string must already end in one; the user
// folder at 191 is joined the same way.
QString builtInPath(const QString& name)
{
    return CSStylesheet::builtInStylesheetFolder() + name + QStringLiteral(".comicstl");
}

// The preference tests rely on a built-in sheet named Oxlen-intl, and this test also requires at
// least one other built-in sheet.
TEST(BuiltInStylesheets, TheFirstRunDefaultAndOthersAreThere)
{
    const QStringList names = CSStylesheet::stylesheetNames(CSStylesheet::builtInStylesheetFolder());
    EXPECT_TRUE(names.contains(QStringLiteral("Oxlen-intl")));
    EXPECT_GE(names.size(), 2);
}

TEST(BuiltInStylesheets, EachLoadsWithEveryKeyAndStylesOfEveryKind)
{
    const QStringList names = CSStylesheet::stylesheetNames(CSStylesheet::builtInStylesheetFolder());
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = builtInPath(name);
        RefPtr<CSStylesheet> sheet(CSStylesheet::stylesheetFromFile(path));
        ASSERT_TRUE(sheet);
        // Every catalogue key must be set at the sheet's top level, not only inside its named
        // styles.
        for (const StyleKey& entry : StyleKeys::catalogue())
            EXPECT_TRUE(sheet->containsKey(entry.key)) << entry.key.toStdString();
        for (StyleKind kind : StyleKeys::kinds()) {
            const QString& prefix = StyleKeys::prefix(kind);
            const QStringList styles = sheet->styleNames(prefix);
            EXPECT_FALSE(styles.isEmpty()) << prefix.toStdString();
            // A named style holds every key of its kind.
            for (const QString& style : styles)
                for (const StyleKey& entry : StyleKeys::keysOf(kind))
                    EXPECT_TRUE(sheet->namedStyle(prefix, style)->containsKey(entry.key))
                        << style.toStdString() << " lacks " << entry.key.toStdString();
        }
        // Only the kinds with several looks a comic needs most.
        EXPECT_GE(sheet->styleNames(u"Bubble").size(), 3);
        EXPECT_GE(sheet->styleNames(u"Caption").size(), 3);
        EXPECT_GE(sheet->styleNames(u"Cell").size(), 3);
        EXPECT_GE(sheet->styleNames(u"SFX").size(), 3);
        // The file is in the writer's own form, so saving it changes nothing.
        EXPECT_EQ(sheet->xmlText(), readAll(path));
        // Every face the file names is one that ships with the program.
        const QStringList faces = {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans"),
                                   QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans Mono"),
                                   QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                                   QStringLiteral("Liberation Mono")};
        // Only Font-typed keys are checked, both at the top level and in each named style of the
        // key's kind. Any family outside the list fails the test, even if that font is installed
        // on the machine.
        for (const StyleKey& entry : StyleKeys::catalogue()) {
            if (entry.type != StyleValueType::Font)
                continue;
            EXPECT_TRUE(faces.contains(sheet->fontForKey(entry.key)->family())) << entry.key.toStdString();
            for (const QString& style : sheet->styleNames(StyleKeys::prefix(entry.kind)))
                EXPECT_TRUE(faces.contains(sheet->namedStyle(StyleKeys::prefix(entry.kind), style)->fontForKey(entry.key)->family()))
                    << style.toStdString();
        }
    }
}

// The fixture writes four user sheets before each test. The two valid ones differ from the default
// only in page background, so that colour shows which file was loaded. Broken is cut off mid-tag,
// and Partial sets a single key.
class PreferredStylesheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        userFolder = CSStylesheet::userStylesheetFolder();
        RefPtr<CSStylesheet> mine(CSStylesheet::defaultStylesheet());
        // One object is saved twice with a different colour each time, so the second save must not
        // change the first file.
        mine->setColorForKey(0xFF123456, QStringLiteral("Page.BackgroundColor"));
        ASSERT_TRUE(mine->saveToFile(userFolder + QStringLiteral("Mine.comicstl")));
        mine->setColorForKey(0xFF654321, QStringLiteral("Page.BackgroundColor"));
        ASSERT_TRUE(mine->saveToFile(userFolder + QStringLiteral("Night: Blue.comicstl")));
        writeAll(userFolder + QStringLiteral("Broken.comicstl"), "<stylesheet><setting");
        writeAll(userFolder + QStringLiteral("Partial.comicstl"),
                 "<stylesheet><setting name=\"Cell.FrameWidth\">4.000000</setting></stylesheet>");
    }
    // Only the preference is removed here. The written files stay in the user folder and are
    // overwritten by the next SetUp.
    void TearDown() override { removePref(QStringLiteral("StylesheetPreference")); }

    QString userFolder;
};

TEST_F(PreferredStylesheet, ResolvesThePreferenceValue)
{
    RefPtr<CSStylesheet> intl(CSStylesheet::stylesheetFromFile(builtInPath(QStringLiteral("Oxlen-intl"))));
    ASSERT_TRUE(intl);
    const QByteArray intlText = intl->xmlText();
    RefPtr<CSStylesheet> builtIn(CSStylesheet::defaultStylesheet());
    const QByteArray builtInText = builtIn->xmlText();

    // A nonzero background means the case is checked by colour, because user files are saved from
    // a modified default. Zero means the whole XML text is compared instead.
    struct Case { QString preference; QByteArray expected; PackedColor background; };
    // A bare name, an empty name after the label, a missing name, a path with "../" and the
    // unparsable Broken file all fall back to the default. A name containing ": " that matches a
    // user file, such as Night: Blue, loads that user file.
    const Case cases[] = {
        {QString(), builtInText, 0},
        {CSStylesheet::builtInDisplayName(QStringLiteral("Oxlen-intl")), intlText, 0},
        {QStringLiteral("Eingebaut: Oxlen-intl"), intlText, 0},
        {QStringLiteral("Oxlen-intl"), builtInText, 0},
        {QStringLiteral(": Oxlen-intl"), builtInText, 0},
        {QStringLiteral("Built-in: "), builtInText, 0},
        {QStringLiteral("Built-in: Missing"), builtInText, 0},
        {QStringLiteral("Built-in: ../Stylesheets/Oxlen-intl"), builtInText, 0},
        {QStringLiteral("Mine"), QByteArray(), 0xFF123456},
        {QStringLiteral("Night: Blue"), QByteArray(), 0xFF654321},
        {QStringLiteral("Broken"), builtInText, 0},
        {CSStylesheet::builtInPreference(QStringLiteral("Oxlen-intl")), intlText, 0},
    };
    for (const Case& c : cases) {
        setPrefString(QStringLiteral("StylesheetPreference"), c.preference);
        RefPtr<CSStylesheet> sheet(CSStylesheet::preferredStylesheet());
        ASSERT_TRUE(sheet) << c.preference.toStdString();
        if (c.background)
            EXPECT_EQ(sheet->colorForKey(QStringLiteral("Page.BackgroundColor")), c.background) << c.preference.toStdString();
        else
            EXPECT_EQ(sheet->xmlText(), c.expected) << c.preference.toStdString();
    }
    // The display name is the localized label, then ": ", then the sheet's file name.
    EXPECT_EQ(CSStylesheet::builtInDisplayName(QStringLiteral("Oxlen-intl")),
              localizedString(u"BuiltIn"_key) + QStringLiteral(": Oxlen-intl"));
}

// Older versions stored the label of the interface language of the day.
TEST_F(PreferredStylesheet, ValuesStoredInAnyInterfaceLanguageStillRead)
{
    RefPtr<CSStylesheet> intl(CSStylesheet::stylesheetFromFile(builtInPath(QStringLiteral("Oxlen-intl"))));
    RefPtr<CSStylesheet> builtIn(CSStylesheet::defaultStylesheet());
    const QStringList builtInLabels = localizedStringInEveryLanguage(u"BuiltIn"_key);
    const QStringList defaultLabels = localizedStringInEveryLanguage(u"Default"_key);
    // Six labels are expected, one per interface language. Each label must resolve whether it is
    // followed by a built-in name or stands alone as the default.
    ASSERT_EQ(builtInLabels.size(), 6);
    ASSERT_EQ(defaultLabels.size(), 6);
    for (const QString& label : builtInLabels) {
        setPrefString(QStringLiteral("StylesheetPreference"), label + QStringLiteral(": Oxlen-intl"));
        RefPtr<CSStylesheet> sheet(CSStylesheet::preferredStylesheet());
        EXPECT_EQ(sheet->xmlText(), intl->xmlText()) << label.toStdString();
    }
    for (const QString& label : defaultLabels) {
        setPrefString(QStringLiteral("StylesheetPreference"), label);
        RefPtr<CSStylesheet> sheet(CSStylesheet::preferredStylesheet());
        EXPECT_EQ(sheet->xmlText(), builtIn->xmlText()) << label.toStdString();
    }
}

// When the preference resolves to the partial sheet, the file's value of 4 is kept and every other
// catalogue key is filled from the defaults.
TEST_F(PreferredStylesheet, APartialFileGetsTheMissingDefaults)
{
    setPrefString(QStringLiteral("StylesheetPreference"), QStringLiteral("Partial"));
    RefPtr<CSStylesheet> sheet(CSStylesheet::preferredStylesheet());
    EXPECT_FLOAT_EQ(sheet->floatForKey(QStringLiteral("Cell.FrameWidth")), 4);
    for (const StyleKey& entry : StyleKeys::catalogue())
        EXPECT_TRUE(sheet->containsKey(entry.key)) << entry.key.toStdString();
    RefPtr<CSStylesheet> plain(CSStylesheet::stylesheetFromFile(userFolder + QStringLiteral("Partial.comicstl")));
    // Reading the same file directly must leave only its one stored value, so the filling happens
    // only on the preference path.
    EXPECT_EQ(plain->values().count(), 1) << "reading a file on its own adds nothing";
}

// A missing file, an empty file, non-XML text and a folder path each give a null stylesheet.
TEST(StylesheetFiles, UnreadableFilesGiveNoStylesheet)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("sheets"));
    writeAll(folder + QStringLiteral("/empty.comicstl"), "");
    writeAll(folder + QStringLiteral("/text.comicstl"), "just words");
    EXPECT_FALSE(CSStylesheet::stylesheetFromFile(folder + QStringLiteral("/missing.comicstl")));
    EXPECT_FALSE(CSStylesheet::stylesheetFromFile(folder + QStringLiteral("/empty.comicstl")));
    EXPECT_FALSE(CSStylesheet::stylesheetFromFile(folder + QStringLiteral("/text.comicstl")));
    EXPECT_FALSE(CSStylesheet::stylesheetFromFile(folder));
}

TEST(StylesheetFiles, SavingReplacesTheFileWholeOrNotAtAll)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("save"));
    const QString path = folder + QStringLiteral("/Look.comicstl");
    // The old contents are longer than a sparse file would be, so any leftover tail would show up
    // in the comparison below.
    writeAll(path, "old contents that are much longer than nothing at all, to show that nothing of them remains");
    RefPtr<CSStylesheet> sheet(CSStylesheet::defaultStylesheet());
    ASSERT_TRUE(sheet->saveToFile(path));
    EXPECT_EQ(readAll(path), sheet->xmlText());
    // A save must leave no temporary file beside the target.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Look.comicstl")}) << "no temporary left";

    // A save that cannot be written reports it and leaves what was there.
    EXPECT_FALSE(sheet->saveToFile(folder + QStringLiteral("/no such folder/Look.comicstl")));
    // Saving onto a folder's path must fail and must leave the folder in place.
    EXPECT_FALSE(sheet->saveToFile(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The failed saves above must not have touched the file written earlier.
    EXPECT_EQ(readAll(path), sheet->xmlText());
}

} // namespace
