// Autosave: when a document is due, the sets it writes and removes, the
// notice after a failure, and which sets a new start offers for recovery.

#include "AutosaveDocument.h"
#include "AutosaveManager.h"
#include "CRecoveryDialog.h"
#include "RecoverySets.h"

#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "DocumentPackage.h"
#include "NewComic.h"
#include "Preferences.h"
#include "Resources.h"
#include "TemporaryRoot.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>

#include <gtest/gtest.h>

namespace {

// Preference read as the autosave interval in minutes. The due-case table shows that an unset
// value behaves as 3 and that 0 stops timed autosaves. SetUp removes it so each test starts from
// the unset value.
const QString kMinutesKey = QStringLiteral("AutosaveMinutesPreference");
// Process name the fixture's manager writes under. Its sets live in
// m_folder.processFolder(kProcess), and several tests check that this folder disappears once its
// last set is removed.
const QString kProcess = QStringLiteral("panelora-test-process");

// Smallest AutosaveDocument the manager can work with: a package holding a one-page comic, a
// change counter, a title and no window. Tests drive it by calling change() and setModified
// directly instead of editing a comic.
class TestDocument : public AutosaveDocument
{
public:
    TestDocument()
    {
        // One empty page, so a reopened snapshot can be checked for exactly one page.
        CSComic* comic = NewComic::withPaperSize(Size{600, 400}, true, nullptr);
        comic->addPage(new CSPage(comic->contentSize()));
        package.setComic(comic);
    }
    // The manager reaches the document only through these four overrides. The title ends up in the
    // manifest and in failure notices.
    DocumentPackage& autosavePackage() override { return package; }
    quint64 autosaveChangeCount() const override { return changes; }
    QString autosaveTitle() const override { return title; }
    QWidget* autosaveWindow() const override { return nullptr; }

    // An edit: the document is modified and its counter moves on.
    void change()
    {
        package.setModified(true);
        // The manager compares this counter with its value at the last autosave. The "not changed"
        // case shows that a modified flag alone does not make a document due.
        ++changes;
    }

    DocumentPackage package;
    quint64 changes = 0;
    QString title = QStringLiteral("Holiday");
};

// Each test gets a fresh temporary state folder, an autosave folder under it and a manager whose
// clock is the test's m_now. Time therefore moves only when a test says so.
class AutosaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initializeResources();
        // An interval left by an earlier test would change which cases are due.
        removePref(kMinutesKey);
        m_base = TestEnvironment::makeTempFolder(QStringLiteral("state"));
        m_folder = AutosaveFolder::under(m_base);
        // The remaining steps need a usable folder, so the test stops here if none could be made.
        ASSERT_TRUE(m_folder.isValid());
        m_manager = std::make_unique<AutosaveManager>(m_folder, kProcess);
        // The lambda captures this, so the clock always reads the current m_now. minutesPass
        // therefore moves time for the manager without any real waiting.
        m_manager->setClock([this] { return m_now; });
    }

    // The clock counts milliseconds. For example, minutesPass(3) adds 180'000 to m_now.
    void minutesPass(int minutes) { m_now += qint64(minutes) * 60'000; }
    QString manifestOf(AutosaveDocument& document) const
    {
        // The manifest is what marks a set as finished. The recovery tests show that a set without
        // one is not offered.
        return m_manager->setFolderOf(&document) + QStringLiteral("/Recovery.plist");
    }

    QString m_base;
    AutosaveFolder m_folder;
    std::unique_ptr<AutosaveManager> m_manager;
    qint64 m_now = 1'000'000;
};

// Table-driven: each row sets the interval, the document's state and the time that passes, then
// checks isDue, tick and the manifest together.
TEST_F(AutosaveTest, ADocumentIsDueWhenModifiedChangedAndTheIntervalHasPassed)
{
    struct Case
    {
        const char* name;
        int storedMinutes;  // -1: unset (3)
        bool modified;
        bool changed;
        int minutesPassed;
        bool gestureOpen;
        bool modalUp;
        bool due;
    };
    // m_now is never reset between rows, so the interval must be counted per document from its own
    // addDocument or autosave. Otherwise the 2-minute row would already be past its interval.
    const Case cases[] = {
        {"due", 3, true, true, 3, false, false, true},
        {"unset means every 3 minutes", -1, true, true, 3, false, false, true},
        {"not modified", 3, false, true, 10, false, false, false},
        {"not changed since the last autosave", 3, true, false, 10, false, false, false},
        {"interval not passed", 3, true, true, 2, false, false, false},
        {"a longer interval", 10, true, true, 9, false, false, false},
        {"autosave off", 0, true, true, 100, false, false, false},
        {"a gesture is open", 3, true, true, 3, true, false, false},
        {"a modal dialog is up", 3, true, true, 3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The interval is set before the document is added, so every row is measured against its
        // own value.
        if (c.storedMinutes < 0)
            removePref(kMinutesKey);
        else
            setPrefInt(kMinutesKey, c.storedMinutes);
        TestDocument document;
        // The document is added before change() is called. In the "not changed" row the manager
        // has therefore already seen the current count and finds nothing new.
        m_manager->addDocument(&document);
        if (c.changed)
            document.change();
        // Called after change() so that the "not modified" row can clear the flag that change()
        // set.
        document.package.setModified(c.modified);
        minutesPass(c.minutesPassed);
        if (c.gestureOpen)
            document.package.undoManager().beginGroup();
        // The dialog is built in every row but shown only when modalUp is set. Hiding it at the
        // end is harmless either way.
        QDialog modal;
        if (c.modalUp) {
            modal.setWindowModality(Qt::ApplicationModal);
            modal.show();
            // Waiting until the dialog is exposed makes sure it is the active modal window before
            // tick runs.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
        }

        EXPECT_EQ(m_manager->isDue(&document), c.due);
        // tick returns the number of documents it wrote: one here when due, otherwise none.
        EXPECT_EQ(m_manager->tick(), c.due ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(manifestOf(document)), c.due);

        // Once the gesture ends or the dialog closes, the next tick writes it.
        if (c.gestureOpen)
            document.package.undoManager().endGroup();
        modal.hide();
        // The interval has already passed, so once nothing blocks the write, the very next tick
        // writes the set without more time passing.
        if (c.gestureOpen || c.modalUp) {
            EXPECT_EQ(m_manager->tick(), 1);
            EXPECT_TRUE(QFileInfo::exists(manifestOf(document)));
        }
        // Written, it is not due again until it changes.
        if (c.due) {
            // Ten minutes is longer than any interval in the table. The document is still not due
            // because its change count has not moved since the write.
            minutesPass(10);
            EXPECT_FALSE(m_manager->isDue(&document));
        }
        // The document lives on the stack of this loop body, so the manager is told it is closed
        // before the document is destroyed. This also removes the row's set.
        m_manager->documentClosed(&document);
    }
}

// Follows one document's set through its life: written by a tick, read back, removed by a save,
// written again, and removed by a close.
TEST_F(AutosaveTest, ASetHoldsTheDocumentAndGoesWhenTheDocumentIsSavedOrClosed)
{
    TestDocument document;
    m_manager->addDocument(&document);
    document.change();
    minutesPass(3);
    ASSERT_EQ(m_manager->tick(), 1);
    const QString set = m_manager->setFolderOf(&document);
    // Sets are folders named with a "doc" prefix inside this process's folder.
    EXPECT_TRUE(set.startsWith(m_folder.processFolder(kProcess) + QStringLiteral("/doc")));
    EXPECT_TRUE(QFileInfo::exists(set + QStringLiteral("/ComicData.pac")));

    const RecoverySet read = RecoverySets::read(set);
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.title, QStringLiteral("Holiday"));
    EXPECT_EQ(read.processName, kProcess);
    // The document has never been saved, so the manifest records no original file.
    EXPECT_TRUE(read.originalPath.isEmpty());
    EXPECT_TRUE(read.savedAt.isValid());

    // The set opens as the document it was.
    DocumentPackage reopened;
    // An empty original path opens the snapshot as an untitled document.
    ASSERT_TRUE(reopened.openSnapshot(set, QString()));
    EXPECT_EQ(reopened.comic()->pages().size(), 1u);
    // A reopened snapshot counts as unsaved work, so the user is asked about it on close.
    EXPECT_TRUE(reopened.isModified());

    // Saved: the set goes.
    const QString file = TestEnvironment::makeTempFolder(QStringLiteral("docs")) + QStringLiteral("/Holiday.comicdoc");
    ASSERT_TRUE(document.package.saveDocument(file));
    m_manager->documentSaved(&document);
    EXPECT_FALSE(QFileInfo::exists(set));
    // Removing the last set also removes its process folder, so a clean run leaves nothing behind.
    EXPECT_FALSE(QFileInfo::exists(m_folder.processFolder(kProcess))) << "an empty process folder goes too";

    // Changed again, then closed: the new set goes with the window.
    document.change();
    minutesPass(3);
    ASSERT_EQ(m_manager->tick(), 1);
    // The new set takes the same folder as before, and its manifest now records the file the
    // document was saved to.
    EXPECT_EQ(RecoverySets::read(set).originalPath, file);
    m_manager->documentClosed(&document);
    EXPECT_FALSE(QFileInfo::exists(set));
}

// The interval is 0, so ticks never write. autosaveAll still writes every document that has
// changed.
TEST_F(AutosaveTest, AutosaveAllWritesEveryChangedDocumentAtOnceAndACleanExitRemovesThem)
{
    setPrefInt(kMinutesKey, 0);
    TestDocument changed, untouched;
    m_manager->addDocument(&changed);
    m_manager->addDocument(&untouched);
    changed.change();
    // autosaveAll reports 0 here even though one set is written, so unlike tick's result it is not
    // a count of sets written.
    EXPECT_EQ(m_manager->autosaveAll(), 0);
    EXPECT_TRUE(QFileInfo::exists(manifestOf(changed)));
    // A document with no change since it was added gets no set folder at all.
    EXPECT_FALSE(QFileInfo::exists(m_manager->setFolderOf(&untouched)));

    // removeAllSets clears every set of this process and its folder, as a normal quit would.
    m_manager->removeAllSets();
    EXPECT_FALSE(QFileInfo::exists(m_folder.processFolder(kProcess)));
    m_manager->documentClosed(&changed);
    m_manager->documentClosed(&untouched);
}

// A set left by another process is adopted by the recovered document. It stays until that document
// writes a set of its own.
TEST_F(AutosaveTest, ARecoveredSetGoesOnceTheDocumentIsAutosavedAgain)
{
    // A set of an earlier process.
    TestDocument earlier;
    // A second manager sharing the same folder under another process name stands for an earlier
    // run of the program.
    AutosaveManager gone(m_folder, QStringLiteral("panelora-gone"));
    gone.addDocument(&earlier);
    earlier.change();
    // This manager is never told the document closed, so its set stays behind as it would after a
    // crash.
    ASSERT_EQ(gone.autosaveAll(), 0);
    // The process ends without cleaning up.
    const QString old = gone.setFolderOf(&earlier);

    TestDocument recovered;
    ASSERT_TRUE(recovered.package.openSnapshot(old, QString()));
    // The manager takes over the old set but keeps it until the recovered work is safe somewhere
    // else.
    m_manager->adoptRecoveredSet(&recovered, old);
    EXPECT_TRUE(QFileInfo::exists(old));
    recovered.change();
    minutesPass(3);
    ASSERT_EQ(m_manager->tick(), 1);
    // The first successful autosave under this process removes the adopted set, and with it the
    // earlier process's now empty folder.
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(QFileInfo::exists(m_folder.processFolder(QStringLiteral("panelora-gone"))));
    m_manager->documentClosed(&recovered);
}

// Repeated failures share one notice per document, and the notice closes once a write succeeds.
TEST_F(AutosaveTest, AFailingAutosaveShowsOneNoticeUntilOneSucceeds)
{
    TestDocument document;
    m_manager->addDocument(&document);
    // A file where the process folder should be: nothing can be written.
    const QString blocked = m_folder.processFolder(kProcess);
    // A plain file at the process folder's path stops the folder from being created, so every
    // write fails.
    ASSERT_TRUE(writeFile(blocked, "in the way"));

    document.change();
    minutesPass(3);
    EXPECT_EQ(m_manager->tick(), 0);
    // QPointer turns null when the box is deleted. That is what the wait at the end checks.
    QPointer<QMessageBox> notice = m_manager->noticeOf(&document);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    // The notice is not modal, so it does not block later ticks and their retries.
    EXPECT_FALSE(notice->isModal());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("Holiday")));
    EXPECT_TRUE(notice->text().contains(QDir::toNativeSeparators(m_folder.path()))) << "names where it could not write";

    minutesPass(1);
    // A second failing tick must not open a second box.
    EXPECT_EQ(m_manager->tick(), 0);
    EXPECT_EQ(m_manager->noticeOf(&document), notice.data()) << "still the one notice";
    int notices = 0;
    // Counts every visible message box among the top-level widgets, so a duplicate notice is
    // caught even if noticeOf still returns the first one.
    for (QWidget* widget : QApplication::topLevelWidgets())
        notices += qobject_cast<QMessageBox*>(widget) && widget->isVisible() ? 1 : 0;
    EXPECT_EQ(notices, 1);

    // With the blocking file gone, the next tick can create the folder and write the set.
    QFile::remove(blocked);
    minutesPass(1);
    EXPECT_EQ(m_manager->tick(), 1);
    // The wait allows up to five seconds for the notice to be closed and deleted.
    QTRY_VERIFY_WITH_TIMEOUT(!notice, 5000);
    m_manager->documentClosed(&document);
}

// --- Pictures copied off the interface thread ----------------------------------

// A document whose first page shows pictures of files (filler bytes: only
// copied, never decoded).
class PictureDocument : public TestDocument
{
public:
    // Writes count files into sources and places one picture element per file on the first page,
    // side by side 50 units apart.
    PictureDocument(const QString& sources, int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString path = sources + QStringLiteral("/photo%1.jpg").arg(i);
            // Each file gets its own filler byte, starting with 'a' for the first, so the contents
            // of the files differ.
            EXPECT_TRUE(writeFile(path, QByteArray(4096, char('a' + i))));
            auto* element = new CSImageElement(Rect(10.0f + 50.0f * i, 10, 40, 40));
            // The picture is imported into the package from its file, and the set's Images folder
            // later holds its copy.
            element->setPicture(package.importPicture(path));
            package.comic()->pageAt(0)->addChild(element);
        }
    }
};

// Holds the worker before it copies, until the test lets it go.
struct CopyGate
{
    // The worker releases started when it reaches the copy. The test releases open to let the
    // worker go on.
    QSemaphore started;
    QSemaphore open;
    // Atomic because the worker thread writes it and the test thread reads it.
    std::atomic<QThread*> worker{nullptr};

    std::function<void()> hook()
    {
        // Runs on the thread that copies the pictures. It records that thread, signals started,
        // and then blocks until open has a permit.
        return [this] {
            worker = QThread::currentThread();
            started.release();
            open.acquire();
        };
    }
};

// Same fixture with a gate installed on the manager, so a test can hold the worker and check the
// state while the copy runs.
class BackgroundAutosaveTest : public AutosaveTest
{
protected:
    void SetUp() override
    {
        AutosaveTest::SetUp();
        m_sources = TestEnvironment::makeTempFolder(QStringLiteral("pictures"));
        // The hook must be installed before any autosave starts a copy.
        m_manager->setCopyStartHook(m_gate.hook());
    }
    void TearDown() override
    {
        // Never leave a worker waiting at the gate.
        m_gate.open.release(100);
        // Reset here because a derived class's members are destroyed before its base's. Without
        // this, m_gate would go while m_manager, whose hook refers to it, still lived.
        m_manager.reset();
    }

    // The first autosave of document, its worker held at the gate.
    void startFirstAutosave(AutosaveDocument& document)
    {
        m_manager->addDocument(&document);
        // Callers pass only TestDocument subclasses, which makes the cast valid.
        static_cast<TestDocument&>(document).change();
        minutesPass(3);
        ASSERT_EQ(m_manager->tick(), 1);
        // Waits up to ten seconds for the worker to reach the gate. After that the copy is known
        // to be in progress.
        ASSERT_TRUE(m_gate.started.tryAcquire(1, 10'000));
        ASSERT_TRUE(m_manager->isCopying(&document));
    }
    QStringList picturesIn(AutosaveDocument& document) const
    {
        // Lists the picture copies in the set's Images folder.
        return QDir(m_manager->setFolderOf(&document) + QStringLiteral("/Images")).entryList(QDir::Files);
    }

    QString m_sources;
    CopyGate m_gate;
};

TEST_F(BackgroundAutosaveTest, TheFirstSetsPicturesAreCopiedOnAWorkerAndTheManifestComesLast)
{
    PictureDocument document(m_sources, 3);
    startFirstAutosave(document);
    // The copy must run off the test's own thread.
    EXPECT_NE(m_gate.worker.load(), QThread::currentThread());
    // The manifest is written only after every picture is in place, so a crash mid-copy leaves a
    // set that is not offered.
    EXPECT_FALSE(QFileInfo::exists(manifestOf(document))) << "no manifest before the pictures";

    // Changed again while the copy runs: not autosaved twice at once.
    document.change();
    minutesPass(3);
    // While the copy runs, the document is not due even though the interval passed again. This
    // keeps two autosaves of one document from overlapping.
    EXPECT_FALSE(m_manager->isDue(&document));
    EXPECT_EQ(m_manager->tick(), 0);

    m_gate.open.release();
    // QTRY_VERIFY spins the event loop while it waits, which lets the copy's completion reach the
    // manager on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(!m_manager->isCopying(&document), 10'000);
    EXPECT_TRUE(QFileInfo::exists(manifestOf(document)));
    EXPECT_EQ(picturesIn(document).size(), 3);
    EXPECT_EQ(m_manager->noticeOf(&document), nullptr);
    DocumentPackage reopened;
    ASSERT_TRUE(reopened.openSnapshot(m_manager->setFolderOf(&document), QString()));
    // The reopened snapshot holds all three picture elements.
    EXPECT_EQ(reopened.comic()->pageAt(0)->children().size(), 3u);

    // The change made meanwhile is saved at a later tick, with nothing to copy.
    minutesPass(3);
    EXPECT_TRUE(m_manager->isDue(&document));
    // The change made during the copy is written by this later tick. Every picture is already in
    // the set, so no copy starts.
    EXPECT_EQ(m_manager->tick(), 1);
    EXPECT_FALSE(m_manager->isCopying(&document)) << "the set holds every picture already";
    EXPECT_FALSE(m_manager->isDue(&document));
    m_manager->documentClosed(&document);
}

// autosaveAll waits for the copy in progress and then writes the comic as it is now, including the
// page added during the copy.
TEST_F(BackgroundAutosaveTest, AutosaveAllWaitsForARunningCopyAndWritesTheNewestComic)
{
    PictureDocument document(m_sources, 3);
    startFirstAutosave(document);
    CSComic& comic = *document.package.comic();
    // A second page is added while the worker is held, so the set can show which comic state was
    // written.
    comic.addPage(new CSPage(comic.contentSize()));
    document.change();

    // The gate opens before autosaveAll, which then waits for the copy rather than blocking
    // forever.
    m_gate.open.release();
    EXPECT_EQ(m_manager->autosaveAll(), 0);
    EXPECT_FALSE(m_manager->isCopying(&document));
    EXPECT_TRUE(QFileInfo::exists(manifestOf(document)));
    DocumentPackage reopened;
    ASSERT_TRUE(reopened.openSnapshot(m_manager->setFolderOf(&document), QString()));
    EXPECT_EQ(reopened.comic()->pageCount(), 2) << "the change made during the copy is in the set";
    EXPECT_EQ(picturesIn(document).size(), 3);

    // The worker's late word changes nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_manager->noticeOf(&document), nullptr);
    EXPECT_TRUE(QFileInfo::exists(manifestOf(document)));
    m_manager->documentClosed(&document);
}

TEST_F(BackgroundAutosaveTest, SavingOrClosingWhileACopyRunsLeavesNoSet)
{
    // Runs once for saving and once for closing while a copy is in progress. Each run uses a fresh
    // document.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "saved");
        auto document = std::make_unique<PictureDocument>(m_sources, 3);
        startFirstAutosave(*document);
        const QString set = m_manager->setFolderOf(document.get());
        // The gate opens before the save or close so the worker is not left blocked while the
        // manager stops the copy.
        m_gate.open.release();
        if (close) {
            m_manager->documentClosed(document.get());
        } else {
            const QString file =
                TestEnvironment::makeTempFolder(QStringLiteral("docs")) + QStringLiteral("/Saved.comicdoc");
            ASSERT_TRUE(document->package.saveDocument(file));
            m_manager->documentSaved(document.get());
        }
        EXPECT_FALSE(m_manager->isCopying(document.get()));
        EXPECT_FALSE(QFileInfo::exists(set));
        // Destroying the closed document before events are processed shows that a late message
        // from the stopped copy does not reach it.
        if (close)
            document.reset();
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFileInfo::exists(set)) << "the stopped copy writes nothing afterwards";
        // Only the saved document is still alive here. It is closed so that the next run starts
        // clean.
        if (document) {
            EXPECT_EQ(m_manager->noticeOf(document.get()), nullptr);
            m_manager->documentClosed(document.get());
        }
    }
}

// --- Recovery at start-up -----------------------------------------------------

class RecoveryTest : public AutosaveTest
{
protected:
    // A finished set of the process, as an autosave writes it.
    QString makeSet(const QString& process, const QString& title)
    {
        // A throwaway manager under the given process name writes one finished set. The set
        // outlives the manager and the document because neither is closed nor cleaned up.
        TestDocument document;
        document.title = title;
        AutosaveManager writer(m_folder, process);
        writer.addDocument(&document);
        document.change();
        EXPECT_EQ(writer.autosaveAll(), 0);
        const QString set = writer.setFolderOf(&document);
        // Leave it behind as a crash would.
        return set;
    }
};

// Sets of live processes, sets without a manifest, and the rest (damaged ones included, flagged)
// are separated by RecoverySets::find.
TEST_F(RecoveryTest, OnlyFinishedSetsOfProcessesThatAreGoneAreOffered)
{
    const QString dead = makeSet(QStringLiteral("dead"), QStringLiteral("Lost work"));
    // The predicate below treats "live" as running, so this set must not be offered.
    makeSet(QStringLiteral("live"), QStringLiteral("Open elsewhere"));
    const QString unfinished = makeSet(QStringLiteral("crashed-early"), QStringLiteral("Half"));
    // Without its manifest, this set counts as unfinished and is not offered.
    QFile::remove(unfinished + QStringLiteral("/Recovery.plist"));
    const QString damaged = makeSet(QStringLiteral("damaged"), QStringLiteral("Torn"));
    // A manifest that does not parse still leaves the set offered, but flagged as damaged.
    writeFile(damaged + QStringLiteral("/Recovery.plist"), "<plist");

    const QList<RecoverySet> sets =
        RecoverySets::find(m_folder, [](const QString& process) { return process == QStringLiteral("live"); });
    // Two remain: the dead process's set and the damaged one.
    ASSERT_EQ(sets.size(), 2);
    QStringList titles;
    for (const RecoverySet& set : sets)
        titles.append(set.damaged ? QStringLiteral("damaged:") + set.processName : set.title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Lost work"), QStringLiteral("damaged:damaged")}));

    // Discarded, a set and its empty process folder go.
    EXPECT_TRUE(RecoverySets::remove(dead));
    // Removing the only set of "dead" also removes that process's folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dead).path()));
}

TEST_F(RecoveryTest, TheTemporaryRootDecidesWhichProcessesLive)
{
    // The process name counted as live is the file name of the temporary root's path, so a set
    // written under it is treated as open now.
    const QString own = QFileInfo(TemporaryRoot::instance().path()).fileName();
    ASSERT_FALSE(own.isEmpty());
    makeSet(own, QStringLiteral("Mine, open now"));
    makeSet(QStringLiteral("panelora-long-gone"), QStringLiteral("Left behind"));
    const QList<RecoverySet> sets = RecoverySets::findLeftBehind(m_folder);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].title, QStringLiteral("Left behind"));
}

// The stored original path is kept only when it is absolute and ends in the document extension,
// compared without regard to case; any other value reads back as empty.
TEST_F(RecoveryTest, AComicThatDoesNotReadOrAPathThatIsNoDocumentIsCaught)
{
    const QString set = makeSet(QStringLiteral("dead"), QStringLiteral("Work"));
    struct Case
    {
        const char* stored;
        const char* used;
    };
    // Each pair gives the path written to the manifest and the path expected back from read().
    const Case cases[] = {
        {"/home/me/Comics/Trip.comicdoc", "/home/me/Comics/Trip.comicdoc"},
        {"/home/me/Comics/Trip.COMICDOC", "/home/me/Comics/Trip.COMICDOC"},
        {"Comics/Trip.comicdoc", ""},
        {"/home/me/.bashrc", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(RecoverySets::writeManifest(set, QString::fromLatin1(c.stored), QStringLiteral("Work"),
                                                QDateTime::currentDateTimeUtc()));
        EXPECT_EQ(RecoverySets::read(set).originalPath, QString::fromLatin1(c.used));
    }
    // A manifest that reads correctly does not help when the comic data does not read. The set is
    // then damaged.
    writeFile(set + QStringLiteral("/ComicData.pac"), "<comic");
    EXPECT_TRUE(RecoverySets::read(set).damaged);
}

TEST_F(RecoveryTest, TheDialogOffersRecoverOnlyForSoundSets)
{
    RecoverySet sound;
    sound.title = QStringLiteral("Holiday");
    sound.originalPath = QStringLiteral("/home/me/Holiday.comicdoc");
    sound.savedAt = QDateTime::currentDateTimeUtc();
    RecoverySet damaged;
    damaged.processName = QStringLiteral("panelora-1");
    damaged.damaged = true;

    // One sound and one damaged set: both are listed, and Recover is offered because at least one
    // set can be recovered.
    CRecoveryDialog both({sound, damaged});
    EXPECT_EQ(both.list()->topLevelItemCount(), 2);
    EXPECT_TRUE(both.recoverButton()->isEnabled());
    EXPECT_EQ(both.recoverable().size(), 1);
    // Column 1 shows the original file's name.
    EXPECT_TRUE(both.list()->topLevelItem(0)->text(1).contains(QStringLiteral("Holiday.comicdoc")));
    both.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&both));
    // When this environment variable is set, the test saves a picture of the dialog to that path.
    // When it is unset, nothing is saved.
    const QString out = qEnvironmentVariable("PANELORA_RECOVERY_PNG");
    if (!out.isEmpty())
        both.grab().save(out);
    both.discardButton()->click();
    EXPECT_EQ(both.choice(), CRecoveryDialog::Choice::Discard);

    CRecoveryDialog onlyDamaged({damaged});
    EXPECT_FALSE(onlyDamaged.recoverButton()->isEnabled());
    onlyDamaged.show();
    // Escape answers Later, so the sets stay for the next start.
    QTest::keyClick(&onlyDamaged, Qt::Key_Escape);
    EXPECT_EQ(onlyDamaged.choice(), CRecoveryDialog::Choice::Later);
}

} // namespace

namespace {

// Later keeps every set, Recover opens only the sound ones and counts them, and Discard deletes
// every set, damaged ones included.
TEST_F(RecoveryTest, RecoverOpensEachSoundSetDiscardDeletesLaterKeeps)
{
    const QString first = makeSet(QStringLiteral("dead"), QStringLiteral("One"));
    const QString damaged = makeSet(QStringLiteral("dead2"), QStringLiteral("Torn"));
    writeFile(damaged + QStringLiteral("/ComicData.pac"), "<comic");
    // The predicate says no process is live, so every set in the folder is found.
    auto find = [this] { return RecoverySets::find(m_folder, [](const QString&) { return false; }); };
    ASSERT_EQ(find().size(), 2);

    std::vector<std::unique_ptr<TestDocument>> opened;
    QStringList asked;
    // Stands in for opening a window: it returns null when the snapshot does not open, and keeps
    // opened documents alive in the vector.
    auto open = [&](const RecoverySet& set) -> AutosaveDocument* {
        asked.append(set.title);
        auto document = std::make_unique<TestDocument>();
        if (!document->package.openSnapshot(set.folder, set.originalPath))
            return nullptr;
        opened.push_back(std::move(document));
        return opened.back().get();
    };

    // Later opens nothing and leaves both sets.
    EXPECT_EQ(CRecoveryDialog::carryOut(CRecoveryDialog::Choice::Later, find(), open, *m_manager), 0);
    EXPECT_EQ(find().size(), 2);
    EXPECT_TRUE(asked.isEmpty());

    // The result is the number of documents opened. The damaged set is never passed to open.
    EXPECT_EQ(CRecoveryDialog::carryOut(CRecoveryDialog::Choice::Recover, find(), open, *m_manager), 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("One")});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0]->package.isModified());
    // Kept until the recovered document is autosaved, saved or closed.
    EXPECT_TRUE(QFileInfo::exists(first));
    // Closing the recovered document removes the set it was opened from.
    m_manager->documentClosed(opened[0].get());
    EXPECT_FALSE(QFileInfo::exists(first));

    // Discard opens nothing and deletes both sets, including the damaged one.
    EXPECT_EQ(CRecoveryDialog::carryOut(CRecoveryDialog::Choice::Discard, find(), open, *m_manager), 0);
    EXPECT_TRUE(find().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(damaged));
}

TEST_F(RecoveryTest, TheOfferAsksOnlyWhenThereIsSomethingToRecover)
{
    int opened = 0;
    // Always fails to open, so the test can show what a failed recovery does.
    auto open = [&](const RecoverySet&) -> AutosaveDocument* {
        ++opened;
        return nullptr;
    };
    // With no sets, offer returns 0 at once. No answering timer runs yet, so a dialog shown here
    // would wait forever.
    EXPECT_EQ(CRecoveryDialog::offer({}, nullptr, open, *m_manager), 0);

    const QString set = makeSet(QStringLiteral("dead"), QStringLiteral("One"));
    // Recover is pressed; the set does not open and the user is told so.
    QString told;
    QTimer answer;
    answer.setInterval(10);
    // Polls the active modal window every 10 ms. It clicks Recover on the dialog, then reads the
    // failure box, accepts it and stops polling.
    QObject::connect(&answer, &QTimer::timeout, [&answer, &told] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<CRecoveryDialog*>(modal); dialog && dialog->isVisible()) {
            dialog->recoverButton()->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told = box->text();
            box->accept();
            answer.stop();
        }
    });
    answer.start();
    // offer returns 0 because the only recovery attempt failed.
    EXPECT_EQ(CRecoveryDialog::offer(RecoverySets::find(m_folder, {}), nullptr, open, *m_manager), 0);
    answer.stop();
    EXPECT_EQ(opened, 1);
    // A set whose snapshot did not open must not be deleted.
    EXPECT_TRUE(QFileInfo::exists(set)) << "a set that did not open stays for the next start";
    // The failure message names the set's title.
    EXPECT_EQ(told, localizedFormat(u"$RecoveryFailed"_key, QStringLiteral("One")));
}

} // namespace
