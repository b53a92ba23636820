// The program as real processes: a program killed without a chance to clean
// up leaves its last autosave, which nothing but the recovery touches, and
// the next start gives back exactly what it had; a start only to print ends
// by itself.

#include "CPaneloraDoc.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "Resources.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace {

// Every file under folder, relative to it, with its bytes.
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    // Walks hidden files as well, through all subfolders. Keys are paths relative to folder, so
    // sets in different places compare equal when they hold the same names and bytes. QMap keeps
    // the keys sorted, so the order of traversal does not matter.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(folder).relativeFilePath(file), readFile(file));
    }
    return files;
}

// Sorted, because QMap keys come out in order, so two name lists compare equal whenever they hold
// the same files.
QStringList namesOf(const QMap<QString, QByteArray>& files)
{
    return files.keys();
}

// Each test gets its own temporary root, and HOME and the XDG folders point inside it, so every
// child process keeps its settings, runtime files and autosave sets there. Owner-only permissions
// matter because XDG_RUNTIME_DIR must be mode 0700, and Qt complains about any other mode.
class RealProcesses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initializeResources();
        m_root = TestEnvironment::makeTempFolder(QStringLiteral("processes"));
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            const QString path = m_root + u'/' + QLatin1String(name);
            ASSERT_TRUE(QDir().mkpath(path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            m_environment.insert(QLatin1String(name), path);
        }
        // Children run with the offscreen platform, so the full program starts without a display.
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        // A saved comic of one page with one picture, and the picture the edit adds.
        m_picture = m_root + QStringLiteral("/added.png");
        // Two pictures of different sizes and colours. The saved comic uses the first one, and the
        // helper adds the second, which is why a complete set holds three files.
        QImage added(64, 48, QImage::Format_RGB32);
        added.fill(QColor(200, 40, 90));
        ASSERT_TRUE(added.save(m_picture));
        const QString first = m_root + QStringLiteral("/first.png");
        QImage original(80, 60, QImage::Format_RGB32);
        original.fill(QColor(20, 140, 210));
        ASSERT_TRUE(original.save(first));
        // Built and saved in this process, before any child starts. If saving fails, the
        // document's own error is shown.
        CPaneloraDoc document;
        document.newComic();
        auto* page = new CSPage(document.comic()->contentSize());
        document.comic()->addPage(page);
        auto* element = new CSImageElement(Rect(10, 10, 100, 80));
        element->setPicture(document.package().importPicture(first));
        page->addChild(element);
        m_document = m_root + QStringLiteral("/Trip.comicdoc");
        ASSERT_TRUE(document.save(m_document)) << document.lastError().toStdString();
    }

    // Derived from the child's XDG_STATE_HOME, for example
    // <root>/XDG_STATE_HOME/panelora/autosave.
    QString autosaveFolder() const
    {
        return m_environment.value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/panelora/autosave");
    }
    // The finished sets, each a folder holding "Recovery.plist".
    QStringList sets() const
    {
        // A folder counts only once its Recovery.plist exists, so a half-written set is not found.
        // Each entry is the folder that holds the plist.
        QStringList found;
        QDirIterator it(autosaveFolder(), {QStringLiteral("Recovery.plist")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(QFileInfo(it.next()).path());
        return found;
    }

    // A failed ASSERT here leaves only this helper, not the test. startHelper's callers therefore
    // wrap it in ASSERT_NO_FATAL_FAILURE. run() goes on regardless, and its waitForFinished then
    // yields -1.
    void start(QProcess& process, const QString& program, const QStringList& arguments) const
    {
        process.setProcessEnvironment(m_environment);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(60000)) << program.toStdString();
    }
    // Starts the helper and waits for its "ready".
    void startHelper(QProcess& helper, const QString& mode, const QString& side) const
    {
        // The helper's arguments are mode, document, picture and the side folder. It polls every
        // 100 ms for up to 120 s until a whole line is ready, and stops early if the helper exits.
        // Anything other than "ready" fails with the helper's stderr.
        start(helper, QStringLiteral(AUTOSAVE_HELPER), {mode, m_document, m_picture, side});
        const QDeadlineTimer deadline(120000);
        while (!helper.canReadLine() && helper.state() == QProcess::Running && !deadline.hasExpired())
            helper.waitForReadyRead(100);
        ASSERT_EQ(helper.readLine().trimmed(), QByteArray("ready")) << helper.readAllStandardError().toStdString();
    }
    // Runs a program to its end: its status (-1 when it did not end normally).
    int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) const
    {
        QProcess process;
        start(process, program, arguments);
        if (!process.waitForFinished(120000))
            return -1;
        if (output)
            *output = process.readAllStandardOutput();
        // A crash both records a failure here and returns -1.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAllStandardError().toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString m_root;
    QString m_document;
    QString m_picture;
    // Starts from the system environment; SetUp's inserts override those names.
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

// SIGKILL through kill() leaves the helper no chance to clean up, which shows as CrashExit.
TEST_F(RealProcesses, AKilledProgramsAutosaveSurvivesOtherRunsAndComesBackByteForByte)
{
    const QString side = m_root + QStringLiteral("/side");
    QProcess helper;
    ASSERT_NO_FATAL_FAILURE(startHelper(helper, QStringLiteral("kill"), side));
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished(60000));
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit);

    const QStringList found = sets();
    ASSERT_EQ(found.size(), 1);
    const QString set = found.constFirst();
    // The side folder holds the helper's own copy of what it had. The set must match it once
    // Recovery.plist is removed.
    QMap<QString, QByteArray> written = contentsOf(set);
    const QMap<QString, QByteArray> had = contentsOf(side);
    ASSERT_TRUE(had.contains(QStringLiteral("ComicData.pac")));
    EXPECT_EQ(had.size(), 3) << "the comic data and both pictures: " << namesOf(had).join(u' ').toStdString();
    // remove() returns how many entries went, so this also proves the plist existed.
    ASSERT_TRUE(written.remove(QStringLiteral("Recovery.plist")));
    EXPECT_EQ(namesOf(written), namesOf(had));
    EXPECT_TRUE(written == had) << "the set holds what the program had, byte for byte";
    // Reread with the plist included, so the untouched check below covers the plist too.
    written = contentsOf(set);

    // Neither the command-line tool nor a start that ends cleanly touches
    // another process's set.
    EXPECT_EQ(run(QStringLiteral(PANELORA_CLI), {QStringLiteral("info"), m_document}), 0);
    // Starts the full program and ends it cleanly right after its window shows.
    EXPECT_EQ(run(QStringLiteral(PANELORA_PROGRAM), {QStringLiteral("--exit-when-shown")}), 0);
    EXPECT_TRUE(contentsOf(set) == written) << "the set is untouched";

    // The next start offers it and recovers it as the document it was.
    const QString out = m_root + QStringLiteral("/recovered");
    QByteArray report;
    // The recover report holds tab-separated lines. The offer gives the name and a path; the
    // second line gives name, original file and "modified". The recovered package lands under
    // out/0.
    ASSERT_EQ(run(QStringLiteral(AUTOSAVE_HELPER), {QStringLiteral("recover"), out}, &report), 0);
    const QStringList lines = QString::fromUtf8(report).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << report.toStdString();
    // section(u'\t', 0, 1) keeps the first two fields, for example "offer\tTrip".
    EXPECT_EQ(lines[0].section(u'\t', 0, 1), QStringLiteral("offer\tTrip"));
    EXPECT_TRUE(lines[0].section(u'\t', 2).contains(QStringLiteral("Trip.comicdoc"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("recovered\tTrip\t") + m_document + QStringLiteral("\tmodified"));
    EXPECT_TRUE(contentsOf(out + QStringLiteral("/0")) == had) << "recovered byte for byte";
    // That process closed the recovered document: its set is not needed any more.
    EXPECT_TRUE(sets().isEmpty());
}

TEST_F(RealProcesses, SigtermWritesASetWhileASaveOrACleanExitLeavesNone)
{
    struct Case
    {
        const char* mode;
        bool set;
    };
    // Only SIGTERM should leave a set. After the helper's save, even a SIGKILL leaves none, and a
    // helper that exits by itself leaves none.
    for (const Case& c : {Case{"term", true}, Case{"save", false}, Case{"exit", false}}) {
        SCOPED_TRACE(c.mode);
        const QString mode = QString::fromLatin1(c.mode);
        const QString side = m_root + QStringLiteral("/side-") + mode;
        // This mode ends by itself without printing "ready", so the test only waits for its end.
        if (mode == QLatin1String("exit")) {
            QProcess helper;
            start(helper, QStringLiteral(AUTOSAVE_HELPER), {mode, m_document, m_picture, side});
            ASSERT_TRUE(helper.waitForFinished(120000));
            EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
        } else {
            QProcess helper;
            ASSERT_NO_FATAL_FAILURE(startHelper(helper, mode, side));
            if (mode == QLatin1String("term")) {
                // A process that is gone has no id: kill(0, …) would signal
                // this test's whole process group, the test runner with it.
                ASSERT_GT(helper.processId(), 0);
                ::kill(pid_t(helper.processId()), SIGTERM);
                ASSERT_TRUE(helper.waitForFinished(60000));
                // A normal exit with status 0 shows the handler ran and returned, instead of the
                // signal ending the process.
                EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << "caught, not killed by the signal";
                EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
            } else {
                helper.kill();
                ASSERT_TRUE(helper.waitForFinished(60000));
            }
        }
        const QStringList found = sets();
        // Fatal, so a wrong count ends the loop before later cases run on a dirty folder.
        ASSERT_EQ(found.size(), c.set ? 1 : 0) << found.join(u' ').toStdString();
        if (c.set) {
            QMap<QString, QByteArray> written = contentsOf(found.constFirst());
            written.remove(QStringLiteral("Recovery.plist"));
            EXPECT_TRUE(written == contentsOf(side)) << "SIGTERM wrote what the program had";
            // Removes the set's parent folder, so the next case's sets() again starts from zero.
            QDir(QFileInfo(found.constFirst()).path()).removeRecursively();
        }
    }
}

TEST_F(RealProcesses, AStartOnlyToPrintEndsByItselfAndSaysWhatDidNotPrint)
{
    const QString notes = m_root + QStringLiteral("/notes.txt");
    ASSERT_TRUE(writeFile(notes, "not a comic"));
    struct Case
    {
        const char* name;
        QStringList arguments;
        QStringList named;  // in the report on stderr
    };
    // Both cases must end by themselves with status 1 and name each file that did not print.
    const Case cases[] = {
        {"a printer that is not there", {QStringLiteral("--print-to"), QStringLiteral("No Such Printer"), m_document},
         {QStringLiteral("Trip.comicdoc")}},
        {"no default printer, and a file that is no comic", {QStringLiteral("--print"), notes, m_document},
         {QStringLiteral("notes.txt"), QStringLiteral("Trip.comicdoc")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        start(process, QStringLiteral(PANELORA_PROGRAM), c.arguments);
        ASSERT_TRUE(process.waitForFinished(120000)) << "it kept running after printing";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1) << "the status tells that not everything printed";
        // Decoded as local 8-bit, matching how the program writes to stderr.
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        for (const QString& name : c.named)
            EXPECT_TRUE(errors.contains(name)) << errors.toStdString();
    }
    // Print-only starts edit nothing, so none of them leaves an autosave set.
    EXPECT_TRUE(sets().isEmpty());
}

} // namespace
