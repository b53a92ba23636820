#include "TemporaryRoot.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <filesystem>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The program copied beside a resource root of its own, which a case damages.
class CopiedProgram
{
public:
    CopiedProgram()
    {
        m_folder = TestEnvironment::makeTempFolder(QStringLiteral("program"));
        const std::filesystem::path source = std::filesystem::path(PANELORA_PROGRAM).parent_path();
        const std::filesystem::path target = m_folder.toStdString();
        std::filesystem::copy_file(PANELORA_PROGRAM, target / "panelora");
        std::filesystem::copy(source / "Resources", target / "Resources", std::filesystem::copy_options::recursive);
        // English, whatever the machine's language.
        writeFile(QStringLiteral("Resources/language.txt"), "ENU");
    }

    QString file(const QString& relative) const { return QDir(m_folder).filePath(relative); }

    void writeFile(const QString& relative, const QByteArray& bytes) const
    {
        QFile out(file(relative));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    QProcessEnvironment environment(const QString& runtime) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    // Exit status and standard error of one start.
    std::pair<int, QString> run(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(TestEnvironment::makeTempFolder(QStringLiteral("runtime"))));
        process.start(file(QStringLiteral("panelora")), arguments);
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return {-1, QStringLiteral("did not end")};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

private:
    QString m_folder;
};

} // namespace

TEST(Startup, AnIntactResourceRootStartsAndShowsTheFirstWindow)
{
    const CopiedProgram program;
    const auto [status, errors] = program.run({QStringLiteral("--exit-when-shown")});
    EXPECT_EQ(status, 0) << errors.toStdString();
}

TEST(Startup, AResourceRootLackingACheckedItemEndsWithStatusOneNamingIt)
{
    struct Case
    {
        const char* name;
        QString damaged;  // relative to the program's folder
        std::function<void(const CopiedProgram&)> damage;
    };
    const Case cases[] = {
        {"the icon", QStringLiteral("Resources/Images/icon.png"),
         [](const CopiedProgram& p) { QFile::remove(p.file(QStringLiteral("Resources/Images/icon.png"))); }},
        {"every font", QStringLiteral("Resources/Fonts"),
         [](const CopiedProgram& p) {
             QDir fonts(p.file(QStringLiteral("Resources/Fonts")));
             for (const QString& name : fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}))
                 fonts.remove(name);
         }},
        {"a string file without entries", QStringLiteral("Resources/English/Localizable.strings"),
         [](const CopiedProgram& p) { p.writeFile(QStringLiteral("Resources/English/Localizable.strings"), "\xFF\xFE"); }},
        {"strings that do not parse", QStringLiteral("Resources/English/strings.xml"),
         [](const CopiedProgram& p) { p.writeFile(QStringLiteral("Resources/English/strings.xml"), "<document><string"); }},
    };
    for (const Case& c : cases) {
        const CopiedProgram program;
        c.damage(program);
        const auto [status, errors] = program.run({QStringLiteral("--exit-when-shown")});
        EXPECT_EQ(status, 1) << c.name << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QDir::toNativeSeparators(program.file(c.damaged))))
            << c.name << ": " << errors.toStdString();
    }
}

TEST(Startup, SigtermEndsTheProgramCleanlyAndRemovesItsWorkingFolders)
{
    const CopiedProgram program;
    const QString runtime = TestEnvironment::makeTempFolder(QStringLiteral("runtime"));
    const QDir processes(runtime + QStringLiteral("/Oxlen/Panelora"));
    auto processFolders = [&] { return processes.entryList({QStringLiteral("process-*")}, QDir::Dirs); };

    QProcess process;
    process.setProcessEnvironment(program.environment(runtime));
    process.start(program.file(QStringLiteral("panelora")), {});
    ASSERT_TRUE(process.waitForStarted(60000));
    // Its working folder shows that start-up is under way (the signal is
    // caught from before then).
    for (int waited = 0; processFolders().isEmpty() && waited < 60000; waited += 50)
        ASSERT_FALSE(process.waitForFinished(50)) << process.readAllStandardError().toStdString();
    ASSERT_FALSE(processFolders().isEmpty());

    ASSERT_GT(process.processId(), 0) << "kill(0, …) would signal the test runner too";
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "caught, not killed by the signal";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(processFolders().isEmpty()) << processFolders().join(u' ').toStdString();
}

TEST(Startup, StartingRemovesOnlyTheWorkingFoldersOfProcessesThatAreGone)
{
    const CopiedProgram program;
    const QString runtime = TestEnvironment::makeTempFolder(QStringLiteral("runtime"));
    const QString base = runtime + QStringLiteral("/Oxlen/Panelora");
    ASSERT_TRUE(QDir().mkpath(base));
    QFile::setPermissions(runtime + QStringLiteral("/Oxlen"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A live process's folder (this test holds its lock) with an open document's work.
    std::unique_ptr<TemporaryRoot> running(TemporaryRoot::makeForTesting(base));
    ASSERT_TRUE(running->isValid());
    const QString work = running->newWorkingFolder(1) + QStringLiteral("/ComicData.pac");
    {
        QFile file(work);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("work in progress");
    }
    // A folder whose process is gone: its lock file is free.
    const QString gone = base + QStringLiteral("/process-999999-gone00");
    ASSERT_TRUE(QDir().mkpath(gone + QStringLiteral("/doc1-1")));
    QFile(gone + QStringLiteral("/.lock")).open(QIODevice::WriteOnly);

    QProcess process;
    process.setProcessEnvironment(program.environment(runtime));
    process.start(program.file(QStringLiteral("panelora")), {QStringLiteral("--exit-when-shown")});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(work)) << "a running process's work survives another start";
    EXPECT_FALSE(QFileInfo::exists(gone));
}

namespace {

// Runs until the process ends or `milliseconds` pass; whether it ended.
bool endsWithin(QProcess& process, int milliseconds)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(milliseconds);
}

bool endedWithZero(const QProcess& process)
{
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

TEST(Startup, StartsAtTheSameMomentLeaveOneProcessAndAKilledFirstIsTakenOver)
{
    const CopiedProgram program;
    const QString runtime = TestEnvironment::makeTempFolder(QStringLiteral("runtime"));
    const QString lock = runtime + u'/' + QStringLiteral("Panelora-915BAACE-99BE-428e-B2F0-122F068DC1B0")
        + QString::number(::getuid()) + QStringLiteral(".lock");
    const QString executable = program.file(QStringLiteral("panelora"));

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            ASSERT_TRUE(QFileInfo::exists(lock)) << "the killed first left its lock behind";
        }

        QProcess one, two;
        for (QProcess* process : {&one, &two})
            process->setProcessEnvironment(program.environment(runtime));
        one.start(executable, {});
        two.start(executable, {});
        ASSERT_TRUE(one.waitForStarted(60000));
        ASSERT_TRUE(two.waitForStarted(60000));

        // The one that is not first hands over and ends with status 0.
        const QDeadlineTimer deadline(60000);
        while (one.state() == QProcess::Running && two.state() == QProcess::Running && !deadline.hasExpired())
            endsWithin(one, 50) || endsWithin(two, 50);
        QProcess& second = one.state() == QProcess::NotRunning ? one : two;
        QProcess& first = &second == &one ? two : one;
        ASSERT_EQ(second.state(), QProcess::NotRunning) << "neither start handed over";
        EXPECT_TRUE(endedWithZero(second)) << second.readAllStandardError().toStdString();
        ASSERT_EQ(first.state(), QProcess::Running) << "both ended: " << first.readAllStandardError().toStdString();

        // Still the only one: a later start hands over to it as well.
        QProcess third;
        third.setProcessEnvironment(program.environment(runtime));
        third.start(executable, {});
        EXPECT_TRUE(endsWithin(third, 60000));
        EXPECT_TRUE(endedWithZero(third)) << third.readAllStandardError().toStdString();
        EXPECT_FALSE(first.waitForFinished(0)) << "the first is still running";

        // Killed without a chance to clean up: the next round starts over it.
        first.kill();
        ASSERT_TRUE(first.waitForFinished(60000));
        EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    }
}
