// Writes the seed corpus of every fuzz target with the program's own writers.
#include "ArchiveWriter.h"
#include "ComicSeeds.h"
#include "NSArray.h"
#include "NSDictionary.h"
#include "PAFont.h"
#include "PropertyList.h"
#include "TarArchive.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

void save(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing resource still produces a
// seed file, but an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One value of each kind: string, float, bool, negative integer, an array mixing a colour with a
// string, and a font. The same dictionary is saved both as property-list text and as a value
// archive.
RefPtr<NSDictionary> sampleDictionary()
{
    RefPtr<NSDictionary> d(new NSDictionary);
    d->setStringForKey("US Letter", "Name");
    d->setStringForKey("{612, 792}", "Size");
    d->setFloatForKey(36.0f, "TopMargin");
    d->setBoolForKey(true, "Portrait");
    d->setIntForKey(-3, "Count");
    auto* colors = new NSArray;
    colors->addColor(0xFF336699);
    colors->addString("text");
    d->setArrayForKey(colors, "colors");
    d->setFontForKey(PAFont::fontWithFamily("Comic Neue", 14, false, true), "Font");
    return d;
}

// A 2 x 1 GIF89a with a four-colour table, a comment and, when asked, a
// graphic control extension that makes index 2 transparent.
QByteArray smallGif(bool transparent)
{
    QByteArray gif("GIF89a");
    gif += QByteArray("\x02\x00\x01\x00\x81\x00\x00", 7);
    gif += QByteArray("\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00\xff", 12);
    gif += QByteArray("\x21\xfe\x02hi\x00", 6);
    if (transparent)
        gif += QByteArray("\x21\xf9\x04\x01\x00\x00\x02\x00", 8);
    gif += QByteArray("\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00", 10);
    gif += QByteArray("\x02\x02\x44\x01\x00\x3b", 6);
    return gif;
}

} // namespace

int main(int argc, char** argv)
{
    // Lettering seeds need glyph outlines, which need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable is read when QGuiApplication is constructed, so it must be set first.
    QGuiApplication app(argc, argv);
    // Exits with 2 when either folder argument is missing.
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-fuzz-seeds CORPUS-FOLDER RESOURCES-FOLDER\n");
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    const QString resources = QString::fromLocal8Bit(argv[2]);
    RefPtr<NSDictionary> d = sampleDictionary();

    save(corpus + "/property_list", "sample.plist", PropertyList::propertyListText(d.get()));
    save(corpus + "/property_list", "PageTypes.plist", fileBytes(resources + "/English/PageTypes.plist"));

    ArchiveWriter archive;
    NSObject(d.get()).writeToArchive(archive);
    save(corpus + "/value_archive", "dictionary.bin", archive.data());

    save(corpus + "/string_tables", "Localizable.strings", fileBytes(resources + "/English/Localizable.strings"));
    save(corpus + "/string_tables", "strings.xml", fileBytes(resources + "/English/strings.xml"));

    save(corpus + "/text_codecs", "rect.txt", "{{1.5, 2}, {300, 1e-05}}");
    save(corpus + "/text_codecs", "font.txt", "12.000000 'Verdana' italic bold 'Verdana'");
    save(corpus + "/text_codecs", "setting.xml",
         "<setting name=\"a\">12.5</setting><setting><color r=\"1\" g=\"0\" b=\"0.5\" a=\"1\"/></setting>"
         "<setting><font name=\"Arial\" size=\"9\" weight=\"bold\"/></setting>");

    // One GIF with the transparency extension and one without, so both outcomes of the scan are
    // seeded.
    save(corpus + "/gif_scan", "transparent.gif", smallGif(true));
    save(corpus + "/gif_scan", "opaque.gif", smallGif(false));

    // The package folder is built next to the corpus folder, packed into small.comicdoc, and then
    // removed, so only the archive stays behind.
    const QString package = corpus + "/../package-seed";
    save(package, "ComicData.pac", "<?xml version=\"1.0\"?><comic/>");
    save(package + "/Images", "a.png", QByteArray(700, 'p'));
    save(package + "/Thumbnails", "Page_1.tif", QByteArray(20, 't'));
    QDir().mkpath(corpus + "/document_archive");
    TarArchive::packFolder(package, corpus + "/document_archive/small.comicdoc");
    QDir(package).removeRecursively();

    // Model seeds are written last, while the QGuiApplication still exists for the lettering
    // outlines.
    writeModelSeeds(corpus, resources);
    return 0;
}
