#pragma once

#include "HandOffFrame.h"

#include <QList>
#include <QString>
#include <QStringList>

// The program's command line: `panelora [FILE…]`, `--print FILE…`,
// `--print-to PRINTER FILE…`, `--version`, `--help`.
struct CommandLine
{
    enum class Outcome {
        Run,        // carry out `requests` (none: a new comic)
        ShowText,   // print `text` on stdout and end with status 0
        Refused,    // print `text` (reason and usage) on stderr and end with status 2
    };
    static constexpr int kUsageStatus = 2;

    Outcome outcome = Outcome::Run;
    QString text;
    // One per file, in order, each path absolute.
    QList<HandOffRequest> requests;
    bool exitWhenShown = false;  // hidden, for start-up benchmarks

    bool printsOnly() const;

    // `arguments` starts with the program's name; relative paths are taken
    // against `workingFolder`.
    static CommandLine parse(const QStringList& arguments, const QString& workingFolder);
};
