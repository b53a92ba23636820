/*
 * Implements the "new" command, which makes a comic document from command-line options alone.
 * readRequest checks every option and gathers them into a Request before any resource is loaded or
 * any file is read. makeNewComic then reads the optional page template and lets comicFor choose
 * the paper, orientation and stylesheet. It checks that the grid fits the comic's content area,
 * then adds the pages one at a time, drawing each one's thumbnail as it goes. Last, it numbers the
 * element identifiers from 0 and saves the document, so one command always gives the same comic
 * data.
 */
#include "CliCommand.h"
#include "NewComicOptions.h"

#include "CSComic.h"
#include "CSElement.h"
#include "CSPage.h"
#include "GridPage.h"
#include "NSDictionary.h"
#include "NewComic.h"
#include "NumberText.h"
#include "PageRenderer.h"
#include "PageTemplates.h"
#include "PageTypes.h"
#include "Resources.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

// More pages than anyone lays out by hand; each costs a thumbnail.
constexpr int kMaxPages = 1000;

// The option names, shared by the lookups, the error messages and the registration below, so one
// spelling serves all three.
const QString kSize = QStringLiteral("size");
const QString kPageType = QStringLiteral("page-type");
const QString kPages = QStringLiteral("pages");
const QString kTemplate = QStringLiteral("template");
const QString kGrid = QStringLiteral("grid");
const QString kGutter = QStringLiteral("gutter");

// The defaults only stand until gridOption runs: it always sets rows and columns from "--grid",
// and it sets the gutter only when "--gutter" is given.
struct Grid
{
    int rows = GridPage::kDefaultRows;
    int columns = GridPage::kDefaultColumns;
    float gutter = GridPage::kDefaultGutter;
};

// Both options only have to be present to be refused, whatever their values; for example,
// "--template a.comictpl --grid 2x2" stops here with a UsageError naming both.
void refuseTogether(const Cli::Arguments& arguments, const QString& first, const QString& second)
{
    if (arguments.has(first) && arguments.has(second))
        throw Cli::UsageError{QStringLiteral("\"--%1\" and \"--%2\" cannot go together").arg(first, second)};
}

// A length in page units: a finite number above 0 and within the page's coordinates.
float lengthFrom(const QString& text, const QString& option)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0.0 || value > double(CSElement::kMaxCoordinate))
        throw Cli::UsageError{QStringLiteral("\"--%1\" needs lengths above 0 and up to %2, not \"%3\"")
                                  .arg(option, NumberText::formatG(double(CSElement::kMaxCoordinate)), text)};
    return float(value);
}

// "612,792" splits into two parts and gives Size{612, 792}. "612" or "612,792,10" gives the wrong
// count of parts and is refused here. "612," has two parts, but its empty second part fails in
// lengthFrom.
Size paperSizeOption(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        throw Cli::UsageError{QStringLiteral("\"--size\" needs WIDTH,HEIGHT in points, not \"%1\"").arg(text)};
    return Size{lengthFrom(parts[0], kSize), lengthFrom(parts[1], kSize)};
}

Grid gridOption(const Cli::Arguments& arguments)
{
    // At most 9 digits per number, so toInt stays within int (999999999 fits). The pattern is
    // static and built once. "3x2" and " 3 X 2 " both give 3 rows and 2 columns. Text that does
    // not match leaves both at 0, so the range check below reports it with the same message.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*[xX]\\s*(\\d{1,9})\\s*$"));
    const QString text = arguments.value(kGrid);
    const QRegularExpressionMatch match = form.match(text);
    Grid grid;
    grid.rows = match.hasMatch() ? match.captured(1).toInt() : 0;
    grid.columns = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (grid.rows < 1 || grid.rows > CSPage::kMaxGridLines || grid.columns < 1 || grid.columns > CSPage::kMaxGridLines)
        throw Cli::UsageError{QStringLiteral("\"--grid\" needs ROWSxCOLUMNS, each from 1 to %1, not \"%2\"")
                                  .arg(CSPage::kMaxGridLines)
                                  .arg(text)};
    // Unlike the paper lengths, a gutter of 0 is allowed, for panels that touch. Without
    // "--gutter" the GridPage default stays.
    if (arguments.has(kGutter)) {
        bool ok = false;
        const double gutter = arguments.value(kGutter).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(gutter) || gutter < 0.0 || gutter > double(CSElement::kMaxCoordinate))
            throw Cli::UsageError{QStringLiteral("\"--gutter\" needs a length of 0 or more, not \"%1\"")
                                      .arg(arguments.value(kGutter))};
        grid.gutter = float(gutter);
    }
    return grid;
}

// A missing path and a path that exists but is not a file get different messages. A null result
// from readTemplate means the file could not be parsed as a template.
RefPtr<NSDictionary> templateFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw Cli::DataError{path, info.exists() ? QStringLiteral("is not a file") : QStringLiteral("no such file")};
    RefPtr<NSDictionary> pageTemplate(PageTemplates::readTemplate(path));
    if (!pageTemplate)
        throw Cli::DataError{path, QStringLiteral("not a page template (it cannot be read as a property list)")};
    return pageTemplate;
}

// What the command line asks for, every usage error found before any file is read.
struct Request
{
    // The output path, already checked to end in ".comicdoc".
    QString output;
    int pageCount = 1;
    // paper holds a value only when customPaper is set; grid holds the parsed values only when
    // gridded is set.
    bool customPaper = false;
    Size paper;
    bool gridded = false;
    Grid grid;
};

// The output path is checked first, then the pairs of options that exclude each other.
// orientationChosen is called here only so that "--landscape" with "--portrait" fails early; the
// real orientation is chosen in comicFor once the paper is known. The page count defaults to 1 and
// is bounded by 1 and kMaxPages.
Request readRequest(const Cli::Arguments& arguments)
{
    Request request;
    request.output = arguments.positional[0];
    Cli::checkDocumentOutput(request.output);
    refuseTogether(arguments, kTemplate, kGrid);
    refuseTogether(arguments, kSize, kPageType);
    // Refuses --landscape with --portrait.
    Cli::orientationChosen(arguments, true);
    if (arguments.has(kGutter) && !arguments.has(kGrid))
        throw Cli::UsageError{QStringLiteral("\"--gutter\" goes with \"--grid\"")};
    request.pageCount = arguments.intValue(kPages, 1, 1, kMaxPages);
    request.customPaper = arguments.has(kSize);
    if (request.customPaper)
        request.paper = paperSizeOption(arguments.value(kSize));
    request.gridded = arguments.has(kGrid);
    if (request.gridded)
        request.grid = gridOption(arguments);
    return request;
}

// Custom paper has no page type, so its own shape gives the fallback orientation: 612,792 gives
// portrait, 792,612 gives landscape, and a square 500,500 gives landscape because its height is
// not greater than its width. Without "--size", the named page type (default defaultPageTypeName)
// gives its own starting orientation. Both paths call stylesheetChosen, and it can throw after the
// paper is chosen.
Cli::ComicPointer comicFor(const Request& request, const Cli::Arguments& arguments)
{
    if (request.customPaper) {
        const bool portrait = Cli::orientationChosen(arguments, request.paper.height > request.paper.width);
        return Cli::ComicPointer(NewComic::withPaperSize(request.paper, portrait, Cli::stylesheetChosen(arguments)));
    }
    const RefPtr<NSDictionary> pageType = Cli::pageTypeNamed(arguments.value(kPageType, Cli::defaultPageTypeName()));
    const bool portrait = Cli::orientationChosen(arguments, PageTypes::startsPortrait(*pageType));
    return Cli::ComicPointer(NewComic::withPageType(*pageType, portrait, Cli::stylesheetChosen(arguments)));
}

// The gutters must leave the panels room on this paper.
void checkGridFits(const Request& request, Size content, const Cli::Arguments& arguments)
{
    // An empty string from GridPage::problem means the grid fits. The message quotes the "--grid"
    // text as typed, together with the content area it failed on.
    const Grid& grid = request.grid;
    const QString problem = GridPage::problem(content, grid.rows, grid.columns, grid.gutter);
    if (!problem.isEmpty())
        throw Cli::UsageError{QStringLiteral("\"--grid %1\" with gutter %2 on a content area of %3 x %4: %5")
                                  .arg(arguments.value(kGrid), NumberText::formatG(grid.gutter),
                                       NumberText::formatG(content.width), NumberText::formatG(content.height),
                                       problem)};
}

// A template comes before a grid; readRequest already refuses both at once. With neither, the page
// is empty. Each call builds a new page, which the caller hands to addPage.
CSPage* newPage(const Request& request, const NSDictionary* pageTemplate, Size content)
{
    if (pageTemplate)
        return PageTemplates::pageFromTemplate(content, *pageTemplate);
    if (request.gridded)
        return GridPage::gridPage(content, request.grid.rows, request.grid.columns, request.grid.gutter);
    return new CSPage(content);
}

// Usage errors come out before initializeResources, and the template file is read before the comic
// is built. That way a bad template fails before any page work starts. content is read once, so
// every page gets the same content area.
int makeNewComic(const Cli::Arguments& arguments)
{
    const Request request = readRequest(arguments);
    initializeResources();
    const RefPtr<NSDictionary> pageTemplate =
        arguments.has(kTemplate) ? templateFile(arguments.value(kTemplate)) : RefPtr<NSDictionary>();
    Cli::ComicPointer comic = comicFor(request, arguments);
    const Size content = comic->contentSize();
    if (request.gridded)
        checkGridFits(request, content, arguments);

    PageRenderer renderer(*comic);
    // Each page's thumbnail is drawn right after the page is added, with the index of the page
    // just added.
    for (int index = 0; index < request.pageCount; ++index) {
        comic->addPage(newPage(request, pageTemplate.get(), content));
        renderer.updateThumbnail(index);
    }
    // Numbered rather than timed identifiers: the same command, the same comic data.
    NewComic::numberElements(*comic, 0);
    // The comic is moved into the save, so it is not used after this line.
    Cli::saveNewDocument(std::move(comic), request.output);
    return Cli::kSuccess;
}

// The help text repeats the limits coded above (1000 pages and the default gutter), so it must
// change with them.
const Cli::CliCommandRegistration registration{Cli::CliCommand{
    QStringLiteral("new"),
    QStringLiteral("OUT.comicdoc [--page-type NAME | --size W,H] [--landscape | --portrait] [--pages N]\n"
                   "       [--template FILE | --grid ROWSxCOLS [--gutter G]] [--stylesheet NAME]"),
    QStringLiteral("make a new comic document"),
    QStringLiteral("Makes OUT.comicdoc: a comic on the named paper format (default \"US Letter\", with\n"
                   "its margins and its own orientation) or on a custom paper W x H points without\n"
                   "margins, with N pages (default 1, at most 1000) that are empty, laid out by the\n"
                   "page template FILE (.comictpl), or a grid of equal panels a gutter apart (default\n"
                   "15). The stylesheet is a name as the quick-comic dialog lists it (\"Default\",\n"
                   "\"Built-in: NAME\", your own), a plain NAME when only one has it, or a .comicstl\n"
                   "file. An existing OUT is replaced only once the new document is complete."),
    {
        Cli::pageTypeOption(),
        {kSize, QStringLiteral("W,H"), QStringLiteral("a custom paper size in points, without margins")},
        Cli::landscapeOption(),
        Cli::portraitOption(),
        {kPages, QStringLiteral("N"), QStringLiteral("how many pages, 1 to 1000 (default 1)")},
        {kTemplate, QStringLiteral("FILE"), QStringLiteral("lay every page out by this .comictpl template")},
        {kGrid, QStringLiteral("ROWSxCOLS"), QStringLiteral("lay every page out as a grid of equal panels")},
        {kGutter, QStringLiteral("G"), QStringLiteral("the grid's gap between panels and edges (default 15)")},
        Cli::stylesheetOption(),
    },
    1,
    1,
    makeNewComic,
}};

} // namespace
