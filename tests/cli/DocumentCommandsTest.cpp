// Documents on the command line as a user calls it: resave, pack, unpack,
// the pictures of comic data files, damaged documents and --salvage.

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

namespace {

// One page: a picture of "red.png" from the folder "Images" beside the file,
// and one of a picture that is missing.
const char kComic[] = R"(<comic><attributes>
<setting name="pageSize">{200, 150}</setting><setting name="portraitMode">0</setting></attributes>
<pages><element type="page" oid="p1"><style name=""/><elements>
  <element type="image" oid="i1" x="40" y="30" w="100" h="60"><style name=""/><elements/>
    <attributes><setting name="maintainAspectRatio">0</setting><setting name="imageName">red.png</setting></attributes></element>
  <element type="image" oid="i2" x="150" y="100" w="20" h="20"><style name=""/><elements/>
    <attributes><setting name="imageName">gone.png</setting></attributes></element>
</elements></element></pages></comic>)";

// Writes a 40 x 24 PNG of one colour, making its folder first. An ASSERT in a void helper ends
// only this helper on failure, not the calling test.
void writeColour(const QString& path, QColor colour)
{
    QImage image(40, 24, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "PNG"));
}

// Each test gets a folder holding the comic as comic.xml and an Images folder with red.png, which
// the comic uses, and spare.png, which it does not. Every run uses an environment with a private
// runtime folder.
class DocumentCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("document-cli"));
        comic = dir + QStringLiteral("/comic.xml");
        writeFile(comic, kComic);
        writeColour(dir + QStringLiteral("/Images/red.png"), QColor(230, 20, 20));
        writeColour(dir + QStringLiteral("/Images/spare.png"), QColor(20, 20, 230));
        // The runtime path is kept so a test can check afterwards that working folders were
        // cleaned up.
        environment = isolatedEnvironmentWithRuntime(dir);
        runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    }

    // Every command runs in the same environment, so they all share the same runtime folder.
    CliRun run(const QStringList& arguments) const { return runCli(arguments, environment); }

    // Makes a document by resaving the comic data file. A failure is reported, but the path is
    // still returned, and later checks on it then fail too.
    QString makeDocument(const QString& name = QStringLiteral("comic.comicdoc")) const
    {
        const QString path = dir + u'/' + name;
        const CliRun saved = run({QStringLiteral("resave"), comic, path});
        EXPECT_EQ(saved.status, 0) << saved.errText().toStdString();
        return path;
    }

    // Returns the JSON that info prints. If that output does not parse, fromJson gives a null
    // document, and this returns an empty object.
    QJsonObject info(const QString& path) const
    {
        const CliRun described = run({QStringLiteral("info"), path});
        EXPECT_EQ(described.status, 0) << described.errText().toStdString();
        return QJsonDocument::fromJson(described.out).object();
    }

    QString dir, comic, runtime;
    QProcessEnvironment environment;
};

TEST_F(DocumentCommands, PicturesOfAComicDataFileComeFromTheImagesFolderBesideIt)
{
    // The picture gone.png is missing, yet rendering must still succeed.
    const QString out = dir + QStringLiteral("/page.png");
    const CliRun rendered = run({QStringLiteral("render"), comic, QStringLiteral("-o"), out});
    ASSERT_EQ(rendered.status, 0) << rendered.errText().toStdString();
    const QImage page(out);
    ASSERT_EQ(page.size(), QSize(200, 150));
    // With its aspect ratio not kept, red.png fills its frame from 40 to 140 and from 30 to 90. So
    // (90, 60) falls inside it, while (10, 10) is on the bare white page.
    const QRgb centre = page.pixel(90, 60);
    EXPECT_GT(qRed(centre), 200);
    EXPECT_LT(qGreen(centre), 60);
    EXPECT_EQ(page.pixel(10, 10), qRgb(255, 255, 255));
}

TEST_F(DocumentCommands, ResaveStoresOnlyUsedPicturesAndTheDocumentDrawsTheSame)
{
    const QString document = makeDocument();
    // No .comictmp file may be left beside the new document.
    EXPECT_FALSE(QFileInfo::exists(document + QStringLiteral(".comictmp")));
    // The document starts with a fixed eight-byte signature.
    EXPECT_TRUE(readFile(document).startsWith("pXnA0001"));
    EXPECT_EQ(info(document)["pages"].toArray(), info(comic)["pages"].toArray());
    const QJsonObject red{{"name", "red.png"}, {"used", true}};
    // The comic data file lists every picture in its Images folder and says whether it is used;
    // the document keeps only the used one.
    EXPECT_EQ(info(comic)["pictures"].toArray(), (QJsonArray{red, QJsonObject{{"name", "spare.png"}, {"used", false}}}));
    EXPECT_EQ(info(document)["pictures"].toArray(), QJsonArray{red});

    const QString folder = dir + QStringLiteral("/unpacked");
    ASSERT_EQ(run({QStringLiteral("unpack"), document, folder}).status, 0);
    // The document unpacks to the data file, the one used picture and a thumbnail of its one page.
    EXPECT_EQ(treeOf(folder),
              (QStringList{"ComicData.pac", "Images", "Images/red.png", "Thumbnails", "Thumbnails/Page_1.tif"}));
    // The page of a comic data file gets the thumbnail the program would draw:
    // a seventh of the 200 x 150 paper, the red picture in its middle.
    const QImage thumbnail(folder + QStringLiteral("/Thumbnails/Page_1.tif"));
    // 200 / 7 = 28.57 truncates to 28, and 150 / 7 = 21.43 to 21. The red picture covers about 5.7
    // to 20 by 4.3 to 12.9 there, so (12, 10) lies inside it.
    ASSERT_EQ(thumbnail.size(), QSize(28, 21));
    EXPECT_GT(qRed(thumbnail.pixel(12, 10)), 200);
    EXPECT_LT(qGreen(thumbnail.pixel(12, 10)), 60);
    // The picture is stored byte for byte, not encoded again.
    EXPECT_EQ(readFile(folder + QStringLiteral("/Images/red.png")), readFile(dir + QStringLiteral("/Images/red.png")));

    const QString fromData = dir + QStringLiteral("/data.png"), fromDocument = dir + QStringLiteral("/doc.png");
    ASSERT_EQ(run({QStringLiteral("render"), comic, QStringLiteral("-o"), fromData}).status, 0);
    ASSERT_EQ(run({QStringLiteral("render"), document, QStringLiteral("-o"), fromDocument}).status, 0);
    // The document and the comic data file must draw identical pages.
    EXPECT_EQ(QImage(fromDocument), QImage(fromData));

    // Saving a document over itself, and names in capitals.
    const QString capitals = dir + QStringLiteral("/COMIC.COMICDOC");
    // The copy has an upper-case name, so the .comicdoc suffix must match regardless of case, and
    // the resave writes over its own source.
    ASSERT_TRUE(QFile::copy(document, capitals));
    const CliRun again = run({QStringLiteral("resave"), capitals, capitals});
    ASSERT_EQ(again.status, 0) << again.errText().toStdString();
    EXPECT_EQ(info(capitals)["pages"].toArray(), info(comic)["pages"].toArray());
    // The document's thumbnail goes into the new file as the bytes it was.
    const QString resaved = dir + QStringLiteral("/resaved");
    ASSERT_EQ(run({QStringLiteral("unpack"), capitals, resaved}).status, 0);
    EXPECT_EQ(readFile(resaved + QStringLiteral("/Thumbnails/Page_1.tif")),
              readFile(folder + QStringLiteral("/Thumbnails/Page_1.tif")));

    // Every command cleans its working folders up when it ends.
    QStringList left = treeOf(runtime + QStringLiteral("/Oxlen/Panelora"));
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

TEST_F(DocumentCommands, UnpackAndPackKeepTheArchiveAsItIs)
{
    const QString document = makeDocument();
    const QString folder = dir + QStringLiteral("/package");
    ASSERT_EQ(run({QStringLiteral("unpack"), document, folder}).status, 0);
    // This extra picture is used by no page. pack must keep it, whereas resave keeps only used
    // pictures.
    writeFile(folder + QStringLiteral("/Images/extra.png"), readFile(dir + QStringLiteral("/Images/spare.png")));
    const QString repacked = dir + QStringLiteral("/repacked.comicdoc");
    const CliRun packed = run({QStringLiteral("pack"), folder, repacked});
    ASSERT_EQ(packed.status, 0) << packed.errText().toStdString();
    EXPECT_TRUE(packed.errText().isEmpty());

    const QString again = dir + QStringLiteral("/again");
    ASSERT_EQ(run({QStringLiteral("unpack"), repacked, again}).status, 0);
    // The round trip must give the same tree and the same bytes.
    EXPECT_EQ(treeOf(again), treeOf(folder));
    EXPECT_EQ(readFile(again + QStringLiteral("/Images/extra.png")), readFile(folder + QStringLiteral("/Images/extra.png")));
}

// A document packed into the folder it is made of must hold neither itself
// half-written nor the one an earlier packing left there, however its path
// is spelled.
TEST_F(DocumentCommands, PackingIntoThePackedFolderLeavesTheDocumentOut)
{
    const QString document = makeDocument();
    const QString folder = dir + QStringLiteral("/package");
    ASSERT_EQ(run({QStringLiteral("unpack"), document, folder}).status, 0);
    const QStringList tree = treeOf(folder);
    const QString alias = dir + QStringLiteral("/alias");
    // One symlink points to the package folder. The second is a destination link that points to a
    // file not yet made inside the folder. Through either, the output path leads into the folder
    // while being spelled differently.
    ASSERT_TRUE(QFile::link(folder, alias));
    const QString link = dir + QStringLiteral("/link.comicdoc");
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/linked.comicdoc"), link));
    struct Case
    {
        QString destination;
        QString landsAs; // its name in the folder
    };
    // Each destination lies inside the packed folder. It is reached by a plain path, through ./ or
    // .., with a doubled slash, through the alias, through the link, or in a subfolder. landsAs is
    // where the file ends up, relative to the folder.
    const Case cases[] = {
        {folder + "/plain.comicdoc", "plain.comicdoc"},
        {folder + "/./dotted.comicdoc", "dotted.comicdoc"},
        {folder + "/Images/../up.comicdoc", "up.comicdoc"},
        {folder + "//doubled.comicdoc", "doubled.comicdoc"},
        {alias + "/aliased.comicdoc", "aliased.comicdoc"},
        {link, "linked.comicdoc"},
        {folder + "/Thumbnails/deeper.comicdoc", "Thumbnails/deeper.comicdoc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination.toStdString());
        qint64 firstSize = -1;
        // Each destination is packed twice. The second packing finds the first document in the
        // folder, and equal sizes show that it was left out of the archive.
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(time);
            const CliRun packed = run({QStringLiteral("pack"), folder, c.destination});
            ASSERT_EQ(packed.status, 0) << packed.errText().toStdString();
            ASSERT_TRUE(QFileInfo(folder + u'/' + c.landsAs).isFile());
            const QString unpacked = dir + QStringLiteral("/check");
            ASSERT_EQ(run({QStringLiteral("unpack"), c.destination, unpacked}).status, 0);
            // The archive holds exactly the original tree, without the document itself.
            EXPECT_EQ(treeOf(unpacked), tree);
            QDir(unpacked).removeRecursively();
            const qint64 size = QFileInfo(c.destination).size();
            if (firstSize >= 0) {
                EXPECT_EQ(size, firstSize) << "a second packing holds the first one";
            }
            firstSize = size;
        }
        EXPECT_FALSE(QFileInfo::exists(folder + u'/' + c.landsAs + QStringLiteral(".comictmp")));
        // The document is removed so that the next case packs the original tree.
        QFile::remove(folder + u'/' + c.landsAs);
    }
}

TEST_F(DocumentCommands, ADamagedDocumentIsReadOnlyWithSalvage)
{
    const QString document = makeDocument();
    const QByteArray bytes = readFile(document);
    const QString damaged = dir + QStringLiteral("/damaged.comicdoc");
    // The last 1024 + 100 = 1124 bytes are dropped, which damages the document.
    writeFile(damaged, bytes.left(bytes.size() - 1024 - 100));

    // Without --salvage, every command refuses the damaged file with status 1. info names the
    // option in its message.
    const CliRun refused = run({QStringLiteral("info"), damaged});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.errText().contains(QStringLiteral("--salvage"))) << refused.errText().toStdString();
    EXPECT_TRUE(refused.out.isEmpty());

    // With --salvage, the readable part is used and a warning goes to stderr.
    const CliRun salvaged = run({QStringLiteral("info"), damaged, QStringLiteral("--salvage")});
    ASSERT_EQ(salvaged.status, 0) << salvaged.errText().toStdString();
    EXPECT_TRUE(salvaged.errText().contains(QStringLiteral("warning: ")));
    EXPECT_EQ(QJsonDocument::fromJson(salvaged.out).object()["pages"].toArray().size(), 1);

    const QString folder = dir + QStringLiteral("/out");
    EXPECT_EQ(run({QStringLiteral("unpack"), damaged, folder}).status, 1);
    // A refused unpack must not create the destination folder.
    EXPECT_FALSE(QFileInfo::exists(folder)) << "a refused unpacking leaves nothing";
    EXPECT_EQ(run({QStringLiteral("unpack"), damaged, folder, QStringLiteral("--salvage")}).status, 0);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/ComicData.pac")).isFile());

    const QString out = dir + QStringLiteral("/saved.comicdoc");
    EXPECT_EQ(run({QStringLiteral("resave"), damaged, out}).status, 1);
    // A refused resave must not write its output.
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(run({QStringLiteral("resave"), damaged, out, QStringLiteral("--salvage")}).status, 0);
    // The salvaged document still has its one page.
    EXPECT_EQ(info(out)["pages"].toArray().size(), 1);
}

TEST_F(DocumentCommands, RefusalsLeaveEverythingAsItWas)
{
    const QString document = makeDocument();
    const QString full = dir + QStringLiteral("/full");
    writeFile(full + QStringLiteral("/mine.txt"), "mine");
    const QString longNames = dir + QStringLiteral("/long");
    // The path inside the package, Images/ plus 124 characters, is 131 bytes long. That is over
    // the 100-byte limit that the refusal names.
    writeFile(longNames + QStringLiteral("/Images/") + QString(120, u'x') + QStringLiteral(".png"), "x");
    const QString existing = dir + QStringLiteral("/existing.comicdoc");
    // An existing destination with known text, to show that a refused pack leaves it unchanged.
    writeFile(existing, "keep me");
    struct Case
    {
        QStringList arguments;
        int status;
        QString message;
    };
    // Status 1 refuses a call whose files are wrong, and status 2 refuses a wrong call. resave
    // writes only to a .comicdoc name, and --salvage takes no value.
    const Case cases[] = {
        {{"unpack", document, full}, 1, "not an empty folder"},
        {{"unpack", dir + "/missing.comicdoc", dir + "/new"}, 1, "no such file"},
        {{"pack", dir + "/missing", existing}, 1, "no such folder"},
        {{"pack", longNames, existing}, 1, "longer than the 100 bytes"},
        {{"resave", comic, dir + "/out.xml"}, 2, ".comicdoc"},
        {{"resave", comic}, 2, "wrong number of arguments"},
        {{"info", comic, "--salvage=yes"}, 2, "salvage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun refused = run(c.arguments);
        EXPECT_EQ(refused.status, c.status);
        EXPECT_TRUE(refused.errText().contains(c.message)) << refused.errText().toStdString();
    }
    // After every refusal, the non-empty folder and the existing file must be unchanged, and no
    // output may have appeared.
    EXPECT_EQ(treeOf(full), QStringList{QStringLiteral("mine.txt")});
    EXPECT_EQ(readFile(existing), "keep me");
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/new")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/out.xml")));
}

} // namespace
