// The preferences and quick-comic dialogs over a private preference store.

#include "dialogs/CPreferencesDialog.h"
#include "dialogs/CQuickComicDialog.h"

#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "NSArray.h"
#include "NSDictionary.h"
#include "PageTypes.h"
#include "Preferences.h"
#include "PropertyList.h"
#include "QuickComic.h"
#include "Resources.h"
#include "TemplateLibrary.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

class InterfaceTexts : public ::testing::Environment
{
public:
    // Registered as a global environment, this SetUp runs initializeResources once before the
    // first test, so every localized label the tests compare against comes from the same loaded
    // texts.
    void SetUp() override { initializeResources(); }
};
// AddGlobalTestEnvironment takes ownership of the environment. Keeping the result in a
// namespace-scope constant makes the registration happen during static initialization, before the
// tests are run.
const auto* const kInterfaceTexts = ::testing::AddGlobalTestEnvironment(new InterfaceTexts);

// Dialog pictures for a person to look at: build/screenshots/dialogs/.
void keepPicture(QWidget& widget, const QString& name)
{
    // The folder is relative to the working directory, and mkpath also creates any missing
    // parents. The save result is ignored, so a picture that cannot be written never fails a test.
    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots/dialogs");
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Builds one page-type entry with a name, a size in the "{width, height}" text form, portrait set,
// and all four margins set to 20.
RefPtr<NSDictionary> pageType(const char* name, const char* size)
{
    RefPtr<NSDictionary> type(new NSDictionary);
    type->setStringForKey(QString::fromLatin1(name), QStringLiteral("Name"));
    type->setStringForKey(QString::fromLatin1(size), QStringLiteral("Size"));
    type->setBoolForKey(true, QStringLiteral("Portrait"));
    for (const char* margin : {"TopMargin", "LeftMargin", "RightMargin", "BottomMargin"})
        type->setFloatForKey(20, QString::fromLatin1(margin));
    return type;
}

// Wraps the three types under "Page Types" in a dictionary shaped like a page-types file and
// builds PageTypes from it. The order matters to the tests: index 0 is A4, 1 is US Letter and 2 is
// Tabloid. So setCurrentIndex(2) must show 792 by 1224, and index 0 must be stored as "A4".
PageTypes testPageTypes()
{
    NSDictionary file;
    auto* types = new NSArray;
    types->addObject(NSObject(pageType("A4", "{595, 842}").get()));
    types->addObject(NSObject(pageType("US Letter", "{612, 792}").get()));
    types->addObject(NSObject(pageType("Tabloid", "{792, 1224}").get()));
    file.setArrayForKey(types, QStringLiteral("Page Types"));
    return PageTypes(&file);
}

// Each entry is the shown label, the name, the file path and, on the two built-ins, true. The
// lookup tests depend on these indices: Default is 0, Oxlen-intl 1, Plain 2 and Mine 3. Default
// has no path.
const QList<StylesheetChoice> kStylesheets = {
    {QStringLiteral("Default"), QStringLiteral("Default"), QString()},
    {QStringLiteral("Built-in: Oxlen-intl"), QStringLiteral("Oxlen-intl"), QStringLiteral("/r/Oxlen-intl.comicstl"), true},
    {QStringLiteral("Built-in: Plain"), QStringLiteral("Plain"), QStringLiteral("/r/Plain.comicstl"), true},
    {QStringLiteral("Mine"), QStringLiteral("Mine"), QStringLiteral("/u/Mine.comicstl")},
};

// Every key the preferences dialog reads or writes. SetUp clears exactly these keys and stored()
// snapshots exactly these keys. A key left out here would carry over between tests and would
// escape the Cancel and refusal checks.
const QStringList kKeys = {
    QStringLiteral("CheckVersionPreference"),    QStringLiteral("ClipElementsPreference"),
    QStringLiteral("PlaySoundsPreference"),      QStringLiteral("FilterImagesAtScreenResPreference"),
    QStringLiteral("PageFormatCustomPreference"), QStringLiteral("PageFormatPreference"),
    QStringLiteral("PageFormatSizePreference"),  QStringLiteral("PageOrientationPreference"),
    QStringLiteral("StylesheetPreference"),      QStringLiteral("AutosaveMinutesPreference"),
};

class PreferencesDialogTest : public ::testing::Test
{
protected:
    // Removing every key first stops one test's writes from leaking into the next. The baseline is
    // a named US Letter format, with a custom size of 500 by 300 stored but unused, portrait, and
    // Plain. Clip, filter and autosave stay unset, and the first test expects them to read as off,
    // off, and on every 3 minutes.
    void SetUp() override
    {
        for (const QString& key : kKeys)
            removePref(key);
        setPrefBool(QStringLiteral("CheckVersionPreference"), true);
        setPrefBool(QStringLiteral("PlaySoundsPreference"), true);
        setPrefString(QStringLiteral("PageFormatPreference"), QStringLiteral("US Letter"));
        setPrefInt(QStringLiteral("PageFormatCustomPreference"), 0);
        setPrefString(QStringLiteral("PageFormatSizePreference"), QStringLiteral("{500, 300}"));
        setPrefBool(QStringLiteral("PageOrientationPreference"), true);
        setPrefString(QStringLiteral("StylesheetPreference"), QStringLiteral("Built-in: Plain"));
    }
    // The German test changes the default locale. m_locale captured the default in force when the
    // fixture was built, and it is put back here, so later tests format numbers as before.
    void TearDown() override { QLocale::setDefault(m_locale); }

    std::unique_ptr<CPreferencesDialog> open()
    {
        // Each call builds a fresh dialog. The tests change preferences before calling this, and
        // expect the new dialog to show those changes.
        return std::make_unique<CPreferencesDialog>(m_types, kStylesheets);
    }
    static QMap<QString, QVariant> stored()
    {
        // An absent key becomes an invalid QVariant, so it differs from a key stored as an empty
        // string. Comparing two snapshots therefore catches any write, including a key that was
        // newly created.
        QMap<QString, QVariant> values;
        for (const QString& key : kKeys)
            values.insert(key, hasPref(key) ? QVariant(prefString(key)) : QVariant());
        return values;
    }
    static void typeInto(QDoubleSpinBox* field, const QString& text)
    {
        // Typing goes through the spin box's own line edit, the way a user types. So the field's
        // validation and the dialog's live checks run as they would on keyboard input. setValue
        // would instead clamp silently to the range. ASSERT_NE in a void helper only leaves the
        // helper, not the test.
        auto* edit = field->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Select-all followed by Backspace empties the field first. Typing "" therefore leaves it
        // empty, which is one of the refused cases.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    PageTypes m_types = testPageTypes();
    const QLocale m_locale;
};

TEST_F(PreferencesDialogTest, EveryControlCarriesItsIdAndShowsItsPreference)
{
    auto dialog = open();
    // Controls are found by object name, which is the id as a decimal number. The streamed id
    // names whichever control is missing.
    for (int id : {1025, 1022, 1024, 1023, 1014, 1015, 1016, 1017, 1018, 1004, 1005, 1021, 1040, 1041})
        EXPECT_NE(dialog->findChild<QWidget*>(QString::number(id)), nullptr) << id;
    EXPECT_TRUE(dialog->control<QCheckBox>(CPreferencesDialog::kCheckVersion)->isChecked());
    EXPECT_FALSE(dialog->control<QCheckBox>(CPreferencesDialog::kClipElements)->isChecked());
    EXPECT_TRUE(dialog->control<QCheckBox>(CPreferencesDialog::kPlaySounds)->isChecked());
    EXPECT_FALSE(dialog->control<QCheckBox>(CPreferencesDialog::kFilterAtScreenRes)->isChecked());
    EXPECT_TRUE(dialog->control<QRadioButton>(CPreferencesDialog::kPortrait)->isChecked());
    EXPECT_EQ(dialog->control<QComboBox>(CPreferencesDialog::kStylesheet)->currentText(), QStringLiteral("Built-in: Plain"));
    // Autosave unset: on, every 3 minutes.
    EXPECT_TRUE(dialog->control<QCheckBox>(CPreferencesDialog::kAutosave)->isChecked());
    EXPECT_EQ(dialog->control<QSpinBox>(CPreferencesDialog::kAutosaveMinutes)->value(), 3);
}

TEST_F(PreferencesDialogTest, TheModeDecidesWhichFieldsWorkAndWhatSizeTheyShow)
{
    struct Case
    {
        const char* name;
        int custom;
        bool namedOn;
        double width, height;
    };
    // In named mode the fields show the selected type's size, 612 by 792 for US Letter, not the
    // stored 500 by 300. In custom mode they show the stored size. The list and the size fields
    // are always enabled opposite to each other.
    const Case cases[] = {
        {"named: the type's size", 0, true, 612, 792},
        {"custom: the stored size", 1, false, 500, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPrefInt(QStringLiteral("PageFormatCustomPreference"), c.custom);
        auto dialog = open();
        auto* list = dialog->control<QComboBox>(CPreferencesDialog::kPageType);
        auto* width = dialog->control<QDoubleSpinBox>(CPreferencesDialog::kWidth);
        auto* height = dialog->control<QDoubleSpinBox>(CPreferencesDialog::kHeight);
        EXPECT_EQ(dialog->control<QRadioButton>(CPreferencesDialog::kNamedFormat)->isChecked(), c.namedOn);
        EXPECT_EQ(list->currentText(), QStringLiteral("US Letter"));
        EXPECT_EQ(list->isEnabled(), c.namedOn);
        EXPECT_EQ(width->isEnabled(), !c.namedOn);
        EXPECT_EQ(height->isEnabled(), !c.namedOn);
        EXPECT_DOUBLE_EQ(width->value(), c.width);
        EXPECT_DOUBLE_EQ(height->value(), c.height);

        // A chosen type brings its size; the mode buttons swap the fields.
        list->setCurrentIndex(2);
        // Index 2 is Tabloid. Only in named mode must the fields follow it, becoming 792 by 1224.
        // In custom mode the size is left as it was and is not checked.
        if (c.namedOn) {
            EXPECT_DOUBLE_EQ(width->value(), 792);
            EXPECT_DOUBLE_EQ(height->value(), 1224);
        }
        // Checking the other mode's button must invert which controls are enabled, with no
        // reopening needed.
        dialog->control<QRadioButton>(c.namedOn ? CPreferencesDialog::kCustomSize : CPreferencesDialog::kNamedFormat)
            ->setChecked(true);
        EXPECT_EQ(list->isEnabled(), !c.namedOn);
        EXPECT_EQ(width->isEnabled(), c.namedOn);
    }
}

TEST_F(PreferencesDialogTest, AStoredSizeThatMakesNoPaperShowsAs600By400)
{
    setPrefInt(QStringLiteral("PageFormatCustomPreference"), 1);
    // A zero, negative, over-14400, NaN, infinite, unparseable or empty stored size makes the
    // whole pair fall back to 600 by 400. In "{-5, 300}" the valid height 300 also becomes 400. OK
    // stays enabled, so a bad stored value never locks the dialog.
    for (const char* stored : {"{0, 400}", "{-5, 300}", "{20000, 400}", "{nan, 300}", "{inf, 300}", "rubbish", ""}) {
        SCOPED_TRACE(stored);
        setPrefString(QStringLiteral("PageFormatSizePreference"), QString::fromLatin1(stored));
        auto dialog = open();
        EXPECT_DOUBLE_EQ(dialog->control<QDoubleSpinBox>(CPreferencesDialog::kWidth)->value(), 600);
        EXPECT_DOUBLE_EQ(dialog->control<QDoubleSpinBox>(CPreferencesDialog::kHeight)->value(), 400);
        EXPECT_TRUE(dialog->okButton()->isEnabled());
    }
}

TEST_F(PreferencesDialogTest, OkWritesEveryPreference)
{
    // Every control is moved off the baseline, so each key's written value shows that it really
    // came from the dialog.
    auto dialog = open();
    dialog->control<QCheckBox>(CPreferencesDialog::kCheckVersion)->setChecked(false);
    dialog->control<QCheckBox>(CPreferencesDialog::kClipElements)->setChecked(true);
    dialog->control<QCheckBox>(CPreferencesDialog::kPlaySounds)->setChecked(false);
    dialog->control<QCheckBox>(CPreferencesDialog::kFilterAtScreenRes)->setChecked(true);
    // A4 is chosen even though custom mode follows. The expected "A4" shows that the type name is
    // still stored in custom mode.
    dialog->control<QComboBox>(CPreferencesDialog::kPageType)->setCurrentIndex(0);
    dialog->control<QRadioButton>(CPreferencesDialog::kCustomSize)->setChecked(true);
    dialog->control<QDoubleSpinBox>(CPreferencesDialog::kWidth)->setValue(700.5);
    dialog->control<QDoubleSpinBox>(CPreferencesDialog::kHeight)->setValue(350);
    dialog->control<QRadioButton>(CPreferencesDialog::kLandscape)->setChecked(true);
    dialog->control<QComboBox>(CPreferencesDialog::kStylesheet)->setCurrentIndex(3);
    dialog->control<QSpinBox>(CPreferencesDialog::kAutosaveMinutes)->setValue(10);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    EXPECT_EQ(prefInt(QStringLiteral("CheckVersionPreference"), -1), 0);
    EXPECT_EQ(prefInt(QStringLiteral("ClipElementsPreference"), -1), 1);
    EXPECT_EQ(prefInt(QStringLiteral("PlaySoundsPreference"), -1), 0);
    EXPECT_EQ(prefInt(QStringLiteral("FilterImagesAtScreenResPreference"), -1), 1);
    EXPECT_EQ(prefInt(QStringLiteral("PageFormatCustomPreference"), -1), 1);
    EXPECT_EQ(prefString(QStringLiteral("PageFormatPreference")), QStringLiteral("A4"));
    // The file form uses a dot and no padding: 700.5 and 350 become "{700.5, 350}". Booleans are
    // read back as 0 or 1. The default of -1 shows whether the key was absent.
    EXPECT_EQ(prefString(QStringLiteral("PageFormatSizePreference")), QStringLiteral("{700.5, 350}"));
    EXPECT_EQ(prefInt(QStringLiteral("PageOrientationPreference"), -1), 0);
    // Index 3 stores the stylesheet's name "Mine", not a label.
    EXPECT_EQ(prefString(QStringLiteral("StylesheetPreference")), QStringLiteral("Mine"));
    EXPECT_EQ(prefInt(QStringLiteral("AutosaveMinutesPreference"), -1), 10);
    EXPECT_EQ(CPreferencesDialog::autosaveMinutes(), 10);

    // Turned off, the interval is stored as 0; the next opening shows it off.
    auto again = open();
    again->control<QCheckBox>(CPreferencesDialog::kAutosave)->setChecked(false);
    again->accept();
    EXPECT_EQ(prefInt(QStringLiteral("AutosaveMinutesPreference"), -1), 0);
    auto third = open();
    EXPECT_FALSE(third->control<QCheckBox>(CPreferencesDialog::kAutosave)->isChecked());
    EXPECT_FALSE(third->control<QSpinBox>(CPreferencesDialog::kAutosaveMinutes)->isEnabled());
}

TEST_F(PreferencesDialogTest, CancelWritesNothing)
{
    const auto before = stored();
    auto dialog = open();
    dialog->control<QCheckBox>(CPreferencesDialog::kCheckVersion)->setChecked(false);
    dialog->control<QRadioButton>(CPreferencesDialog::kCustomSize)->setChecked(true);
    dialog->control<QDoubleSpinBox>(CPreferencesDialog::kWidth)->setValue(900);
    dialog->control<QComboBox>(CPreferencesDialog::kStylesheet)->setCurrentIndex(0);
    dialog->control<QCheckBox>(CPreferencesDialog::kAutosave)->setChecked(false);
    // reject() after several edits, including the size and autosave, must leave every snapshot
    // value unchanged.
    dialog->reject();
    EXPECT_EQ(stored(), before);
}

TEST_F(PreferencesDialogTest, OkIsRefusedWhileACustomSizeIsOutsideOneTo14400Points)
{
    setPrefInt(QStringLiteral("PageFormatCustomPreference"), 1);
    auto dialog = open();
    // The dialog is shown and exposed first, because a child's isVisible is only true while its
    // window is shown. Without this, the problem label check would always read false.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* width = dialog->control<QDoubleSpinBox>(CPreferencesDialog::kWidth);
    EXPECT_DOUBLE_EQ(width->minimum(), 1);
    EXPECT_DOUBLE_EQ(width->maximum(), 14400);

    struct Case
    {
        const char* typed;
        bool acceptable;
    };
    // "0" is below the minimum and "" is empty, so both are refused. The bounds 1 and 14400
    // themselves are accepted, as is a value with two decimals. The problem label must be visible
    // exactly when OK is disabled.
    const Case cases[] = {{"0", false}, {"", false}, {"1", true}, {"14400", true}, {"250.25", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(width, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->okButton()->isEnabled(), c.acceptable);
        EXPECT_EQ(dialog->problemLabel()->isVisible(), !c.acceptable);
    }
    // An invalid width is left in place so that calling accept() directly can be tested. The
    // dialog must stay open and write nothing, so the refusal does not rest on the disabled button
    // alone.
    typeInto(width, QStringLiteral("0"));
    keepPicture(*dialog, QStringLiteral("preferences-size-refused"));
    const auto before = stored();
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(stored(), before);

    // A named page type needs no custom size.
    dialog->control<QRadioButton>(CPreferencesDialog::kNamedFormat)->setChecked(true);
    // After switching to a named type, OK returns although the width field still holds 0.
    EXPECT_TRUE(dialog->okButton()->isEnabled());
}

TEST_F(PreferencesDialogTest, SizesAreTypedInTheUsersLocaleAndStoredInTheFileForm)
{
    // The locale is set before open() so the new dialog's fields use it. German writes decimals
    // with a comma, so 500 shows as "500,00" and "612,5" parses to 612.5. The stored text still
    // uses a dot.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setPrefInt(QStringLiteral("PageFormatCustomPreference"), 1);
    auto dialog = open();
    auto* width = dialog->control<QDoubleSpinBox>(CPreferencesDialog::kWidth);
    EXPECT_EQ(width->text(), QStringLiteral("500,00"));
    typeInto(width, QStringLiteral("612,5"));
    EXPECT_DOUBLE_EQ(width->value(), 612.5);
    dialog->accept();
    EXPECT_EQ(prefString(QStringLiteral("PageFormatSizePreference")), QStringLiteral("{612.5, 300}"));
}

TEST_F(PreferencesDialogTest, APictureOfTheDialog)
{
    auto dialog = open();
    dialog->show();
    // This test only keeps a picture for a person to look at. Waiting for exposure makes the grab
    // show a painted window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    keepPicture(*dialog, QStringLiteral("preferences"));
}

TEST(PreferencesStylesheet, AStoredLabelOfAnotherLanguageSelectsItsStylesheetByName)
{
    struct Case
    {
        const char* stored;
        int index;
    };
    // From the cases below: a "<prefix>: <name>" value in any language, even with a space before
    // the colon, selects the built-in with that name. A bare name selects only a non-built-in
    // entry. Anything unmatched, including empty text or a translated default label, gives 0.
    const Case cases[] = {
        {"Built-in: Plain", 2},       // as listed
        {"Mine", 3},                   // the user's own
        {"Eingebaut: Plain", 2},       // written in German
        {"Intégré : Oxlen-intl", 1},   // French puts a space before the colon
        {"Oxlen-intl", 0},             // a bare name is no built-in label
        {"Integrato: Oxlen-intl", 1},
        {"Eingebaut: Gone", 0},        // no such file: the first
        {"Standard", 0},
        {"", 0},
        {"BuiltIn: Plain", 2},         // the language-neutral value
        {"BuiltIn: Mine", 0},          // only built-in files have that form
        {"Par défaut", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(CPreferencesDialog::stylesheetIndexFor(kStylesheets, QString::fromUtf8(c.stored)), c.index);
    }
    // With an empty list there is no first entry to fall back on, and the lookup gives -1.
    EXPECT_EQ(CPreferencesDialog::stylesheetIndexFor({}, QStringLiteral("Mine")), -1);

    // What older versions stored in each of the six interface languages.
    const QStringList builtInLabels = localizedStringInEveryLanguage(u"BuiltIn"_key);
    const QStringList defaultLabels = localizedStringInEveryLanguage(u"Default"_key);
    // One label is expected for each of the six interface languages, so a lost translation fails
    // here before the loops run.
    ASSERT_EQ(builtInLabels.size(), 6);
    ASSERT_EQ(defaultLabels.size(), 6);
    for (const QString& label : builtInLabels)
        EXPECT_EQ(CPreferencesDialog::stylesheetIndexFor(kStylesheets, label + QStringLiteral(": Plain")), 2)
            << label.toStdString();
    for (const QString& label : defaultLabels)
        EXPECT_EQ(CPreferencesDialog::stylesheetIndexFor(kStylesheets, label), 0) << label.toStdString();
}

// The same stylesheets as an English and a German interface list them; the
// user has a stylesheet named like the German "Default".
TEST_F(PreferencesDialogTest, TheStoredStylesheetSurvivesAChangeOfInterfaceLanguage)
{
    // Both lists hold the same four stylesheets under one language's labels. In German the
    // default's label equals the user's own "Standard" at index 2, so only a stored value that is
    // independent of labels tells them apart.
    auto listed = [](const char* defaultLabel, const char* builtInLabel) {
        const QString builtIn = QString::fromUtf8(builtInLabel) + QStringLiteral(": ");
        return QList<StylesheetChoice>{
            {QString::fromUtf8(defaultLabel), QStringLiteral("Default"), QString()},
            {builtIn + QStringLiteral("Plain"), QStringLiteral("Plain"), QStringLiteral("/r/Plain.comicstl"), true},
            {QStringLiteral("Standard"), QStringLiteral("Standard"), QStringLiteral("/u/Standard.comicstl")},
            {QStringLiteral("Mine"), QStringLiteral("Mine"), QStringLiteral("/u/Mine.comicstl")},
        };
    };
    const QList<StylesheetChoice> english = listed("Default", "Built-in");
    const QList<StylesheetChoice> german = listed("Standard", "Mitgeliefert");
    // For each index in both directions, the stylesheet is chosen in one language, accepted, and
    // the dialog is reopened in the other language. The stored value must match the English
    // entry's preference(), and the same index must come back.
    for (int chosen = 0; chosen < int(english.size()); ++chosen) {
        for (const auto& [before, after] : {std::pair{&german, &english}, std::pair{&english, &german}}) {
            SCOPED_TRACE(before->at(chosen).label.toStdString() + " chosen");
            auto dialog = std::make_unique<CPreferencesDialog>(m_types, *before);
            dialog->control<QComboBox>(CPreferencesDialog::kStylesheet)->setCurrentIndex(chosen);
            dialog->accept();
            const QString stored = prefString(QStringLiteral("StylesheetPreference"));
            EXPECT_EQ(stored, english[chosen].preference()) << "the same in every language";
            auto reopened = std::make_unique<CPreferencesDialog>(m_types, *after);
            EXPECT_EQ(reopened->control<QComboBox>(CPreferencesDialog::kStylesheet)->currentIndex(), chosen);
        }
    }
    // A default stores empty text, a built-in stores "BuiltIn: <name>", and a user's own
    // stylesheet stores its bare name. Empty text maps back to index 0.
    EXPECT_EQ(english[0].preference(), QString());
    EXPECT_EQ(english[1].preference(), QStringLiteral("BuiltIn: Plain"));
    EXPECT_EQ(english[3].preference(), QStringLiteral("Mine"));
}

TEST(PreferencesAutosave, StoredMinutesAreKeptWithinOffAndAnHour)
{
    // Stored minutes are clamped to 0 through 60: -4 reads as 0 (off), and 61 reads as 60.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {60, 60}, {61, 60}, {-4, 0}};
    for (const auto& [stored, read] : cases) {
        setPrefInt(QStringLiteral("AutosaveMinutesPreference"), stored);
        EXPECT_EQ(CPreferencesDialog::autosaveMinutes(), read) << stored;
    }
    // Text that is not a number, or a missing key, falls back to 3 minutes, the same default the
    // first test sees as on.
    setPrefString(QStringLiteral("AutosaveMinutesPreference"), QStringLiteral("often"));
    EXPECT_EQ(CPreferencesDialog::autosaveMinutes(), 3);
    removePref(QStringLiteral("AutosaveMinutesPreference"));
    EXPECT_EQ(CPreferencesDialog::autosaveMinutes(), 3);
}

// --- Quick comic --------------------------------------------------------------

// Always the last template of the group (by name: "Two" after "Cover").
class LastChoiceRandom : public QuickComicRandom
{
public:
    // Returning bound - 1, the largest value allowed, makes every template choice repeatable from
    // run to run.
    int nextBelow(int bound) override { return bound - 1; }
};

// A template of panels side by side.
void writeTemplate(const QString& path, int panels)
{
    // The 1000-wide frame is split into equal side-by-side cells. For 2 panels the frames are
    // "{{0, 0}, {500, 1000}}" and "{{500, 0}, {500, 1000}}", with tags 1 and 2. Zero panels writes
    // an empty Cells array, which the Blank group uses.
    NSDictionary dictionary;
    auto* cells = new NSArray;
    for (int i = 0; i < panels; ++i) {
        auto* cell = new NSDictionary;
        const double width = 1000.0 / panels;
        cell->setStringForKey(QStringLiteral("{{%1, 0}, {%2, 1000}}").arg(i * width).arg(width), QStringLiteral("Frame"));
        cell->setIntForKey(i + 1, QStringLiteral("Tag"));
        cells->addObject(NSObject(cell));
    }
    dictionary.setArrayForKey(cells, QStringLiteral("Cells"));
    // An ASSERT in a void helper ends only this helper, and the test carries on with the failure
    // recorded.
    ASSERT_TRUE(PropertyList::writePropertyList(&dictionary, path));
}

class QuickComicDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The Album holds no pictures of its own. Holiday gets five 40 by 30 PNGs in different
        // hues, plus broken.png, which holds text and cannot be read as an image. That makes six
        // files.
        m_root = TestEnvironment::makeTempFolder(QStringLiteral("quick"));
        m_album = m_root + QStringLiteral("/Album");
        m_holiday = m_album + QStringLiteral("/Holiday");
        QDir().mkpath(m_holiday);
        for (int i = 1; i <= 5; ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 60, 200, 200));
            ASSERT_TRUE(picture.save(QStringLiteral("%1/photo%2.png").arg(m_holiday).arg(i)));
        }
        writeFile(m_holiday + QStringLiteral("/broken.png"), "not a picture");

        // Pairs holds a one-panel Cover and a two-panel Two, and Blank holds only a template with
        // no panels. The two groups give the template list its two entries.
        m_templates = m_root + QStringLiteral("/Templates");
        QDir().mkpath(m_templates + QStringLiteral("/Pairs"));
        writeTemplate(m_templates + QStringLiteral("/Pairs/Cover.comictpl"), 1);
        writeTemplate(m_templates + QStringLiteral("/Pairs/Two.comictpl"), 2);
        QDir().mkpath(m_templates + QStringLiteral("/Blank"));
        writeTemplate(m_templates + QStringLiteral("/Blank/Nothing.comictpl"), 0);

        // The type name is stored in lower case, and the list tests expect "US Letter" to be
        // selected, so the match ignores case. Orientation false selects landscape.
        setPrefString(QStringLiteral("PageFormatPreference"), QStringLiteral("us letter"));
        setPrefBool(QStringLiteral("PageOrientationPreference"), false);
        setPrefString(QStringLiteral("StylesheetPreference"), QStringLiteral("Default"));
    }

    std::unique_ptr<CQuickComicDialog> open()
    {
        auto dialog = std::make_unique<CQuickComicDialog>(
            m_album, TemplateLibrary(m_templates, QString()), m_types,
            QList<StylesheetChoice>{{QStringLiteral("Default"), QStringLiteral("Default"), QString()}});
        // The fixed random makes page layouts repeatable. The reporter records each report as
        // "title|text" so the tests can count reports and search them.
        dialog->setRandom(&m_random);
        dialog->setReporter([this](const QString& title, const QString& text) { reports.append(title + u'|' + text); });
        return dialog;
    }
    void choose(CQuickComicDialog& dialog, const QString& folder, const QString& group)
    {
        // findText returns -1 for text that is not listed. setCurrentIndex(-1) then leaves no item
        // selected, and the later checks fail.
        dialog.folderField()->setCurrentIndex(dialog.folderField()->findText(folder));
        dialog.templateField()->setCurrentIndex(dialog.templateField()->findText(group));
    }

    QString m_root, m_album, m_holiday, m_templates;
    PageTypes m_types = testPageTypes();
    LastChoiceRandom m_random;
    QStringList reports;
};

TEST_F(QuickComicDialogTest, ListsTheAlbumItsFoldersAndTheChoicesOfThePreferences)
{
    auto dialog = open();
    QStringList folders;
    for (int i = 0; i < dialog->folderField()->count(); ++i)
        folders.append(dialog->folderField()->itemText(i));
    // Each folder is listed as "name (files)". Album counts 0 because it holds only a subfolder.
    // Holiday counts 6, which includes broken.png, so the count is of files, not of readable
    // pictures.
    EXPECT_EQ(folders, (QStringList{QStringLiteral("Album (0)"), QStringLiteral("Holiday (6)"),
                                    localizedString(u"CQuickComicDialog.otherFolder"_key)}));
    EXPECT_EQ(dialog->folderField()->currentIndex(), 0);
    EXPECT_EQ(dialog->pictureFolder(), m_album);
    EXPECT_EQ(dialog->templateField()->count(), 2);
    EXPECT_EQ(dialog->pageTypeField()->currentText(), QStringLiteral("US Letter"));
    EXPECT_TRUE(dialog->landscapeChoice()->isChecked());
    EXPECT_EQ(dialog->stylesheetField()->currentIndex(), 0);

    // A folder chosen elsewhere joins the list before "Other folder…".
    dialog->addFolder(m_holiday);
    // addFolder adds an entry even for a folder that is already listed, growing the list from
    // three to four. It selects the new entry at index 2, ahead of the last item.
    EXPECT_EQ(dialog->folderField()->count(), 4);
    EXPECT_EQ(dialog->folderField()->currentIndex(), 2);
    EXPECT_EQ(dialog->pictureFolder(), m_holiday);
    EXPECT_EQ(dialog->folderField()->itemText(3), localizedString(u"CQuickComicDialog.otherFolder"_key));
}

TEST_F(QuickComicDialogTest, OkBuildsTheComicFromTheFolderAndNamesUnreadablePictures)
{
    auto dialog = open();
    // A group is listed under the localized built-in prefix followed by ": " and its name.
    choose(*dialog, QStringLiteral("Holiday (6)"), localizedFormat(u"BuiltIn"_key) + QStringLiteral(": Pairs"));
    ASSERT_NE(dialog->templateGroup(), nullptr);
    EXPECT_EQ(dialog->templateGroup()->name, QStringLiteral("Pairs"));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    keepPicture(*dialog, QStringLiteral("quick-comic"));
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // takeComic hands the comic over, after which comic() reports nullptr.
    auto comic = dialog->takeComic();
    ASSERT_TRUE(comic);
    EXPECT_EQ(dialog->comic(), nullptr);
    // Six files: the cover, two pairs, and the one-panel cover for the last.
    ASSERT_EQ(comic->pages().size(), 4u);
    // Landscape comes from the stored orientation, yet pageSize still holds US Letter's portrait
    // numbers, 612 by 792.
    EXPECT_FALSE(comic->isPortrait());
    EXPECT_EQ(comic->pageSize(), (Size{612, 792}));
    int placed = 0;
    for (CSPage* page : comic->pages()) {
        EXPECT_NE(page->thumbnail(), nullptr);
        // Pictures sit two levels down, in page, then panel, then image. The count of 5 shows that
        // broken.png was skipped rather than placed.
        for (CSElement* element : page->children())
            for (CSElement* inside : element->children())
                placed += dynamic_cast<CSImageElement*>(inside) ? 1 : 0;
    }
    EXPECT_EQ(placed, 5);
    EXPECT_EQ(comic->pictures().size(), 5u);
    // The unreadable file is named by its full path, and it appears in exactly one report.
    ASSERT_EQ(dialog->unreadablePictures(), QStringList{m_holiday + QStringLiteral("/broken.png")});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("broken.png")));
}

TEST_F(QuickComicDialogTest, CancellingTheProgressDestroysTheComic)
{
    auto dialog = open();
    choose(*dialog, QStringLiteral("Holiday (6)"), localizedFormat(u"BuiltIn"_key) + QStringLiteral(": Pairs"));
    bool sawProgress = false;
    // A zero-time single shot only fires once an event loop runs. It can only run inside accept()
    // if the build processes events while its progress shows. If progressDialog() returns nullptr
    // here, sawProgress stays false and the test fails.
    QTimer::singleShot(0, dialog.get(), [&] {
        if (QProgressDialog* progress = dialog->progressDialog()) {
            sawProgress = progress->isVisible() && progress->labelText() == localizedString(u"creating comic"_key);
            keepPicture(*progress, QStringLiteral("quick-comic-progress"));
            progress->cancel();
        }
    });
    dialog->accept();
    EXPECT_TRUE(sawProgress);
    // Cancelling turns the accept into a rejection. It leaves no comic and produces no report.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->comic(), nullptr);
    EXPECT_FALSE(dialog->takeComic());
    EXPECT_TRUE(reports.isEmpty());
}

// However few pages the comic has, its progress shows, painted, before the
// first page is built, and events (a Cancel) run between pages.
TEST_F(QuickComicDialogTest, TheProgressShowsPaintedEvenForOneOrTwoPages)
{
    for (const int pictures : {2, 3}) {
        const QString folder = m_album + QStringLiteral("/Few%1").arg(pictures);
        QDir().mkpath(folder);
        for (int i = 1; i <= pictures; ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            ASSERT_TRUE(picture.save(QStringLiteral("%1/p%2.png").arg(folder).arg(i)));
        }
        auto dialog = open();
        dialog->addFolder(folder);
        // The folder added by addFolder is listed under its name and its file count, here "Few2
        // (2)" or "Few3 (3)".
        choose(*dialog, QStringLiteral("Few%1 (%2)").arg(pictures).arg(pictures),
               localizedFormat(u"BuiltIn"_key) + QStringLiteral(": Pairs"));
        bool paintedWhileBuilding = false;
        // With an interval of 0, the watch fires on every pass of the event loop while accept()
        // builds. It records whether the progress window was ever exposed. The timer stops when it
        // leaves scope at the end of each round.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QProgressDialog* progress = dialog->progressDialog();
            if (progress && progress->isVisible() && progress->windowHandle() && progress->windowHandle()->isExposed())
                paintedWhileBuilding = true;
        });
        watch.start();
        dialog->accept();
        EXPECT_TRUE(paintedWhileBuilding) << pictures << " pictures";
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        ASSERT_TRUE(dialog->comic());
        // Two or three pictures make no more than two pages, so the progress must appear before
        // the first page is built, not after some page threshold.
        EXPECT_LE(dialog->comic()->pageCount(), 2);
    }
}

TEST_F(QuickComicDialogTest, AGroupThatCannotHoldPicturesIsReportedAndTheDialogStays)
{
    auto dialog = open();
    // Blank's only template has no panels, so no picture can be placed.
    choose(*dialog, QStringLiteral("Holiday (6)"), localizedFormat(u"BuiltIn"_key) + QStringLiteral(": Blank"));
    dialog->show();
    dialog->accept();
    // The refusal keeps the dialog open and makes no comic, so the user can choose another group.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->comic(), nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("no template of the group has a panel")));
}

TEST_F(QuickComicDialogTest, WithoutPageTypesTheComicIsA4)
{
    // Page types built from nullptr leave the type list empty. The empty stylesheet list is
    // accepted too.
    auto dialog = std::make_unique<CQuickComicDialog>(m_album, TemplateLibrary(m_templates, QString()),
                                                      PageTypes(nullptr), QList<StylesheetChoice>{});
    dialog->setRandom(&m_random);
    // No reporter is set here, and the folder stays at index 0, the Album with no pictures.
    dialog->templateField()->setCurrentIndex(1);
    EXPECT_EQ(dialog->pageTypeField()->count(), 0);
    dialog->accept();
    auto comic = dialog->takeComic();
    ASSERT_TRUE(comic);
    // Without any page type, the comic falls back to A4 at 595 by 842, with a top margin of 18.
    EXPECT_EQ(comic->pageSize(), (Size{595, 842}));
    EXPECT_FLOAT_EQ(comic->topMargin(), 18);
    EXPECT_EQ(comic->pages().size(), 1u) << "an empty folder still makes the cover";
}

} // namespace
