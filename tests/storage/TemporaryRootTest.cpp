/*
 * Exercises with GoogleTest the private folders the program works in: TemporaryRoot gives each
 * process a 0700 folder under a base, hands out picture-cache and numbered working folders per
 * document, and at start-up removes folders of processes that are gone; AutosaveFolder builds
 * panelora/autosave under a state folder with per-process, per-document subfolders. The helpers at
 * the top read exact permission bits, create files with their parent folders, and backdate
 * timestamps. Each test builds its own folders through TestEnvironment, so tests share no files,
 * and one forks a child to watch cleanup at process exit.
 */
#include "AutosaveFolder.h"
#include "TemporaryRoot.h"

#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Returns permission bits plus the setuid, setgid and sticky bits, or 0 if the path cannot be
// read; lstat does not follow links, so a link reports its own mode rather than its target's.
mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Creates missing parent folders first, so a call such as touch(gone + "/.lock") also makes the
// gone folder itself.
void touch(const QString& path, const QByteArray& bytes = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets access and modification times far into the past, so the folder counts as old to any age
// check that reads these times.
void makeOld(const QString& path)
{
    struct utimbuf times{time_t(1000000), time_t(1000000)};
    ::utime(QFile::encodeName(path).constData(), &times);
}

TEST(TemporaryRoot, PrivateFoldersPerProcessAndDocument)
{
    const QString base = TestEnvironment::makeTempFolder("temp-root");
    ::chmod(QFile::encodeName(base).constData(), 0777);
    std::unique_ptr<TemporaryRoot> root(TemporaryRoot::makeForTesting(base));
    ASSERT_TRUE(root->isValid());
    EXPECT_EQ(modeOf(base), 0700u) << "a base others could enter is closed";
    EXPECT_EQ(modeOf(root->path()), 0700u);
    EXPECT_TRUE(root->path().startsWith(base + "/process-"));

    const QString cache = root->pictureCacheFolder(3);
    EXPECT_EQ(cache, root->path() + "/ImageCache/doc3");
    EXPECT_TRUE(QFileInfo(cache).isDir());

    // The number after the dash comes from one counter shared by all documents, not one per
    // document: doc3 gets 1, then doc4 gets 2.
    const QString first = root->newWorkingFolder(3);
    EXPECT_EQ(first, root->path() + "/doc3-1");
    touch(first + "/leftover");
    const QString second = root->newWorkingFolder(4);
    EXPECT_EQ(second, root->path() + "/doc4-2");
    // The leftover file in the first folder must not appear in the next one, so each call gives a
    // fresh, empty folder.
    EXPECT_TRUE(QDir(second).isEmpty());

    root->recordForDeletion(first);
    // After this the root is invalid and the base is empty even of hidden entries, so per-process
    // bookkeeping files go too.
    root->removeAtExit();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(root->isValid());
    EXPECT_TRUE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(TemporaryRoot, StartUpRemovesOnlyFoldersOfProcessesThatAreGone)
{
    const QString base = TestEnvironment::makeTempFolder("stale-root");
    std::unique_ptr<TemporaryRoot> running(TemporaryRoot::makeForTesting(base));
    ASSERT_TRUE(running->isValid());

    // Has a .lock file that no live root holds, so it counts as dead despite the lock file.
    const QString gone = base + "/process-999999-gone00";
    touch(gone + "/.lock");
    touch(gone + "/doc1-1/ComicData.pac", "old work");
    const QString noLockOld = base + "/process-999998-nolock";
    QDir().mkpath(noLockOld);
    makeOld(noLockOld);
    const QString noLockFresh = base + "/process-999997-fresh0";
    QDir().mkpath(noLockFresh);
    const QString unrelated = base + "/not-ours";
    QDir().mkpath(unrelated);

    // A stale folder holding a link to the user's files: the link goes, the files stay.
    const QString precious = TestEnvironment::makeTempFolder("precious");
    touch(precious + "/keep.txt", "keep");
    // A link inside a stale folder must be removed as a link, never followed into the user's
    // folder.
    QFile::link(precious, gone + "/link");
    // A link posing as a process folder is not touched.
    QFile::link(precious, base + "/process-1-link00");

    std::unique_ptr<TemporaryRoot> starting(TemporaryRoot::makeForTesting(base));
    // Exactly two go: the dead folder and the old folder without a lock; the fresh, running,
    // unrelated and linked entries stay.
    EXPECT_EQ(starting->removeStaleFolders(), 2);
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_FALSE(QFileInfo::exists(noLockOld));
    EXPECT_TRUE(QFileInfo::exists(noLockFresh)) << "may belong to a process starting right now";
    EXPECT_TRUE(QFileInfo(running->path()).isDir()) << "a running process keeps its folder";
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    EXPECT_TRUE(QFileInfo::exists(precious + "/keep.txt"));
    EXPECT_TRUE(QFileInfo(base + "/process-1-link00").isSymLink());
}

TEST(TemporaryRoot, AProcessIsAliveWhileItHoldsItsFolder)
{
    const QString base = TestEnvironment::makeTempFolder("alive-root");
    std::unique_ptr<TemporaryRoot> observer(TemporaryRoot::makeForTesting(base));
    std::unique_ptr<TemporaryRoot> other(TemporaryRoot::makeForTesting(base));
    ASSERT_TRUE(observer->isValid() && other->isValid());
    const QString otherName = QFileInfo(other->path()).fileName();
    const QString ownName = QFileInfo(observer->path()).fileName();

    EXPECT_TRUE(observer->isProcessAlive(ownName));
    EXPECT_TRUE(observer->isProcessAlive(otherName));
    // Destroying the root releases its lock without removing the folder, as if its process ended.
    other.reset();  // its process ended without cleaning up: the lock is free
    EXPECT_FALSE(observer->isProcessAlive(otherName));

    const QString noLockOld = base + "/process-999998-nolock";
    QDir().mkpath(noLockOld);
    makeOld(noLockOld);
    QDir().mkpath(base + "/process-999997-fresh0");
    QFile::link(observer->path(), base + "/process-1-link00");
    struct Case { QString name; bool alive; };
    // Names are checked as plain entries of the base: empty names, dot entries, paths with
    // separators and links all count as not alive, while a fresh folder without a lock counts as
    // alive.
    const Case cases[] = {
        {"process-999998-nolock", false},
        {"process-999997-fresh0", true},
        {"process-1-link00", false},
        {"process-404-absent", false},
        {"", false},
        {"..", false},
        {"../alive-root/" + ownName, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(observer->isProcessAlive(c.name), c.alive) << c.name.toStdString();
}

TEST(TemporaryRoot, TheLastFallBackIsPrivateAndGoesWithItsProcess)
{
    const QString tmp = TestEnvironment::makeTempFolder("tmpdir");
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    // The child sets TMPDIR and reports over the pipe, so the parent can see the folder after the
    // child's cleanup has run.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::setenv("TMPDIR", QFile::encodeName(tmp).constData(), 1);
        const QByteArray base = QFile::encodeName(TemporaryRoot::privateTemporaryBase());
        // Calling twice must give the same path, showing the base is made once per process, not
        // per call.
        const bool same = TemporaryRoot::privateTemporaryBase() == QFile::decodeName(base);
        struct stat info;
        const bool privateFolder = ::lstat(base.constData(), &info) == 0 && S_ISDIR(info.st_mode)
            && (info.st_mode & 0777) == 0700;
        const QByteArray report = base + (same && privateFolder ? "\nok" : "\nbad");
        // On a failed write _exit skips exit handlers and the status 3 fails the parent's check.
        if (::write(channel[1], report.constData(), size_t(report.size())) < 0)
            ::_exit(3);
        ::close(channel[1]);
        // std::exit, unlike _exit, runs exit handlers and static destructors, where the folder's
        // removal at exit is expected to happen.
        std::exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(channel[1]);
    QByteArray report;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QList<QByteArray> lines = report.split('\n');
    // The report is the path and a verdict joined by one newline, so any other count means the
    // child wrote something else.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "ok") << "a folder of mode 0700, made once";
    EXPECT_TRUE(lines[0].startsWith(QFile::encodeName(tmp) + "/panelora-"));
    // Checked after waitpid, so the child has fully exited and its cleanup is done.
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(lines[0]))) << "removed when its process exited";
}

TEST(TemporaryRoot, RefusesABaseThatIsALink)
{
    const QString real = TestEnvironment::makeTempFolder("real-base");
    const QString link = TestEnvironment::home() + "/link-base";
    ASSERT_TRUE(QFile::link(real, link));
    std::unique_ptr<TemporaryRoot> root(TemporaryRoot::makeForTesting(link));
    EXPECT_FALSE(root->isValid());
    EXPECT_TRUE(root->newWorkingFolder(1).isEmpty());
    // Nothing may be created through the link inside the real folder.
    EXPECT_TRUE(QDir(real).isEmpty());
}

TEST(TemporaryRoot, TheProcessRootLivesInTheUsersRuntimeFolder)
{
    TemporaryRoot& root = TemporaryRoot::instance();
    ASSERT_TRUE(root.isValid());
    // The shared instance lives under XDG_RUNTIME_DIR, not under the test folders.
    EXPECT_TRUE(root.path().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/Oxlen/Panelora/process-"));
}

} // namespace

TEST(AutosaveFolder, PrivateFoldersInTheStateFolderPerProcessAndDocument)
{
    const QString state = TestEnvironment::makeTempFolder("state");
    QDir().mkpath(state + "/panelora");
    ::chmod(QFile::encodeName(state + "/panelora").constData(), 0755);
    const AutosaveFolder folder = AutosaveFolder::under(state);
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(folder.path(), state + "/panelora/autosave");
    EXPECT_EQ(modeOf(state + "/panelora"), 0700u) << "a folder left open to others is closed";
    EXPECT_EQ(modeOf(folder.path()), 0700u);

    const QString set = folder.setFolder("process-12-abcdef", 3);
    EXPECT_EQ(set, folder.path() + "/process-12-abcdef/doc3");
    EXPECT_EQ(modeOf(set), 0700u);
    // Rejected names: empty, the two dot entries and anything with a separator, so a set folder
    // never leaves the autosave folder.
    for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b")})
        EXPECT_TRUE(folder.setFolder(bad, 1).isEmpty()) << bad.toStdString();
    // Document number 0 is refused.
    EXPECT_TRUE(folder.setFolder("process-12-abcdef", 0).isEmpty());

    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    EXPECT_EQ(AutosaveFolder::forUser().path(), folder.path());
    // A relative XDG_STATE_HOME is ignored and the state folder falls back to HOME/.local/state.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(AutosaveFolder::userStateFolder(), QFile::decodeName(qgetenv("HOME")) + "/.local/state");
    // Restores the environment so later tests see the original state folder.
    qputenv("XDG_STATE_HOME", saved);
}

TEST(AutosaveFolder, RefusesLinksAndOtherUsersFolders)
{
    const QString elsewhere = TestEnvironment::makeTempFolder("elsewhere");
    const QString linkedAutosave = TestEnvironment::makeTempFolder("state");
    QDir().mkpath(linkedAutosave + "/panelora");
    ASSERT_TRUE(QFile::link(elsewhere, linkedAutosave + "/panelora/autosave"));
    // A link in place of the autosave folder makes the whole folder invalid.
    EXPECT_FALSE(AutosaveFolder::under(linkedAutosave).isValid());

    const QString linkedProgram = TestEnvironment::makeTempFolder("state");
    ASSERT_TRUE(QFile::link(elsewhere, linkedProgram + "/panelora"));
    EXPECT_FALSE(AutosaveFolder::under(linkedProgram).isValid());
    // Refusing the panelora link happens before any folder is made, so the link's target stays
    // untouched.
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/autosave")) << "nothing is made through the link";

    const AutosaveFolder folder = AutosaveFolder::under(TestEnvironment::makeTempFolder("state"));
    ASSERT_TRUE(QFile::link(elsewhere, folder.path() + "/process-1-linked"));
    // An existing process entry that is a link is refused rather than used.
    EXPECT_TRUE(folder.setFolder("process-1-linked", 1).isEmpty());

    if (::geteuid() == 0) {
        // Only the superuser can give a folder away.
        const QString foreign = TestEnvironment::makeTempFolder("state");
        QDir().mkpath(foreign + "/panelora/autosave");
        // Handing the folder to another owner, possible only as superuser, must make under()
        // refuse it.
        ASSERT_EQ(::chown(QFile::encodeName(foreign + "/panelora/autosave").constData(), 4321, 4321), 0);
        EXPECT_FALSE(AutosaveFolder::under(foreign).isValid());
    }
}
