// The quick comic handed to the windows: an untouched front window takes
// it, a saved one gets a new window beside it, a cancelled one leaves nothing.

#include "AppCommands.h"
#include "CMainFrame.h"
#include "CPaneloraApp.h"
#include "CPaneloraDoc.h"
#include "CSComic.h"
#include "CSPage.h"
#include "Resources.h"
#include "TestEnvironment.h"
#include "dialogs/CQuickComicDialog.h"
#include "mainview/CPaneloraView.h"
#include "mainview/CommandSet.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class QuickComicHandOff : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initializeResources();
        m_app = std::make_unique<CPaneloraApp>();
    }
    void TearDown() override
    {
        for (CMainFrame* frame : m_app->windows())
            frame->document().setModified(false);
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the command, answering the dialog as told.
    void runQuickComic(bool accept)
    {
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CQuickComicDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            answered = true;
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        m_app->runCommand(ID_QUICK_COMIC);
        EXPECT_TRUE(answered);
    }

    std::unique_ptr<CPaneloraApp> m_app;
};

TEST_F(QuickComicHandOff, AnUntouchedFrontWindowTakesTheComic)
{
    // As a new window has it: an empty comic of the preferences, shown.
    auto document = std::make_unique<CPaneloraDoc>();
    document->newComic();
    CMainFrame* untouched = m_app->adoptDocument(std::move(document));
    ASSERT_TRUE(untouched->isUntouched());
    runQuickComic(true);
    ASSERT_EQ(m_app->windows().size(), 1);
    ASSERT_NE(untouched->document().comic(), nullptr);
    // The view shows the new comic, never the one it replaced.
    EXPECT_EQ(untouched->view().comic(), untouched->document().comic());
    untouched->view().commands().updateNow();
    // The album of the test's home is empty: the cover page alone.
    EXPECT_EQ(untouched->document().comic()->pages().size(), 1u);
    EXPECT_TRUE(untouched->document().isModified());
}

TEST_F(QuickComicHandOff, ASavedFrontDocumentKeepsItsWindowAndTheComicGetsANewOne)
{
    auto document = std::make_unique<CPaneloraDoc>();
    document->newComic();
    document->comic()->addPage(new CSPage);
    const QString file = TestEnvironment::makeTempFolder(QStringLiteral("handoff")) + QStringLiteral("/Saved.comicdoc");
    ASSERT_TRUE(document->save(file));
    CMainFrame* saved = m_app->adoptDocument(std::move(document));
    runQuickComic(true);
    ASSERT_EQ(m_app->windows().size(), 2);
    CMainFrame* made = m_app->windows().constLast();
    EXPECT_NE(made, saved);
    EXPECT_EQ(saved->document().filePath(), file);
    EXPECT_TRUE(made->document().isModified());
    EXPECT_TRUE(made->document().filePath().isEmpty());
}

TEST_F(QuickComicHandOff, ACancelledQuickComicLeavesNothing)
{
    CMainFrame* untouched = m_app->adoptDocument(std::make_unique<CPaneloraDoc>());
    runQuickComic(false);
    EXPECT_EQ(m_app->windows().size(), 1);
    EXPECT_TRUE(untouched->isUntouched());
}

} // namespace
