// The interface pictures the build renders from artwork/: every file of the
// manifest at its size and scales, drawn (not blank), with alpha, Up and
// Down apart, and the render tool silent over all of them.
#include "PAImage.h"
#include "ResourceArt.h"
#include "Resources.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct ManifestPicture
{
    QString name;
    QString source;
    QSize pixels;
    QString layer;
    bool twice = true;
};

QList<ManifestPicture> manifest(const QString& path)
{
    QList<ManifestPicture> pictures;
    const QJsonArray entries = QJsonDocument::fromJson(readFile(path)).object().value(QStringLiteral("pictures")).toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        ManifestPicture picture;
        picture.name = entry.value(QStringLiteral("name")).toString();
        picture.source = entry.value(QStringLiteral("source")).toString();
        QJsonArray size = entry.value(QStringLiteral("pixels")).toArray();
        if (size.isEmpty())
            size = entry.value(QStringLiteral("size")).toArray();
        picture.pixels = QSize(size.at(0).toInt(), size.at(1).toInt());
        picture.layer = entry.value(QStringLiteral("layer")).toString();
        const QJsonArray scales = entry.value(QStringLiteral("scales")).toArray({1, 2});
        picture.twice = scales.contains(2);
        pictures.append(picture);
    }
    return pictures;
}

const QList<ManifestPicture>& images()
{
    static const QList<ManifestPicture> pictures =
        manifest(QStringLiteral(PANELORA_ARTWORK_DIR "/images/manifest.json"));
    return pictures;
}

QString twiceName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

QString imagePath(const QString& name)
{
    return resourcePath(name, QStringLiteral("Images"));
}

// Why the picture looks unfinished, or empty when it does not.
QString blankness(const QImage& image)
{
    QSet<QRgb> colours;
    bool anyVisible = false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            anyVisible = anyVisible || qAlpha(line[x]) > 0;
            if (colours.size() < 3)
                colours.insert(line[x]);
        }
    }
    if (!anyVisible)
        return QStringLiteral("nothing drawn");
    if (colours.size() < 2)
        return QStringLiteral("one colour");
    return QString();
}

QString toolPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/render-artwork"); }

struct ToolRun
{
    int exitCode = -1;
    QString errors;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(toolPath(), arguments);
    ToolRun run;
    if (!tool.waitForFinished(120000))
        return run;
    run.exitCode = tool.exitCode();
    run.errors = QString::fromLocal8Bit(tool.readAllStandardError());
    return run;
}

TEST(Artwork, TheManifestListsEveryInterfacePictureOnce)
{
    QSet<QString> names;
    for (const ManifestPicture& picture : images()) {
        EXPECT_FALSE(names.contains(picture.name)) << qPrintable(picture.name);
        names.insert(picture.name);
    }
    // 118 files at 1x: the missing-picture mark is kept as it was, the rest are drawn here.
    EXPECT_EQ(names.size() + 1, 118);
    EXPECT_FALSE(names.contains(QStringLiteral("exclamation_mark_unsupported_format.png")));
}

TEST(Artwork, EveryPictureIsBuiltAtItsSizeAndTwiceIt)
{
    for (const ManifestPicture& picture : images()) {
        SCOPED_TRACE(qPrintable(picture.name));
        const QImage single(imagePath(picture.name));
        ASSERT_FALSE(single.isNull());
        EXPECT_EQ(single.size(), picture.pixels);
        const bool jpeg = picture.name.endsWith(QLatin1String(".jpg"));
        EXPECT_EQ(single.hasAlphaChannel(), !jpeg);
        EXPECT_EQ(blankness(single), QString());
        const QString twice = imagePath(twiceName(picture.name));
        EXPECT_EQ(QFileInfo::exists(twice), picture.twice);
        if (picture.twice) {
            const QImage doubled(twice);
            EXPECT_EQ(doubled.size(), picture.pixels * 2);
            EXPECT_EQ(doubled.hasAlphaChannel(), !jpeg);
            EXPECT_EQ(blankness(doubled), QString());
        }
    }
}

TEST(Artwork, UpAndDownOfEveryButtonDiffer)
{
    QHash<QString, QString> upOf;
    for (const ManifestPicture& picture : images()) {
        if (picture.layer == QLatin1String("up"))
            upOf.insert(picture.source, picture.name);
    }
    int pairs = 0;
    for (const ManifestPicture& picture : images()) {
        if (picture.layer != QLatin1String("down"))
            continue;
        ASSERT_TRUE(upOf.contains(picture.source)) << qPrintable(picture.name);
        EXPECT_NE(QImage(imagePath(upOf.value(picture.source))), QImage(imagePath(picture.name)))
            << qPrintable(picture.name);
        EXPECT_NE(QImage(imagePath(twiceName(upOf.value(picture.source)))), QImage(imagePath(twiceName(picture.name))))
            << qPrintable(picture.name);
        ++pairs;
    }
    EXPECT_EQ(pairs, 34);
}

TEST(Artwork, DesktopIconsAtEverySize)
{
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        for (const QString& file : {QStringLiteral("apps/panelora.png"),
                                    QStringLiteral("mimetypes/application-x-comicdoc.png")}) {
            const QImage icon(QStringLiteral(PANELORA_ICON_DIR "/hicolor/%1x%1/").arg(size) + file);
            EXPECT_EQ(icon.size(), QSize(size, size)) << size << qPrintable(file);
            EXPECT_TRUE(icon.hasAlphaChannel());
            EXPECT_EQ(blankness(icon), QString());
        }
    }
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(PANELORA_ICON_DIR "/hicolor/scalable/apps/panelora.svg")));
}

TEST(Artwork, RenderingEveryDrawingIsSilent)
{
    const QString out = TestEnvironment::makeTempFolder(QStringLiteral("artwork-"));
    const ToolRun images = runTool({QStringLiteral(PANELORA_ARTWORK_DIR "/images/manifest.json"),
                                    QStringLiteral(PANELORA_ARTWORK_DIR "/images"), out});
    EXPECT_EQ(images.exitCode, 0);
    EXPECT_EQ(images.errors, QString());
    const ToolRun icons = runTool({QStringLiteral(PANELORA_ARTWORK_DIR "/icons/manifest.json"),
                                   QStringLiteral(PANELORA_ARTWORK_DIR "/icons"), out});
    EXPECT_EQ(icons.exitCode, 0);
    EXPECT_EQ(icons.errors, QString());
}

// The tool refuses a drawing whose viewBox is not its declared size, and one
// QtSvg complains about, and still renders the good ones beside them.
TEST(Artwork, RenderToolRefusesWrongSizesAndDrawingsQtSvgComplainsAbout)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("drawings-"));
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
    writeFile(folder + QStringLiteral("/good.svg"), head + "10 10\"><rect width=\"4\" height=\"4\" fill=\"#f00\"/></svg>");
    writeFile(folder + QStringLiteral("/wide.svg"), head + "12 10\"><rect width=\"4\" height=\"4\"/></svg>");
    writeFile(folder + QStringLiteral("/unknown.svg"), head + "10 10\"><rect width=\"4\" height=\"4\" fill=\"url(#none)\"/></svg>");
    writeFile(folder + QStringLiteral("/manifest.json"),
              R"({"pictures": [{"name": "good.png", "source": "good.svg", "size": [10, 10]},
                               {"name": "pressed.png", "source": "good.svg", "size": [10, 10], "layer": "down"},
                               {"name": "wide.png", "source": "wide.svg", "size": [10, 10]},
                               {"name": "unknown.png", "source": "unknown.svg", "size": [10, 10]}]})");
    const QString out = folder + QStringLiteral("/out");
    const ToolRun run = runTool({folder + QStringLiteral("/manifest.json"), folder, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("wide.svg"))) << qPrintable(run.errors);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("unknown.svg"))) << qPrintable(run.errors);
    EXPECT_FALSE(run.errors.contains(QStringLiteral("good.svg"))) << qPrintable(run.errors);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/wide.png")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/unknown.png")));

    // A button without a down layer is pressed: darker and a pixel lower.
    const QImage up(out + QStringLiteral("/good.png"));
    const QImage down(out + QStringLiteral("/pressed.png"));
    const QImage downTwice(out + QStringLiteral("/pressed@2x.png"));
    ASSERT_FALSE(up.isNull());
    ASSERT_FALSE(down.isNull());
    EXPECT_EQ(qRed(up.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(down.pixel(0, 0)), 0);
    EXPECT_NEAR(qRed(down.pixel(0, 1)), 255 * 85 / 100, 1);
    EXPECT_EQ(qAlpha(downTwice.pixel(0, 1)), 0);
    EXPECT_NEAR(qRed(downTwice.pixel(0, 2)), 255 * 85 / 100, 1);

    // Named drawings only (as the build renders one edited drawing): the
    // broken ones beside them are not even read.
    const QString only = folder + QStringLiteral("/only");
    const ToolRun one = runTool({folder + QStringLiteral("/manifest.json"), folder, only, QStringLiteral("good.svg")});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.errors, QString());
    EXPECT_EQ(QDir(only).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("good.png"), QStringLiteral("good@2x.png"), QStringLiteral("pressed.png"),
                           QStringLiteral("pressed@2x.png")}));
}

TEST(Artwork, WidgetsGetBothFilesOfAPicture)
{
    const QString name = QStringLiteral("toolbar_icon-save.png");
    const QPixmap single = ResourceArt::pixmapOfFile(name, 1.0);
    const QPixmap twice = ResourceArt::pixmapOfFile(name, 2.0);
    EXPECT_EQ(single.size(), QSize(32, 32));
    EXPECT_EQ(single.devicePixelRatio(), 1.0);
    EXPECT_EQ(twice.size(), QSize(64, 64));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(32, 32));

    const QIcon icon = ResourceArt::iconOfFile(name);
    EXPECT_EQ(icon.availableSizes().size(), 2);
    EXPECT_EQ(icon.pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));

    // A 1x-only picture: the same file at every ratio.
    EXPECT_EQ(ResourceArt::pixmap(u"corner.png"_pic, 2.0).size(), QSize(28, 28));
    EXPECT_EQ(ResourceArt::pixmap(u"corner.png"_pic, 2.0).devicePixelRatio(), 1.0);
}

} // namespace
