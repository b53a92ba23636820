// The export and print commands of a document view: off until installed,
// then run for the view's comic under its window with the printing flag on
// for exactly as long as they run.

#include "editors/CommandIds.h"
#include "mainview/CPaneloraView.h"
#include "mainview/CommandContext.h"
#include "mainview/CommandSet.h"
#include "output/CExporterDialog.h"
#include "output/OutputCommands.h"
#include "output/OutputHooks.h"

#include "CSComic.h"
#include "DocumentPackage.h"
#include "ExportTestSupport.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "TemporaryRoot.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPrinterInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The seven export and print commands that every test below runs or checks.
constexpr int kOutputCommands[] = {ID_EXPORT_IMAGE, ID_EXPORT_HTML,      ID_EXPORT_MOVIE,      ID_EXPORT_EMAIL,
                                   ID_FILE_PRINT,   ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW};

class OutputCommandsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { initializeResources(); }

    void SetUp() override
    {
        CExporterDialog::forgetFolders();
        dir = TestEnvironment::makeTempFolder(QStringLiteral("output-commands"));
        // The comic has two pages and is stored under a temporary root in the test folder. The
        // view is made a child of `window`, so the tests can check that dialogs and warnings are
        // parented to that window.
        root.reset(TemporaryRoot::makeForTesting(dir + QStringLiteral("/temp")));
        document = std::make_unique<DocumentPackage>(*root);
        document->setComic(ExportTest::makeComic(2).release());
        window = std::make_unique<QWidget>();
        view = new CPaneloraView(window.get());
        view->attach(*document);
        // What the rules read for these commands; the view's own context
        // carries the same.
        view->commands().setContextProvider([this] {
            CommandContext context;
            // With no comic the page count is 0. This is what the rules read after detach.
            context.pageCount = view->comic() ? view->comic()->pageCount() : 0;
            context.mailAvailable = true;
            context.handlers = view->commands().handlerIds();
            return context;
        });
        OutputHooks::setWarningShower([this](QWidget* parent, const QString& text) {
            // Instead of showing a warning, the shower records it together with both flags as they
            // stand at that moment.
            warnings << Warning{parent, text, view->isPrinting(), OutputCommands::isAnyRunning()};
        });
    }

    void TearDown() override
    {
        // Both hooks are emptied so that no later test calls a lambda that captured this fixture.
        // The view is detached before `window` is destroyed, which also destroys the view as its
        // child, and only then is the document freed.
        OutputCommands::setPerformer({});
        OutputHooks::setWarningShower({});
        view->detach();
        window.reset();
        document.reset();
    }

    struct Warning
    {
        QWidget* parent;
        QString text;
        bool printing;
        bool running;
    };

    QString dir;
    std::unique_ptr<TemporaryRoot> root;
    std::unique_ptr<DocumentPackage> document;
    std::unique_ptr<QWidget> window;
    CPaneloraView* view = nullptr;
    QList<Warning> warnings;
};

TEST_F(OutputCommandsTest, StayOffUntilInstalled)
{
    int performed = 0;
    // A performer is set but install is not called, so every action exists yet stays disabled, run
    // refuses, and the performer is never reached.
    OutputCommands::setPerformer([&](int, CSComic&, const QString&, QWidget*) { ++performed; });
    view->commands().updateNow();
    for (const int id : kOutputCommands) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(view->commands().action(id));
        EXPECT_FALSE(view->commands().action(id)->isEnabled());
        EXPECT_FALSE(view->commands().run(id));
    }
    EXPECT_EQ(performed, 0);
}

TEST_F(OutputCommandsTest, RunForTheViewsComicUnderItsWindowWithThePrintingFlagOn)
{
    // The file is saved as Holiday.comicdoc, so the name offered to the performer is its base
    // name, Holiday.
    ASSERT_TRUE(document->saveDocument(dir + QStringLiteral("/Holiday.comicdoc")));
    struct Call
    {
        int id;
        CSComic* comic;
        QString name;
        QWidget* parent;
        bool printing;
        bool busy;
        bool running;
    };
    QList<Call> calls;
    OutputCommands::setPerformer([&](int id, CSComic& comic, const QString& name, QWidget* parent) {
        calls << Call{id, &comic, name, parent, view->isPrinting(), OutputCommands::isBusy(*view),
                      OutputCommands::isAnyRunning()};
        // A second output of the same view waits for this one to end.
        view->commands().run(ID_EXPORT_IMAGE);
    });
    OutputCommands::install(*view);
    view->commands().updateNow();
    for (const int id : kOutputCommands) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(view->commands().action(id)->isEnabled());
        calls.clear();
        EXPECT_TRUE(view->commands().run(id));
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].id, id);
        EXPECT_EQ(calls[0].comic, document->comic());
        EXPECT_EQ(calls[0].name, QStringLiteral("Holiday"));
        EXPECT_EQ(calls[0].parent, window.get());
        EXPECT_TRUE(calls[0].printing);
        EXPECT_TRUE(calls[0].busy);
        EXPECT_TRUE(calls[0].running);
        // Once run returns, both the view's printing flag and the global running flag are off
        // again.
        EXPECT_FALSE(view->isPrinting());
        EXPECT_FALSE(OutputCommands::isAnyRunning());
    }

    // A view without a document has nothing to export.
    view->detach();
    view->commands().updateNow();
    EXPECT_FALSE(view->commands().action(ID_FILE_PRINT)->isEnabled());
}

TEST_F(OutputCommandsTest, AnUnsavedDocumentIsOfferedUnderTheUntitledName)
{
    QString offered;
    // The document is never saved here, so the name offered must be the localized untitled string.
    OutputCommands::setPerformer([&](int, CSComic&, const QString& name, QWidget*) { offered = name; });
    OutputCommands::install(*view);
    EXPECT_TRUE(view->commands().run(ID_EXPORT_HTML));
    EXPECT_EQ(offered, localizedString(u"OutputCommands.untitled"_key));
}

// The real work behind a command: the exporter's dialog opens as a child of
// the view's window while the flag is on, and a cancel ends the command.
TEST_F(OutputCommandsTest, TheExportDialogBelongsToTheViewsWindow)
{
    // No performer is set in this test, so run does the exporter's real work. A 10 ms timer keeps
    // firing while the command waits on the modal dialog; it records the dialog's parent and the
    // printing flag, then rejects the dialog.
    OutputCommands::install(*view);
    // A QPointer reads null if the parent is deleted before the check.
    QPointer<QWidget> shownParent;
    bool printingWhileShown = false;
    bool dialogSeen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogSeen = true;
        shownParent = dialog->parentWidget();
        printingWhileShown = view->isPrinting();
        dialog->reject();
    });
    poll.start(10);
    // run still returns true after the dialog has been cancelled.
    EXPECT_TRUE(view->commands().run(ID_EXPORT_MOVIE));
    poll.stop();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(shownParent.data(), window.get());
    EXPECT_TRUE(printingWhileShown);
    EXPECT_FALSE(view->isPrinting());
    EXPECT_TRUE(warnings.isEmpty());
}

// Printing straight to a printer that is not there explains it under the
// window, from the command and from the command line's request alike.
TEST_F(OutputCommandsTest, PrintingWithoutThePrinterSaysSo)
{
    // Skipped when a default printer exists, because the command would really print.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is set up here; the test would print";
    OutputCommands::install(*view);
    EXPECT_TRUE(view->commands().run(ID_FILE_PRINT_DIRECT));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].text, localizedString(u"$NoPrinter"_key));
    EXPECT_EQ(warnings[0].parent, window.get());
    EXPECT_TRUE(warnings[0].printing);

    warnings.clear();
    // When printDocument is asked for a printer that is not there, it returns false and warns
    // once. The running flag is on while the warning is shown and off afterwards.
    EXPECT_FALSE(OutputCommands::printDocument(*document, QStringLiteral("no such printer here"), window.get()));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].text, localizedString(u"$NoPrinter"_key));
    EXPECT_TRUE(warnings[0].running);
    EXPECT_FALSE(OutputCommands::isAnyRunning());
}

} // namespace
