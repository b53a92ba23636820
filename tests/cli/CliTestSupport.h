#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the built panelora-cli beside the test program and collects what it did.
struct CliRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;
    // False when the program did not end within its time and was killed.
    bool finished = false;
    // Ended by a signal (a crash, an abort by a sanitizer); status is then -1.
    bool crashed = false;

    QString errText() const { return QString::fromUtf8(err); }
};

// An environment with HOME and the XDG folders in a private folder.
QProcessEnvironment isolatedEnvironment(const QString& home);
// The same with XDG_RUNTIME_DIR a private folder "run" in home (where the
// program keeps its documents' working folders); the folder is made.
QProcessEnvironment isolatedEnvironmentWithRuntime(const QString& home);

// Runs the program; one that has not ended after timeoutMs is killed.
CliRun runCli(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment(),
              int timeoutMs = 120000);
