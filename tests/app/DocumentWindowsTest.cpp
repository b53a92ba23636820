/*
 * Exercises the application's document windows end to end: numbering and titles, menus and their
 * state, opening, refusing and partly reading files, save and save-as errors, close and exit
 * questions, revert, the recent list, the command line, drops, snapshots, the stored window
 * placement record and the document change counter. Most tests run under the DocumentWindows
 * fixture, whose scripted prompts answer every question from preset values and record what was
 * asked, reported or noted. This lets the tests check dialog text and order without showing real
 * dialogs. A few standalone tests cover the damaged-file message box, the placement record's
 * encoding and screen fitting, and the change counter.
 */
#include "AppCommands.h"
#include "CMainFrame.h"
#include "CPaneloraApp.h"
#include "CPaneloraDoc.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "DocumentWindowsFixture.h"
#include "CUndoManager.h"
#include "PAImage.h"
#include "Preferences.h"
#include "RecentDocuments.h"
#include "ScriptedPrompts.h"
#include "SmallDisk.h"
#include "TarArchive.h"
#include "TestFiles.h"
#include "Resources.h"
#include "TestEnvironment.h"
#include "UserPrompts.h"
#include "WindowPlacement.h"
#include "editors/CommandIds.h"
#include "mainview/CPaneloraView.h"
#include "mainview/CSPageIconView.h"
#include "mainview/CommandSet.h"
#include "pageview/CSPageView.h"
#include "pageview/DragForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <deque>

namespace {

// windowTitle returns the title as set, so the "[*]" placeholder for the modified mark is still in
// it.
QString titleOf(const CMainFrame* frame)
{
    return frame->windowTitle();
}

// Where a drop onto the window's page aims, once the page view shows; null when it does not.
QPoint pagePoint(CMainFrame* frame)
{
    // A null point means the window or its page view never became visible. Callers assert on that.
    if (!QTest::qWaitForWindowExposed(frame))
        return QPoint();
    CSPageView* pageView = frame->view().pageView();
    if (!QTest::qWaitFor([pageView] { return pageView->viewport()->isVisible(); }, 5000))
        return QPoint();
    // Page coordinates (150, 150) are converted to viewport coordinates and truncated to whole
    // pixels.
    const Point at = pageView->pageToView(Point{150, 150});
    return QPoint(int(at.x), int(at.y));
}

// A drag entering the page view and dropped there; false when the page view refused the drag.
bool dropOnPage(CMainFrame* frame, QPoint point, const QMimeData& data)
{
    // A drop goes only to a widget that accepted the drag's entry, so the enter event is sent
    // first and its answer decides whether the drop is sent at all.
    QWidget* viewport = frame->view().pageView()->viewport();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return true;
}

} // namespace

// Untitled windows get the lowest free number, and the title's modified mark follows the
// document's flag.
TEST_F(DocumentWindows, UntitledWindowsAreNumberedAndTheTitleFollowsTheModifiedFlag)
{
    CMainFrame* first = m_app->newDocument();
    CMainFrame* second = m_app->newDocument();
    CMainFrame* third = m_app->newDocument();
    EXPECT_EQ(titleOf(first), QStringLiteral("Untitled[*] — Panelora"));
    EXPECT_EQ(titleOf(second), QStringLiteral("Untitled 2[*] — Panelora"));
    EXPECT_EQ(titleOf(third), QStringLiteral("Untitled 3[*] — Panelora"));
    // The first window opened becomes the application's main window.
    EXPECT_EQ(m_app->mainWindow(), first);

    // A freed number is taken by the next new window.
    ASSERT_TRUE(second->close());
    // Closing "Untitled 2" frees its number, so the next new window takes 2 rather than 4.
    EXPECT_EQ(titleOf(m_app->newDocument()), QStringLiteral("Untitled 2[*] — Panelora"));

    EXPECT_FALSE(first->isWindowModified());
    first->document().setModified(true);
    EXPECT_TRUE(first->isWindowModified());
    first->document().setModified(false);
    EXPECT_FALSE(first->isWindowModified());

    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    // The minimum size is capped by the available screen size, so a small screen never forces a
    // window larger than itself.
    EXPECT_EQ(first->minimumSize(), QSize(CMainFrame::kMinimumWidth, CMainFrame::kMinimumHeight).boundedTo(available));
}

TEST_F(DocumentWindows, TheMenusHoldTheApplicationCommandsWithTheirShortcuts)
{
    CMainFrame* frame = m_app->newDocument();
    // Every application command must have an action in the window.
    for (int id : AppCommands::commandIds())
        ASSERT_NE(frame->action(id), nullptr) << id;
    EXPECT_EQ(frame->action(ID_FILE_NEW)->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_FALSE(frame->action(ID_FILE_SAVE_AS)->shortcut().isEmpty());
    EXPECT_EQ(frame->action(ID_APP_EXIT)->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_EQ(frame->action(ID_FILE_REVERT)->text(), localizedString(u"ID_FILE_REVERT"_key));

    const QList<QAction*> menus = frame->menuBar()->actions();
    ASSERT_GE(menus.size(), 2);
    // The File menu's first item is New and its last is Exit.
    const QList<QAction*> file = menus.constFirst()->menu()->actions();
    EXPECT_EQ(file.constFirst(), frame->action(ID_FILE_NEW));
    EXPECT_EQ(file.constLast(), frame->action(ID_APP_EXIT));
    EXPECT_EQ(menus.constLast()->text(), localizedString(u"MENU_HELP"_key));
    EXPECT_TRUE(menus.constLast()->menu()->actions().contains(frame->action(ID_APP_ABOUT)));
    // Nothing to go back to without a file.
    EXPECT_FALSE(frame->action(ID_FILE_REVERT)->isEnabled());
    // Without a web site of the build, no such command.
    if (CPaneloraApp::webSiteUrl().isEmpty()) {
        // Checked only when no web site is set.
        EXPECT_FALSE(menus.constLast()->menu()->actions().contains(frame->action(ID_WEB_SITE)));
    }
}

TEST_F(DocumentWindows, WhileTheMenuBarIsOffTheMouseCannotOpenAMenu)
{
    CMainFrame* frame = m_app->newDocument();
    QMenuBar* bar = frame->menuBar();
    QAction* file = bar->actions().constFirst();
    // Clicks aim at the centre of the File menu's title in the bar.
    const QPoint onFile = bar->actionGeometry(file).center();

    frame->setMenuBarEnabled(false);
    // With the bar disabled, a click must not open any popup.
    QTest::mouseClick(bar, Qt::LeftButton, {}, onFile);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    frame->setMenuBarEnabled(true);
    QTest::mouseClick(bar, Qt::LeftButton, {}, onFile);
    // Allows up to ten seconds for the popup to open.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == file->menu(), 10000);
    // Closed so that an open popup does not carry over into later tests.
    file->menu()->close();
}

TEST_F(DocumentWindows, AMissingHelpIsReported)
{
    CMainFrame* frame = m_app->newDocument();
    ASSERT_NE(frame, nullptr);
    // A resource root with the English strings and no "Help".
    const QString root = TestEnvironment::makeTempFolder(QStringLiteral("no-help"));
    // A resource root with only the English strings and a language file, but no Help folder, so
    // opening help must fail.
    QDir(root).mkdir(QStringLiteral("English"));
    for (const QString& name : {QStringLiteral("strings.xml"), QStringLiteral("Localizable.strings")})
        QFile::copy(resourceRoot() + QStringLiteral("English/") + name, root + QStringLiteral("/English/") + name);
    QFile language(root + QStringLiteral("/language.txt"));
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    language.write("ENU");
    language.close();
    setResourceRoot(root);
    initializeResources();
    m_app->showHelp();
    // The real root is restored before the assertions, so a failing assertion cannot leave the
    // other tests on the stripped root.
    setResourceRoot(QString());
    initializeResources();
    ASSERT_EQ(m_prompts->errors.size(), 1);
    const QString shown = m_prompts->errors.constFirst();
    // The report starts with the help index path that could not be opened, in native separators.
    EXPECT_TRUE(shown.startsWith(localizedFormat(u"$HelpOpenFailed"_key, QDir::toNativeSeparators(root + QStringLiteral("/English/Help/index.html")))))
        << shown.toStdString();
}

TEST_F(DocumentWindows, OpeningLoadsIntoAnUntouchedFrontWindowElseANewOneAndActivatesAnOpenFile)
{
    // Files for every way of naming a document: an extension in capitals, a plain file, a
    // non-document file, a link to the plain file, a dangling link, and a subfolder for a "sub/.."
    // path.
    const QString capitals = makeDocument(QStringLiteral("Capitals.COMICDOC"));
    const QString plain = makeDocument(QStringLiteral("plain.comicdoc"));
    const QString picture = path(QStringLiteral("picture.png"));
    QFile(picture).open(QIODevice::WriteOnly);
    QFile::link(plain, path(QStringLiteral("link.comicdoc")));
    QFile::link(path(QStringLiteral("gone.comicdoc")), path(QStringLiteral("dangling.comicdoc")));
    QDir(m_folder).mkdir(QStringLiteral("sub"));

    // Its document holds no comic, so the first file opened is loaded into this window instead of
    // a new one.
    CMainFrame* untouched = untouchedWindow();
    using O = CPaneloraApp::OpenOutcome;
    O outcome = O::Opened;

    // A file of another kind opens nothing and reports nothing.
    EXPECT_EQ(m_app->openDocumentFile(picture, &outcome), nullptr);
    EXPECT_EQ(outcome, O::NotADocument);
    EXPECT_TRUE(m_prompts->errors.isEmpty()) << "another kind of file is ignored without a word";

    EXPECT_EQ(m_app->openDocumentFile(capitals, &outcome), untouched) << "loaded in place";
    EXPECT_EQ(outcome, O::Opened);
    EXPECT_EQ(titleOf(untouched), QStringLiteral("Capitals[*] — Panelora"));
    EXPECT_EQ(m_app->windows().size(), 1);

    // The front window now shows a saved file, so the next file gets a window of its own.
    CMainFrame* second = m_app->openDocumentFile(plain, &outcome);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, untouched) << "a saved front document is never replaced";
    EXPECT_EQ(m_app->windows().size(), 2);

    // The same file by a link and by another spelling: the open window.
    EXPECT_EQ(m_app->openDocumentFile(path(QStringLiteral("link.comicdoc"))), second);
    EXPECT_EQ(m_app->openDocumentFile(path(QStringLiteral("sub/../plain.comicdoc"))), second);
    EXPECT_EQ(m_app->openDocumentFile(capitals), untouched);
    EXPECT_EQ(m_app->windows().size(), 2);

    // A link to a missing file fails and gives exactly one report.
    EXPECT_EQ(m_app->openDocumentFile(path(QStringLiteral("dangling.comicdoc")), &outcome), nullptr);
    EXPECT_EQ(outcome, O::Failed);
    EXPECT_EQ(m_prompts->errors.size(), 1);
    EXPECT_EQ(m_app->windows().size(), 2);

    // A front document with changes is kept, even when empty.
    CMainFrame* modified = untouchedWindow();
    modified->document().setModified(true);
    m_app->windowActivated(modified);
    const QString third = makeDocument(QStringLiteral("third.comicdoc"));
    CMainFrame* opened = m_app->openDocumentFile(third);
    EXPECT_NE(opened, modified);
    EXPECT_TRUE(modified->document().filePath().isEmpty());
    EXPECT_EQ(m_app->windows().size(), 4);
    // The recent list stores the file's canonical path.
    EXPECT_EQ(RecentDocuments::load().constFirst(), QFileInfo(third).canonicalFilePath());
}

// Cancelling the damaged-file question opens nothing and reports nothing. Answering OK either
// opens what can be read or reports one error.
TEST_F(DocumentWindows, ADamagedFileAsksAndCancelLeavesEverythingAsItWas)
{
    const QString good = makeDocument(QStringLiteral("good.comicdoc"), 3);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString damaged = path(QStringLiteral("damaged.comicdoc"));
    QFile cut(damaged);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Cut after the comic data, which is packed first: there is something to show.
    cut.write(bytes.left(bytes.size() - 1024 - 100));
    cut.close();

    CMainFrame* front = m_app->openDocumentFile(good);
    ASSERT_NE(front, nullptr);
    CPaneloraApp::OpenOutcome outcome = CPaneloraApp::OpenOutcome::Opened;
    // The scripted prompt answers the damaged-file question with Cancel.
    m_prompts->damagedAnswer = false;
    EXPECT_EQ(m_app->openDocumentFile(damaged, &outcome), nullptr);
    // The question was asked once, about the damaged file.
    EXPECT_EQ(m_prompts->asked, QStringList{QStringLiteral("damaged")});
    EXPECT_EQ(m_prompts->damagedPaths, QStringList{damaged});
    EXPECT_EQ(outcome, CPaneloraApp::OpenOutcome::Declined);
    EXPECT_TRUE(m_prompts->errors.isEmpty()) << "a declined file needs no report";
    EXPECT_EQ(m_app->windows().size(), 1);

    // OK takes what can be read, or reports that nothing could.
    m_prompts->damagedAnswer = true;
    CMainFrame* taken = m_app->openDocumentFile(damaged, &outcome);
    EXPECT_EQ(m_prompts->asked.size(), 2);
    // Either outcome is accepted, depending on how much of the cut file reads.
    if (taken) {
        EXPECT_EQ(m_app->windows().size(), 2);
    } else {
        EXPECT_EQ(m_prompts->errors.size(), 1);
    }
}

// A file from which nothing can be shown is refused at once, without the
// damaged-file question, in a report that names it and says what is wrong;
// the window in front keeps what it shows.
TEST_F(DocumentWindows, ABadDocumentIsRefusedWithItsNameAndWhatIsWrong)
{
    // Each case must fail at once with one report that names the path and ends with the reason's
    // string. The front window must not change.
    const QString good = makeDocument(QStringLiteral("good.comicdoc"), 2);
    const QByteArray bytes = readFile(good);
    const auto file = [this](const char* name, const QByteArray& content) {
        writeFile(path(QLatin1String(name)), content);
        return path(QLatin1String(name));
    };
    // A folder with the document extension covers the folder case.
    ASSERT_TRUE(QDir(m_folder).mkdir(QStringLiteral("folder.comicdoc")));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A real PNG file, whose bytes are then copied into a file with the document extension.
    ASSERT_TRUE(picture.save(path(QStringLiteral("picture.png"))));
    const struct
    {
        QString path;
        StringKey key;
    } cases[] = {
        {file("empty.comicdoc", ""), u"$OpenEmpty"_key},
        {file("picture.comicdoc", readFile(path(QStringLiteral("picture.png")))), u"$OpenNotADocument"_key},
        {file("text.comicdoc", "not a comic\n"), u"$OpenNotADocument"_key},
        // The comic data's bytes start after the signature and one header.
        {file("cut.comicdoc", bytes.left(8 + 512 + 40)), u"$OpenNoComicData"_key},
        {path(QStringLiteral("folder.comicdoc")), u"$OpenFolder"_key},
        {path(QStringLiteral("missing.comicdoc")), u"$OpenMissing"_key},
    };
    // A front window with a saved two-page file. Every case checks that it still shows that file.
    CMainFrame* front = m_app->openDocumentFile(good);
    ASSERT_NE(front, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared in each case, so the count below is per case.
        m_prompts->errors.clear();
        CPaneloraApp::OpenOutcome outcome = CPaneloraApp::OpenOutcome::Opened;
        EXPECT_EQ(m_app->openDocumentFile(c.path, &outcome), nullptr);
        EXPECT_EQ(outcome, CPaneloraApp::OpenOutcome::Failed);
        EXPECT_TRUE(m_prompts->asked.isEmpty()) << "nothing to take from it: " << m_prompts->asked.join(u',').toStdString();
        ASSERT_EQ(m_prompts->errors.size(), 1);
        const QString& shown = m_prompts->errors.constFirst();
        EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(c.path))) << shown.toStdString();
        // The reason string comes last in the report.
        EXPECT_TRUE(shown.endsWith(localizedString(c.key))) << shown.toStdString();
        EXPECT_EQ(m_app->windows().size(), 1);
        EXPECT_EQ(front->document().filePath(), good);
        EXPECT_EQ(front->document().comic()->pageCount(), 2);
    }
}

// A comic that reads only in part opens as far as it reads, and the user is
// told what is missing from it before anything can be saved over the file.
TEST_F(DocumentWindows, ADocumentThatReadsOnlyInPartOpensAndSaysWhatIsMissing)
{
    // Builds a package folder by hand: one page with two cells and a picture element whose picture
    // file is not in the package.
    const QString folder = path(QStringLiteral("package"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        CPaneloraDoc document;
        document.newComic();
        auto* page = new CSPage;
        document.comic()->addPage(page);
        page->addChild(new CSCell(Rect(10, 10, 100, 100)));
        page->addChild(new CSCell(Rect(120, 10, 100, 100)));
        auto* image = new CSImageElement(Rect(10, 120, 100, 100));
        image->renamePicture(QStringLiteral("lost.png"));
        page->addChild(image);
        ASSERT_TRUE(document.comic()->saveToFile(folder + QStringLiteral("/ComicData.pac")));
    }
    const QString data = folder + QStringLiteral("/ComicData.pac");
    // Renaming the cells' element type leaves them unreadable while the rest of the comic still
    // reads.
    writeFile(data, readFile(data).replace("type=\"panel\"", "type=\"gadget\""));
    const QString damaged = path(QStringLiteral("partly.comicdoc"));
    // Packs the folder into a document file.
    ASSERT_TRUE(TarArchive::packFolder(folder, damaged));
    // Kept to show that opening the file writes nothing to it.
    const QByteArray before = readFile(damaged);

    CMainFrame* frame = m_app->openDocumentFile(damaged);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(m_prompts->asked.isEmpty());
    EXPECT_TRUE(m_prompts->errors.isEmpty());
    ASSERT_EQ(frame->document().comic()->pageCount(), 1);
    // Only the picture element reads. Both cells are lost.
    EXPECT_EQ(frame->document().comic()->pageAt(0)->childCount(), 1) << "the picture element stays";
    ASSERT_EQ(m_prompts->notes.size(), 1);
    const QString note = m_prompts->notes.constFirst();
    EXPECT_TRUE(note.startsWith(localizedFormat(u"$DocumentPartlyRead"_key, QDir::toNativeSeparators(damaged))))
        << note.toStdString();
    // The note counts the two lost elements and names the missing picture.
    EXPECT_TRUE(note.contains(localizedFormat(u"$PartlyReadElements"_key, 2))) << note.toStdString();
    EXPECT_TRUE(note.contains(localizedFormat(u"$PartlyReadPictures"_key, QStringLiteral("lost.png"))))
        << note.toStdString();
    // Partly read, the document is still not marked modified.
    EXPECT_FALSE(frame->document().isModified());
    EXPECT_EQ(readFile(damaged), before);

    // A whole document says nothing.
    m_prompts->notes.clear();
    ASSERT_NE(m_app->openDocumentFile(makeDocument(QStringLiteral("whole.comicdoc"))), nullptr);
    EXPECT_TRUE(m_prompts->notes.isEmpty()) << m_prompts->notes.join(u'\n').toStdString();
}

// Save As adds the extension when it is missing, keeps one written in capitals, and refuses a path
// already open in another window.
TEST_F(DocumentWindows, SaveAsAppendsTheExtensionAndRefusesAFileOpenElsewhere)
{
    CMainFrame* frame = m_app->newDocument();
    frame->document().setModified(true);
    m_prompts->savePaths = {path(QStringLiteral("my comic"))};
    ASSERT_TRUE(frame->saveAs());
    // The question suggests the untitled name with the extension.
    EXPECT_EQ(m_prompts->asked, QStringList{QStringLiteral("save as Untitled.comicdoc")});
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("my comic.comicdoc"))));
    // Only the file with the extension is written.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("my comic"))));
    EXPECT_EQ(frame->document().filePath(), path(QStringLiteral("my comic.comicdoc")));
    EXPECT_EQ(titleOf(frame), QStringLiteral("my comic[*] — Panelora"));
    EXPECT_FALSE(frame->isWindowModified());
    EXPECT_EQ(RecentDocuments::load().constFirst(), path(QStringLiteral("my comic.comicdoc")));

    // Capitals are an extension too.
    m_prompts->savePaths = {path(QStringLiteral("LOUD.COMICDOC"))};
    ASSERT_TRUE(frame->saveAs());
    EXPECT_EQ(frame->document().filePath(), path(QStringLiteral("LOUD.COMICDOC")));

    QDir(m_folder).mkdir(QStringLiteral("sub"));
    CMainFrame* other = m_app->newDocument();
    other->document().setModified(true);
    // The "sub/.." path resolves to the file open in the first window, so this save is refused.
    m_prompts->savePaths = {path(QStringLiteral("sub/../LOUD.COMICDOC"))};
    EXPECT_FALSE(other->saveAs());
    ASSERT_EQ(m_prompts->errors.size(), 1);
    EXPECT_TRUE(m_prompts->errors.constFirst().startsWith(
        localizedFormat(u"$FileOpenElsewhere"_key, QDir::toNativeSeparators(path(QStringLiteral("LOUD.COMICDOC"))))))
        << m_prompts->errors.constFirst().toStdString();
    // Refused, the other window stays untitled and modified.
    EXPECT_TRUE(other->document().filePath().isEmpty());
    EXPECT_TRUE(other->document().isModified());
}

// A panel dropped onto the page and saved at once: the pane shows the new
// picture of the page straight away, and the file holds the same picture.
TEST_F(DocumentWindows, SavingRightAfterADropStoresAndShowsTheNewThumbnail)
{
    // Drops palette item 0 onto a new page and saves at once. The page's thumbnail must be redrawn
    // by the save itself.
    CMainFrame* frame = m_app->newDocument();
    CPaneloraView& view = frame->view();
    ASSERT_TRUE(view.commands().run(ID_NEW_PAGE));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CSPage* page = frame->document().comic()->pageAt(0);
    ASSERT_NE(page, nullptr);
    // Brings every thumbnail up to date, so the "before" image shows the empty page.
    view.thumbnails()->refreshStale();
    const QImage before = view.thumbnails()->thumbnail(0);

    QMimeData data;
    data.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(0));
    const Point at = view.pageView()->pageToView(Point{150, 150});
    const QPoint point(int(at.x), int(at.y));
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.pageView()->viewport(), &enter);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.pageView()->viewport(), &drop);
    // Waits up to five seconds for the dropped element to arrive on the page.
    QTRY_COMPARE_WITH_TIMEOUT(page->children().size(), std::size_t(1), 5000);
    ASSERT_TRUE(view.thumbnails()->isStale(0));

    m_prompts->savePaths = {path(QStringLiteral("dropped.comicdoc"))};
    ASSERT_TRUE(frame->saveAs());
    EXPECT_FALSE(view.thumbnails()->isStale(0)) << "drawn before the save, not by the timer";
    // Both images are converted to one pixel format, so the comparison depends only on their
    // pixels.
    const QImage shown = view.thumbnails()->thumbnail(0).convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(shown, before.convertToFormat(QImage::Format_ARGB32));

    CPaneloraDoc reopened;
    ASSERT_TRUE(reopened.open(path(QStringLiteral("dropped.comicdoc"))));
    // The thumbnail stored in the file matches the one shown.
    const RefPtr<PAImage> stored = reopened.comic()->pageAt(0)->thumbnail();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->image().convertToFormat(QImage::Format_ARGB32), shown);
}

// Saving into a folder that does not exist reports the path and the reason. The window stays
// modified and untitled.
TEST_F(DocumentWindows, AFailedSaveIsReportedAndTheDocumentStaysModified)
{
    CMainFrame* frame = m_app->newDocument();
    frame->document().setModified(true);
    m_prompts->savePaths = {path(QStringLiteral("no such folder/x.comicdoc"))};
    EXPECT_FALSE(frame->saveAs());
    ASSERT_EQ(m_prompts->errors.size(), 1);
    EXPECT_TRUE(m_prompts->errors.constFirst().startsWith(localizedFormat(
        u"$DocumentSaveFailed"_key, QDir::toNativeSeparators(path(QStringLiteral("no such folder/x.comicdoc"))))));
    // The reason in the user's language, not the system's English.
    EXPECT_TRUE(m_prompts->errors.constFirst().endsWith(QStringLiteral(" | ") +
                                                        localizedString(u"$ReasonNoSuchFolder"_key)))
        << m_prompts->errors.constFirst().toStdString();
    EXPECT_TRUE(frame->isWindowModified());
    EXPECT_TRUE(frame->document().filePath().isEmpty());
}

// Each row gives the answers to the save question, the path Save As receives, and what the close
// must do.
TEST_F(DocumentWindows, TheCloseQuestionsThreeAnswers)
{
    using A = UserPrompts::SaveAnswer;
    struct Case
    {
        const char* name;
        // Answers are taken from the front of the queue, one for each question.
        std::deque<A> answers;
        QString savePath;  // for Save on an untitled document
        bool closes;
        bool fileWritten;
    };
    const Case cases[] = {
        {"cancel keeps the window", {A::Cancel}, {}, false, false},
        {"don't save closes without a file", {A::DontSave}, {}, true, false},
        {"save goes through save as", {A::Save}, QStringLiteral("saved.comicdoc"), true, true},
        {"a cancelled save as keeps the window", {A::Save}, {}, false, false},
        {"a failed save keeps the window", {A::Save}, QStringLiteral("missing/x.comicdoc"), false, false},
    };
    for (const Case& c : cases) {
        CMainFrame* frame = m_app->newDocument();
        frame->document().setModified(true);
        m_prompts->saveAnswers = c.answers;
        m_prompts->savePaths.clear();
        // With no path queued, the Save As question gets no path, which is the "cancelled save as"
        // row.
        if (!c.savePath.isEmpty())
            m_prompts->savePaths.push_back(path(c.savePath));
        m_prompts->asked.clear();
        EXPECT_EQ(frame->close(), c.closes) << c.name;
        // Every row's window is titled "Untitled" because each earlier window has been closed by
        // then.
        EXPECT_EQ(m_prompts->asked.constFirst(), QStringLiteral("save ") + QStringLiteral("Untitled")) << c.name;
        EXPECT_EQ(m_app->windows().contains(frame), !c.closes) << c.name;
        EXPECT_EQ(!c.savePath.isEmpty() && QFileInfo::exists(path(c.savePath)), c.fileWritten) << c.name;
        // A kept window is cleared and closed so that the next row starts with no windows.
        if (!c.closes) {
            frame->document().setModified(false);
            EXPECT_TRUE(frame->close());
        }
        // Delivers the deletion of closed windows before the next row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An unmodified document closes without a question.
    m_prompts->asked.clear();
    EXPECT_TRUE(m_app->newDocument()->close());
    EXPECT_TRUE(m_prompts->asked.isEmpty());
}

// Exit asks about every window other than the main one first, then the main window. Cancel stops
// the exit.
TEST_F(DocumentWindows, ExitClosesTheOtherWindowsFirstAndCancelStopsIt)
{
    using A = UserPrompts::SaveAnswer;
    CMainFrame* main = m_app->newDocument();
    CMainFrame* second = m_app->newDocument();
    CMainFrame* third = m_app->newDocument();
    for (CMainFrame* frame : {main, second, third})
        frame->document().setModified(true);

    // Cancel in the second question: the exit stops, the main window is never asked.
    m_prompts->saveAnswers = {A::DontSave, A::Cancel};
    EXPECT_FALSE(m_app->exitApplication());
    // Asked about "Untitled 2" (Don't Save, so it closes) and then "Untitled 3" (Cancel). The main
    // window is never asked.
    EXPECT_EQ(m_prompts->asked, (QStringList{QStringLiteral("save Untitled 2"), QStringLiteral("save Untitled 3")}));
    EXPECT_EQ(m_app->windows(), (QList<CMainFrame*>{main, third}));

    // Three windows again: the two others in order, the main window last.
    CMainFrame* fourth = m_app->newDocument();
    fourth->document().setModified(true);
    m_prompts->asked.clear();
    QList<bool> inFront;
    // Records whether each question is about the window in front.
    m_prompts->onSaveQuestion = [&](QWidget* about) { inFront << (about && about == m_app->frontWindow()); };
    m_prompts->saveAnswers = {A::DontSave, A::DontSave, A::DontSave};
    EXPECT_TRUE(m_app->exitApplication());
    // Order: the third window, then the new one, then the main window last.
    EXPECT_EQ(m_prompts->asked, (QStringList{QStringLiteral("save Untitled 3"), QStringLiteral("save Untitled 2"),
                                             QStringLiteral("save Untitled")}));
    EXPECT_EQ(inFront, (QList<bool>{true, true, true})) << "each question shows its window";
    m_prompts->onSaveQuestion = nullptr;
    EXPECT_TRUE(m_app->windows().isEmpty());
}

// Revert reloads the saved file into the same window, but only after the user agrees.
TEST_F(DocumentWindows, RevertReopensTheSavedFileIntoTheSameWindow)
{
    const QString file = makeDocument(QStringLiteral("revert.comicdoc"), 2);
    CMainFrame* frame = m_app->openDocumentFile(file);
    ASSERT_NE(frame, nullptr);
    // Nothing has changed, so Revert does nothing.
    EXPECT_FALSE(frame->revert()) << "nothing to revert without changes";

    // Save writes to the file without asking.
    frame->document().setModified(true);
    // The document has a file, so Save writes without any question.
    EXPECT_TRUE(frame->save());
    EXPECT_TRUE(m_prompts->asked.isEmpty());
    EXPECT_FALSE(frame->isWindowModified());
    frame->document().comic()->addPage(new CSPage);
    frame->document().setModified(true);
    EXPECT_TRUE(frame->action(ID_FILE_REVERT)->isEnabled());

    m_prompts->revertAnswer = false;
    // The user declines, so the three pages stay.
    EXPECT_FALSE(frame->revert());
    EXPECT_EQ(frame->document().comic()->pageCount(), 3);

    m_prompts->revertAnswer = true;
    // After reverting, the window holds the two saved pages again and is unmodified.
    EXPECT_TRUE(frame->revert());
    EXPECT_EQ(frame->document().comic()->pageCount(), 2);
    EXPECT_FALSE(frame->document().isModified());
    EXPECT_EQ(m_app->windows(), QList<CMainFrame*>{frame});

    // A file gone meanwhile: reported, the changes stay.
    frame->document().comic()->addPage(new CSPage);
    frame->document().setModified(true);
    // With the file gone, Revert fails with one report and keeps the three pages and the modified
    // state.
    QFile::remove(file);
    EXPECT_FALSE(frame->revert());
    EXPECT_EQ(frame->document().comic()->pageCount(), 3);
    EXPECT_TRUE(frame->document().isModified());
    EXPECT_EQ(m_prompts->errors.size(), 1);
}

// The recent list holds the four newest files, newest first. Opening a listed file that no longer
// exists reports it and drops it.
TEST_F(DocumentWindows, TheRecentListKeepsFourAndDropsAnEntryThatNoLongerOpens)
{
    QStringList made;
    for (int i = 1; i <= 5; ++i)
        made << makeDocument(QStringLiteral("r%1.comicdoc").arg(i));
    for (const QString& file : made)
        RecentDocuments::add(file);
    EXPECT_EQ(RecentDocuments::load(), (QStringList{made[4], made[3], made[2], made[1]}));
    // Adding a listed file moves it to the front without duplicating it.
    RecentDocuments::add(made[2]);
    EXPECT_EQ(RecentDocuments::load(), (QStringList{made[2], made[4], made[3], made[1]}));

    CMainFrame* frame = m_app->newDocument();
    // made[4] is now second in the list.
    QFile::remove(made[4]);
    QMenu* fileMenu = frame->menuBar()->actions().constFirst()->menu();
    // The Recent menu is built when the File menu is about to show, so the signal is emitted by
    // hand.
    emit fileMenu->aboutToShow();
    QMenu* recent = nullptr;
    for (QAction* action : fileMenu->actions())
        if (action->menu() && action->text() == localizedString(u"MENU_RECENT"_key))
            recent = action->menu();
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 4);
    // The second entry is the removed file. Opening it fails with one report.
    recent->actions().at(1)->trigger();  // the removed file
    EXPECT_EQ(m_prompts->errors.size(), 1);
    EXPECT_EQ(RecentDocuments::load(), (QStringList{made[2], made[3], made[1]}));
    // The same menu already shows three entries after the entry was dropped.
    EXPECT_EQ(recent->actions().size(), 3) << "every window's menu follows";
}

// A file name containing an ampersand is shown as written in the Recent menu and opens when
// chosen.
TEST_F(DocumentWindows, ARecentFileIsListedByItsNameAsItIsWritten)
{
    const QString tom = makeDocument(QStringLiteral("Tom & Jerry.comicdoc"));
    RecentDocuments::add(tom);
    CMainFrame* frame = m_app->newDocument();
    QMenu* fileMenu = frame->menuBar()->actions().constFirst()->menu();
    emit fileMenu->aboutToShow();
    QMenu* recent = nullptr;
    for (QAction* action : fileMenu->actions())
        if (action->menu() && action->text() == localizedString(u"MENU_RECENT"_key))
            recent = action->menu();
    ASSERT_NE(recent, nullptr);
    ASSERT_FALSE(recent->actions().isEmpty());
    // What the menu shows: shortcut marks taken out.
    EXPECT_EQ(recent->actions().constFirst()->iconText(), QStringLiteral("1 Tom & Jerry.comicdoc"));
    recent->actions().constFirst()->trigger();
    // The window holds the file by its absolute path.
    EXPECT_EQ(frame->document().filePath(), QFileInfo(tom).absoluteFilePath());
}

// Files on the command line that cannot be opened are each written to standard error, named
// together in one report, and a new comic opens instead.
TEST_F(DocumentWindows, ACommandLineOfNonDocumentsReportsEachAndOpensANewComic)
{
    const QString notes = path(QStringLiteral("notes.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    const QString missing = path(QStringLiteral("missing.comicdoc"));
    // Captures standard error so the test can check what was written there.
    testing::internal::CaptureStderr();
    m_app->carryOutCommandLine({{HandOffCommand::Open, notes, {}}, {HandOffCommand::Open, missing, {}}});
    const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(errors.contains(QStringLiteral("notes.txt"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("missing.comicdoc"))) << errors.toStdString();

    ASSERT_EQ(m_app->windows().size(), 1) << "a new comic instead";
    EXPECT_TRUE(m_app->windows().constFirst()->document().filePath().isEmpty());
    ASSERT_EQ(m_prompts->errors.size(), 1) << m_prompts->errors.join(u'\n').toStdString();
    const QString shown = m_prompts->errors.constLast();
    EXPECT_TRUE(shown.contains(QStringLiteral("notes.txt")) && shown.contains(QStringLiteral("missing.comicdoc")))
        << "one message names every file: " << shown.toStdString();
}

// A stored maximised placement applies to the first window only. Closing a window stores that
// window's own placement.
TEST_F(DocumentWindows, TheStoredPlacementGoesToTheFirstWindowOnly)
{
    WindowPlacement stored;
    stored.showState = WindowPlacement::kShowMaximised;
    stored.normal = QRect(10, 20, 700, 500);
    const QByteArray record = stored.encode();
    // Stored in the preference the fixture clears in SetUp.
    setPrefBinary(QStringLiteral("WindowState"), record.constData(), record.size());

    CMainFrame* first = m_app->newDocument();
    CMainFrame* second = m_app->newDocument();
    EXPECT_TRUE(first->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(second->windowState() & Qt::WindowMaximized);

    // Closing stores the closing window's placement.
    ASSERT_TRUE(second->close());
    const auto written = WindowPlacement::decode(prefBinary(QStringLiteral("WindowState")));
    ASSERT_TRUE(written.has_value());
    // The closing second window was not maximised, so the stored record is not maximised either.
    EXPECT_FALSE(written->isMaximised());
}

// Of three dropped addresses, only the local document opens. The folder and the remote address are
// skipped without a report.
TEST_F(DocumentWindows, DroppedLocalDocumentsOpenAndFoldersAndRemoteAddressesAreIgnored)
{
    const QString document = makeDocument(QStringLiteral("dropped.comicdoc"));
    QDir(m_folder).mkdir(QStringLiteral("folder.comicdoc"));
    CMainFrame* frame = m_app->newDocument();
    frame->document().setModified(true);

    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.org/remote.comicdoc")),
                  QUrl::fromLocalFile(path(QStringLiteral("folder.comicdoc"))), QUrl::fromLocalFile(document)});
    // Qt delivers a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enterFirst(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enterFirst);
    EXPECT_TRUE(enterFirst.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    // The drop returns before the document opens, so the test waits up to five seconds for the new
    // window.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_app->windows().size() == 2; }, 5000));
    EXPECT_EQ(m_app->windows().constLast()->document().filePath(), document);
    EXPECT_TRUE(m_prompts->errors.isEmpty());

    QMimeData remoteOnly;
    remoteOnly.setUrls({QUrl(QStringLiteral("https://example.org/remote.comicdoc"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &remoteOnly, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    // A drag holding only a remote address is refused at entry.
    EXPECT_FALSE(enter.isAccepted());
}

// Several files may be opened at once (the command line, a drop): the
// question about a damaged one names it, and Escape declines.
TEST(UserPromptsBoxes, TheDamagedDocumentQuestionNamesTheFile)
{
    // Shows the real damaged-file box with a named file and answers it with Escape.
    initializeResources();
    const QString file = QDir::homePath() + QStringLiteral("/Torn story.comicdoc");
    QString shown;
    QTimer poll;
    // The timer fires whenever the event loop runs, including while the box is open, until it
    // finds the box.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        shown = box->text() + u'\n' + box->informativeText();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start();
    // Escape declines, so the question returns false.
    EXPECT_FALSE(UserPrompts().askOpenDamaged(nullptr, file));
    EXPECT_EQ(shown, localizedFormat(u"$DocumentDamaged"_key, QDir::toNativeSeparators(file)) + u'\n'
                         + localizedString(u"FileDisplayAttempt"_key));
    EXPECT_TRUE(shown.contains(QStringLiteral("Torn story.comicdoc")));
}

// A save onto a full or read-only disk is reported (a full disk in the
// user's language), keeps the file that was there and leaves the document
// modified. Skipped where no disk can be mounted.
TEST_F(DocumentWindows, ASaveOntoATroubledDiskIsReportedAndLosesNothing)
{
    // Runs once on a full disk and once on a read-only disk. If no disk can be mounted, the whole
    // test is skipped.
    for (const SmallDisk::Trouble trouble : {SmallDisk::Trouble::Full, SmallDisk::Trouble::ReadOnly}) {
        const bool full = trouble == SmallDisk::Trouble::Full;
        SCOPED_TRACE(full ? "full" : "read-only");
        const QString mountPoint = path(full ? QStringLiteral("full") : QStringLiteral("read-only"));
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        SmallDisk disk(mountPoint);
        if (!disk.isMounted())
            GTEST_SKIP() << "no disk can be mounted here";
        const QString file = mountPoint + QStringLiteral("/story.comicdoc");
        {
            CPaneloraDoc document;
            document.newComic();
            document.comic()->addPage(new CSPage);
            // The file is written while the disk is still fine.
            ASSERT_TRUE(document.save(file)) << document.lastError().toStdString();
        }
        CMainFrame* frame = m_app->openDocumentFile(file);
        ASSERT_NE(frame, nullptr);
        const QByteArray before = readFile(file);
        // The disk is made full or read-only only after the file has been opened.
        disk.makeTroubled(trouble);
        // A change to save.
        frame->document().comic()->addPage(new CSPage);
        frame->document().setModified(true);
        m_prompts->errors.clear();
        EXPECT_FALSE(frame->save());
        ASSERT_EQ(m_prompts->errors.size(), 1);
        const QString report = m_prompts->errors.constFirst();
        // The report starts with the save-failed message and a " | " separator.
        EXPECT_TRUE(report.startsWith(localizedFormat(u"$DocumentSaveFailed"_key, file) + QStringLiteral(" | ")))
            << report.toStdString();
        if (full)
            EXPECT_TRUE(report.endsWith(localizedFormat(u"$ExportDiskFull"_key, file))) << report.toStdString();
        else
            EXPECT_TRUE(report.endsWith(QStringLiteral(" | ") + localizedString(u"$ReasonReadOnlyDisk"_key)))
                << report.toStdString();
        // The file on disk is exactly as it was before the failed save.
        EXPECT_EQ(readFile(file), before);
        EXPECT_TRUE(frame->isWindowModified());
        EXPECT_EQ(frame->document().filePath(), file);
        // Cleared so that the close asks no question.
        frame->document().setModified(false);
        ASSERT_TRUE(frame->close());
        // Destroys the closed window before the next run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Dropped onto the page a window shows, a comic document opens as it does
// on the rest of the window; the page takes pictures only.
TEST_F(DocumentWindows, ADocumentDroppedOntoThePageOpens)
{
    // A document dropped onto the page opens in a new window. The page and its window stay
    // untouched.
    const QString shown = makeDocument(QStringLiteral("shown.comicdoc"));
    const QString dropped = makeDocument(QStringLiteral("dropped.comicdoc"));
    CMainFrame* frame = m_app->openDocumentFile(shown);
    ASSERT_NE(frame, nullptr);
    const QPoint point = pagePoint(frame);
    ASSERT_FALSE(point.isNull());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    ASSERT_TRUE(dropOnPage(frame, point, data));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_app->windows().size() == 2; }, 5000));
    EXPECT_EQ(m_app->windows().constLast()->document().filePath(), dropped);
    // The page took nothing from the drop.
    EXPECT_TRUE(frame->document().comic()->pageAt(0)->children().empty());
    EXPECT_FALSE(frame->isWindowModified());
    EXPECT_TRUE(m_prompts->errors.isEmpty());
}

// What the page does not take goes on to the window, which opens documents:
// a file that is neither a comic nor a picture is named, and so is a picture
// dropped beside the page.
TEST_F(DocumentWindows, ADroppedFileThatIsNeitherAComicNorAPictureIsNamed)
{
    // A non-picture file dropped onto the page goes on to the window, which reports it.
    const QString shown = makeDocument(QStringLiteral("shown.comicdoc"));
    const QString notes = path(QStringLiteral("notes.txt"));
    writeFile(notes, "notes");
    CMainFrame* frame = m_app->openDocumentFile(shown);
    ASSERT_NE(frame, nullptr);
    const QPoint point = pagePoint(frame);
    ASSERT_FALSE(point.isNull());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(notes)});
    ASSERT_TRUE(dropOnPage(frame, point, data));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_prompts->errors.isEmpty(); }, 5000));
    EXPECT_EQ(m_prompts->errors,
              QStringList{localizedFormat(u"$DroppedNotAComicOrPicture"_key, QDir::toNativeSeparators(notes))
                          + QStringLiteral(" | ")});
    EXPECT_TRUE(frame->document().comic()->pageAt(0)->children().empty());
    EXPECT_EQ(m_app->windows().size(), 1);

    // Several at once: the document opens, the others are named in one report.
    m_prompts->errors.clear();
    const QString dropped = makeDocument(QStringLiteral("dropped.comicdoc"));
    const QString picture = path(QStringLiteral("picture.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    QMimeData several;
    several.setUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(picture)});
    // The point (5, 5) lies beside the page, so the window handles the drop, not the page.
    QDragEnterEvent enterFrame(QPoint(5, 5), Qt::CopyAction, &several, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enterFrame);
    ASSERT_TRUE(enterFrame.isAccepted());
    QDropEvent dropFrame(QPointF(5, 5), Qt::CopyAction, &several, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &dropFrame);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_prompts->errors.isEmpty(); }, 5000));
    EXPECT_EQ(m_app->windows().size(), 2);
    EXPECT_EQ(m_app->windows().constLast()->document().filePath(), dropped);
    ASSERT_EQ(m_prompts->errors.size(), 1);
    // One report covers both: the text file as neither a comic nor a picture, and the picture as
    // dropped off the page.
    EXPECT_EQ(m_prompts->errors.constFirst(),
              localizedString(u"$FilesNotOpened"_key) + QStringLiteral(" | ")
                  + localizedFormat(u"$DroppedNotAComicOrPicture"_key, QDir::toNativeSeparators(notes)) + u'\n'
                  + localizedFormat(u"$DroppedPictureOffPage"_key, QDir::toNativeSeparators(picture)));

    // Beside a picture on the page, the page takes the drop: it places the
    // picture and names what it could not take in its own warning.
    m_prompts->errors.clear();
    QString warned;
    // Accepts whatever modal box is showing, every 20 ms. It runs until the test ends.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&warned] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warned = box->text();
            box->accept();
        }
    });
    closer.start(20);
    QMimeData mixed;
    // With a picture among the files, the page takes the drop. It places the picture and warns
    // about the other two itself.
    mixed.setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(dropped)});
    ASSERT_TRUE(dropOnPage(frame, point, mixed));
    ASSERT_TRUE(QTest::qWaitFor([&warned] { return !warned.isEmpty(); }, 5000));
    EXPECT_EQ(warned, localizedFormat(u"$DroppedNotAComicOrPicture"_key, QDir::toNativeSeparators(notes)) + u'\n'
                          + localizedFormat(u"$DroppedComicWithPictures"_key, QDir::toNativeSeparators(dropped)));
    EXPECT_EQ(frame->document().comic()->pageAt(0)->children().size(), 1u) << "the picture was placed";
    // The page's own warning replaces the window's report.
    EXPECT_TRUE(m_prompts->errors.isEmpty());
}

// The drag source waits for the drop's answer: a damaged document's question
// comes once the drop has returned, and the source is never told Move, which
// would make it delete the user's file.
TEST_F(DocumentWindows, ADroppedDocumentIsOpenedAfterTheDropHasReturnedAndOnlyCopied)
{
    const QString damaged = path(QStringLiteral("damaged.comicdoc"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Seven hundred bytes that do not read as a document.
        file.write(QByteArray(700, 'x'));
    }
    CMainFrame* frame = m_app->newDocument();
    frame->document().setModified(true);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(damaged)});
    // The drag offers Move and Copy with Shift held, which would normally ask for Move.
    QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    // Move is requested explicitly, yet the test expects the window to answer Copy.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(frame, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // Nothing is asked or reported while the drop event is being handled.
    EXPECT_TRUE(m_prompts->asked.isEmpty() && m_prompts->errors.isEmpty()) << "asked inside the drop";
    // The question or report comes later from the event loop. The test waits up to five seconds
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_prompts->asked.isEmpty() || !m_prompts->errors.isEmpty(); }, 5000));
    EXPECT_EQ(m_app->windows().size(), 1);
    // The dropped file still exists after the drop.
    EXPECT_TRUE(QFileInfo::exists(damaged));
}

// A snapshot opens as its original file's document, marked modified, with a thumbnail for every
// page.
TEST_F(DocumentWindows, ASnapshotOpensModifiedAsTheDocumentOfItsOriginalFile)
{
    const QString original = makeDocument(QStringLiteral("original.comicdoc"), 2);
    const QString snapshot = path(QStringLiteral("snapshot"));
    {
        CPaneloraDoc document;
        ASSERT_TRUE(document.open(original));
        document.comic()->addPage(new CSPage);
        // The snapshot holds the original's two pages plus one added page.
        ASSERT_TRUE(document.package().writeSnapshot(snapshot));
    }
    CMainFrame* frame = m_app->openSnapshot(snapshot, original);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->document().filePath(), original);
    EXPECT_TRUE(frame->isWindowModified());
    EXPECT_EQ(titleOf(frame), QStringLiteral("original[*] — Panelora"));
    ASSERT_EQ(frame->document().comic()->pageCount(), 3);
    for (int page = 0; page < 3; ++page)
        EXPECT_NE(frame->document().comic()->pageAt(page)->thumbnail(), nullptr) << page;

    // A path with no snapshot opens nothing and adds no window.
    EXPECT_EQ(m_app->openSnapshot(path(QStringLiteral("no snapshot")), original), nullptr);
    EXPECT_EQ(m_app->windows().size(), 1);
}

// A placement record is used only when it has exactly 44 bytes, a length field matching that size,
// and sane positions and edges.
TEST(WindowPlacementRecord, OnlyAWholeSaneRecordIsUsed)
{
    WindowPlacement placement;
    placement.flags = 2;
    placement.showState = WindowPlacement::kShowMaximised;
    placement.minimisedPosition = QPoint(-32000, -32000);
    placement.maximisedPosition = QPoint(-1, -1);
    placement.normal = QRect(100, 50, 1100, 760);
    const QByteArray record = placement.encode();
    // Eleven 32-bit fields make up the 44 bytes.
    ASSERT_EQ(record.size(), 44);
    // Little-endian int32 fields: length first, the normal rectangle last as edges.
    EXPECT_EQ(record.left(4), QByteArray::fromHex("2c000000"));
    EXPECT_EQ(record.mid(36, 4), QByteArray::fromHex("b0040000")) << "right = 100 + 1100";

    const auto back = WindowPlacement::decode(record);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->normal, placement.normal);
    EXPECT_EQ(back->showState, placement.showState);
    EXPECT_EQ(back->minimisedPosition, placement.minimisedPosition);

    // Returns a copy of the record with field `index` overwritten as a little-endian int32 at byte
    // offset index × 4.
    auto withField = [&](int index, qint32 value) {
        QByteArray changed = record;
        qToLittleEndian(value, changed.data() + index * 4);
        return changed;
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // For example, field 9 set to 50 puts the right edge before left = 100, and field 10 set to 50
    // makes the bottom equal to the top, so there is no height.
    const Case refused[] = {
        {"empty", QByteArray()},
        {"43 bytes", record.left(43)},
        {"45 bytes", record + '\0'},
        {"length field not 44", withField(0, 40)},
        {"left beyond any screen", withField(7, 1 << 24)},
        {"bottom beyond any screen", withField(10, INT32_MAX)},
        {"a minimised position at INT32_MIN", withField(3, INT32_MIN)},
        {"right before left", withField(9, 50)},
        {"no height", withField(10, 50)},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(WindowPlacement::decode(c.bytes).has_value()) << c.name;
}

// fitted keeps a rectangle that shows at least 100 pixels of its top on some screen. Otherwise it
// centres the rectangle on the primary, shrunk to fit if needed.
TEST(WindowPlacementRecord, ARectangleOffEveryScreenIsCentredOnThePrimary)
{
    const QRect primary(0, 0, 1920, 1040);
    const QRect secondary(1920, 0, 1280, 1000);
    const QList<QRect> screens{primary, secondary};
    struct Case
    {
        const char* name;
        QRect given;
        QRect expected;
    };
    // The secondary screen ends at x = 3200. At x = 3100, 100 pixels of the top show, so the
    // rectangle stays. At 3101 only 99 show, so a 1200×800 rectangle is centred at ((1920−1200)/2,
    // (1040−800)/2) = (360, 120).
    const Case cases[] = {
        {"on the primary", QRect(100, 100, 1200, 800), QRect(100, 100, 1200, 800)},
        {"on the secondary", QRect(2000, 50, 1100, 800), QRect(2000, 50, 1100, 800)},
        {"straddling both", QRect(1500, 10, 1100, 800), QRect(1500, 10, 1100, 800)},
        {"100 pixels of its top showing", QRect(3100, 0, 1200, 800), QRect(3100, 0, 1200, 800)},
        {"only 99 pixels of its top showing", QRect(3101, 0, 1200, 800), QRect(360, 120, 1200, 800)},
        {"far right", QRect(5000, 100, 1100, 800), QRect(410, 120, 1100, 800)},
        {"above the screens", QRect(100, -900, 1100, 800), QRect(410, 120, 1100, 800)},
        {"its top above, only the bottom showing", QRect(100, -700, 1100, 800), QRect(410, 120, 1100, 800)},
        {"larger than the primary", QRect(-5000, -5000, 3000, 2000), QRect(0, 0, 1920, 1040)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::fitted(c.given, screens, primary), c.expected) << c.name;
}

// The change count rises on an edit, an undo and a redo, and only for the document that changed.
TEST(DocumentChanges, TheCounterRisesOnEveryNewActionUndoAndRedo)
{
    initializeResources();
    CPaneloraDoc document;
    document.newComic();
    const quint64 start = document.changeCount();
    const bool portrait = document.comic()->isPortrait();
    // The edit goes through the undo manager, since undo reverts it below.
    document.comic()->setPortrait(!portrait);
    const quint64 afterEdit = document.changeCount();
    EXPECT_GT(afterEdit, start);
    document.package().undoManager().undo();
    EXPECT_EQ(document.comic()->isPortrait(), portrait);
    const quint64 afterUndo = document.changeCount();
    EXPECT_GT(afterUndo, afterEdit);
    document.package().undoManager().redo();
    EXPECT_EQ(document.comic()->isPortrait(), !portrait);
    EXPECT_GT(document.changeCount(), afterUndo);

    // Another document's edits are not this one's changes.
    CPaneloraDoc other;
    other.newComic();
    const quint64 before = document.changeCount();
    other.comic()->setPortrait(!other.comic()->isPortrait());
    other.package().undoManager().undo();
    other.package().undoManager().redo();
    // Edits, undos and redos in the other document leave this count unchanged.
    EXPECT_EQ(document.changeCount(), before);
}
