#include "dialogs/CGridPageDialog.h"
#include "dialogs/CPageFormatDialog.h"

#include "NSDictionary.h"
#include "PageTypes.h"

#include "Resources.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The interface texts of the test's resource root, read once.
class InterfaceTexts : public ::testing::Environment
{
public:
    void SetUp() override { initializeResources(); }
};
const auto* const kInterfaceTexts = ::testing::AddGlobalTestEnvironment(new InterfaceTexts);

// Dialog pictures for a person to look at: build/screenshots/dialogs/.
void keepPicture(QWidget& widget, const QString& name)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots/dialogs");
    QDir().mkpath(folder);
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
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.problemLabel()->isVisible());
    EXPECT_FALSE(dialog.problemLabel()->text().isEmpty());
    dialog.adjustSize();
    keepPicture(dialog, QStringLiteral("grid-page-refused"));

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
    EXPECT_EQ(same.pageType.get(), nullptr);
    EXPECT_FLOAT_EQ(same.customSize.width, 600);
    EXPECT_FLOAT_EQ(same.customSize.height, 800);
    EXPECT_FALSE(same.portrait);
    EXPECT_FLOAT_EQ(same.topMargin, 10);
    EXPECT_FLOAT_EQ(same.leftMargin, 20);
    EXPECT_FLOAT_EQ(same.rightMargin, 30);
    EXPECT_FLOAT_EQ(same.bottomMargin, 40);
    EXPECT_EQ(same.backgroundColor, 0xFF336699u);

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
    ASSERT_FALSE(types.types().isEmpty()) << "the program's paper formats are missing";
    CPageFormatDialog dialog(initial(), types);
    dialog.namedChoice()->setChecked(true);
    EXPECT_TRUE(dialog.pageTypeField()->isEnabled());
    EXPECT_FALSE(dialog.widthField()->isEnabled());
    dialog.pageTypeField()->setCurrentIndex(int(types.types().size()) - 1);
    EXPECT_EQ(dialog.change().pageType.get(), types.types().last().get());
}

TEST_F(PageFormatDialogTest, MarginsThatLeaveNoPageAreRefusedAndTheDialogStaysOpen)
{
    CPageFormatDialog dialog(initial(), types);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    keepPicture(dialog, QStringLiteral("page-format"));

    dialog.marginField(CPageFormatDialog::Left)->setValue(400);
    dialog.marginField(CPageFormatDialog::Right)->setValue(400);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.problemLabel()->isVisible());
    EXPECT_EQ(dialog.problemLabel()->text(), dialog.change().problem());
    dialog.adjustSize();
    keepPicture(dialog, QStringLiteral("page-format-refused"));

    dialog.marginField(CPageFormatDialog::Right)->setValue(10);
    dialog.marginField(CPageFormatDialog::Left)->setValue(10);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
