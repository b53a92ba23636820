// Lays every interface picture out on one sheet at a scale, loaded as the
// interface loads it (ResourceArt), so the set can be judged at once: each
// tile shows the picture on a checkerboard and on the ground it sits on in
// the program, Up beside Down, captioned with its name and size. Each well
// balloon is followed by the program's own drawing of that kind.
//
//     panelora-artwork-sheet MANIFEST OUT.png [SCALE]

#include "CAGGraphics.h"
#include "CSBalloonShapes.h"
#include "CSBubble.h"
#include "CSSpeechElement.h"
#include "CSStylesheet.h"
#include "CSTail.h"
#include "PAImage.h"
#include "ResourceArt.h"
#include "TileSheet.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Pixels between and around pictures in a tile; not multiplied by the scale.
constexpr int kPad = 6;
constexpr int kMinimumWidth = 240;

// A plain picture fills only up; a button whose manifest lists only its down layer has an empty
// up.
struct Entry
{
    QString up;    // the picture, or a button's up file
    QString down;  // a button's down file, or empty
};

QList<Entry> entries(const QString& manifest)
{
    // An unreadable manifest gives an empty list. Malformed JSON gives an empty array, so the list
    // holds only the fixed first entry; main rejects both cases.
    QFile file(manifest);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Entry> list{{QStringLiteral("exclamation_mark_unsupported_format.png"), QString()}};
    // Maps a button's source to its index in list, so its up and down layers merge into one entry
    // whichever comes first.
    std::map<QString, qsizetype> buttonOf;
    const QJsonArray pictures = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("pictures")).toArray();
    for (const QJsonValue& value : pictures) {
        const QJsonObject picture = value.toObject();
        const QString name = picture.value(QStringLiteral("name")).toString();
        const QString source = picture.value(QStringLiteral("source")).toString();
        const QString layer = picture.value(QStringLiteral("layer")).toString();
        if (layer.isEmpty()) {
            list.append({name, QString()});
        } else if (const auto found = buttonOf.find(source); found != buttonOf.end()) {
            (layer == QLatin1String("up") ? list[found->second].up : list[found->second].down) = name;
        } else {
            // The first layer seen for a source opens the entry. Any layer other than "up" fills
            // down, and a repeated layer overwrites the earlier name.
            buttonOf.emplace(source, list.size());
            list.append(layer == QLatin1String("up") ? Entry{name, QString()} : Entry{QString(), name});
        }
    }
    return list;
}

// What the picture sits on in the program.
void paintGround(QPainter& painter, const QRect& area, const QString& name)
{
    // Prefixes are tested in order; a name matching none sits on white.
    if (name.startsWith(QLatin1String("Indicator-"))) {
        painter.fillRect(area, QColor(0x90, 0x90, 0x90));
    } else if (name.startsWith(QLatin1String("toolbar"))) {
        QLinearGradient toolbar(area.topLeft(), area.bottomLeft());
        toolbar.setColorAt(0, QColor(236, 232, 224));
        toolbar.setColorAt(1, QColor(196, 190, 178));
        painter.fillRect(area, toolbar);
    } else if (name.startsWith(QLatin1String("Well-"))) {
        painter.fillRect(area, QColor(205, 198, 184));
    } else if (name.startsWith(QLatin1String("Sidebar-")) || name.startsWith(QLatin1String("Details-"))
               || name.startsWith(QLatin1String("Library-")) || name.startsWith(QLatin1String("Capture"))
               || name == QLatin1String("Hintbox.png") || name == QLatin1String("Quad.png")
               || name == QLatin1String("Single.png") || name == QLatin1String("question_mark.png")
               || name == QLatin1String("modified-pencil-badge.png") || name == QLatin1String("pulldown_arrow.tiff")) {
        painter.fillRect(area, QColor(232, 228, 220));
    } else if (name.startsWith(QLatin1String("PagePane-"))) {
        painter.fillRect(area, QColor(214, 210, 202));
    } else {
        painter.fillRect(area, Qt::white);
    }
}

void paintChecker(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, QColor(255, 255, 255));
    // 8-pixel squares, each row shifted by 8 from the one above, clipped to the area.
    for (int y = area.top(); y < area.bottom(); y += 8) {
        for (int x = area.left() + ((y - area.top()) / 8 % 2) * 8; x < area.right(); x += 16)
            painter.fillRect(QRect(x, y, 8, 8).intersected(area), QColor(204, 204, 204));
    }
}

CSStylesheet* rootSheet()
{
    // Made and retained once, then kept for the life of the process and shared by every
    // programBalloon call.
    static CSStylesheet* sheet = [] {
        CSStylesheet* root = CSStylesheet::newStylesheet();
        root->retain();
        return root;
    }();
    return sheet;
}

// The balloon kind a well picture stands for, or -1.
int wellKind(const QString& name)
{
    static const std::map<QString, int> kinds{
        {QStringLiteral("Speech"), CSBalloonShapes::Speech}, {QStringLiteral("Thought"), CSBalloonShapes::Thought},
        {QStringLiteral("Exclaim"), CSBalloonShapes::Exclamation}, {QStringLiteral("Exclaim2"), CSBalloonShapes::Exclamation2},
        {QStringLiteral("Whisper"), CSBalloonShapes::Whisper}, {QStringLiteral("Rough"), CSBalloonShapes::Rough},
        {QStringLiteral("Rough2"), CSBalloonShapes::Rough2}, {QStringLiteral("RoundedSquare"), CSBalloonShapes::Robot},
        {QStringLiteral("Square"), CSBalloonShapes::Square}, {QStringLiteral("BuzzBubble"), CSBalloonShapes::Buzz},
        {QStringLiteral("Space"), CSBalloonShapes::Space}, {QStringLiteral("TV"), CSBalloonShapes::Tv}};
    if (!name.startsWith(QLatin1String("Well-Balloon-")))
        return -1;
    // Skips the 13-character "Well-Balloon-" prefix and keeps the text up to the next '-'. For
    // example, "Well-Balloon-Thought-small.png" gives "Thought", but "Well-Balloon-Speech.png"
    // gives "Speech.png", which is not found and returns -1.
    const QString kind = name.mid(13).section(QLatin1Char('-'), 0, 0);
    const auto found = kinds.find(kind);
    return found == kinds.end() ? -1 : found->second;
}

// The program's drawing of a balloon of the kind in a box of the well
// picture's size: one sub-balloon and one tail toward the bottom left.
QImage programBalloon(int kind, QSize size, int scale)
{
    // The canvas is the picture size in device pixels, cleared to 0. The scale transform lets the
    // element coordinates below be given in picture units.
    GraphicsParams params;
    params.width = float(size.width() * scale);
    params.height = float(size.height() * scale);
    params.clearValue = 0;
    std::unique_ptr<CAGGraphics> context = CreateGraphicsContext(params);
    context->ScaleTransform(float(scale), float(scale));
    // The balloon box and tail point are fixed, not derived from size.
    auto* balloon = new CSSpeechElement(Rect(5, 4, 46, 30));
    balloon->addChild(new CSBubble(Rect(5, 4, 46, 30), balloon));
    balloon->addChild(new CSTail(Point{13, 46}));
    balloon->setSpeechType(kind);
    // Elements draw into the current context, so it is pushed before drawing and popped right
    // after.
    PushCurrentContext(context.get());
    balloon->draw(rootSheet(), true, float(scale));
    PopCurrentContext();
    CSElement::destroyTree(balloon);
    // A deep copy, so the image outlives the context, which the unique_ptr destroys on return.
    return context->image().copy();
}

// The picture's pixels one to one on the sheet; a 1x-only picture at 2x is
// enlarged, as a widget at that ratio would show it.
QImage pictureOf(const QString& name, int scale)
{
    const QPixmap pixmap = ResourceArt::pixmapOfFile(name, scale);
    QImage image = pixmap.toImage();
    // With the ratio reset to 1, QPainter draws the pixels one to one instead of scaling them
    // down.
    image.setDevicePixelRatio(1.0);
    // A ratio below the scale means only a 1x file exists; it is enlarged with nearest-neighbour
    // sampling.
    if (pixmap.devicePixelRatio() < scale)
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

QImage tileFor(const Entry& entry, int scale, QString& caption)
{
    const QString name = entry.up.isEmpty() ? entry.down : entry.up;
    QList<QImage> pictures;
    for (const QString& file : {entry.up, entry.down}) {
        if (!file.isEmpty())
            pictures.append(pictureOf(file, scale));
    }
    const int kind = wellKind(name);
    QImage program;
    if (kind >= 0)
        program = programBalloon(kind, pictures.first().size() / scale, scale);
    // The width of one row of the pictures with padding. For example, two 32-pixel pictures give
    // 6+32+6+32+6 = 82.
    int pairWidth = kPad;
    int height = 0;
    for (const QImage& picture : pictures) {
        pairWidth += picture.width() + kPad;
        height = std::max(height, picture.height());
    }
    // Two copies of the row plus the program balloon, but never less than kMinimumWidth; with 82
    // from above and no balloon, 164 becomes 240.
    const int width = std::max(kMinimumWidth, 2 * pairWidth + (program.isNull() ? 0 : program.width() + kPad));
    // RGB32 has no alpha; transparency shows only through the checkerboard and ground painted
    // under the pictures.
    QImage tile(width, height + 2 * kPad, QImage::Format_RGB32);
    tile.fill(kSheetGround);
    QPainter painter(&tile);
    paintChecker(painter, QRect(0, 0, pairWidth, tile.height()));
    paintGround(painter, QRect(pairWidth, 0, pairWidth + (program.isNull() ? 0 : program.width() + kPad), tile.height()), name);
    int x = kPad;
    // The first pass draws over the checkerboard, the second over the program's ground.
    for (int side = 0; side < 2; ++side) {
        for (const QImage& picture : pictures) {
            painter.drawImage(x, kPad, picture);
            x += picture.width() + kPad;
        }
        x += kPad - kPad;
    }
    if (!program.isNull())
        painter.drawImage(x, kPad, program);
    painter.end();
    const QPixmap loaded = ResourceArt::pixmapOfFile(name, scale);
    // The device-independent size, so a 64 x 64 file at ratio 2 is captioned 32 x 32.
    const QSize size = (loaded.deviceIndependentSize()).toSize();
    // "/ Down" is added only when the entry has both layers.
    caption = QStringLiteral("%1\n%2 x %3%4").arg(entry.down.isEmpty() || entry.up.isEmpty() ? name : name + QStringLiteral(" / Down"))
                  .arg(size.width()).arg(size.height())
                  .arg(loaded.devicePixelRatio() < scale ? QStringLiteral(" (1x only, enlarged)") : QString());
    if (!program.isNull())
        caption += QStringLiteral(", program's balloon at right");
    return tile;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is chosen before QGuiApplication is built, unless the caller set one,
    // so the tool runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: panelora-artwork-sheet MANIFEST OUT.png [SCALE]\n");
        return 2;
    }
    // Any third argument that parses to 2 or more gives scale 2; anything else, such as "1" or
    // "x", gives 1.
    const int scale = argc > 3 && std::atoi(argv[3]) >= 2 ? 2 : 1;
    const QList<Entry> list = entries(QString::fromLocal8Bit(argv[1]));
    // Fewer than two entries means nothing was listed beyond the fixed first one, or the manifest
    // could not be read.
    if (list.size() < 2) {
        std::fprintf(stderr, "panelora-artwork-sheet: %s: no pictures listed\n", argv[1]);
        return 1;
    }
    QList<SheetTile> tiles;
    for (const Entry& entry : list) {
        SheetTile tile;
        tile.picture = tileFor(entry, scale, tile.caption);
        tiles.append(tile);
    }
    // QImage::save picks the file format from the output path's suffix.
    if (!flowSheet(tiles, 1600 * scale, 30, 11).save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "panelora-artwork-sheet: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
