// The main view over the sample comic, for looking at: writes
// build/screenshots/mainview/<case>.png. Under Xvfb as a real window, where
// PANELORA_SCREENSHOT_ROOT=1 also takes the whole screen with ImageMagick:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb PANELORA_SCREENSHOT_ROOT=1 build/bin/ui_mainview_harness

#include "CSComic.h"
#include "DocumentPackage.h"
#include "mainview/GSImageBrowser.h"
#include "Resources.h"
#include "SampleComic.h"
#include "TestEnvironment.h"
#include "dialogs/CGridSpacingDialog.h"
#include "editors/CommandIds.h"
#include "mainview/CPaneloraView.h"
#include "mainview/CommandSet.h"
#include "pageview/CSPageView.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts from the three-page sample comic. The comic is built from pictures generated
// into a fresh temporary folder and attached to a shown 1040 by 732 view. The test then grabs one
// widget into the screenshot folder.
class MainViewHarness : public testing::Test
{
protected:
    void SetUp() override
    {
        initializeResources();
        // The Fusion style is set before the view is shown, so the grabs use that style rather
        // than the platform's default.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        const QString images = TestEnvironment::makeTempFolder(QStringLiteral("mainview-harness")) + QStringLiteral("/Images");
        ASSERT_TRUE(SampleComic::writeGeneratedPictures(images));
        CSComic* comic = SampleComic::build(images);
        // The page-by-page case steps to a second page and names its shots after that, so exactly
        // three pages are required.
        ASSERT_TRUE(comic && comic->pageCount() == 3);
        document.setComic(comic);
        view.setWindowTitle(QStringLiteral("Main view"));
        view.resize(1040, 732);
        view.attach(document);
        view.show();
        // The grabs below come only after the window system has shown the window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // With the binary in build/bin this resolves to build/screenshots/mainview; mkpath also
        // creates missing parents.
        m_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/mainview");
        QDir().mkpath(m_folder);
    }
    void shoot(QWidget& widget, const QString& name)
    {
        // Pending events, such as repaints queued by the last command, are handled before the
        // grab.
        QCoreApplication::processEvents();
        const QString base = m_folder + QLatin1Char('/') + name;
        EXPECT_TRUE(widget.grab().save(base + QStringLiteral(".png")));
        // The ImageMagick import tool writes <name>-screen.png beside the widget grab. Its exit
        // code is not checked, so a missing tool does not fail the test.
        if (qEnvironmentVariableIsSet("PANELORA_SCREENSHOT_ROOT"))
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), base + QStringLiteral("-screen.png")});
    }

    // Members are destroyed in reverse order, so the view goes before the document it is attached
    // to.
    DocumentPackage document;
    CPaneloraView view;
    QString m_folder;
};

TEST_F(MainViewHarness, TheSampleComicPageByPage)
{
    EXPECT_EQ(view.pagePane()->selectedIndex(), 0);
    shoot(view, QStringLiteral("sample-page1"));
    ASSERT_TRUE(view.commands().run(ID_NEXT_PAGE));
    ASSERT_TRUE(view.commands().run(ID_SHOW_DETAILS));
    shoot(view, QStringLiteral("sample-page2-details"));
    // The toolbar is hidden for one grab, and the second run shows it again.
    ASSERT_TRUE(view.commands().run(ID_VIEW_TOOLBAR));
    shoot(view, QStringLiteral("sample-page2-no-toolbar"));
    ASSERT_TRUE(view.commands().run(ID_VIEW_TOOLBAR));
}

TEST_F(MainViewHarness, ThePanesToolMenu)
{
    QMenu* menu = view.pagePaneMenu();
    // popup takes a global point, so the menu button's corner is mapped from view coordinates to
    // screen coordinates.
    menu->popup(view.mapToGlobal(view.currentLayout().menuButton.topLeft()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_GE(menu->actions().size(), 6);
    shoot(*menu, QStringLiteral("pane-tool-menu"));
    menu->close();
}

TEST_F(MainViewHarness, TheGridSpacingDialog)
{
    // Opened with interval 15 and tolerance 8 and shown modeless, so the grab runs without a
    // blocking exec.
    CGridSpacingDialog dialog(15, 8, &view);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    shoot(dialog, QStringLiteral("grid-spacing-dialog"));
}

} // namespace
