/*
 * Tests the outward rules of the command-line program as a script would rely on them. Help goes to
 * stdout with status 0. A wrong call gets status 2, with a message and the usage on stderr.
 * presets lists the filter registry, and runs need no display and give the same stdout in any
 * locale. Other tests give runs a private home holding a settings file, then check that the file
 * stays unchanged and that rendering ignores a stored preference.
 */
#include "CliTestSupport.h"

#include "TestEnvironment.h"

#include "PaneloraFilter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(CliContract, HelpGoesToStdoutWithStatusZero)
{
    // Help may be asked for alone, after a command or after other arguments. Each form must still
    // print the usage with status 0, even where the rest of the call, such as filter with one
    // file, would be a usage error.
    const QList<QStringList> asks = {{"--help"}, {"-h"}, {"filter", "--help"}, {"--help", "filter"},
                                     {"presets", "--help"}, {"filter", "in.png", "--help"}};
    for (const QStringList& arguments : asks) {
        const CliRun run = runCli(arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.startsWith("usage: panelora-cli ")) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // The general help must name the filter command, and the filter help must name its --colorize
    // option.
    EXPECT_TRUE(runCli({"--help"}).out.contains("filter"));
    EXPECT_TRUE(runCli({"filter", "--help"}).out.contains("--colorize"));
}

// A wrong call, and a piece of text that its first stderr line must contain.
struct UsageCase
{
    QStringList arguments;
    const char* message; // part of the first stderr line
};

TEST(CliContract, UsageErrorsGiveStatusTwoAndTheUsage)
{
    const QString dir = TestEnvironment::makeTempFolder(QStringLiteral("usage"));
    const QString in = dir + "/in.png";
    // A real 4 x 4 PNG serves as input, so each case fails on its arguments and not on a missing
    // file.
    QImage(4, 4, QImage::Format_RGB32).save(in);
    const QString out = dir + "/out.png";
    // --quality must be a whole number: abc, 0, 101 and 9.5 are all refused. --colorize refuses a
    // colour name, five hex digits and non-hex letters. An output named .gif or with no suffix
    // cannot be written.
    const UsageCase cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"presets", "extra"}, "wrong number of arguments"},
        {{"presets", "--bogus"}, "unknown option \"--bogus\""},
        {{"presets", "-x"}, "unknown option \"-x\""},
        {{"filter", in}, "wrong number of arguments"},
        {{"filter", in, out, "third"}, "wrong number of arguments"},
        {{"filter", in, out, "--quality", "abc"}, "--quality"},
        {{"filter", in, out, "--quality=0"}, "--quality"},
        {{"filter", in, out, "--quality", "101"}, "--quality"},
        {{"filter", in, out, "--quality", "9.5"}, "--quality"},
        {{"filter", in, out, "--quality"}, "needs a value"},
        {{"filter", in, out, "--invert=yes"}, "takes no value"},
        {{"filter", in, out, "--colorize", "red"}, "--colorize"},
        {{"filter", in, out, "--colorize=#12345"}, "--colorize"},
        {{"filter", in, out, "--colorize=#GG0000"}, "--colorize"},
        {{"filter", in, dir + "/out.gif"}, "cannot write"},
        {{"filter", in, dir + "/out"}, "cannot write"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = runCli(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty());
        // Only the first stderr line carries the message; the usage follows after a newline.
        const QString first = run.errText().section('\n', 0, 0);
        EXPECT_TRUE(first.startsWith("panelora-cli: ")) << first.toStdString();
        EXPECT_TRUE(first.contains(QString::fromUtf8(c.message))) << first.toStdString();
        EXPECT_TRUE(run.err.contains("\nusage: panelora-cli")) << run.err.toStdString();
    }
    // No case may have created the output file.
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST(CliContract, PresetsListsTheRegistryOnStdout)
{
    // The expected output is the registry's names in their order, one per line, with a newline
    // after the last one too.
    QByteArray expected;
    for (const QString& name : presetNames())
        expected += name.toUtf8() + '\n';
    const CliRun run = runCli({"presets"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// No display and no platform chosen: the program picks the offscreen one.
// A user's locale changes nothing on stdout.
TEST(CliContract, RunsWithoutADisplayInAnyLocale)
{
    QProcessEnvironment environment = isolatedEnvironment(TestEnvironment::makeTempFolder(QStringLiteral("nodisplay")));
    // With these removed, the program has no display to connect to and no platform chosen.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    const CliRun run = runCli({"presets"}, environment);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The output is compared with a run under the default isolated environment, so the German
    // locale must not change a byte of stdout.
    EXPECT_EQ(run.out, runCli({"presets"}).out);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(CliContract, NeverTouchesThePreferences)
{
    const QString home = TestEnvironment::makeTempFolder(QStringLiteral("prefs"));
    // A settings file with known contents, placed under the private config home.
    const QString store = home + "/.config/Oxlen/Panelora.conf";
    QDir().mkpath(QFileInfo(store).absolutePath());
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Prefs]\nPlaySoundsPreference=true\n");
    }
    const QString in = home + "/in.png";
    QImage picture(6, 6, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(picture.save(in));
    const QProcessEnvironment environment = isolatedEnvironment(home);
    EXPECT_EQ(runCli({"presets"}, environment).status, 0);
    EXPECT_EQ(runCli({"filter", in, home + "/out.png", "--preset", "Drawn"}, environment).status, 0);
    // A known preset succeeds and an unknown one fails with status 1; neither may write the
    // settings.
    EXPECT_EQ(runCli({"filter", in, home + "/out.png", "--preset", "Nope"}, environment).status, 1);

    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Prefs]\nPlaySoundsPreference=true\n"));
    // No other file may appear in the settings folder.
    EXPECT_EQ(QDir(home + "/.config/Oxlen").entryList(QDir::Files), QStringList{"Panelora.conf"});
}

// Pictures drawn for output are filtered at the output's resolution unless
// the user prefers screen resolution; the tool ignores that preference.
TEST(CliContract, RenderingIgnoresThePreferences)
{
    const QString home = TestEnvironment::makeTempFolder(QStringLiteral("prefs-render"));
    QProcess maker;
    maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/make-sample-comic"), {home + "/sample"});
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0);
    const QString comic = home + "/sample/ComicData.pac";
    const QProcessEnvironment environment = isolatedEnvironment(home);
    // This first render, made with no settings file, serves as the reference picture.
    ASSERT_EQ(runCli({"render", comic, "--dpi", "100", "-o", home + "/plain.png"}, environment).status, 0);

    const QString store = home + "/.config/Oxlen/Panelora.conf";
    QDir().mkpath(QFileInfo(store).absolutePath());
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Prefs]\nFilterImagesAtScreenResPreference=1\n");
    }
    ASSERT_EQ(runCli({"render", comic, "--dpi", "100", "-o", home + "/preferred.png"}, environment).status, 0);
    // Equal pictures show that the stored screen-resolution preference had no effect.
    EXPECT_EQ(QImage(home + "/preferred.png"), QImage(home + "/plain.png"));
}

} // namespace
