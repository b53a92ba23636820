// "export --format": the site, the movie, the PDF and the message as a user
// asks for them, the usage errors, and which outputs are refused or replaced.

#include "CliTestSupport.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Two pages of landscape Letter paper, each with a caption of its own.
const char kComic[] = R"(<comic><attributes>
<setting name="pageSize">{612, 792}</setting><setting name="portraitMode">0</setting></attributes>
<pages>
<element type="page" oid="p1"><style name=""/><elements>
  <element type="caption" oid="c1" x="10" y="20" w="200" h="80"><style name=""/><elements/></element></elements></element>
<element type="page" oid="p2"><style name=""/><elements>
  <element type="caption" oid="c2" x="300" y="200" w="200" h="80"><style name=""/><elements/></element></elements></element>
</pages></comic>)";

// Paper of 14400 points a side: 60000 pixels at 300 dpi, too large to draw.
const char kHugeComic[] = R"(<comic><attributes>
<setting name="pageSize">{14400, 14400}</setting></attributes>
<pages><element type="page" oid="p1"><style name=""/><elements/></element></pages></comic>)";

QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStandardPaths::findExecutable("python3");
}

class ExportFormats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("export-formats"));
        comic = dir + QStringLiteral("/Summer Trip.xml");
        ASSERT_TRUE(writeFile(comic, kComic));
        huge = dir + QStringLiteral("/huge.xml");
        ASSERT_TRUE(writeFile(huge, kHugeComic));
    }

    QString path(const QString& name) const { return dir + QLatin1Char('/') + name; }

    QString dir;
    QString comic;
    QString huge;
};

TEST_F(ExportFormats, EachFormatWritesWhatItLists)
{
    const CliRun site = runCli({"export", comic, path("site.html"), "--theme", "Night", "--quality", "5"});
    ASSERT_EQ(site.status, 0) << site.errText().toStdString();
    EXPECT_EQ(QString::fromUtf8(site.out).split('\n', Qt::SkipEmptyParts),
              (QStringList{path("site/Launcher.html"), path("site/pages/Page_1.jpg"), path("site/pages/icon.png"),
                           path("site/pages/Page_2.jpg"), path("site/pages.js")}));
    EXPECT_TRUE(readFile(path("site/pages.js")).startsWith("document.title = \"site\";\n"));
    EXPECT_TRUE(readFile(path("site/style.css")).contains("Night"));
    EXPECT_EQ(QImage(path("site/pages/Page_2.jpg")).size(), QSize(792, 612));

    const CliRun movie = runCli({"export", comic, path("film.avi"), "--seconds", "20"});
    ASSERT_EQ(movie.status, 0) << movie.errText().toStdString();
    EXPECT_EQ(movie.out, path("film.avi").toUtf8() + '\n');
    const QByteArray avi = readFile(path("film.avi"));
    EXPECT_TRUE(avi.startsWith("RIFF") && avi.mid(8, 4) == "AVI ");
    EXPECT_EQ(avi.count("00dc"), 4) << "two frames and their two index entries";

    // Without the extension, --format decides; the name is kept as given.
    const CliRun named = runCli({"export", comic, path("film"), "--format", "movie"});
    ASSERT_EQ(named.status, 0) << named.errText().toStdString();
    EXPECT_TRUE(readFile(path("film")).startsWith("RIFF"));

    const CliRun pdf = runCli({"export", comic, path("print.pdf"), "--pages", "2-9"});
    ASSERT_EQ(pdf.status, 0) << pdf.errText().toStdString();
    EXPECT_EQ(pdf.out, path("print.pdf").toUtf8() + '\n');
    EXPECT_TRUE(readFile(path("print.pdf")).startsWith("%PDF-"));
    if (const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo"); !pdfinfo.isEmpty()) {
        QProcess info;
        info.start(pdfinfo, {path("print.pdf")});
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression("Page size:\\s+792 x 612 pts"))) << text.toStdString();
    }

    const CliRun message = runCli({"export", comic, path("mail.eml")});
    ASSERT_EQ(message.status, 0) << message.errText().toStdString();
    EXPECT_EQ(message.out, path("mail.eml").toUtf8() + '\n');
    EXPECT_TRUE(readFile(path("mail.eml")).contains("Subject: Summer Trip\r\n"));

    EXPECT_EQ(treeOf(dir).filter(QRegularExpression("^[^/]*$")),
              (QStringList{"Summer Trip.xml", "film", "film.avi", "huge.xml", "mail.eml", "print.pdf", "site"}));
}

TEST_F(ExportFormats, TheMessageReadsBackWithItsSubjectInAnyLocale)
{
    if (python().isEmpty())
        GTEST_SKIP() << "python3 is not installed (scripts/install-deps installs it)";
    const QString subject = QString::fromUtf16(u"\u00c9t\u00e9 \u00e0 la mer \U0001F30A\r\nBcc: victim@example.com");
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        QProcessEnvironment environment = isolatedEnvironment(TestEnvironment::home());
        environment.insert("LC_ALL", QString::fromLatin1(locale));
        const QString eml = path(QStringLiteral("%1.eml").arg(QString::fromLatin1(locale)));
        const CliRun run = runCli({"export", comic, eml, "--subject", subject, "--quality", "6"}, environment);
        ASSERT_EQ(run.status, 0) << run.errText().toStdString();

        QProcess reader;
        reader.start(python(), {QStringLiteral(PANELORA_EXPORT_TEST_SOURCE "/read_message.py"), eml});
        ASSERT_TRUE(reader.waitForFinished(60000));
        const QJsonObject message = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        EXPECT_EQ(message.value("subject").toString(),
                  QString::fromUtf16(u"\u00c9t\u00e9 \u00e0 la mer \U0001F30A  Bcc: victim@example.com"));
        EXPECT_FALSE(message.value("keys").toVariant().toStringList().contains("Bcc"));
        EXPECT_TRUE(message.value("defects").toArray().isEmpty());
        EXPECT_TRUE(QRegularExpression("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d+ "
                                       "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} ")
                        .match(message.value("date").toString())
                        .hasMatch())
            << message.value("date").toString().toStdString();
        const QJsonArray parts = message.value("parts").toArray();
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[1].toObject().value("filename").toString(), QStringLiteral("Page_1.jpg"));
        EXPECT_EQ(parts[2].toObject().value("filename").toString(), QStringLiteral("Page_2.jpg"));
    }
}

TEST_F(ExportFormats, UsageErrorsWriteNothing)
{
    const struct
    {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"export", comic, path("out.avi"), "--dpi", "150"}, "\"--dpi\" does not apply to --format movie"},
        {{"export", comic, path("out.pdf"), "--theme", "Paper"}, "\"--theme\" does not apply to --format pdf"},
        {{"export", comic, path("out.html"), "--subject", "x"}, "\"--subject\" does not apply to --format html"},
        {{"export", comic, path("out.png"), "--screen-quality"}, "\"--screen-quality\" does not apply"},
        {{"export", comic, path("out.eml"), "--seconds", "10"}, "\"--seconds\" does not apply"},
        {{"export", comic, path("out.pdf"), "--format", "html"}, "is a name for --format pdf"},
        {{"export", comic, path("out.png"), "--format", "movie"}, "is a name for --format images"},
        {{"export", comic, path("out.avi"), "--format", "video"}, "\"--format\" is one of"},
        {{"export", comic, path("out.avi"), "--seconds", "9"}, "--seconds"},
        {{"export", comic, path("out.avi"), "--seconds", "101"}, "--seconds"},
        {{"export", comic, path("out.html"), "--theme", "No Such"}, "\"--theme\" is one of Night, Paper"},
        {{"export", comic, path("out.html"), "--quality", "11"}, "--quality"},
        {{"export", comic, path("out.pdf"), "--pages", "0"}, "--pages"},
        {{"export", comic, path("out.txt")}, "--format must say"},
    };
    const QStringList before = treeOf(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.errText().contains(c.message)) << run.errText().toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(treeOf(dir), before);
}

TEST_F(ExportFormats, ASiteIsNeverWrittenOverAnything)
{
    ASSERT_TRUE(writeFile(path("site"), "a file of mine"));
    const CliRun run = runCli({"export", comic, path("site.htm")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errText().contains(path("site") + ": already exists")) << run.errText().toStdString();
    EXPECT_EQ(readFile(path("site")), QByteArray("a file of mine"));
}

TEST_F(ExportFormats, FilesAreReplacedOnlyOnSuccess)
{
    for (const char* name : {"old.avi", "old.pdf", "old.eml"}) {
        SCOPED_TRACE(name);
        const QString out = path(QString::fromLatin1(name));
        ASSERT_TRUE(writeFile(out, "older"));
        const CliRun failed = runCli({"export", huge, out});
        EXPECT_EQ(failed.status, 1);
        EXPECT_TRUE(failed.errText().contains("nothing was kept")) << failed.errText().toStdString();
        EXPECT_TRUE(failed.out.isEmpty());
        EXPECT_EQ(readFile(out), QByteArray("older"));

        const CliRun replaced = runCli({"export", comic, out});
        EXPECT_EQ(replaced.status, 0) << replaced.errText().toStdString();
        EXPECT_NE(readFile(out), QByteArray("older"));
    }
    EXPECT_EQ(treeOf(dir), (QStringList{"Summer Trip.xml", "huge.xml", "old.avi", "old.eml", "old.pdf"}));
}

TEST_F(ExportFormats, HelpExplainsEveryFormat)
{
    const CliRun run = runCli({"export", "--help"});
    EXPECT_EQ(run.status, 0);
    const QString help = QString::fromUtf8(run.out);
    for (const char* line : {"\nimages  ", "\nhtml    ", "\nmovie   ", "\npdf     ", "\nemail   ", "--screen-quality",
                             "--seconds S", "--theme NAME", "--subject TEXT", "--format F"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(line))) << line;
}

} // namespace
