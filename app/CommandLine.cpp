/*
 * Turns the program's arguments into a CommandLine: hand-off requests to run, a text to show, or a
 * refusal with its reason and the usage. parse declares the options and lets QCommandLineParser
 * read them. It then checks which combinations are allowed and turns each file into an absolute,
 * cleaned path that must pass isAcceptableHandOff. printsOnly tells whether every request prints.
 */
#include "CommandLine.h"

#include "PaneloraVersion.h"

#include <QCommandLineParser>
#include <QDir>

bool CommandLine::printsOnly() const
{
    // An empty request list means a plain start, which does not count as a print-only run.
    if (requests.isEmpty())
        return false;
    for (const HandOffRequest& request : requests)
        if (request.command != HandOffCommand::Print && request.command != HandOffCommand::PrintTo)
            return false;
    return true;
}

CommandLine CommandLine::parse(const QStringList& arguments, const QString& workingFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes comics out of pictures."));
    // Single-dash words are read as long options, so -help and -version act like --help and
    // --version.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Shows the version and ends."));
    const QCommandLineOption print(QStringLiteral("print"), QStringLiteral("Prints the files on the default printer."));
    const QCommandLineOption printTo(QStringLiteral("print-to"), QStringLiteral("Prints the files on PRINTER."),
                                     QStringLiteral("PRINTER"));
    QCommandLineOption exitWhenShown(QStringLiteral("exit-when-shown"));
    exitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, print, printTo, exitWhenShown});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Comic documents to open."),
                                 QStringLiteral("[FILE…]"));

    CommandLine result;
    const QString programName = arguments.isEmpty() ? QStringLiteral("panelora") : arguments.first();
    // Every refusal clears the requests collected so far, so a refused command line never carries
    // partial work; the caller gets a copy of result.
    auto refuse = [&](const QString& reason) {
        result.outcome = Outcome::Refused;
        result.text = programName + QStringLiteral(": ") + reason + u'\n' + parser.helpText();
        result.requests.clear();
        return result;
    };
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Help is checked before version, so when both are given only the help is shown.
    if (parser.isSet(help)) {
        result.outcome = Outcome::ShowText;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = Outcome::ShowText;
        result.text = QStringLiteral("Panelora %1\n").arg(QString::fromLatin1(kPaneloraVersion));
        return result;
    }
    if (parser.isSet(print) && parser.isSet(printTo))
        return refuse(QStringLiteral("--print and --print-to exclude each other."));
    // Repeating --print-to with more than one printer is refused rather than picking one of them.
    if (parser.values(printTo).size() > 1)
        return refuse(QStringLiteral("--print-to takes one printer."));
    const QString printer = parser.value(printTo);
    if (parser.isSet(printTo) && printer.isEmpty())
        return refuse(QStringLiteral("--print-to needs a printer's name."));

    HandOffCommand command = HandOffCommand::Open;
    if (parser.isSet(print))
        command = HandOffCommand::Print;
    else if (parser.isSet(printTo))
        command = HandOffCommand::PrintTo;
    const QStringList files = parser.positionalArguments();
    // Open without files is a plain start, but both print commands need at least one file.
    if (command != HandOffCommand::Open && files.isEmpty())
        return refuse(QStringLiteral("Nothing to print: name the files."));

    const QDir base(workingFolder);
    for (const QString& file : files) {
        if (file.isEmpty())
            return refuse(QStringLiteral("An empty file name."));
        HandOffRequest request;
        request.command = command;
        // Relative names are resolved against workingFolder and cleaned: with workingFolder /w and
        // file b/../c.comic, the path becomes /w/c.comic.
        request.path = QDir::cleanPath(base.absoluteFilePath(file));
        if (command == HandOffCommand::PrintTo)
            request.printer = printer;
        // Each request must meet the same rule the running instance applies to a received frame,
        // so nothing is handed over that it would refuse.
        if (!isAcceptableHandOff(request))
            return refuse(QStringLiteral("Name too long: %1").arg(file));
        result.requests.append(request);
    }
    // The hidden flag is only read on a successful parse; ShowText and Refused results keep it
    // false.
    result.exitWhenShown = parser.isSet(exitWhenShown);
    return result;
}
