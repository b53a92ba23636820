/*
 * Builds sample comics, elements, paths, styled text and stylesheets with the program's own
 * constructors and writers, and saves each as a seed file under the corpus subfolder of the fuzz
 * target that reads that format. Comics are printed as XML, while single objects are written as
 * binary archives through ArchiveWriter, and clipboard seeds get a leading selector byte.
 * writeModelSeeds is the only entry point: it registers the archive classes before any writer
 * runs. Comics are owned by ComicPointer, loose elements and pages are freed with
 * CSElement::destroyTree, and stylesheets are held by RefPtr.
 */
#include "ComicSeeds.h"

#include "ArchiveWriter.h"
#include "CAttributedString.h"
#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSElementBlock.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSSFXElement.h"
#include "CSSpeechElement.h"
#include "CSStylesheet.h"
#include "CSTail.h"
#include "GraphicsArchiveClasses.h"
#include "ModelArchiveClasses.h"
#include "NSBezierPath.h"
#include "PAFont.h"
#include "StyleDeclarations.h"
#include "TextCodecs.h"
#include "XmlSupport.h"

#include <QDir>
#include <QFile>

#include <tinyxml.h>

#include <functional>
#include <memory>

namespace {

// Lets unique_ptr end a comic's life through CSComic::destroy instead of plain delete.
struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};
using ComicPointer = std::unique_ptr<CSComic, ComicDeleter>;

// mkpath creates the whole folder chain, so a target's subfolder appears with its first seed. A
// file that cannot be opened is left out without any report.
void save(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Two runs that differ in font, size, weight and colour, so every seed built from this text
// carries a run boundary.
CAttributedString sampleText()
{
    CAttributedString text(QStringLiteral("Hello "), PAFont::fontWithFamily("Comic Neue", 14, false, true), 0xFF000000u,
                           TextAlignment::Center);
    text.appendString(QStringLiteral("there!"), PAFont::fontWithFamily("Verdana", 9, true, false), 0xFFCC2200u,
                      TextAlignment::Center);
    return text;
}

CSCell* regularPanel()
{
    return new CSCell(Rect(10, 10, 250, 180));
}

// Placed at x 280, to the right of regularPanel's 10 to 260 span, so both fit on one page. Marking
// it irregular with five points makes the seed carry the irregular form.
CSCell* irregularPanel()
{
    auto* panel = new CSCell(Rect(280, 10, 220, 180));
    panel->setIrregular(true);
    panel->setPointCount(5);
    return panel;
}

// The flip and the 8 degree angle differ from the defaults, so they show up in what gets written.
CSImageElement* pictureElement()
{
    auto* picture = new CSImageElement(Rect(20, 220, 120, 90));
    picture->setFlipHorizontal(true);
    picture->setAngle(8.0f);
    return picture;
}

CSCaptionElement* caption()
{
    auto* caption = new CSCaptionElement(Rect(160, 220, 140, 50));
    caption->setText(sampleText());
    return caption;
}

CSSFXElement* lettering()
{
    return new CSSFXElement(QStringLiteral("POW!"), PAFont::fontWithFamily("Comic Neue", 48, false, true),
                            Rect(320, 220, 160, 70));
}

// A balloon, its sub-balloon and its tail all lie on the page; the parts are
// also the balloon's children.
void addBalloon(CSPage* page, std::int32_t kind)
{
    auto* balloon = new CSSpeechElement(Rect(40, 340, 200, 90));
    page->addChild(balloon);
    auto* bubble = new CSBubble(Rect(260, 350, 120, 60), balloon);
    page->addChild(bubble);
    balloon->addChild(bubble);
    auto* tail = new CSTail(Point{100, 470});
    page->addChild(tail);
    balloon->addChild(tail);
    // The type is set after the parts are attached. writeComicSeeds passes 0 for the plain balloon
    // seed and 3 for the thought-balloon seed.
    balloon->setSpeechType(kind);
    balloon->setText(sampleText());
}

// One page per element kind, and one page holding them all.
using PageFiller = std::function<void(CSPage*)>;

// Adds one page per filler, in order, each sized to the comic's content size, then prints the
// whole comic as XML. For example, {fill} gives a one-page comic and writeComicSeeds' `all` gives
// eight pages. The comic is destroyed on return, after printing.
QByteArray comicText(const std::vector<PageFiller>& pages)
{
    ComicPointer comic(new CSComic(Size{612, 792}));
    for (const PageFiller& fill : pages) {
        auto* page = new CSPage(comic->contentSize());
        comic->addPage(page);
        fill(page);
    }
    TiXmlDocument document;
    comic->toXml(&document);
    return XmlSupport::printDocument(document);
}

// Writes seven single-page files, one per entry, then every-kind.xml with those seven pages plus a
// clipped-picture page, and finally grid.xml from a separate comic of another size.
void writeComicSeeds(const QString& folder)
{
    const std::vector<std::pair<QString, PageFiller>> kinds = {
        {"panel", [](CSPage* page) { page->addChild(regularPanel()); }},
        {"irregular-panel", [](CSPage* page) { page->addChild(irregularPanel()); }},
        {"picture", [](CSPage* page) { page->addChild(pictureElement()); }},
        {"caption", [](CSPage* page) { page->addChild(caption()); }},
        {"lettering", [](CSPage* page) { page->addChild(lettering()); }},
        {"balloon", [](CSPage* page) { addBalloon(page, 0); }},
        {"thought-balloon", [](CSPage* page) { addBalloon(page, 3); }},
    };
    std::vector<PageFiller> all;
    for (const auto& [name, fill] : kinds) {
        save(folder, name + ".xml", comicText({fill}));
        all.push_back(fill);
    }
    // Setting the clip source makes the file carry a reference from one element to another on the
    // same page.
    all.push_back([](CSPage* page) {
        CSCell* panel = regularPanel();
        page->addChild(panel);
        CSImageElement* picture = pictureElement();
        page->addChild(picture);
        picture->setClipSource(panel);
    });
    save(folder, "every-kind.xml", comicText(all));
    ComicPointer grid(new CSComic(Size{595, 842}));
    grid->addPage(CSPage::pageWithGrid(grid->contentSize(), 3, 2, 8));
    TiXmlDocument document;
    grid->toXml(&document);
    save(folder, "grid.xml", XmlSupport::printDocument(document));
}

// Every .comicstl file in the resources' Stylesheets folder is copied unchanged. If that folder is
// missing, the list is empty and only built-in.comicstl is written.
void writeStylesheetSeeds(const QString& folder, const QString& resources)
{
    const QDir sheets(resources + "/Stylesheets");
    for (const QString& name : sheets.entryList({"*.comicstl"}, QDir::Files)) {
        QFile file(sheets.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            save(folder, name, file.readAll());
    }
    RefPtr<CSStylesheet> builtIn(CSStylesheet::newStylesheet());
    TiXmlDocument document;
    builtIn->writeXml(&document);
    save(folder, "built-in.comicstl", XmlSupport::printDocument(document));
}

QByteArray archiveOf(const CRefCountObject* object)
{
    ArchiveWriter writer;
    writer.writeObject(object);
    return writer.data();
}

// A whole page: a balloon with its parts, a picture clipped by a panel.
CSPage* balloonAndClippedPicturePage()
{
    auto* page = new CSPage(Size{540, 720});
    addBalloon(page, 0);
    CSCell* panel = regularPanel();
    page->addChild(panel);
    CSImageElement* picture = pictureElement();
    page->addChild(picture);
    picture->setClipSource(panel);
    return page;
}

// Each loose element is archived and then destroyed with destroyTree. Balloons are not in this
// list; they appear only inside page.bin, together with the parts that lie on the page.
void writeElementArchiveSeeds(const QString& folder)
{
    const std::vector<std::pair<QString, std::function<CSElement*()>>> kinds = {
        {"panel", [] { return regularPanel(); }},
        {"irregular-panel", [] { return irregularPanel(); }},
        {"picture", [] { return pictureElement(); }},
        {"caption", [] { return caption(); }},
        {"lettering", [] { return lettering(); }},
    };
    for (const auto& [name, make] : kinds) {
        CSElement* element = make();
        save(folder, name + ".bin", archiveOf(element));
        CSElement::destroyTree(element);
    }
    CSPage* page = balloonAndClippedPicturePage();
    save(folder, "page.bin", archiveOf(page));
    CSElement::destroyTree(page);

    RefPtr<CSStylesheet> sheet(CSStylesheet::newStylesheet());
    save(folder, "stylesheet.bin", archiveOf(sheet.get()));
}

// The clipboard's readers behind one selector byte: 0 an element block, 1 a
// picture list, 2 style entries (kind, zero, name, zero, archived style).
void writeClipboardSeeds(const QString& folder)
{
    CSPage* page = balloonAndClippedPicturePage();
    CSCaptionElement* words = caption();
    page->addChild(words);
    // Only elements whose master() is null go into the full block.
    std::vector<const CSElement*> top;
    for (CSElement* element : page->children())
        if (!element->master())
            top.push_back(element);
    // The leading zero byte selects the element-block reader in the clipboard fuzz target.
    save(folder, "block.bin", QByteArray(1, '\0') + CSElementBlock::write(top));
    save(folder, "block-one.bin", QByteArray(1, '\0') + CSElementBlock::write({words}));
    CSElement::destroyTree(page);

    QByteArray list = QByteArray::fromHex("02000000");
    // Each character of each path, and the line feed after it, goes in as two bytes, low byte
    // first. The non-ASCII letter gives a unit with a nonzero high byte.
    for (const QString& path : {QStringLiteral("/tmp/Images/IMG_0001.jpg"), QStringLiteral("/home/ü/Bild 2.png")})
        for (QChar c : path + QChar(u'\n')) {
            list += char(c.unicode() & 0xFF);
            list += char(c.unicode() >> 8);
        }
    save(folder, "pictures.bin", QByteArray(1, '\1') + list);

    RefPtr<CSStylesheet> sheet(CSStylesheet::newStylesheet());
    // The zero bytes after the kind and the name are where the fuzz target splits the entries.
    save(folder, "style.bin", QByteArray(1, '\2') + "Caption" + '\0' + "Shout" + '\0' + archiveOf(sheet.get()));
}

// Mixes a rounded rectangle with move, line, cubic, quadratic and close steps, so the archive
// holds each kind of path element.
NSBezierPath samplePath()
{
    NSBezierPath path = NSBezierPath::pathWithRoundedCorners(Rect(2, 2, 20, 12), 4);
    path.moveTo(Point{1, 1});
    path.lineTo(Point{30, 5});
    path.curveTo(Point{10, 28}, Point{25, 20}, Point{15, 30});
    path.quadCurveTo(Point{2, 20}, Point{5, 25});
    path.closePath();
    return path;
}

// A fresh ArchiveWriter is used for each seed, so each file holds exactly one path.
void writePathSeeds(const QString& folder)
{
    ArchiveWriter writer;
    samplePath().writeToArchive(writer);
    save(folder, "path.bin", writer.data());
    ArchiveWriter oval;
    NSBezierPath::pathWithOval(Rect(0, 0, 30, 20)).writeToArchive(oval);
    save(folder, "oval.bin", oval.data());
}

// Writes one declarations file per run (two for sampleText), then the same text as XML and as a
// binary archive.
void writeStyledTextSeeds(const QString& folder)
{
    const CAttributedString text = sampleText();
    for (int i = 0; i < text.runCount(); ++i)
        save(folder, QString("declarations-%1.txt").arg(i), CAttributedString::runDeclarations(text.run(i)).toUtf8());
    save(folder, "font-style.txt", fontStyleText(PAFont::fontWithFamily("Verdana", 12, true, true)).toUtf8());
    TiXmlDocument document;
    text.writeXml(&document);
    save(folder, "text.xml", XmlSupport::printDocument(document));
    ArchiveWriter writer;
    text.writeArchive(writer);
    save(folder, "text.bin", writer.data());
}

} // namespace

// The archive classes are registered before any writer runs. The destruction record is cleared
// last, after every seed's objects have been destroyed.
void writeModelSeeds(const QString& corpus, const QString& resources)
{
    registerGraphicsArchiveClasses();
    registerModelArchiveClasses();
    writeComicSeeds(corpus + "/comic_file");
    writeStylesheetSeeds(corpus + "/stylesheet", resources);
    writeElementArchiveSeeds(corpus + "/element_archive");
    writeClipboardSeeds(corpus + "/clipboard");
    writePathSeeds(corpus + "/path_archive");
    writeStyledTextSeeds(corpus + "/styled_text");
    UndoableObject::clearDestructionRecord();
}
