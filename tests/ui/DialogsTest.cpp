/*
 * Tests the grid page, page format, new lettering and paste style dialogs through their accessors.
 * They check the values each dialog starts with, what it hands back, and how a refused entry keeps
 * the dialog open and shows a reason. A global environment loads the interface texts once before
 * any test, because localized titles and messages are compared. Tests that show a dialog wait for
 * it to be exposed, then save a picture of it. The remembered lettering text and the page-format
 * preference are shared state, reset around the tests that touch them.
 */
#include "dialogs/CGridPageDialog.h"
#include "dialogs/CPageFormatDialog.h"
#include "dialogs/CNewLetteringDialog.h"
#include "dialogs/CPasteStyleDialog.h"

#include "PAFont.h"

#include "NSDictionary.h"
#include "NSArray.h"
#include "PageTypes.h"
#include "Preferences.h"

#include "Resources.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The interface texts of the test's resource root, read once.
class InterfaceTexts : public ::testing::Environment
{
public:
    void SetUp() override { initializeResources(); }
};
// Registering at namespace scope runs during static initialization, before main; gtest takes
// ownership of the environment and calls its SetUp once before the first test.
const auto* const kInterfaceTexts = ::testing::AddGlobalTestEnvironment(new InterfaceTexts);

// Dialog pictures for a person to look at: build/screenshots/dialogs/.
void keepPicture(QWidget& widget, const QString& name)
{
    // The path is relative to the working folder, so the pictures land wherever the tests are run
    // from; mkpath makes every missing folder on the way and does nothing when they exist.
    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots/dialogs");
    QDir().mkpath(folder);
    // The save's result is not checked, so a picture that cannot be written never fails a test;
    // the PNG format follows from the file name's extension.
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

TEST(GridPageDialog, StartsWithThreeRowsTwoColumnsAndGutter15)
{
    CGridPageDialog dialog(Size{515, 760});
    EXPECT_EQ(dialog.rows(), 3);
    EXPECT_EQ(dialog.columns(), 2);
    EXPECT_FLOAT_EQ(dialog.gutter(), 15.0f);
}

TEST(GridPageDialog, ARefusedGridShowsWhyAndStaysOpen)
{
    CGridPageDialog dialog(Size{515, 760});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // Two columns of a 515-point page with 300-point gutters leave no panel.
    dialog.gutterField()->setValue(300);
    // accept() is the OK path: with a refused grid it leaves the dialog shown and its result at
    // the default Rejected, and fills the problem label instead of closing.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.problemLabel()->isVisible());
    EXPECT_FALSE(dialog.problemLabel()->text().isEmpty());
    // adjustSize lets the dialog grow to fit the problem label, which is now visible, before the
    // picture is taken.
    dialog.adjustSize();
    keepPicture(dialog, QStringLiteral("grid-page-refused"));

    // With the gutter back at 15 and four columns the grid fits, so accept closes the dialog and
    // the result turns Accepted.
    dialog.gutterField()->setValue(15);
    dialog.columnsField()->setValue(4);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.columns(), 4);
}

class PageFormatDialogTest : public ::testing::Test
{
protected:
    PageFormatChange initial()
    {
        // Every value differs from the others, so a margin read into the wrong field or a swapped
        // width and height shows up as a failure; a custom size in landscape leaves the
        // named-format list disabled.
        PageFormatChange change;
        change.customSize = Size{600, 800};
        change.portrait = false;
        change.topMargin = 10;
        change.leftMargin = 20;
        change.rightMargin = 30;
        change.bottomMargin = 40;
        change.backgroundColor = 0xFF336699u;
        return change;
    }
    PageTypes types;
};

TEST_F(PageFormatDialogTest, ShowsAndCollectsTheValues)
{
    CPageFormatDialog dialog(initial(), types);
    EXPECT_TRUE(dialog.customChoice()->isChecked());
    EXPECT_FALSE(dialog.pageTypeField()->isEnabled());
    EXPECT_TRUE(dialog.landscapeChoice()->isChecked());

    PageFormatChange same = dialog.change();
    // A custom size carries no named page type, so the pointer is null.
    EXPECT_EQ(same.pageType.get(), nullptr);
    EXPECT_FLOAT_EQ(same.customSize.width, 600);
    EXPECT_FLOAT_EQ(same.customSize.height, 800);
    EXPECT_FALSE(same.portrait);
    EXPECT_FLOAT_EQ(same.topMargin, 10);
    EXPECT_FLOAT_EQ(same.leftMargin, 20);
    EXPECT_FLOAT_EQ(same.rightMargin, 30);
    EXPECT_FLOAT_EQ(same.bottomMargin, 40);
    EXPECT_EQ(same.backgroundColor, 0xFF336699u);

    // The changes go through the widgets themselves and the colour setter, and a second change()
    // call must reflect them.
    dialog.portraitChoice()->setChecked(true);
    dialog.marginField(CPageFormatDialog::Left)->setValue(5);
    dialog.setBackgroundColor(0x80FF0000u);
    const PageFormatChange changed = dialog.change();
    EXPECT_TRUE(changed.portrait);
    EXPECT_FLOAT_EQ(changed.leftMargin, 5);
    EXPECT_EQ(changed.backgroundColor, 0x80FF0000u);
}

TEST_F(PageFormatDialogTest, ANamedFormatIsChosenFromTheList)
{
    // types is built with no argument and, as the message says, is filled from the program's paper
    // formats; with none there would be no last index to pick.
    ASSERT_FALSE(types.types().isEmpty()) << "the program's paper formats are missing";
    CPageFormatDialog dialog(initial(), types);
    dialog.namedChoice()->setChecked(true);
    EXPECT_TRUE(dialog.pageTypeField()->isEnabled());
    EXPECT_FALSE(dialog.widthField()->isEnabled());
    // The last index is chosen, and change() must then hand back that very PageType object,
    // compared by pointer.
    dialog.pageTypeField()->setCurrentIndex(int(types.types().size()) - 1);
    EXPECT_EQ(dialog.change().pageType.get(), types.types().last().get());
}

TEST_F(PageFormatDialogTest, AFormatChosenInTheListBringsItsOrientationSizeAndMargins)
{
    // Builds one format entry in the shape the page-types dictionary holds it: a name, a size
    // written as text such as {400, 600}, an orientation flag and one value for all four margins.
    auto type = [](const QString& name, const QString& size, bool portrait, float margin) {
        RefPtr<NSDictionary> entry(new NSDictionary);
        entry->setStringForKey(name, QStringLiteral("Name"));
        entry->setStringForKey(size, QStringLiteral("Size"));
        entry->setBoolForKey(portrait, QStringLiteral("Portrait"));
        for (const char* key : {"TopMargin", "LeftMargin", "RightMargin", "BottomMargin"})
            entry->setFloatForKey(margin, QLatin1String(key));
        return entry;
    };
    RefPtr<NSArray> list(new NSArray);
    list->addObject(NSObject(type(QStringLiteral("Tall"), QStringLiteral("{400, 600}"), true, 12).get()));
    list->addObject(NSObject(type(QStringLiteral("Wide"), QStringLiteral("{900, 500}"), false, 25).get()));
    RefPtr<NSDictionary> file(new NSDictionary);
    file->setArrayForKey(list.get(), QStringLiteral("Page Types"));
    // Read from this dictionary alone, so Tall sits at index 0 and Wide at index 1.
    const PageTypes twoTypes(file.get());

    // A custom size lists the format new comics get.
    setPrefString(QStringLiteral("PageFormatPreference"), QStringLiteral("Wide"));
    CPageFormatDialog dialog(initial(), twoTypes);
    EXPECT_EQ(dialog.pageTypeField()->currentText(), QStringLiteral("Wide"));
    EXPECT_FLOAT_EQ(float(dialog.widthField()->value()), 600) << "the comic's size until a format is taken";

    // Turning to a named format copies Wide's 900 by 500 size into the fields, but the top margin
    // stays at the comic's 10.
    dialog.namedChoice()->setChecked(true);
    EXPECT_FLOAT_EQ(float(dialog.widthField()->value()), 900);
    EXPECT_FLOAT_EQ(float(dialog.heightField()->value()), 500);
    EXPECT_FLOAT_EQ(float(dialog.marginField(CPageFormatDialog::Top)->value()), 10) << "only the size is re-read";

    struct Case
    {
        int index;
        float width, height;
        bool portrait;
        float margin;
    };
    // Index 0 comes first because the list already shows Wide, and QComboBox signals only an
    // actual change of index; after Tall, choosing Wide brings back landscape and margins of 25.
    for (const Case& c : {Case{0, 400, 600, true, 12}, Case{1, 900, 500, false, 25}}) {
        dialog.pageTypeField()->setCurrentIndex(c.index);
        EXPECT_FLOAT_EQ(float(dialog.widthField()->value()), c.width) << c.index;
        EXPECT_FLOAT_EQ(float(dialog.heightField()->value()), c.height) << c.index;
        EXPECT_EQ(dialog.portraitChoice()->isChecked(), c.portrait) << c.index;
        EXPECT_EQ(dialog.landscapeChoice()->isChecked(), !c.portrait) << c.index;
        for (int margin : {CPageFormatDialog::Top, CPageFormatDialog::Left, CPageFormatDialog::Right,
                           CPageFormatDialog::Bottom})
            EXPECT_FLOAT_EQ(float(dialog.marginField(margin)->value()), c.margin) << c.index << " margin " << margin;
    }
    const PageFormatChange chosen = dialog.change();
    EXPECT_EQ(chosen.pageType.get(), twoTypes.types().last().get());
    EXPECT_FALSE(chosen.portrait);
    EXPECT_FLOAT_EQ(chosen.leftMargin, 25);
    // The preference is process-wide state, so it is removed to keep later tests from starting
    // with Wide.
    removePref(QStringLiteral("PageFormatPreference"));
}

TEST_F(PageFormatDialogTest, MarginsThatLeaveNoPageAreRefusedAndTheDialogStaysOpen)
{
    CPageFormatDialog dialog(initial(), types);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    keepPicture(dialog, QStringLiteral("page-format"));

    // Left and right margins of 400 add up to 800, more than the 600-point width, which leaves no
    // page.
    dialog.marginField(CPageFormatDialog::Left)->setValue(400);
    dialog.marginField(CPageFormatDialog::Right)->setValue(400);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.problemLabel()->isVisible());
    // The label shows exactly the text that change().problem() reports for the same values.
    EXPECT_EQ(dialog.problemLabel()->text(), dialog.change().problem());
    dialog.adjustSize();
    keepPicture(dialog, QStringLiteral("page-format-refused"));

    // Margins of 10 each leave 580 points across, so accept closes the dialog with Accepted.
    dialog.marginField(CPageFormatDialog::Right)->setValue(10);
    dialog.marginField(CPageFormatDialog::Left)->setValue(10);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

class NewLetteringDialogTest : public ::testing::Test
{
protected:
    // The remembered text is shared by every lettering dialog in the process, so it is cleared
    // before and after each test to keep one test's typing out of the next.
    void SetUp() override { CNewLetteringDialog::forgetText(); }
    void TearDown() override { CNewLetteringDialog::forgetText(); }
};

TEST_F(NewLetteringDialogTest, ANewLetteringStartsWithTheRememberedTextSelected)
{
    const PAFont* font = PAFont::fontWithFamily(QStringLiteral("DejaVu Sans"), 36, std::uint32_t(PAFont::FontStyleBold));
    std::unique_ptr<CNewLetteringDialog> dialog(CNewLetteringDialog::forNewLettering(font));
    // With nothing remembered, a new lettering starts with the localized lettering text, wholly
    // selected so that typing replaces it.
    EXPECT_EQ(dialog->text(), localizedString(u"lettering"_key));
    EXPECT_EQ(dialog->textField()->selectedText(), dialog->text());
    EXPECT_EQ(dialog->textField()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(dialog->textField()->font().bold());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Focus reaches the text field only after the window is shown and activated, so the check is
    // retried for up to five seconds rather than made once.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->textField()->hasFocus(), 5000);
    keepPicture(*dialog, QStringLiteral("lettering"));

    // Cancel keeps what was typed for the next one.
    dialog->textField()->setText(QStringLiteral("KAPOW"));
    // reject() is the cancel path; the typed text is stored on the class, so a dialog created
    // afterwards starts with it.
    dialog->reject();
    EXPECT_EQ(CNewLetteringDialog::rememberedText(), QStringLiteral("KAPOW"));
    std::unique_ptr<CNewLetteringDialog> next(CNewLetteringDialog::forNewLettering(font));
    EXPECT_EQ(next->text(), QStringLiteral("KAPOW"));
}

TEST_F(NewLetteringDialogTest, OkIsOffWhileTheTextIsBlank)
{
    CNewLetteringDialog dialog(QStringLiteral("BOOM"), PAFont::defaultFont());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // A text of spaces alone counts as blank and turns OK off; one letter turns it back on.
    dialog.textField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.textField()->setText(QStringLiteral("Z"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST_F(NewLetteringDialogTest, AChosenFontKeepsTheOtherStyleFlags)
{
    // Underline is set here and has no counterpart in the chosen QFont below, so it shows which
    // flags survive a font choice.
    const std::uint32_t underlinedBold = PAFont::FontStyleUnderline | PAFont::FontStyleBold;
    CNewLetteringDialog dialog(QStringLiteral("BOOM"), PAFont::fontWithFamily(QStringLiteral("DejaVu Sans"), 24, underlinedBold));
    QFont chosen(QStringLiteral("DejaVu Serif"));
    // 30.6 points becomes size 30: it is cut, not rounded to 31.
    chosen.setPointSizeF(30.6);
    chosen.setWeight(QFont::Normal);
    chosen.setItalic(true);
    dialog.applyChosenFont(chosen);
    EXPECT_EQ(dialog.font()->family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(dialog.font()->size(), 30);
    // Bold is cleared and italic set, following the chosen font, while underline stays from the
    // starting font.
    EXPECT_EQ(dialog.font()->style(), std::uint32_t(PAFont::FontStyleUnderline | PAFont::FontStyleItalic));

    // The reverse choice restores bold and drops italic, which gives back exactly the starting
    // flags.
    chosen.setWeight(QFont::Bold);
    chosen.setItalic(false);
    dialog.applyChosenFont(chosen);
    EXPECT_EQ(dialog.font()->style(), underlinedBold);
}

class PasteStyleDialogTest : public ::testing::Test
{
protected:
    // Each dialog gets the existing style name Shout, a proposed name and a predicate that checks
    // the fixture's taken list through a captured this, so the dialog must not outlive the
    // fixture. EXPECT is used here because gtest's ASSERT macros only work in functions that
    // return void.
    std::unique_ptr<CPasteStyleDialog> open(const QString& proposal)
    {
        auto dialog = std::make_unique<CPasteStyleDialog>(QStringLiteral("Shout"), proposal,
                                                          [this](const QString& name) { return taken.contains(name); });
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Shout 2 is taken, so it is the duplicate case below; Shout 3 is free.
    QStringList taken{QStringLiteral("Shout"), QStringLiteral("Shout 2")};
};

TEST_F(PasteStyleDialogTest, OpensWithTheProposalSelected)
{
    auto dialog = open(QStringLiteral("Shout 3"));
    EXPECT_EQ(dialog->nameField()->selectedText(), QStringLiteral("Shout 3"));
    keepPicture(*dialog, QStringLiteral("paste-style"));
    // With a free name, add() ends the dialog with AddResult and keeps the name from the field.
    dialog->add();
    EXPECT_EQ(dialog->result(), CPasteStyleDialog::AddResult);
    EXPECT_EQ(dialog->chosenName(), QStringLiteral("Shout 3"));
}

TEST_F(PasteStyleDialogTest, AnEmptyOrTakenNameIsRefusedWithAMessage)
{
    struct Case
    {
        QString name;
        StringKey title;
    };
    const Case cases[] = {
        {QString(), u"EmptyStyleName"_key},
        {QStringLiteral("  "), u"EmptyStyleName"_key},
        {QStringLiteral("Shout 2"), u"DuplicateStyleName"_key},
    };
    // Each case opens a fresh dialog, so a message box left over from one case cannot answer for
    // the next; SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto dialog = open(QStringLiteral("x"));
        dialog->nameField()->setText(c.name);
        dialog->add();
        EXPECT_TRUE(dialog->isVisible());
        // A refused name opens a message box, reached through message(); its text must match the
        // localized key for the case, and a reason must be given as informative text.
        ASSERT_NE(dialog->message(), nullptr);
        EXPECT_EQ(dialog->message()->text(), localizedString(c.title));
        EXPECT_FALSE(dialog->message()->informativeText().isEmpty());
        // Closing the message box leaves the style dialog open for another try.
        dialog->message()->accept();
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(PasteStyleDialogTest, ReplaceEndsWithItsOwnResult)
{
    auto dialog = open(QStringLiteral("Shout 3"));
    // replace() closes the dialog too, but with ReplaceResult instead of AddResult.
    dialog->replace();
    EXPECT_EQ(dialog->result(), CPasteStyleDialog::ReplaceResult);
}

} // namespace
