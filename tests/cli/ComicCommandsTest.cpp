// "info" and "render" as a user calls them, on comic data files written here.

#include "CliTestSupport.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Comic data with a 420 x 595 paper in landscape, uneven margins, a background colour given as
// fractions and two pages. The first page holds one locked, rotated caption with a frame-width
// style setting; the second has only a style name. The quoted page name checks that quotes survive
// into the JSON.
const char kComic[] = R"(<comic><attributes>
<setting name="pageName">Zine "A5"</setting><setting name="pageSize">{420, 595}</setting>
<setting name="portraitMode">0</setting>
<setting name="leftMargin">20.5</setting><setting name="rightMargin">10</setting>
<setting name="topMargin">30</setting><setting name="bottomMargin">5</setting>
<setting name="backgroundColor"><color r="0" g="0.5" b="1" a="1"/></setting></attributes>
<pages>
<element type="page" oid="p1"><style name=""/><elements>
  <element type="caption" oid="c1" x="10" y="20" w="100.25" h="40" angle="12.5"><style name="Loud">
    <setting name="Caption.FrameWidth">3</setting></style><elements/>
    <attributes><setting name="lock">1</setting></attributes></element>
</elements></element>
<element type="page" oid="p2"><style name="Night"/><elements/></element>
</pages></comic>)";

// Each test gets a fresh temporary folder with the comic written into it as comic.xml.
class ComicCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("comic-cli"));
        comic = write(QStringLiteral("comic.xml"), kComic);
    }

    // Writes bytes to a file in the test folder and returns its path. A failed open is reported as
    // a test failure, but the path is still returned.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString dir;
    QString comic;
};

} // namespace

TEST_F(ComicCommands, InfoDescribesPaperPagesAndElementsInAnyLocale)
{
    // A German locale writes numbers with a decimal comma, so running under both locales checks
    // that values such as 20.5 and 100.25 are read and written the same either way.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        // The test folder serves as home, so no run reads or writes the user's own configuration.
        QProcessEnvironment environment = isolatedEnvironment(dir);
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        const CliRun run = runCli({QStringLiteral("info"), comic}, environment);
        ASSERT_EQ(run.status, 0) << run.errText().toStdString();
        // The file has no stylesheet of its own: at most that warning.
        for (const QString& line : run.errText().split('\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith(QStringLiteral("warning: "))) << line.toStdString();
        QJsonParseError error;
        const QJsonObject info = QJsonDocument::fromJson(run.out, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();

        EXPECT_EQ(info["pageName"].toString(), QStringLiteral("Zine \"A5\""));
        EXPECT_EQ(info["pageSize"].toArray(), (QJsonArray{420, 595}));
        // portraitMode 0 swaps the paper to landscape: 420 x 595 becomes 595 x 420.
        EXPECT_EQ(info["orientedSize"].toArray(), (QJsonArray{595, 420}));
        EXPECT_FALSE(info["portrait"].toBool());
        EXPECT_EQ(info["margins"].toArray(), (QJsonArray{20.5, 10, 30, 5}));
        // The components 0, 0.5, 1 and alpha 1 come out as #AARRGGBB: FF alpha, 00 red, 80 green
        // (0.5 x 255 = 127.5, rounded to 128) and FF blue.
        EXPECT_EQ(info["backgroundColor"].toString(), QStringLiteral("#FF0080FF"));

        const QJsonArray pages = info["pages"].toArray();
        ASSERT_EQ(pages.size(), 2);
        // Page indices in the output count from 1.
        EXPECT_EQ(pages[1].toObject()["index"].toInt(), 2);
        EXPECT_EQ(pages[1].toObject()["style"].toString(), QStringLiteral("Night"));
        const QJsonArray elements = pages[0].toObject()["elements"].toArray();
        ASSERT_EQ(elements.size(), 1);
        const QJsonObject caption = elements[0].toObject();
        EXPECT_EQ(caption["type"].toString(), QStringLiteral("caption"));
        EXPECT_EQ(caption["oid"].toString(), QStringLiteral("c1"));
        EXPECT_EQ(caption["frame"].toArray(), (QJsonArray{10, 20, 100.25, 40}));
        EXPECT_EQ(caption["angle"].toDouble(), 12.5);
        EXPECT_EQ(caption["style"].toString(), QStringLiteral("Loud"));
        EXPECT_TRUE(caption["locked"].toBool());
        // master and clipSource are null for an element that has neither.
        EXPECT_TRUE(caption["master"].isNull());
        EXPECT_TRUE(caption["clipSource"].isNull());
        EXPECT_EQ(caption["text"].toString(), QString());
        // Style settings are listed under attributes as strings, even when their value is a
        // number.
        EXPECT_EQ(caption["attributes"].toObject()["Caption.FrameWidth"].toString(), QStringLiteral("3"));
        EXPECT_TRUE(caption["children"].toArray().isEmpty());
    }
}

TEST_F(ComicCommands, DamagedFilesAreDescribedAsFarAsTheyRead)
{
    // The page holds an element of an unknown type beside a valid caption. info must still
    // succeed, warn that only 1 of 2 elements was read and list just the caption.
    const QString partial = write(QStringLiteral("partial.xml"), R"(<comic><pages>
        <element type="page"><elements><element type="robot"/><element type="caption" x="1" y="1" w="20" h="20"/></elements></element>
        </pages></comic>)");
    const CliRun run = runCli({QStringLiteral("info"), partial});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("warning: ")));
    EXPECT_TRUE(run.errText().contains(QStringLiteral("1 of 2 elements")));
    const QJsonObject info = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(info["pages"].toArray()[0].toObject()["elements"].toArray().size(), 1);
}

TEST_F(ComicCommands, FailuresEndWithTheirStatusAndLeaveNoOutput)
{
    // A file cut off after its opening tags cannot be parsed at all.
    const QString broken = write(QStringLiteral("broken.xml"), "<comic><pages>");
    const QString out = dir + QStringLiteral("/out.png");
    struct Case
    {
        QStringList arguments;
        int status;
        QString message;
    };
    // Status 1 is for a well-formed call that fails, such as an unreadable file or a missing page.
    // Status 2 is for a wrong call: a bad option value, a wrong argument count or a wrong output
    // type. Both --dpi 0 and --dpi 1201 are refused.
    const Case cases[] = {
        {{"info", broken}, 1, "panelora-cli: " + broken + ": "},
        {{"info", dir + "/missing.xml"}, 1, "no such file"},
        {{"info", dir}, 1, "is a folder"},
        {{"info"}, 2, "wrong number of arguments"},
        {{"render", comic, "-o", out, "--page", "3"}, 1, "there is no page 3; the comic has 2"},
        {{"render", comic, "-o", out, "--dpi", "0"}, 2, "--dpi"},
        {{"render", comic, "-o", out, "--dpi", "1201"}, 2, "--dpi"},
        {{"render", comic, "-o", out, "--page", "two"}, 2, "--page"},
        {{"render", comic, "-o", dir + "/out.jpg"}, 2, ".png"},
        {{"render", comic}, 2, "-o OUT.png"},
        {{"render", broken, "-o", out}, 1, broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.errText().contains(c.message)) << run.errText().toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // Every case uses the same out path, so a case that wrote a picture there fails this
        // check.
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(ComicCommands, RenderDrawsThePaperAtTheResolution)
{
    struct Case
    {
        QStringList options;
        QSize size;
    };
    // Landscape 595 x 420 paper: x 150 / 72 truncates to 1239 x 875.
    const Case cases[] = {
        {{}, QSize(595, 420)},
        {{"--dpi", "150"}, QSize(1239, 875)},
        {{"--page=2", "--dpi=36"}, QSize(297, 210)},
    };
    // With no options the resolution is 72 dpi, and the picture has the paper's size in points. At
    // 36 dpi, 595 / 2 = 297.5 truncates to 297 and 420 / 2 gives 210.
    for (const Case& c : cases) {
        const QString out = dir + QStringLiteral("/page.png");
        const CliRun run = runCli(QStringList{QStringLiteral("render"), comic, QStringLiteral("-o"), out} + c.options);
        ASSERT_EQ(run.status, 0) << run.errText().toStdString();
        const QImage picture(out);
        ASSERT_EQ(picture.size(), c.size);
        // scale turns paper points into pixels, so the probes below land on the same spots of the
        // paper at every resolution.
        const float scale = float(c.size.width()) / 595.0f;
        // The margins show the comic's colour, the content the page's white.
        EXPECT_EQ(picture.pixel(2, 2), qRgb(0, 128, 255));
        EXPECT_EQ(picture.pixel(c.size.width() - 2, c.size.height() - 2), qRgb(0, 128, 255));
        // The point (300, 60) in points lies well inside all four margins, on the page's content.
        EXPECT_EQ(picture.pixel(int(300 * scale), int(60 * scale)), qRgb(255, 255, 255));
        // The left margin is 20.5 points, so x 19 falls in the margin and x 25 inside the content;
        // y 60 is below the 30-point top margin.
        EXPECT_EQ(picture.pixel(int(19 * scale), int(60 * scale)), qRgb(0, 128, 255));
        EXPECT_EQ(picture.pixel(int(25 * scale), int(60 * scale)), qRgb(255, 255, 255));
        // Compressed at the fast level pictures are saved with: the zlib
        // header of the first image data names level 2 to 5 (0x785E), not the
        // default 6 (0x789C).
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // IDAT is the type of the first image-data chunk. Its data starts right after the four
        // type bytes, and the first two data bytes are the zlib header.
        const qsizetype data = bytes.indexOf("IDAT");
        ASSERT_GE(data, 0);
        EXPECT_EQ(bytes.mid(data + 4, 2), QByteArray::fromHex("785e"));
    }
}

TEST_F(ComicCommands, InfoNamesBalloonPartsByTheirMasterAndGivesLetteringItsText)
{
    QProcess maker;
    // The sample maker writes a comic folder holding ComicData.pac. It must end with status 0
    // before info runs on its output.
    maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/make-sample-comic"), {dir + "/sample"});
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0);
    const CliRun run = runCli({QStringLiteral("info"), dir + "/sample/ComicData.pac"});
    ASSERT_EQ(run.status, 0) << run.errText().toStdString();
    const QJsonArray pages = QJsonDocument::fromJson(run.out).object()["pages"].toArray();
    ASSERT_EQ(pages.size(), 3);

    // Every element is collected from all pages first, so a part can be matched to a master listed
    // after it or on another page.
    QHash<QString, QString> typeByOid;
    int parts = 0;
    for (const QJsonValue& page : pages) {
        for (const QJsonValue& value : page.toObject()["elements"].toArray()) {
            const QJsonObject element = value.toObject();
            typeByOid.insert(element["oid"].toString(), element["type"].toString());
            const QString type = element["type"].toString();
            // Balloons and lettering are listed without children; their parts appear as separate
            // page elements and are checked below.
            if (type == QStringLiteral("balloon") || type == QStringLiteral("lettering")) {
                EXPECT_TRUE(element["children"].toArray().isEmpty()) << type.toStdString();
            }
            if (type == QStringLiteral("lettering")) {
                EXPECT_FALSE(element["text"].toString().isEmpty());
            }
            if (type == QStringLiteral("panel")) {
                // The first child of each panel must be an image.
                EXPECT_EQ(element["children"].toArray()[0].toObject()["type"].toString(), QStringLiteral("image"));
            }
        }
    }
    for (const QJsonValue& page : pages) {
        for (const QJsonValue& value : page.toObject()["elements"].toArray()) {
            const QJsonObject element = value.toObject();
            if (element["type"].toString() != QStringLiteral("subballoon") && element["type"].toString() != QStringLiteral("balloontail"))
                continue;
            ++parts;
            EXPECT_EQ(typeByOid.value(element["master"].toString()), QStringLiteral("balloon"));
        }
    }
    // More than 20 parts shows that the master check ran on real data and not on an empty list.
    EXPECT_GT(parts, 20);
}
