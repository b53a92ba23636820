// "export" as a user calls it, on a comic data file written here.

#include "CliTestSupport.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Three pages of landscape 595 x 420 paper.
const char kComic[] = R"(<comic><attributes>
<setting name="pageSize">{420, 595}</setting><setting name="portraitMode">0</setting>
<setting name="leftMargin">20</setting><setting name="topMargin">30</setting>
<setting name="backgroundColor"><color r="0" g="0.5" b="1" a="1"/></setting></attributes>
<pages>
<element type="page" oid="p1"><style name=""/><elements/></element>
<element type="page" oid="p2"><style name=""/><elements/></element>
<element type="page" oid="p3"><style name=""/><elements/></element>
</pages></comic>)";

// Each test gets a fresh temporary folder holding comic.xml written from kComic. Every output goes
// under that folder, so listing it shows exactly what a run left behind.
class ExportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("export-cli"));
        comic = write(QStringLiteral("comic.xml"), kComic);
    }

    // Returns the full path even when the open fails; that failure is only recorded as a test
    // failure.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // out(extension) is the target the user names. folder() is the same path without its
    // extension, where the page pictures are expected to appear.
    QString out(const QString& extension) const { return dir + QStringLiteral("/out.") + extension; }
    QString folder() const { return dir + QStringLiteral("/out"); }
    // Entries are sorted by name, with folders included and . and .. left out, so they compare
    // directly with the expected lists.
    QStringList entries(const QString& path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString dir;
    QString comic;
};

// Qt stores resolution in dots per metre, and one inch is 0.0254 m; 3780 dots per metre gives
// 96.01, rounded to 96.
int resolutionOf(const QString& path)
{
    return int(std::lround(QImage(path).dotsPerMeterX() * 0.0254));
}

// The first entry of the JPEG's first quantisation table: 6 at quality 80,
// 40 at quality 20 for the baseline luminance table.
int firstQuantiser(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // The FF DB marker is followed by a two-byte length and one byte of precision and table
    // number, so the table's first entry is five bytes past the marker. The function gives -1 when
    // there is no marker or the file ends first.
    const qsizetype marker = bytes.indexOf(QByteArray("\xFF\xDB", 2));
    return marker < 0 || marker + 5 >= bytes.size() ? -1 : quint8(bytes[marker + 5]);
}

} // namespace

TEST_F(ExportCommand, WritesEveryPageAt96DpiAndQuality80ByDefault)
{
    const CliRun run = runCli({QStringLiteral("export"), comic, out(QStringLiteral("jpg"))});
    ASSERT_EQ(run.status, 0) << run.errText().toStdString();
    EXPECT_EQ(entries(folder()), (QStringList{"Page_1.jpg", "Page_2.jpg", "Page_3.jpg"}));
    EXPECT_EQ(entries(dir), (QStringList{"comic.xml", "out"}));
    // The files written, one a line; no progress when stderr is not a terminal.
    EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("%1/Page_1.jpg\n%1/Page_2.jpg\n%1/Page_3.jpg\n").arg(folder()));
    EXPECT_FALSE(run.errText().contains(QStringLiteral("exporting"))) << run.errText().toStdString();

    const QString page = folder() + QStringLiteral("/Page_2.jpg");
    EXPECT_EQ(QImage(page).size(), QSize(793, 560));
    EXPECT_EQ(resolutionOf(page), 96);
    EXPECT_EQ(firstQuantiser(page), 6);
}

TEST_F(ExportCommand, ResolutionRangeAndQualityAreTheUsersChoice)
{
    struct Case
    {
        QString extension;
        QStringList options;
        QStringList files;
        QSize size;
        int quantiser; // for JPEG
    };
    // The same rule gives the other sizes. 150 dpi gives 1239.6 by 875, expected as 1239 × 875. 36
    // dpi gives 297.5 by 210, and 72 dpi keeps the point sizes. A range past the last page stops
    // at page 3, 3-1 is expected to write page 3 alone, and spaces around the dash are accepted.
    const Case cases[] = {
        {"png", {"--dpi", "150", "--pages", "2-99"}, {"Page_2.png", "Page_3.png"}, QSize(1239, 875), -1},
        {"png", {"--pages=3-1", "--dpi=36"}, {"Page_3.png"}, QSize(297, 210), -1},
        {"tif", {"--pages", "2"}, {"Page_2.tif"}, QSize(793, 560), -1},
        {"jpg", {"--quality", "2", "--pages", "1-1"}, {"Page_1.jpg"}, QSize(793, 560), 40},
        {"bmp", {"--pages", " 1 - 2 "}, {"Page_1.bmp", "Page_2.bmp"}, QSize(793, 560), -1},
        {"gif", {"--pages", "3-3", "--dpi", "72"}, {"Page_3.gif"}, QSize(595, 420), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.extension + QLatin1Char(' ') + c.options.join(' ')).toStdString());
        const CliRun run = runCli(QStringList{QStringLiteral("export"), comic, out(c.extension)} + c.options);
        ASSERT_EQ(run.status, 0) << run.errText().toStdString();
        EXPECT_EQ(entries(folder()), c.files);
        const QString first = folder() + QLatin1Char('/') + c.files.first();
        EXPECT_EQ(QImage(first).size(), c.size);
        if (c.quantiser >= 0) {
            EXPECT_EQ(firstQuantiser(first), c.quantiser);
        }
        // Removed after each case, because export refuses when the output folder already exists.
        QDir(folder()).removeRecursively();
    }

    // A quality that cannot apply is said to be ignored, not dropped unsaid.
    for (const char* extension : {"jpeg", "png", "JPG"}) {
        SCOPED_TRACE(extension);
        const CliRun run = runCli({"export", comic, out(extension), "--quality", "3", "--pages", "1"});
        ASSERT_EQ(run.status, 0) << run.errText().toStdString();
        // The note is expected for .jpeg and .png targets and not for .JPG.
        EXPECT_EQ(run.errText().contains("--quality applies to .jpg pictures only"), QLatin1String(extension) != "JPG")
            << run.errText().toStdString();
        QDir(folder()).removeRecursively();
    }
}

TEST_F(ExportCommand, RefusalsEndWithTheirStatusAndChangeNothing)
{
    // Both extra inputs are written before the listing is taken, so they belong to the baseline
    // that every case must leave unchanged.
    const QString broken = write(QStringLiteral("broken.xml"), "<comic><pages>");
    const QString empty = write(QStringLiteral("empty.xml"), "<comic><pages/></comic>");
    struct Case
    {
        QStringList arguments;
        int status;
        QString message;
    };
    // Status 2 is expected for bad usage (extension, option values, argument count) and 1 for
    // inputs or targets that fail. --quality 1 and 11 are both refused, while 2 was accepted for
    // .jpg above.
    const Case cases[] = {
        {{"export", comic, out("xyz")}, 2, ".png"},
        {{"export", comic, dir + "/out"}, 2, ".png"},
        {{"export", comic, dir + "/.png"}, 2, "no folder"},
        {{"export", comic, out("png"), "--quality", "11"}, 2, "--quality"},
        {{"export", comic, out("jpg"), "--quality", "1"}, 2, "--quality"},
        {{"export", comic, out("png"), "--dpi", "0"}, 2, "--dpi"},
        {{"export", comic, out("png"), "--pages", "0-2"}, 2, "--pages"},
        {{"export", comic, out("png"), "--pages", "two"}, 2, "--pages"},
        {{"export", comic, out("png"), "--pages", "1-"}, 2, "--pages"},
        {{"export", comic}, 2, "wrong number of arguments"},
        {{"export", dir + "/missing.xml", out("png")}, 1, "no such file"},
        {{"export", broken, out("png")}, 1, broken},
        {{"export", empty, out("png")}, 1, "no pages"},
        {{"export", comic, dir + "/missing/out.png"}, 1, "cannot be created"},
    };
    const QStringList before = entries(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.errText().contains(c.message)) << run.errText().toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(entries(dir), before);
    }
}

// Sizes are told as what they are: a page under a pixel is too small, one
// past what the picture type holds names that type's limit.
TEST_F(ExportCommand, PagesTheTypeCannotHoldAreNamedForWhatIsWrong)
{
    // At 1 dpi a 1-point page is 1/72 of a pixel each way. The tall page is 65510 points, which at
    // 72 dpi is 65510 pixels, ten over the 65500-pixel side the messages name.
    const QString tiny = write(QStringLiteral("tiny.xml"), R"(<comic><attributes>
<setting name="pageSize">{1, 1}</setting></attributes>
<pages><element type="page" oid="p1"><style name=""/><elements/></element></pages></comic>)");
    const QString tall = write(QStringLiteral("tall.xml"), R"(<comic><attributes>
<setting name="pageSize">{10, 65510}</setting></attributes>
<pages><element type="page" oid="p1"><style name=""/><elements/></element></pages></comic>)");
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    const Case cases[] = {
        {{"export", tiny, out("png"), "--dpi", "1"}, "page 1 is less than one pixel wide or high at 1 dpi"},
        {{"render", tiny, "--dpi", "1", "-o", out("png")}, "page 1 is less than one pixel wide or high at 1 dpi"},
        {{"export", tall, out("jpg"), "--dpi", "72"},
         "page 1 is larger at 72 dpi than a .jpg picture may be (65500 pixels a side); nothing was written"},
        {{"export", tall, out("html")}, "than a .jpg picture may be (65500 pixels a side)"},
        {{"export", tall, out("avi")}, "larger than a movie frame may be (65500 pixels a side)"},
    };
    const QStringList before = entries(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.errText().contains(c.message)) << run.errText().toStdString();
        EXPECT_FALSE(run.errText().contains("too large")) << run.errText().toStdString();
        EXPECT_EQ(entries(dir), before);
    }

    // PNG holds that page.
    const CliRun png = runCli({"export", tall, out("png"), "--dpi", "72"});
    ASSERT_EQ(png.status, 0) << png.errText().toStdString();
    EXPECT_EQ(QImage(folder() + QStringLiteral("/Page_1.png")).size(), QSize(10, 65510));
}

TEST_F(ExportCommand, AnExistingFolderOrFileIsLeftUntouched)
{
    // The first pass has a folder already holding Page_1.png; the second has a plain file where
    // the folder would go. Either way the run must refuse and leave the existing content as it
    // was.
    for (bool asFolder : {true, false}) {
        SCOPED_TRACE(asFolder ? "folder" : "file");
        const QString kept = asFolder ? folder() + QStringLiteral("/Page_1.png") : folder();
        if (asFolder) {
            ASSERT_TRUE(QDir().mkdir(folder()));
        }
        // write prefixes dir, so the kept path is passed relative to it.
        write(QDir(dir).relativeFilePath(kept), "keep me");

        const CliRun run = runCli({QStringLiteral("export"), comic, out(QStringLiteral("png"))});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.errText().contains(folder() + QStringLiteral(": already exists"))) << run.errText().toStdString();
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("keep me"));
        if (asFolder) {
            EXPECT_EQ(entries(folder()), QStringList{"Page_1.png"});
        }
        file.close();
        // Both are cleared so the second pass starts with no out folder or file. In the file pass,
        // kept is out itself, so rmdir finds nothing left to remove.
        QFile::remove(kept);
        QDir().rmdir(folder());
    }
}

namespace {

// status stays -1 unless the child exited normally, so an end by a signal cannot pass for any exit
// code. seen holds everything written to the terminal, stdout and stderr mixed.
struct TerminalRun
{
    int status = -1;
    QByteArray seen;
};

// Runs panelora-cli on a pseudo-terminal, as a person at a terminal would,
// collecting what it shows; interruptAfter, when not empty, sends Ctrl-C's
// signal as soon as that text has been shown.
TerminalRun runInTerminal(const QStringList& arguments, const QByteArray& interruptAfter = QByteArray())
{
    const QByteArray program = (QCoreApplication::applicationDirPath() + QStringLiteral("/panelora-cli")).toLocal8Bit();
    // words owns the argument bytes and is complete before argv takes pointers into it, so those
    // pointers stay valid. argv ends with the null entry execv requires.
    std::vector<QByteArray> words{program};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    TerminalRun run;
    int terminal = -1;
    // forkpty makes a new pseudo-terminal the child's stdin, stdout and stderr, so the tool sees a
    // terminal and shows progress; terminal is the parent's end.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return run;
    if (child == 0) {
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without running the copied parent's exit
        // handlers or flushing its buffers, and 127 marks the failed start.
        _exit(127);
    }
    bool interrupted = false;
    char buffer[4096];
    ssize_t count = 0;
    // Reads until the child's side closes and read returns 0 or fails. Output may arrive split
    // across reads, so the whole collected text is searched, and SIGINT is sent only once.
    while ((count = read(terminal, buffer, sizeof buffer)) > 0) {
        run.seen.append(buffer, count);
        if (!interrupted && !interruptAfter.isEmpty() && run.seen.contains(interruptAfter)) {
            kill(child, SIGINT);
            interrupted = true;
        }
    }
    close(terminal);
    int status = 0;
    // Waiting after the reads reaps the child; an end by a signal leaves status at -1.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

} // namespace

// The progress lines give each page's number in the comic and its position within the chosen
// range.
TEST_F(ExportCommand, AWatchingPersonSeesALinePerPage)
{
    const TerminalRun run = runInTerminal({"export", comic, out("png"), "--pages", "2-3"});
    EXPECT_EQ(run.status, 0) << run.seen.toStdString();
    EXPECT_TRUE(run.seen.contains("exporting page 2 (1 of 2)")) << run.seen.toStdString();
    EXPECT_TRUE(run.seen.contains("exporting page 3 (2 of 2)")) << run.seen.toStdString();
    EXPECT_EQ(entries(folder()), (QStringList{"Page_2.png", "Page_3.png"}));
}

TEST_F(ExportCommand, AnInterruptedExportKeepsNothing)
{
    // At 600 dpi each page takes long enough for the interrupt to land while the export still
    // runs. Afterwards not even the out folder may remain.
    const TerminalRun run = runInTerminal({"export", comic, out("png"), "--dpi", "600"}, "exporting page 1");
    EXPECT_EQ(run.status, 1) << run.seen.toStdString();
    EXPECT_TRUE(run.seen.contains("interrupted; nothing was kept")) << run.seen.toStdString();
    EXPECT_EQ(entries(dir), QStringList{"comic.xml"});
}

TEST_F(ExportCommand, AnInterruptedPdfOrMovieKeepsTheOlderFile)
{
    // Forty pages, so that the signal lands long before the last.
    QByteArray pages = "<comic><attributes><setting name=\"pageSize\">{420, 595}</setting></attributes><pages>";
    for (int i = 1; i <= 40; ++i)
        pages += "<element type=\"page\" oid=\"p" + QByteArray::number(i) +
                 "\"><style name=\"\"/><elements/></element>";
    const QString longComic = write(QStringLiteral("long.xml"), pages + "</pages></comic>");
    for (const char* name : {"out.pdf", "out.avi"}) {
        SCOPED_TRACE(name);
        // The target already exists with the content "older", and an interrupted export must leave
        // it byte for byte.
        const QString target = write(QString::fromLatin1(name), "older");
        const TerminalRun run = runInTerminal({"export", longComic, target}, "exporting page 1");
        EXPECT_EQ(run.status, 1) << run.seen.toStdString();
        EXPECT_TRUE(run.seen.contains("interrupted; nothing was kept")) << run.seen.toStdString();
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("older"));
    }
    // Nothing may be left beside the inputs and the two older targets.
    EXPECT_EQ(entries(dir), (QStringList{"comic.xml", "long.xml", "out.avi", "out.pdf"}));
}
