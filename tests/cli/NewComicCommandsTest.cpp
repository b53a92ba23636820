// new and quick as a user calls them: the documents they make open, draw and
// round-trip; the refusals come with their statuses and leave nothing behind.

#include "CliTestSupport.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A template of two panels side by side, the left one numbered 2.
const char kTwoPanelTemplate[] = R"(<plist version="1.0"><dict><key>Cells</key><array>
<dict><key>Frame</key><string>{{100, 100}, {350, 800}}</string><key>Tag</key><integer>2</integer></dict>
<dict><key>Frame</key><string>{{550, 100}, {350, 800}}</string><key>Tag</key><integer>1</integer></dict>
</array><key>Normalized To</key><string>{1000, 1000}</string></dict></plist>)";

// A user's stylesheet: only the page's background, red.
const char kRedStylesheet[] = R"(<stylesheet><setting name="Page.BackgroundColor">
<color r="1.000000" g="0.000000" b="0.000000" a="1.000000" /></setting></stylesheet>)";

class NewComicCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("new-cli"));
        environment = isolatedEnvironmentWithRuntime(dir);
    }

    CliRun run(const QStringList& arguments) const { return runCli(arguments, environment); }

    QString path(const QString& name) const { return dir + u'/' + name; }

    QJsonObject info(const QString& document) const
    {
        const CliRun described = run({QStringLiteral("info"), document});
        EXPECT_EQ(described.status, 0) << described.errText().toStdString();
        return QJsonDocument::fromJson(described.out).object();
    }

    // The archive's files, unpacked into a fresh folder.
    QString unpack(const QString& document) const
    {
        static int counter = 0;
        const QString folder = path(QStringLiteral("unpacked-%1").arg(++counter));
        const CliRun unpacked = run({QStringLiteral("unpack"), document, folder});
        EXPECT_EQ(unpacked.status, 0) << unpacked.errText().toStdString();
        return folder;
    }

    QImage renderPage(const QString& document, int page) const
    {
        const QString out = path(QStringLiteral("page.png"));
        QFile::remove(out);
        const CliRun rendered =
            run({QStringLiteral("render"), document, QStringLiteral("--page"), QString::number(page), QStringLiteral("-o"), out});
        EXPECT_EQ(rendered.status, 0) << rendered.errText().toStdString();
        return QImage(out);
    }

    // The page's thumbnails are in the archive, one per page, a seventh of the paper.
    void expectThumbnails(const QString& document, QSize paper, int pages) const
    {
        const QString folder = unpack(document);
        QStringList expected;
        for (int page = 1; page <= pages; ++page)
            expected << QStringLiteral("Page_%1.tif").arg(page);
        EXPECT_EQ(QDir(folder + QStringLiteral("/Thumbnails")).entryList(QDir::Files, QDir::Name), expected);
        const QImage first(folder + QStringLiteral("/Thumbnails/Page_1.tif"));
        EXPECT_EQ(first.size(), QSize(paper.width() / 7, paper.height() / 7));
    }

    QString dir;
    QProcessEnvironment environment;
};

QJsonArray numbers(std::initializer_list<double> values)
{
    QJsonArray array;
    for (double v : values)
        array.append(v);
    return array;
}

int panelCount(const QJsonObject& page)
{
    int count = 0;
    for (const QJsonValue& element : page["elements"].toArray())
        count += element.toObject()["type"] == QStringLiteral("panel") ? 1 : 0;
    return count;
}

void expectFrame(const QJsonValue& element, std::initializer_list<double> frame)
{
    const QJsonArray actual = element.toObject()["frame"].toArray();
    ASSERT_EQ(actual.size(), 4);
    int i = 0;
    for (double value : frame)
        EXPECT_NEAR(actual[i++].toDouble(), value, 0.01) << "frame value " << i;
}

struct NewCase
{
    QStringList options;
    QString pageName;
    double width, height; // oriented paper
    bool portrait;
    double margin;
    int pages;
    int panelsPerPage;
};

TEST_F(NewComicCommands, NewMakesDocumentsOfThePaperLayoutAndPagesAsked)
{
    writeFile(path(QStringLiteral("two.comictpl")), kTwoPanelTemplate);
    const NewCase cases[] = {
        {{}, "US Letter", 612, 792, true, 36, 1, 0},
        {{"--size", "515,760", "--grid", "3x2"}, "", 515, 760, true, 0, 1, 6},
        {{"--size=400,300"}, "", 400, 300, false, 0, 1, 0},
        {{"--size", "400,300", "--portrait"}, "", 300, 400, true, 0, 1, 0},
        {{"--page-type", "Screen 16:9"}, "Screen 16:9", 1280, 720, false, 24, 1, 0},
        {{"--page-type", "Screen 16:9", "--portrait"}, "Screen 16:9", 720, 1280, true, 24, 1, 0},
        {{"--page-type", "a4", "--landscape", "--pages", "3", "--grid", "2x3", "--gutter", "0"}, "A4", 842, 595, false, 34, 3, 6},
        {{"--pages", "4"}, "US Letter", 612, 792, true, 36, 4, 0},
        {{"--template", path(QStringLiteral("two.comictpl")), "--pages", "2"}, "US Letter", 612, 792, true, 36, 2, 2},
    };
    for (const NewCase& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QString out = path(QStringLiteral("new.comicdoc"));
        const CliRun made = run(QStringList{QStringLiteral("new"), out} + c.options);
        ASSERT_EQ(made.status, 0) << made.errText().toStdString();
        EXPECT_TRUE(made.out.isEmpty());
        EXPECT_TRUE(made.err.isEmpty()) << made.errText().toStdString();

        const QJsonObject comic = info(out);
        EXPECT_EQ(comic["pageName"].toString(), c.pageName);
        EXPECT_EQ(comic["orientedSize"].toArray(), numbers({c.width, c.height}));
        EXPECT_EQ(comic["portrait"].toBool(), c.portrait);
        EXPECT_EQ(comic["margins"].toArray(), numbers({c.margin, c.margin, c.margin, c.margin}));
        const QJsonArray pages = comic["pages"].toArray();
        ASSERT_EQ(pages.size(), c.pages);
        for (const QJsonValue& page : pages)
            EXPECT_EQ(panelCount(page.toObject()), c.panelsPerPage);
        expectThumbnails(out, QSize(int(c.width), int(c.height)), c.pages);
    }
}

TEST_F(NewComicCommands, GridAndTemplatePanelsLieWhereTheLayoutPutsThem)
{
    const QString grid = path(QStringLiteral("grid.comicdoc"));
    ASSERT_EQ(run({"new", grid, "--size", "515,760", "--grid", "3x2"}).status, 0);
    const QJsonArray panels = info(grid)["pages"].toArray()[0].toObject()["elements"].toArray();
    ASSERT_EQ(panels.size(), 6);
    // 235 x 233.33 with a 15-unit border on every side, in row order.
    expectFrame(panels[0], {15, 15, 235, 233.333});
    expectFrame(panels[1], {265, 15, 235, 233.333});
    expectFrame(panels[5], {265, 511.667, 235, 233.333});

    writeFile(path(QStringLiteral("two.comictpl")), kTwoPanelTemplate);
    const QString laidOut = path(QStringLiteral("template.comicdoc"));
    ASSERT_EQ(run({"new", laidOut, "--template", path(QStringLiteral("two.comictpl")), "--size", "1000,500"}).status, 0);
    const QJsonArray cells = info(laidOut)["pages"].toArray()[0].toObject()["elements"].toArray();
    ASSERT_EQ(cells.size(), 2);
    // Normalised to 1000 x 1000, drawn on the 1000 x 500 content.
    expectFrame(cells[0], {100, 50, 350, 400});
    expectFrame(cells[1], {550, 50, 350, 400});
}

TEST_F(NewComicCommands, TheStylesheetIsChosenByLabelPlainNameOrFile)
{
    // The program's preferred paper and stylesheet play no part.
    const QByteArray preferences = "[Prefs]\nStylesheetPreference=Built-in: Oxlen-noir\nPageFormatPreference=A4\n";
    writeFile(path(QStringLiteral(".config/Oxlen/Panelora.conf")), preferences);
    writeFile(path(QStringLiteral("Documents/Panelora/Stylesheets/Red Paper.comicstl")), kRedStylesheet);
    writeFile(path(QStringLiteral("elsewhere/Loose.comicstl")), kRedStylesheet);
    struct Case
    {
        QString stylesheet;
        QRgb content; // a pixel inside the margins
    };
    const QRgb noir = qRgb(17, 17, 17);
    const Case cases[] = {
        {QString(), qRgb(255, 255, 255)},
        {"Default", qRgb(255, 255, 255)},
        {"Built-in: Oxlen-noir", noir},
        {"oxlen-NOIR", noir},
        {"Red Paper", qRgb(255, 0, 0)},
        {path(QStringLiteral("elsewhere/Loose.comicstl")), qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stylesheet.toStdString());
        const QString out = path(QStringLiteral("styled.comicdoc"));
        QStringList arguments{"new", out, "--size", "100,100"};
        if (!c.stylesheet.isNull())
            arguments << "--stylesheet" << c.stylesheet;
        const CliRun made = run(arguments);
        ASSERT_EQ(made.status, 0) << made.errText().toStdString();
        EXPECT_EQ(renderPage(out, 1).pixel(50, 50), c.content);
    }
    const QString plain = path(QStringLiteral("plain.comicdoc"));
    ASSERT_EQ(run({"new", plain}).status, 0);
    EXPECT_EQ(info(plain)["pageName"].toString(), QStringLiteral("US Letter"));
    EXPECT_EQ(readFile(path(QStringLiteral(".config/Oxlen/Panelora.conf"))), preferences);
}

struct Refusal
{
    QStringList arguments;
    int status;
    const char* message; // part of the first stderr line
};

// The same command makes the same comic data, byte for byte.
TEST_F(NewComicCommands, NewMakesTheSameComicDataEveryRun)
{
    const QString pageTemplate = path(QStringLiteral("two.comictpl"));
    writeFile(pageTemplate, kTwoPanelTemplate);
    const QStringList layouts[] = {{"--grid", "2x3", "--pages", "3"}, {"--template", pageTemplate, "--pages", "2"}, {}};
    for (const QStringList& layout : layouts) {
        SCOPED_TRACE(layout.join(' ').toStdString());
        QByteArray first;
        for (const char* name : {"first.comicdoc", "second.comicdoc"}) {
            const QString out = path(QString::fromLatin1(name));
            const CliRun made = run(QStringList{"new", out} + layout);
            ASSERT_EQ(made.status, 0) << made.errText().toStdString();
            const QByteArray data = readFile(unpack(out) + QStringLiteral("/ComicData.pac"));
            ASSERT_FALSE(data.isEmpty());
            if (first.isEmpty())
                first = data;
            else
                EXPECT_EQ(data, first);
        }
    }
}

TEST_F(NewComicCommands, NewRefusesBadRequestsAndLeavesTheOldFile)
{
    writeFile(path(QStringLiteral("two.comictpl")), kTwoPanelTemplate);
    writeFile(path(QStringLiteral("broken.comictpl")), "<plist><dict><key>Cells");
    writeFile(path(QStringLiteral("broken.comicstl")), "<stylesheet");
    // A user stylesheet of a built-in one's name, differing only in case.
    writeFile(path(QStringLiteral("Documents/Panelora/Stylesheets/OXLEN-POP.comicstl")), kRedStylesheet);
    const QString out = path(QStringLiteral("kept.comicdoc"));
    ASSERT_EQ(run({"new", out}).status, 0);
    const QByteArray before = readFile(out);
    const QString tpl = path(QStringLiteral("two.comictpl"));

    const Refusal refusals[] = {
        {{"new", out, "--template", tpl, "--grid", "2x2"}, 2, "cannot go together"},
        {{"new", out, "--size", "100,100", "--page-type", "A4"}, 2, "cannot go together"},
        {{"new", out, "--landscape", "--portrait"}, 2, "cannot go together"},
        {{"new", out, "--gutter", "5"}, 2, "goes with \"--grid\""},
        {{"new", out, "--size", "0,100"}, 2, "--size"},
        {{"new", out, "--size", "-5,100"}, 2, "--size"},
        {{"new", out, "--size", "inf,100"}, 2, "--size"},
        {{"new", out, "--size", "100,nan"}, 2, "--size"},
        {{"new", out, "--size", "2e6,100"}, 2, "--size"},
        {{"new", out, "--size", "100"}, 2, "--size"},
        {{"new", out, "--size", "1,2,3"}, 2, "--size"},
        {{"new", out, "--grid", "0x2"}, 2, "--grid"},
        {{"new", out, "--grid", "2x"}, 2, "--grid"},
        {{"new", out, "--grid", "101x1"}, 2, "--grid"},
        {{"new", out, "--grid", "2x2", "--gutter", "-1"}, 2, "--gutter"},
        {{"new", out, "--grid", "2x2", "--gutter", "inf"}, 2, "--gutter"},
        {{"new", out, "--grid", "3x2", "--gutter", "400"}, 2, "no room"},
        {{"new", out, "--pages", "0"}, 2, "--pages"},
        {{"new", out, "--pages", "1001"}, 2, "--pages"},
        {{"new", out, "--pages", "two"}, 2, "--pages"},
        {{"new", out, "--bogus"}, 2, "unknown option"},
        {{"new"}, 2, "wrong number of arguments"},
        {{"new", path(QStringLiteral("comic.pdf"))}, 2, "must be a .comicdoc"},
        {{"new", path(QStringLiteral("comic"))}, 2, "must be a .comicdoc"},
        {{"new", out, "--page-type", "Nope"}, 1, "no such page type; choose one of \"US Letter\""},
        {{"new", out, "--template", path(QStringLiteral("missing.comictpl"))}, 1, "no such file"},
        {{"new", out, "--template", path(QStringLiteral("broken.comictpl"))}, 1, "not a page template"},
        {{"new", out, "--stylesheet", "Nope"}, 1, "no such stylesheet"},
        {{"new", out, "--stylesheet", "oxlen-pop"}, 1, "more than one stylesheet"},
        {{"new", out, "--stylesheet", path(QStringLiteral("broken.comicstl"))}, 1, "cannot be read as a stylesheet"},
        {{"new", path(QStringLiteral("no/such/folder/x.comicdoc"))}, 1, "cannot be written: "},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        const CliRun refused = run(r.arguments);
        ASSERT_TRUE(refused.finished);
        EXPECT_EQ(refused.status, r.status);
        EXPECT_TRUE(refused.out.isEmpty());
        const QString first = refused.errText().section(u'\n', 0, 0);
        EXPECT_TRUE(first.startsWith(QStringLiteral("panelora-cli: "))) << first.toStdString();
        EXPECT_TRUE(first.contains(QString::fromUtf8(r.message))) << first.toStdString();
        EXPECT_EQ(refused.err.contains("\nusage: panelora-cli new"), r.status == 2);
    }
    EXPECT_EQ(readFile(out), before);
    // No partial or temporary files anywhere.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("comic.pdf"))));
    QStringList left = QDir(dir).entryList({"*.comicdoc*"}, QDir::Files);
    EXPECT_EQ(left, QStringList{"kept.comicdoc"});

    // A plain name is taken as a label first: the user's "OXLEN-POP" exactly.
    const CliRun exact = run({"new", out, "--size", "100,100", "--stylesheet", "OXLEN-POP"});
    ASSERT_EQ(exact.status, 0) << exact.errText().toStdString();
    EXPECT_EQ(renderPage(out, 1).pixel(50, 50), qRgb(255, 0, 0));
}

// --- quick ---------------------------------------------------------------------

class QuickComicCommand : public NewComicCommands
{
protected:
    void SetUp() override
    {
        NewComicCommands::SetUp();
        pictures = path(QStringLiteral("pictures"));
        QDir().mkpath(pictures);
        for (int i = 0; i < 7; ++i) {
            QImage picture(40 + 6 * i, 30, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 50, 200, 220));
            ASSERT_TRUE(picture.save(pictures + QStringLiteral("/photo%1.png").arg(i)));
        }
        writeFile(pictures + QStringLiteral("/photo3b.jpg"), "not a picture");
        writeFile(pictures + QStringLiteral("/notes.txt"), "not a picture either, and not taken");
    }

    QString pictures;
};

// Every picture element of the comic by the picture it shows, in page order.
QStringList pictureNames(const QJsonObject& comic)
{
    QStringList names;
    std::function<void(const QJsonArray&)> visit = [&](const QJsonArray& elements) {
        for (const QJsonValue& value : elements) {
            const QJsonObject element = value.toObject();
            if (element["type"] == QStringLiteral("image"))
                names << element["imageName"].toString();
            visit(element["children"].toArray());
        }
    };
    for (const QJsonValue& page : comic["pages"].toArray())
        visit(page.toObject()["elements"].toArray());
    return names;
}

TEST_F(QuickComicCommand, MakesADocumentThatOpensDrawsAndRoundTrips)
{
    const QString out = path(QStringLiteral("quick.comicdoc"));
    const CliRun made = run({"quick", "--pictures", pictures, out, "--seed", "7", "--group", "Classic Grids"});
    ASSERT_EQ(made.status, 0) << made.errText().toStdString();
    EXPECT_TRUE(made.out.isEmpty());
    EXPECT_EQ(made.errText(), QStringLiteral("warning: %1/photo3b.jpg: cannot be read as a picture; its panel stays empty\n")
                                  .arg(pictures));

    const QJsonObject comic = info(out);
    EXPECT_EQ(comic["pageName"].toString(), QStringLiteral("US Letter"));
    const QJsonArray pages = comic["pages"].toArray();
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(panelCount(pages[0].toObject()), 1) << "the cover";
    // Seven pictures placed in name order, the broken one's panel left empty.
    EXPECT_EQ(pictureNames(comic), (QStringList{"photo0.png", "photo1.png", "photo2.png", "photo3.png", "photo4.png",
                                                "photo5.png", "photo6.png"}));
    int panels = 0;
    for (const QJsonValue& page : pages)
        panels += panelCount(page.toObject());
    EXPECT_GE(panels, 8);

    expectThumbnails(out, QSize(612, 792), int(pages.size()));
    const QString unpacked = unpack(out);
    EXPECT_EQ(readFile(unpacked + QStringLiteral("/Images/photo0.png")), readFile(pictures + QStringLiteral("/photo0.png")));

    // The cover draws its picture: the middle of the page is the first photo's colour.
    const QImage cover = renderPage(out, 1);
    ASSERT_EQ(cover.size(), QSize(612, 792));
    EXPECT_EQ(QColor(cover.pixel(306, 396)).hue(), 0);
    EXPECT_FALSE(renderPage(out, int(pages.size())).isNull());

    // Resaving gives the same comic data; the same seed again, the same bytes.
    const QString resaved = path(QStringLiteral("resaved.comicdoc"));
    ASSERT_EQ(run({"resave", out, resaved}).status, 0);
    const QByteArray data = readFile(unpacked + QStringLiteral("/ComicData.pac"));
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(readFile(unpack(resaved) + QStringLiteral("/ComicData.pac")), data);
    const QString again = path(QStringLiteral("again.comicdoc"));
    ASSERT_EQ(run({"quick", again, "--pictures=" + pictures, "--seed=7", "--group",
                   "Built-in: Classic Grids"})
                  .status,
              0);
    EXPECT_EQ(readFile(unpack(again) + QStringLiteral("/ComicData.pac")), data);
}

TEST_F(QuickComicCommand, AnEmptyFolderMakesTheCoverOnly)
{
    const QString empty = path(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QString out = path(QStringLiteral("cover.comicdoc"));
    const CliRun made = run({"quick", "--pictures", empty, out, "--page-type", "A5", "--landscape"});
    ASSERT_EQ(made.status, 0) << made.errText().toStdString();
    EXPECT_TRUE(made.errText().startsWith(QStringLiteral("warning: "))) << made.errText().toStdString();
    EXPECT_TRUE(made.errText().contains(QStringLiteral("holds no pictures")));
    const QJsonObject comic = info(out);
    EXPECT_EQ(comic["orientedSize"].toArray(), numbers({595, 420}));
    const QJsonArray pages = comic["pages"].toArray();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(panelCount(pages[0].toObject()), 1);
    EXPECT_TRUE(pictureNames(comic).isEmpty());
    expectThumbnails(out, QSize(595, 420), 1);
}

TEST_F(QuickComicCommand, RefusesBadRequests)
{
    const QString out = path(QStringLiteral("quick.comicdoc"));
    writeFile(path(QStringLiteral("a file")), "x");
    const Refusal refusals[] = {
        {{"quick", out}, 2, "needs a folder of pictures"},
        {{"quick", "--pictures", pictures}, 2, "wrong number of arguments"},
        {{"quick", "--pictures", pictures, path(QStringLiteral("quick.zip"))}, 2, "must be a .comicdoc"},
        {{"quick", "--pictures", pictures, out, "--seed", "-1"}, 2, "--seed"},
        {{"quick", "--pictures", pictures, out, "--seed", "4294967296"}, 2, "--seed"},
        {{"quick", "--pictures", pictures, out, "--seed", "seven"}, 2, "--seed"},
        {{"quick", "--pictures", pictures, out, "--landscape", "--portrait"}, 2, "cannot go together"},
        {{"quick", "--pictures", path(QStringLiteral("missing")), out}, 1, "no such folder"},
        {{"quick", "--pictures", path(QStringLiteral("a file")), out}, 1, "is not a folder"},
        {{"quick", "--pictures", pictures, out, "--group", "Nope"}, 1, "no such template group"},
        {{"quick", "--pictures", pictures, out, "--page-type", "Nope"}, 1, "no such page type"},
        {{"quick", "--pictures", pictures, out, "--stylesheet", "Nope"}, 1, "no such stylesheet"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        const CliRun refused = run(r.arguments);
        ASSERT_TRUE(refused.finished);
        EXPECT_EQ(refused.status, r.status);
        EXPECT_TRUE(refused.out.isEmpty());
        const QString first = refused.errText().section(u'\n', 0, 0);
        EXPECT_TRUE(first.startsWith(QStringLiteral("panelora-cli: "))) << first.toStdString();
        EXPECT_TRUE(first.contains(QString::fromUtf8(r.message))) << first.toStdString();
    }
    EXPECT_EQ(QDir(dir).entryList({"*.comicdoc*", "*.zip"}, QDir::Files), QStringList());
}

} // namespace
