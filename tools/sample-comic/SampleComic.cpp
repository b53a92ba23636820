/*
 * Draws four sample pictures with QPainter, writes them as PNG files, and builds a three-page
 * comic that uses them in panels with balloons, captions and sound-effect lettering; the comic is
 * then saved as a package folder. writePackage is the entry point: it writes the generated
 * pictures into the Images folder first, then build copies any photographs there. The page
 * builders can only pick a photograph over a generated picture once it sits in that folder. Every
 * picture goes through picture(), which loads each file name once into the comic's table, and the
 * comic attaches them after all three pages exist. Balloon and caption sizes come from measuring
 * their lettering with the shared text root, so the boxes follow the text.
 */
#include "SampleComic.h"

#include "CSBalloonShapes.h"
#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSSFXElement.h"
#include "CSSpeechElement.h"
#include "CSStylesheet.h"
#include "CSTail.h"
#include "PAFont.h"
#include "PAFontRendering.h"
#include "PAImage.h"
#include "PATextRootWindow.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace SampleComic {

namespace {

// Every generated picture has this size, a 4:3 shape that fill() scales to cover each panel.
constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 360;

QImage skyline()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0, QColor(40, 30, 110));
    sky.setColorAt(0.6, QColor(230, 90, 80));
    sky.setColorAt(1, QColor(255, 200, 90));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 230, 150));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(330, 230), 60, 60);
    // Buildings of fixed widths and heights, windows on a grid.
    const int heights[] = {170, 240, 130, 280, 200, 150, 260, 180};
    // Buildings run left to right with a 6-pixel gap. The widths 45 + (i*17)%30 come to 45, 62,
    // 49, 66, 53, 70, 57, 74, so the last building starts at x = 444 and is cut off by the image's
    // right edge.
    int x = 0;
    for (int i = 0; i < 8; ++i) {
        const int width = 45 + (i * 17) % 30;
        const QRect building(x, kPictureHeight - heights[i], width, heights[i]);
        painter.setBrush(QColor(25, 20, 40));
        painter.drawRect(building);
        painter.setBrush(QColor(255, 220, 120));
        // Window rows stop 20 pixels above the bottom, and columns stop 10 pixels inside the right
        // wall. A window is lit unless (wx*7 + wy*3 + i) is a multiple of 5, which leaves a fixed
        // scattering of dark windows on every run.
        for (int wy = building.top() + 12; wy < kPictureHeight - 20; wy += 22)
            for (int wx = building.left() + 8; wx < building.right() - 10; wx += 16)
                if ((wx * 7 + wy * 3 + i) % 5 != 0)
                    painter.drawRect(wx, wy, 7, 10);
        x += width + 6;
    }
    return image;
}

QImage robot()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(240, 180, 300);
    glow.setColorAt(0, QColor(120, 200, 230));
    glow.setColorAt(1, QColor(20, 60, 110));
    painter.fillRect(image.rect(), glow);
    painter.setPen(QPen(QColor(30, 30, 40), 6));
    painter.setBrush(QColor(190, 190, 200));
    painter.drawRoundedRect(QRectF(150, 70, 180, 170), 24, 24);
    painter.drawRect(QRectF(200, 240, 80, 40));
    painter.drawRoundedRect(QRectF(110, 280, 260, 120), 30, 30);
    painter.drawLine(QPointF(240, 70), QPointF(240, 30));
    painter.setBrush(QColor(240, 60, 50));
    painter.drawEllipse(QPointF(240, 26), 12, 12);
    painter.setBrush(QColor(255, 240, 90));
    painter.drawEllipse(QPointF(200, 140), 22, 22);
    painter.drawEllipse(QPointF(280, 140), 22, 22);
    painter.setBrush(QColor(40, 40, 50));
    painter.drawRect(QRectF(195, 195, 90, 18));
    return image;
}

QImage waves()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), QColor(250, 235, 200));
    // The colours go from dark to light; each band is filled with colours[3 - band], so the
    // highest band is the lightest.
    const QColor colours[] = {QColor(20, 90, 160), QColor(40, 130, 190), QColor(80, 170, 210), QColor(150, 210, 230)};
    for (int band = 0; band < 4; ++band) {
        QPainterPath path;
        // The bands sit at 150, 205, 260 and 315 and swing 18 pixels up and down. Each one is
        // painted over the one above it, and its phase is shifted by 1.3 so the crests don't line
        // up.
        const double base = 150 + band * 55;
        path.moveTo(0, kPictureHeight);
        for (int x = 0; x <= kPictureWidth; x += 4)
            path.lineTo(x, base + 18 * std::sin(x / 38.0 + band * 1.3));
        path.lineTo(kPictureWidth, kPictureHeight);
        path.closeSubpath();
        painter.fillPath(path, colours[3 - band]);
    }
    painter.setPen(QPen(QColor(60, 40, 30), 5));
    painter.setBrush(QColor(200, 80, 50));
    painter.drawPolygon(QPolygonF({QPointF(170, 180), QPointF(300, 180), QPointF(280, 210), QPointF(190, 210)}));
    painter.drawLine(QPointF(235, 180), QPointF(235, 90));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPolygon(QPolygonF({QPointF(240, 95), QPointF(240, 170), QPointF(295, 170)}));
    return image;
}

QImage forest()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0, QColor(170, 220, 250));
    sky.setColorAt(1, QColor(230, 245, 220));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        // Each row of trees is lighter and lower than the last, with green values (30,110,50),
        // (60,140,60) and (90,170,70). Rows drawn later cover the feet of the rows behind them.
        const QColor green(30 + row * 30, 110 + row * 30, 50 + row * 10);
        for (int i = 0; i < 9; ++i) {
            // Trees are 58 pixels apart, and the middle row is shifted by half that (29). The
            // heights 110 + (i*37 + row*11) % 50 fall between 110 and 159.
            const double cx = i * 58 + (row % 2) * 29;
            const double bottom = 230 + row * 50;
            const double height = 110 + ((i * 37 + row * 11) % 50);
            painter.setBrush(QColor(90, 60, 30));
            painter.drawRect(QRectF(cx - 5, bottom - 10, 10, 24));
            painter.setBrush(green);
            painter.drawPolygon(QPolygonF({QPointF(cx, bottom - height), QPointF(cx - 30, bottom), QPointF(cx + 30, bottom)}));
        }
    }
    return image;
}

struct Generated
{
    const char* name;
    QImage (*draw)();
};

// These file names are the ones the page builders ask picture() for, so renaming an entry here
// also needs the name changed there.
const Generated kGenerated[] = {
    {"skyline.png", skyline},
    {"robot.png", robot},
    {"waves.png", waves},
    {"forest.png", forest},
};

const PAFont* font(int size, bool bold = false, bool italic = false)
{
    // The parameters are bold then italic, but fontWithFamily receives them as italic then bold.
    return PAFont::fontWithFamily(QStringLiteral("Comic Neue"), size, italic, bold);
}

// Lettering is centred, line by line, as a letterer sets it; the lines are
// broken where the text has "\n".
CAttributedString words(const QString& text, int size)
{
    return CAttributedString(text, font(size), kOpaqueBlack, TextAlignment::Center);
}

constexpr int kBalloonLettering = 12;
constexpr int kCaptionLettering = 11;

// The box the lines of text take: the widest line, and the height of the
// lines as the text layout sets them.
Size wordsSize(const QString& text, int size)
{
    // The width is the widest of the lines split at "\n", measured one by one.
    float widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, PAFontRendering::widthOfString(font(size), line));
    PATextRootWindow& root = sharedTextRoot();
    // The layout is 4 units wider than the widest line and 1000 units tall, so the text should
    // wrap only at its own line breaks. Its height is whatever the layout actually fills.
    root.setFrame(Rect(0, 0, widest + 4, 1000), 0);
    root.setLayoutSize(Size{widest + 4, 1000});
    root.setText(words(text, size));
    return Size{widest, root.usedTextRect().height()};
}

// How much larger than its words each kind of balloon is drawn so that the
// words sit inside the outline with room around them: an ellipse holds a box
// of its own size over the square root of two; spikes, wobbles and the
// thought balloon's puffs bite further in; boxes need only a border.
Size roomFactor(int kind)
{
    switch (kind) {
    case CSBalloonShapes::Square:
    case CSBalloonShapes::Tv:
    case CSBalloonShapes::Robot:
        return Size{1.25f, 1.6f};
    case CSBalloonShapes::Exclamation:
    case CSBalloonShapes::Exclamation2:
    case CSBalloonShapes::Buzz:
        return Size{1.75f, 2.1f};
    case CSBalloonShapes::Space:
        return Size{1.7f, 2.1f};
    case CSBalloonShapes::Thought:
    case CSBalloonShapes::Rough:
    case CSBalloonShapes::Rough2:
        return Size{1.6f, 1.9f};
    default:
        return Size{1.5f, 1.75f};
    }
}

// The frame of a sub-balloon of that kind whose words are centred at centre.
Rect bubbleFrame(Point centre, const QString& text, int kind)
{
    const Size area = wordsSize(text, kBalloonLettering);
    const Size room = roomFactor(kind);
    // The text box is the frame less the balloon's margin on each side (and
    // for some kinds a tenth of the width more); the words are laid out 3
    // units in from it.
    const Size margin = CSSpeechElement::kDefaultMargin;
    // Example: words 60 x 30 in a default balloon give a width of 60*1.5 + 2*margin.width + 6 = 96
    // + 2*margin.width and a height of 30*1.75 + 2*margin.height + 6 = 58.5 + 2*margin.height.
    // Kinds with a wide text margin get that width divided by 0.8.
    float width = area.width * room.width + 2 * margin.width + 6;
    if (CSBalloonShapes::hasWideTextMargin(kind))
        width /= 0.8f;
    const float height = area.height * room.height + 2 * margin.height + 6;
    // The frame is centred on centre, so the words end up where the caller points, whatever the
    // balloon's size.
    return Rect(centre.x - width / 2, centre.y - height / 2, width, height);
}

// The picture of the folder, taken into the comic's table once.
PAImage* picture(CSComic& comic, const QString& folder, const QString& name)
{
    // A name already in the table is returned without reading the file, so a picture used on
    // several pages is loaded once.
    if (PAImage* known = comic.pictureNamed(name))
        return known;
    RefPtr<PAImage> image(new PAImage);
    // A picture that fails to load gives nullptr, and nothing is added to the table. fill()
    // accepts a null image.
    if (!PAImage::ok(image->loadFromFile(folder + QLatin1Char('/') + name)))
        return nullptr;
    image->setCacheName(name);
    comic.addPicture(image.get());
    return image.get();
}

CSCell* panel(CSPage& page, const Rect& frame, int frameStyle)
{
    auto* cell = new CSCell(frame);
    // The frame style number goes onto the cell as its "FrameStyle" attribute.
    cell->setIntAttribute(frameStyle, QStringLiteral("FrameStyle"));
    page.addChild(cell);
    return cell;
}

// A picture filling its panel, clipped by it, run through a preset.
void fill(CSCell& cell, PAImage* image, const QString& preset)
{
    // The picture covers the whole panel, keeping its proportions; the
    // panel's shape cuts off what lies outside.
    const Rect f = cell.frame();
    // With no usable image, the element simply takes the panel's size.
    Size cover = f.size;
    if (image && image->width() > 0 && image->height() > 0) {
        const float ratio = float(image->width()) / float(image->height());
        // Cover scaling: for a 200 x 100 panel and a 480 x 360 picture (ratio 1.333), the panel is
        // wider in proportion, so the picture is set to 200 x 150 and overhangs 25 above and
        // below.
        cover = f.width() / f.height() > ratio ? Size{f.width(), f.width() / ratio} : Size{f.height() * ratio, f.height()};
    }
    auto* element = new CSImageElement(Rect(f.midX() - cover.width / 2, f.midY() - cover.height / 2, cover.width, cover.height));
    element->setPicture(image);
    if (!preset.isEmpty())
        element->setStringAttribute(preset, QStringLiteral("Filter"));
    cell.addChild(element);
    // The cell is set as the clip source after the element is attached to it.
    element->setClipSource(&cell);
}

struct BubbleSpec
{
    Point centre;
    QString text;
};

CSSpeechElement* balloon(CSPage& page, int kind, std::initializer_list<BubbleSpec> bubbles,
                         std::initializer_list<Point> tips)
{
    // The speech element starts as a 10 x 10 box at the origin. Its shape comes from the bubbles
    // and tails added to it below.
    auto* speech = new CSSpeechElement(Rect(0, 0, 10, 10));
    page.addChild(speech);
    for (const BubbleSpec& part : bubbles) {
        // Each sub-balloon is added to the page and also to the speech element, and so is each
        // tail below. The speech type is set only after all parts are attached.
        auto* bubble = new CSBubble(bubbleFrame(part.centre, part.text, kind), speech);
        page.addChild(bubble);
        speech->addChild(bubble);
        bubble->setText(words(part.text, kBalloonLettering));
    }
    for (Point tip : tips) {
        auto* tail = new CSTail(tip);
        page.addChild(tail);
        speech->addChild(tail);
    }
    speech->setSpeechType(kind);
    return speech;
}

// A caption box sized to its words with a border of room, its top-left
// corner at origin.
void caption(CSPage& page, Point origin, const QString& text, int frameStyle = 0)
{
    const Size area = wordsSize(text, kCaptionLettering);
    const Size margin = CSCaptionElement::kDefaultMargin;
    auto* box = new CSCaptionElement(
        Rect(origin.x, origin.y, area.width + 2 * margin.width + 16, area.height + 2 * margin.height + 2));
    box->setIntAttribute(frameStyle, QStringLiteral("FrameStyle"));
    box->setText(words(text, kCaptionLettering));
    page.addChild(box);
}

CSSFXElement* lettering(CSPage& page, const QString& text, int size, const Rect& frame)
{
    // The word is built at its natural size; centre it in the frame.
    auto* sfx = new CSSFXElement(text, font(size, true));
    const Rect built = sfx->frame();
    // The shift is the gap between the two centres. For example, a built word centred at x = 50
    // and a frame centred at x = 300 move it 250 to the right.
    sfx->moveBy(Size{frame.midX() - built.midX(), frame.midY() - built.midY()});
    page.addChild(sfx);
    return sfx;
}

QString photoOr(const QString& imagesFolder, const QString& photo, const QString& generated)
{
    // This checks the images folder, not the photos folder, so it only finds photographs that
    // build() has already copied in.
    return QFile::exists(imagesFolder + QLatin1Char('/') + photo) ? photo : generated;
}

void buildCover(CSComic& comic, CSPage& page, const QString& images)
{
    const Size size = page.pageSize();
    // One splash panel fills the page, 15 units in on every side.
    CSCell* splash = panel(page, Rect(15, 15, size.width - 30, size.height - 30), 2);
    fill(*splash, picture(comic, images, photoOr(images, QStringLiteral("astronaut.png"), QStringLiteral("skyline.png"))),
         QStringLiteral("Comicify!"));
    CSSFXElement* title = lettering(page, QStringLiteral("PANELORA!"), 64, Rect(40, 40, size.width - 80, 90));
    title->setFloatAttribute(6, QStringLiteral("FrameWidth"));
    caption(page, Point{40, size.height - 100}, QStringLiteral("Issue #1:\nThe night the city learned to draw."), 2);
}

void buildSecondPage(CSComic& comic, CSPage& page, const QString& images)
{
    const Size size = page.pageSize();
    // Two columns share the width left over after three 15-unit gutters, and three rows share the
    // height left over after four. On a 612 x 792 page that is half = 283.5 and third = 244.
    const float half = (size.width - 45) / 2;
    const float third = (size.height - 60) / 3;
    CSCell* a = panel(page, Rect(15, 15, half, third), 0);
    CSCell* b = panel(page, Rect(30 + half, 15, half, third), 1);
    // Panel c spans both columns in the middle row; a and b form the top row, and d and e the
    // bottom row.
    CSCell* c = panel(page, Rect(15, 30 + third, size.width - 30, third), 6);
    CSCell* d = panel(page, Rect(15, 45 + 2 * third, half, third), 3);
    CSCell* e = panel(page, Rect(30 + half, 45 + 2 * third, half, third), 5);
    fill(*a, picture(comic, images, QStringLiteral("skyline.png")), QStringLiteral("Drawn Bright"));
    fill(*b, picture(comic, images, photoOr(images, QStringLiteral("chelsea.png"), QStringLiteral("forest.png"))),
         QStringLiteral("Painted"));
    fill(*c, picture(comic, images, QStringLiteral("waves.png")), QStringLiteral("Pop Art '05"));
    fill(*d, picture(comic, images, QStringLiteral("robot.png")), QStringLiteral("Digi-Vision"));
    fill(*e, picture(comic, images, photoOr(images, QStringLiteral("coffee.png"), QStringLiteral("forest.png"))),
         QStringLiteral("Hatched Greyscale"));

    const Rect ra = a->frame(), rb = b->frame(), rc = c->frame(), rd = d->frame(), re = e->frame();
    caption(page, Point{ra.x() + 8, ra.y() + 8}, QStringLiteral("Downtown, 3 a.m."));
    balloon(page, CSBalloonShapes::Speech, {{Point{ra.x() + 85, ra.maxY() - 58}, QStringLiteral("Did you\nhear that?")}},
            {Point{ra.x() + 150, ra.maxY() - 8}});
    balloon(page, CSBalloonShapes::Thought, {{Point{rb.x() + 85, rb.y() + 48}, QStringLiteral("Just the wind...\nI hope.")}},
            {Point{rb.x() + 185, rb.y() + 125}});
    balloon(page, CSBalloonShapes::Whisper, {{Point{rc.x() + 85, rc.y() + 40}, QStringLiteral("psst...\nover here")}},
            {Point{rc.x() + 190, rc.y() + 95}});
    // One balloon made of two sub-balloons, with a single tail.
    balloon(page, CSBalloonShapes::Exclamation,
            {{Point{rc.maxX() - 110, rc.y() + 42}, QStringLiteral("LOOK OUT!")},
             {Point{rc.maxX() - 85, rc.y() + 120}, QStringLiteral("It's huge!")}},
            {Point{rc.maxX() - 250, rc.y() + 110}});
    balloon(page, CSBalloonShapes::Robot, {{Point{rd.x() + 80, rd.y() + 42}, QStringLiteral("SCANNING...\nHUMANS.")}},
            {Point{rd.x() + 120, rd.y() + 120}});
    balloon(page, CSBalloonShapes::Tv, {{Point{re.x() + 80, re.y() + 38}, QStringLiteral("...and now\nthe news.")}},
            {Point{re.x() + 150, re.y() + 115}});
    lettering(page, QStringLiteral("KRAK!"), 40, Rect(rc.midX() - 70, rc.maxY() - 70, 140, 55));
}

void buildThirdPage(CSComic& comic, CSPage& page, const QString& images)
{
    const Size size = page.pageSize();
    CSCell* top = panel(page, Rect(15, 15, size.width - 30, size.height * 0.45f), 4);
    // The lower panel starts 30 units below the top panel, which takes 45 % of the height. Its
    // height of 55 % less 45 ends it 15 units above the bottom edge.
    CSCell* slash = panel(page, Rect(15, size.height * 0.45f + 30, size.width - 30, size.height * 0.55f - 45), 0);
    slash->setIrregular(true);
    slash->setPointCount(5);
    const Rect s = slash->frame();
    // Points go round clockwise from the top-left corner. The top-left corner is lowered by 30 and
    // the right side is raised by 40 at the bottom. The fourth point sits on the bottom edge 40
    // units right of centre, so the panel is a slanted five-sided shape.
    slash->movePoint(Point{s.x(), s.y() + 30}, 0);
    slash->movePoint(Point{s.maxX(), s.y()}, 1);
    slash->movePoint(Point{s.maxX(), s.maxY() - 40}, 2);
    slash->movePoint(Point{s.midX() + 40, s.maxY()}, 3);
    slash->movePoint(Point{s.x(), s.maxY()}, 4);
    fill(*top, picture(comic, images, QStringLiteral("forest.png")), QStringLiteral("Drawn"));
    fill(*slash, picture(comic, images, QStringLiteral("robot.png")), QStringLiteral("Comicify Bright"));

    const Rect rt = top->frame(), rs = slash->frame();
    balloon(page, CSBalloonShapes::Exclamation2, {{Point{rt.x() + 105, rt.y() + 60}, QStringLiteral("Run for\nthe trees!")}},
            {Point{rt.x() + 170, rt.y() + 150}});
    balloon(page, CSBalloonShapes::Rough, {{Point{rt.midX() + 40, rt.y() + 58}, QStringLiteral("Grrr...\nwhere are they?")}},
            {Point{rt.midX() + 80, rt.y() + 150}});
    balloon(page, CSBalloonShapes::Rough2, {{Point{rt.maxX() - 90, rt.maxY() - 60}, QStringLiteral("Shhh,\nstay still.")}},
            {Point{rt.maxX() - 150, rt.maxY() - 130}});
    balloon(page, CSBalloonShapes::Square, {{Point{rs.x() + 90, rs.y() + 85}, QStringLiteral("Unit 7\nreporting.")}},
            {Point{rs.x() + 160, rs.y() + 160}});
    balloon(page, CSBalloonShapes::Buzz, {{Point{rs.midX() + 60, rs.y() + 75}, QStringLiteral("BZZT!\nSignal lost!")}},
            {Point{rs.midX() + 20, rs.y() + 160}});
    // An empty tip list makes a balloon with no tail.
    balloon(page, CSBalloonShapes::Space, {{Point{rs.x() + 130, rs.maxY() - 60}, QStringLiteral("(Far above,\na ship waits...)")}}, {});
    lettering(page, QStringLiteral("ZAP!"), 48, Rect(rs.maxX() - 170, rs.maxY() - 120, 140, 70));
    caption(page, Point{rs.maxX() - 150, rs.y() + 12}, QStringLiteral("To be continued..."), 3);
}

} // namespace

bool writeGeneratedPictures(const QString& folder)
{
    // A folder that cannot be created stops the run before anything is drawn.
    if (!QDir().mkpath(folder))
        return false;
    for (const Generated& generated : kGenerated) {
        // The first picture that fails to save stops the loop, so later pictures are not written.
        if (!generated.draw().save(folder + QLatin1Char('/') + QString::fromLatin1(generated.name)))
            return false;
    }
    return true;
}

CSComic* build(const QString& imagesFolder, const QString& photosFolder)
{
    if (!photosFolder.isEmpty()) {
        // A photograph is copied only if the images folder does not already have a file of that
        // name. Existing files are kept, and missing photographs leave the generated pictures in
        // use.
        for (const char* photo : {"astronaut.png", "chelsea.png", "coffee.png"}) {
            const QString source = photosFolder + QLatin1Char('/') + QString::fromLatin1(photo);
            const QString target = imagesFolder + QLatin1Char('/') + QString::fromLatin1(photo);
            if (QFile::exists(source) && !QFile::exists(target))
                QFile::copy(source, target);
        }
    }
    // 612 x 792 points is US Letter at 72 points per inch, with an 18-point (quarter-inch) margin
    // all round.
    auto* comic = new CSComic(Size{612, 792});
    comic->setPageName(QStringLiteral("US Letter"));
    comic->setLeftMargin(18);
    comic->setRightMargin(18);
    comic->setTopMargin(18);
    comic->setBottomMargin(18);
    CSStylesheet* sheet = comic->stylesheet();
    sheet->setBoolForKey(true, QStringLiteral("Page.DrawNumber"));
    sheet->setIntForKey(3, QStringLiteral("Page.NumberJustification"));
    sheet->setBoolForKey(true, QStringLiteral("Page.DrawBackdrop"));
    sheet->setFloatForKey(4, QStringLiteral("Page.NumberInset"));

    // All three pages are added before any is filled, so pageAt(0) to pageAt(2) point to real
    // pages.
    for (int i = 0; i < 3; ++i)
        comic->addPage(new CSPage);
    buildCover(*comic, *comic->pageAt(0), imagesFolder);
    buildSecondPage(*comic, *comic->pageAt(1), imagesFolder);
    buildThirdPage(*comic, *comic->pageAt(2), imagesFolder);
    // This runs after every page has asked for its pictures.
    comic->attachPictures();
    return comic;
}

bool writePackage(const QString& folder, const QString& photosFolder)
{
    const QString images = folder + QStringLiteral("/Images");
    if (!writeGeneratedPictures(images))
        return false;
    CSComic* comic = build(images, photosFolder);
    // The comic is destroyed whether or not saving succeeds, and only the save result is returned.
    const bool saved = comic->saveToFile(folder + QStringLiteral("/ComicData.pac"));
    CSComic::destroy(comic);
    return saved;
}

} // namespace SampleComic
