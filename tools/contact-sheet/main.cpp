// Draws every built-in page template on a small page into one picture, each
// with its group and name below, so the whole set can be looked over at once.
//
//     panelora-template-sheet OUT.png [COLUMNS]

#include "CSComic.h"
#include "CSPage.h"
#include "NSDictionary.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "PageTemplates.h"
#include "Resources.h"
#include "TemplateLibrary.h"
#include "TileSheet.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPageWidth = 200;
constexpr int kPageHeight = 260;
// Room for the two caption lines, group and name, at the 11-pixel font main passes to tileSheet.
constexpr int kLabelHeight = 34;

// Makes a throwaway comic whose page type gives the size as a "{w, h}" string and 8 on every
// margin, fills its one page from the template and renders page 0; a failed render leaves the
// image null.
QImage renderTemplate(const NSDictionary& pageTemplate)
{
    NSDictionary pageType;
    pageType.setStringForKey(QStringLiteral("{%1, %2}").arg(kPageWidth).arg(kPageHeight), QStringLiteral("Size"));
    for (const char* key : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        pageType.setFloatForKey(8.0f, QString::fromLatin1(key));
    CSComic* comic = new CSComic(pageType);
    comic->setBackgroundColor(0xFFF4F1EAu);
    comic->addPage(PageTemplates::pageFromTemplate(comic->contentSize(), pageTemplate));
    QImage image;
    {
        // The renderer lives in this block so it is gone before the comic is destroyed.
        PageRenderer renderer(*comic);
        if (RefPtr<PAImage> drawn = renderer.renderPage(0, 72.0f, false))
            image = drawn->toStraightImage();
    }
    // The comic came from new and is released through CSComic::destroy, not delete.
    CSComic::destroy(comic);
    return image;
}

QList<SheetTile> allTiles()
{
    QList<SheetTile> tiles;
    const TemplateLibrary library(TemplateLibrary::builtInTemplateFolder(), QString());
    for (const TemplateGroup& group : library.templateGroups()) {
        for (const QString& path : TemplateLibrary::templatesOfGroup(group)) {
            // Unreadable templates are skipped, so the count main prints can be below the number
            // of files.
            RefPtr<NSDictionary> pageTemplate(PageTemplates::readTemplate(path));
            if (!pageTemplate)
                continue;
            // tileSheet breaks the caption at the newline, group above name.
            tiles.append(SheetTile{group.name + QStringLiteral("\n") + QFileInfo(path).completeBaseName(),
                              renderTemplate(*pageTemplate)});
        }
    }
    return tiles;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication exists, so the tool runs without a display unless a platform was
    // chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: panelora-template-sheet OUT.png [COLUMNS]\n");
        return 2;
    }
    // Called before any template is read or drawn.
    initializeResources();
    // Zero, negative or non-numeric counts become one column.
    const int columns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const QList<SheetTile> tiles = allTiles();
    if (tiles.isEmpty()) {
        std::fprintf(stderr, "panelora-template-sheet: no templates under %s\n",
                     qPrintable(TemplateLibrary::builtInTemplateFolder()));
        return 1;
    }
    // With the default nine columns each cell is 200 + 12 = 212 wide, so the sheet is 12 + 9 × 212
    // = 1920 pixels wide, each row 260 + 34 + 12 = 306 high.
    if (!tileSheet(tiles, QSize(kPageWidth, kPageHeight), columns, kLabelHeight, 11).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "panelora-template-sheet: %s: cannot write\n", argv[1]);
        return 1;
    }
    std::printf("%d templates\n", int(tiles.size()));
    return 0;
}
