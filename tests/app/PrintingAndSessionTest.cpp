// Printing from the command line and from another start's hand-off, and what
// the program does when the desktop session ends.

#include "AutosaveManager.h"
#include "CMainFrame.h"
#include "CPaneloraApp.h"
#include "CPaneloraDoc.h"
#include "CSComic.h"
#include "CSPage.h"
#include "DocumentWindowsFixture.h"
#include "Resources.h"
#include "ScriptedPrompts.h"
#include "SingleInstance.h"
#include "TestEnvironment.h"
#include "output/ComicPrinting.h"
#include "output/OutputCommands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// --- Printing ------------------------------------------------------------------

struct PrintJob
{
    QString document;  // the package's file
    QString printer;
    QString pdf;
};

// Pages in a PDF Qt wrote: one page object each.
int pdfPages(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(in.readAll()).count(page));
}

class Printing : public DocumentWindows
{
protected:
    void SetUp() override
    {
        DocumentWindows::SetUp();
        // Every job goes to a PDF of its own: this machine has no printer.
        m_app->setDocumentPrinter([this](DocumentPackage& document, const QString& printer, QWidget*) {
            if (refuse)
                return false;
            PrintJob job{document.filePath(), printer, path(QStringLiteral("job%1.pdf").arg(jobs.size() + 1))};
            QPrinter target(QPrinter::HighResolution);
            target.setOutputFormat(QPrinter::PdfFormat);
            target.setOutputFileName(job.pdf);
            ComicPrinting::prepare(target, *document.comic());
            const bool printed =
                ComicPrinting::printPages(target, *document.comic(), 1, document.comic()->pageCount(), false, nullptr);
            jobs.append(job);
            return printed;
        });
    }

    QList<PrintJob> jobs;
    bool refuse = false;
};

TEST_F(Printing, APrintOnlyCommandLinePrintsEveryFileWithoutOpeningAWindowAndNamesWhatDidNotPrint)
{
    const QString two = makeDocument(QStringLiteral("two.comicdoc"), 2);
    const QString three = makeDocument(QStringLiteral("Three.COMICDOC"), 3);
    const QString notes = path(QStringLiteral("notes.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    const QString missing = path(QStringLiteral("missing.comicdoc"));

    testing::internal::CaptureStderr();
    const bool printed = m_app->printCommandLine({{HandOffCommand::PrintTo, two, QStringLiteral("Office")},
                                                  {HandOffCommand::PrintTo, notes, QStringLiteral("Office")},
                                                  {HandOffCommand::PrintTo, three, QStringLiteral("Office")},
                                                  {HandOffCommand::PrintTo, missing, QStringLiteral("Office")}});
    const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_FALSE(printed);

    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0].document, two);
    EXPECT_EQ(jobs[1].document, three);
    for (const PrintJob& job : jobs)
        EXPECT_EQ(job.printer, QStringLiteral("Office"));
    EXPECT_EQ(pdfPages(jobs[0].pdf), 2);
    EXPECT_EQ(pdfPages(jobs[1].pdf), 3);

    EXPECT_TRUE(m_app->windows().isEmpty()) << "printing shows no document";
    EXPECT_TRUE(m_app->endsWhenNoWindowIsOpen());
    EXPECT_TRUE(errors.contains(QStringLiteral("notes.txt")) && errors.contains(QStringLiteral("missing.comicdoc")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("two.comicdoc"))) << errors.toStdString();
    // Offscreen nobody could answer a box: stderr only.
    EXPECT_TRUE(m_prompts->errors.isEmpty()) << m_prompts->errors.join(u'\n').toStdString();
}

// How often the application said it has nothing left open, once the work
// queued so far is done.
int endsAfterQueuedWork(CPaneloraApp& app)
{
    int ends = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&app, &CPaneloraApp::nothingLeftOpen, [&ends] { ++ends; });
    QCoreApplication::sendPostedEvents();
    QObject::disconnect(counting);
    return ends;
}

TEST_F(Printing, AStartOnlyToPrintEndsOnceNoWindowIsOpenUnlessAnotherStartOpenedOne)
{
    const QString file = makeDocument(QStringLiteral("one.comicdoc"), 1);
    const QString other = makeDocument(QStringLiteral("other.comicdoc"), 1);
    EXPECT_TRUE(m_app->printCommandLine({{HandOffCommand::Print, file, {}}}));

    // Another start's print while nothing is open: printed, then the end.
    m_app->carryOut({HandOffCommand::Print, other, {}});
    EXPECT_EQ(endsAfterQueuedWork(*m_app), 1);
    EXPECT_EQ(jobs.size(), 2);

    // Another start opened a document: the user works in it, the process stays.
    ASSERT_NE(m_app->carryOut({HandOffCommand::Open, other, {}}), nullptr);
    m_app->carryOut({HandOffCommand::Print, file, {}});
    EXPECT_EQ(endsAfterQueuedWork(*m_app), 0) << "a window is open";
    EXPECT_EQ(jobs.size(), 3);
    EXPECT_EQ(m_app->windows().size(), 1);
}

TEST_F(Printing, APrinterThatFailsIsReportedWithItsOwnWordsAndTheStatusSaysSo)
{
    const QString file = makeDocument(QStringLiteral("one.comicdoc"), 1);
    // The real printing: no printer on this machine.
    m_app->setDocumentPrinter({});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_app->printCommandLine({{HandOffCommand::PrintTo, file, QStringLiteral("No Such Printer")}}));
    const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(errors.contains(QStringLiteral("one.comicdoc"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(localizedString(u"$NoPrinter"_key))) << errors.toStdString();
    EXPECT_TRUE(m_app->windows().isEmpty());
}

TEST_F(Printing, AHandedOverPrintLeavesTheRunningWindowsAsTheyAre)
{
    const QString shown = makeDocument(QStringLiteral("shown.comicdoc"), 2);
    const QString other = makeDocument(QStringLiteral("other.comicdoc"), 1);
    CMainFrame* frame = m_app->openDocumentFile(shown);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(m_app->openDocumentFile(makeDocument(QStringLiteral("third.comicdoc"), 1)), nullptr);
    ASSERT_EQ(m_app->windows().size(), 2);
    // Unsaved in its window: what the window shows is what prints.
    frame->document().comic()->addPage(new CSPage);
    const QList<CMainFrame*> before = m_app->windows();

    m_app->carryOut({HandOffCommand::Print, shown, {}});
    m_app->carryOut({HandOffCommand::PrintTo, other, QStringLiteral("Office")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(pdfPages(jobs[0].pdf), 3);
    EXPECT_TRUE(jobs[0].printer.isEmpty());
    EXPECT_EQ(jobs[1].document, other);
    EXPECT_EQ(jobs[1].printer, QStringLiteral("Office"));
    EXPECT_EQ(m_app->windows(), before) << "no window opened or closed";
    for (CMainFrame* window : before)
        EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(frame->document().isModified());
    EXPECT_FALSE(m_app->endsWhenNoWindowIsOpen());

    // A file that is no document is named in a message of its own.
    m_app->carryOut({HandOffCommand::Print, path(QStringLiteral("picture.png")), {}});
    ASSERT_EQ(m_prompts->errors.size(), 1);
    EXPECT_TRUE(m_prompts->errors[0].contains(QStringLiteral("picture.png")));
    EXPECT_EQ(m_app->windows(), before);
}

// The moment a start only to print decides to end. The test holds it there:
// nothing ends the event loop, as nothing did in the moments before a real
// process ended. Other starts' requests arrive then.
TEST_F(Printing, AStartOnlyToPrintCarriesOutWhatItAcknowledgedAndTakesNothingOnceItDecidedToEnd)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("instance"));
    const QString name = SingleInstance::instanceName(4250);
    SingleInstance first(folder, name);
    ASSERT_TRUE(first.becomeFirst()) << first.errorString().toStdString();
    const QString file = makeDocument(QStringLiteral("one.comicdoc"), 1);
    const QString handed = makeDocument(QStringLiteral("handed.comicdoc"), 1);
    const QString late = makeDocument(QStringLiteral("late.comicdoc"), 1);
    EXPECT_TRUE(m_app->printCommandLine({{HandOffCommand::Print, file, {}}}));
    m_app->acceptHandOffs(first);
    QObject scope;
    QList<qsizetype> printedAtEnd;
    QObject::connect(m_app.get(), &CPaneloraApp::nothingLeftOpen, &scope,
                     [&] { printedAtEnd.append(jobs.size()); });

    // The end is due after another start's print, and a request is
    // acknowledged before it comes: printed first.
    m_app->carryOut({HandOffCommand::Print, file, {}});
    emit first.requestReceived({HandOffCommand::Print, handed, {}});
    const QDeadlineTimer deadline(60000);
    while ((jobs.size() < 3 || printedAtEnd.isEmpty()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs[2].document, handed);
    EXPECT_EQ(printedAtEnd, QList<qsizetype>{3}) << "one end, after every acknowledged request";
    EXPECT_FALSE(first.isFirst()) << "it stopped accepting when it decided";

    // A start now hands nothing to it but becomes first itself.
    auto outcome = SingleInstance::HandOff::Failed;
    QList<HandOffRequest> requests{{HandOffCommand::Print, late, {}}};
    bool becameFirst = false;
    // A thread Qt knows: becoming first there listens.
    std::unique_ptr<QThread> later(QThread::create([&] {
        SingleInstance instance(folder, name);
        QString error;
        outcome = SingleInstance::HandOff::StartHere;
        if (!instance.becomeFirst() && instance.heldElsewhere())
            outcome = instance.handOver(&requests, 60000, &error);
        becameFirst = instance.isFirst();
    }));
    later->start();
    while (!later->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(later->wait(QDeadlineTimer(60000)));
    EXPECT_EQ(outcome, SingleInstance::HandOff::StartHere);
    EXPECT_TRUE(becameFirst);
    EXPECT_EQ(requests, (QList<HandOffRequest>{{HandOffCommand::Print, late, {}}}));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(jobs.size(), 3) << "the ending start printed nothing more";
}

// --- The session ends ----------------------------------------------------------

class SessionEnd : public DocumentWindows
{
protected:
    void SetUp() override
    {
        DocumentWindows::SetUp();
        m_app->startAutosave();
        ASSERT_NE(m_app->autosave(), nullptr);
    }

    // An edit as the user makes it: undoable, so counted and modified.
    static void edit(CMainFrame* frame)
    {
        CSComic* comic = frame->document().comic();
        comic->setPortrait(!comic->isPortrait());
        ASSERT_TRUE(frame->document().isModified());
    }

    bool hasSet(CMainFrame* frame) const
    {
        return QFileInfo::exists(m_app->autosave()->setFolderOf(frame) + QStringLiteral("/Recovery.plist"));
    }
};

TEST_F(SessionEnd, WithoutInteractionEveryModifiedDocumentIsAutosavedAndNothingIsAsked)
{
    CMainFrame* edited = m_app->newDocument();
    CMainFrame* untouched = m_app->newDocument();
    edit(edited);

    EXPECT_TRUE(m_app->commitSession(false));
    EXPECT_TRUE(m_prompts->asked.isEmpty());
    EXPECT_TRUE(hasSet(edited));
    EXPECT_FALSE(QFileInfo::exists(m_app->autosave()->setFolderOf(untouched)));
    const QString set = m_app->autosave()->setFolderOf(edited);

    // Another program may still cancel the logout: the work goes on as before.
    EXPECT_EQ(m_app->windows(), (QList<CMainFrame*>{edited, untouched}));
    EXPECT_TRUE(m_app->autosave()->isRunning());
    edit(untouched);
    EXPECT_EQ(m_app->autosave()->autosaveAll(), 0);
    EXPECT_TRUE(hasSet(untouched));

    // The session ends: the loop quits with the windows open; the sets stay
    // for the next start, also once the windows are gone.
    m_app->eventLoopEnded();
    m_app.reset();
    EXPECT_TRUE(QFileInfo::exists(set + QStringLiteral("/Recovery.plist")));
    QDir(QFileInfo(set).path()).removeRecursively();
}

// --- Autosave beside the window's own commands -----------------------------------

using AutosavedWindows = SessionEnd;

TEST_F(AutosavedWindows, RevertTakesTheSetOfTheDiscardedChangesAway)
{
    const QString file = makeDocument(QStringLiteral("reverted.comicdoc"), 2);
    CMainFrame* frame = m_app->openDocumentFile(file);
    ASSERT_NE(frame, nullptr);
    edit(frame);
    EXPECT_EQ(m_app->autosave()->autosaveAll(), 0);
    ASSERT_TRUE(hasSet(frame));

    m_prompts->revertAnswer = true;
    ASSERT_TRUE(frame->revert());
    EXPECT_FALSE(hasSet(frame)) << "a crash now must not offer what the user threw away";

    // Later edits are autosaved again as usual.
    edit(frame);
    EXPECT_EQ(m_app->autosave()->autosaveAll(), 0);
    EXPECT_TRUE(hasSet(frame));
}

TEST_F(SessionEnd, WithInteractionTheWindowsCloseAsAtExitAndCancelKeepsTheSession)
{
    using A = UserPrompts::SaveAnswer;
    struct Case
    {
        const char* name;
        bool modified;
        std::deque<A> answers;
        bool sessionGoesOn;   // commitSession's answer
        QStringList asked;
    };
    const Case cases[] = {
        {"nothing modified: nothing asked", false, {}, true, {}},
        {"don't save", true, {A::DontSave}, true, {QStringLiteral("save Untitled")}},
        {"cancel", true, {A::Cancel}, false, {QStringLiteral("save Untitled")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMainFrame* frame = m_app->newDocument();
        if (c.modified) {
            edit(frame);
            m_app->autosave()->autosaveAll();
            ASSERT_TRUE(hasSet(frame));
        }
        const QString set = m_app->autosave()->setFolderOf(frame);
        m_prompts->asked.clear();
        m_prompts->saveAnswers = c.answers;

        EXPECT_EQ(m_app->commitSession(true), c.sessionGoesOn);
        EXPECT_EQ(m_prompts->asked, c.asked);
        EXPECT_EQ(m_app->windows().isEmpty(), c.sessionGoesOn);
        if (!c.sessionGoesOn) {
            EXPECT_TRUE(hasSet(frame)) << "the work stays guarded";
            frame->document().setModified(false);
            ASSERT_TRUE(frame->close());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every window closed: a clean end leaves nothing to recover.
        m_app->eventLoopEnded();
        EXPECT_FALSE(QFileInfo::exists(set));
    }
}

} // namespace
