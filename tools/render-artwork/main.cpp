// Renders the program's artwork from SVG. The manifest lists every picture:
//
//   {"pictures": [{"name": "Indicator-move-green.png", "source": "indicators/move.svg",
//                  "size": [18, 18], "layer": "up", "scales": [1, 2], "pixels": [18, 18]}]}
//
// "size" is the drawing's 1x size and must equal the SVG's viewBox; the
// picture is written at "pixels" (default: the size) times each scale
// (default [1, 2]), any scale but 1 with "@<scale>x" before the extension. "layer"
// ("up" or "down") shows one of the groups with that id and hides the other;
// a "down" without such a group is the up drawing 15 % darker and one pixel
// lower. The format follows the extension (PNG, TIFF, JPEG on white).
//
//     render-artwork MANIFEST SOURCE-DIR OUT-DIR [SOURCE ...]
//
// With sources, only the pictures drawn from them are written. Any message
// QtSvg logs while reading or drawing fails the run: a drawing that QtSvg
// half understands must not ship.

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QStringList>

#include <cstdio>

namespace {

QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    g_messages.append(QStringLiteral("%1: %2").arg(QString::fromLatin1(context.category ? context.category : "qt"), message));
}

struct Picture
{
    QString name;
    QString source;
    QSize size;
    QSize pixels;
    QString layer;
    QList<int> scales;
};

QString scaledName(const QString& name, int scale)
{
    if (scale == 1)
        return name;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return name.left(dot) + QStringLiteral("@%1x").arg(scale) + name.mid(dot);
}

bool readManifest(const QString& path, QList<Picture>& pictures, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read");
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull()) {
        error = parseError.errorString();
        return false;
    }
    for (const QJsonValue& value : document.object().value(QStringLiteral("pictures")).toArray()) {
        const QJsonObject entry = value.toObject();
        Picture picture;
        picture.name = entry.value(QStringLiteral("name")).toString();
        picture.source = entry.value(QStringLiteral("source")).toString();
        const QJsonArray size = entry.value(QStringLiteral("size")).toArray();
        picture.size = QSize(size.at(0).toInt(), size.at(1).toInt());
        const QJsonArray pixels = entry.value(QStringLiteral("pixels")).toArray();
        picture.pixels = pixels.isEmpty() ? picture.size : QSize(pixels.at(0).toInt(), pixels.at(1).toInt());
        picture.layer = entry.value(QStringLiteral("layer")).toString();
        for (const QJsonValue& scale : entry.value(QStringLiteral("scales")).toArray({1, 2}))
            picture.scales.append(scale.toInt());
        if (picture.name.isEmpty() || picture.source.isEmpty() || picture.size.isEmpty() || picture.pixels.isEmpty()
            || picture.scales.isEmpty() || (!picture.layer.isEmpty() && picture.layer != QLatin1String("up")
                                            && picture.layer != QLatin1String("down"))) {
            error = QStringLiteral("incomplete entry \"%1\"").arg(picture.name);
            return false;
        }
        pictures.append(picture);
    }
    return true;
}

// The SVG text with the group of the given id hidden.
QByteArray hideLayer(QByteArray svg, const QByteArray& id)
{
    const QByteArray attribute = "id=\"" + id + "\"";
    return svg.replace(attribute, attribute + " display=\"none\"");
}

QImage render(const QByteArray& svg, QSize pixels, QString& error)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        error = QStringLiteral("not a drawing QtSvg can read");
        return {};
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    return image;
}

// A pressed look for buttons drawn without one: 15 % darker, shifted down.
QImage pressed(const QImage& up, int shift)
{
    QImage darker = up;
    for (int y = 0; y < darker.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(darker.scanLine(y));
        for (int x = 0; x < darker.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(qRed(p) * 85 / 100, qGreen(p) * 85 / 100, qBlue(p) * 85 / 100, qAlpha(p));
        }
    }
    QImage result(up.size(), up.format());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage(0, shift, darker);
    return result;
}

bool save(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        return flat.save(path, "JPEG", 90);
    }
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return straight.save(path, "TIFF");
    return straight.save(path, "PNG");
}

QSize viewBoxSize(const QByteArray& svg)
{
    static const QRegularExpression viewBox(QStringLiteral("viewBox=\"\\s*0[ ,]+0[ ,]+([0-9.]+)[ ,]+([0-9.]+)\\s*\""));
    const auto match = viewBox.match(QString::fromUtf8(svg));
    if (!match.hasMatch())
        return {};
    bool wOk = false;
    bool hOk = false;
    const double w = match.captured(1).toDouble(&wOk);
    const double h = match.captured(2).toDouble(&hOk);
    if (!wOk || !hOk || w != int(w) || h != int(h))
        return {};
    return QSize(int(w), int(h));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Start-up notes of the platform say nothing about the drawings: only
    // what is logged while a drawing is read and drawn counts.
    qInstallMessageHandler(collectMessage);
    QGuiApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: render-artwork MANIFEST SOURCE-DIR OUT-DIR [SOURCE ...]\n");
        return 2;
    }
    const QString manifest = QString::fromLocal8Bit(argv[1]);
    const QDir sourceDir(QString::fromLocal8Bit(argv[2]));
    const QDir outDir(QString::fromLocal8Bit(argv[3]));
    QStringList only;
    for (int i = 4; i < argc; ++i)
        only.append(QString::fromLocal8Bit(argv[i]));

    QList<Picture> pictures;
    QString error;
    if (!readManifest(manifest, pictures, error)) {
        std::fprintf(stderr, "render-artwork: %s: %s\n", qPrintable(manifest), qPrintable(error));
        return 1;
    }

    int failures = 0;
    auto fail = [&](const Picture& picture, const QString& why) {
        std::fprintf(stderr, "render-artwork: %s (%s): %s\n", qPrintable(picture.source), qPrintable(picture.name),
                     qPrintable(why));
        ++failures;
    };
    for (const Picture& picture : std::as_const(pictures)) {
        if (!only.isEmpty() && !only.contains(picture.source))
            continue;
        QFile file(sourceDir.filePath(picture.source));
        if (!file.open(QIODevice::ReadOnly)) {
            fail(picture, QStringLiteral("cannot read the drawing"));
            continue;
        }
        QByteArray svg = file.readAll();
        const QSize viewBox = viewBoxSize(svg);
        if (viewBox != picture.size) {
            fail(picture, QStringLiteral("the viewBox is %1 x %2, the manifest says %3 x %4")
                              .arg(viewBox.width()).arg(viewBox.height())
                              .arg(picture.size.width()).arg(picture.size.height()));
            continue;
        }
        const bool hasDown = svg.contains("id=\"down\"");
        const bool derivedDown = picture.layer == QLatin1String("down") && !hasDown;
        if (picture.layer == QLatin1String("up") || derivedDown)
            svg = hideLayer(svg, "down");
        else if (picture.layer == QLatin1String("down"))
            svg = hideLayer(svg, "up");
        for (const int scale : picture.scales) {
            g_messages.clear();
            QImage image = render(svg, picture.pixels * scale, error);
            if (image.isNull()) {
                fail(picture, error);
                break;
            }
            if (derivedDown)
                image = pressed(image, scale * picture.pixels.height() / picture.size.height());
            if (!g_messages.isEmpty()) {
                fail(picture, g_messages.join(QStringLiteral("; ")));
                break;
            }
            const QString path = outDir.filePath(scaledName(picture.name, scale));
            if (!save(image, path)) {
                fail(picture, QStringLiteral("cannot write %1").arg(path));
                break;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
