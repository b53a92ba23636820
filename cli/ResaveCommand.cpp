#include "CliCommand.h"
#include "ComicFiles.h"

#include "CSComic.h"
#include "CSPage.h"
#include "DocumentPackage.h"
#include "PageRenderer.h"

namespace {

// A comic data file has no thumbnails; the document made from it gets them
// as the program would draw them. A document keeps the thumbnails it has.
void drawThumbnails(CSComic& comic)
{
    PageRenderer renderer(comic);
    for (int index = 0; index < comic.pageCount(); ++index)
        renderer.updateThumbnail(index);
}

int resaveDocument(const Cli::Arguments& arguments)
{
    const QString input = arguments.positional[0];
    const QString output = arguments.positional[1];
    if (!DocumentPackage::isDocumentPath(output))
        throw Cli::UsageError{QStringLiteral("cannot write \"%1\": the output must be a .comicdoc file").arg(output)};
    DocumentPackage document;
    // Nothing here looks at a document's thumbnails: they go from the old
    // file into the new one without a stop in the working folder.
    document.setThumbnailsStayInFile(true);
    Cli::openIntoDocument(document, input, Cli::salvageRequested(arguments));
    if (document.comic() && !DocumentPackage::isDocumentPath(input))
        drawThumbnails(*document.comic());
    Cli::saveDocumentAs(document, output);
    return Cli::kSuccess;
}

const Cli::CliCommandRegistration registration{Cli::CliCommand{
    QStringLiteral("resave"),
    QStringLiteral("FILE OUT.comicdoc [--salvage]"),
    QStringLiteral("open a comic and save it as a document"),
    QStringLiteral("Opens the document or comic data file FILE and saves it to OUT.comicdoc as the\n"
                   "program saves: the comic data, the pictures its pages use and the page\n"
                   "thumbnails. OUT may be FILE itself; it is replaced only once the new document is\n"
                   "complete. A comic data file's pictures come from the folder \"Images\" beside it."),
    {Cli::salvageOption()},
    2,
    2,
    resaveDocument,
}};

} // namespace
