/*
 * Runs the command-line program built beside the test binary and collects its exit status, its
 * output streams and whether it finished or crashed. The environment helpers copy the test's own
 * environment but move HOME and the XDG config, data and cache folders under a given folder, so
 * runs never touch the user's real settings. When runCli is given an empty environment, it uses
 * one of these under the test home.
 */
#include "CliTestSupport.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

QProcessEnvironment isolatedEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    return environment;
}

QProcessEnvironment isolatedEnvironmentWithRuntime(const QString& home)
{
    QProcessEnvironment environment = isolatedEnvironment(home);
    const QString runtime = home + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

CliRun runCli(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment.isEmpty() ? isolatedEnvironment(TestEnvironment::home()) : environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/panelora-cli"), arguments);
    CliRun run;
    // If the program never starts, the result keeps its defaults: status -1, not finished and not
    // crashed.
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // A killed run counts as neither finished nor crashed, and its status stays -1.
    run.crashed = run.finished && process.exitStatus() == QProcess::CrashExit;
    run.status = run.finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}
