/*
 * Runs the export command. The format comes from --format or from OUT's extension, and options
 * that belong to other formats are refused. Only then is the comic opened and handed to the
 * matching exporter or, for PDF, to writePdfFile. Each run sets up a TerminalProgress and an
 * InterruptGuard, so SIGINT or SIGTERM raises a flag that the export polls through
 * cancelRequested. A false result becomes a Cli::DataError chosen by the exporter's outcome;
 * success prints the files written to stdout.
 */
#include "CliCommand.h"
#include "ComicFiles.h"

#include "CEmail_Exporter.h"
#include "CHTML_Exporter.h"
#include "CImageFile_Exporter.h"
#include "CMovie_Exporter.h"
#include "CSComic.h"
#include "CSPrintView.h"
#include "ExportProgress.h"
#include "PageRenderer.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>

#include <unistd.h>

namespace {

using Outcome = CImageFile_Exporter::Outcome;

// Set by the signal handler and read by cancelRequested. A volatile sig_atomic_t is the object
// type a handler may portably assign to.
volatile std::sig_atomic_t interrupted = 0;

// The handler only raises the flag; the export sees it the next time it asks cancelRequested.
void noteInterrupt(int) { interrupted = 1; }

// While an export runs, Ctrl-C (or a polite kill) stops it after the page
// being written, so that it can remove what it wrote instead of leaving half
// a folder behind.
class InterruptGuard
{
public:
    InterruptGuard()
    {
        // Cleared first, so an interrupt caught during an earlier export does not cancel this one.
        interrupted = 0;
        struct sigaction action = {};
        action.sa_handler = noteInterrupt;
        sigemptyset(&action.sa_mask);
        // The previous actions are kept in the members so the destructor can put them back.
        sigaction(SIGINT, &action, &m_oldInterrupt);
        sigaction(SIGTERM, &action, &m_oldTerminate);
    }
    ~InterruptGuard()
    {
        // Restored on every exit from the guard's scope, an exception included, so Ctrl-C after
        // the export acts as it did before.
        sigaction(SIGINT, &m_oldInterrupt, nullptr);
        sigaction(SIGTERM, &m_oldTerminate, nullptr);
    }
    // Copying is refused, since each copy would reinstate the same saved actions on destruction.
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction m_oldInterrupt = {};
    struct sigaction m_oldTerminate = {};
};

// A line per page on stderr for a person watching; nothing when stderr goes
// to a file or a pipe.
class TerminalProgress : public ExportProgress
{
public:
    // firstPage: the page number of step 1, asked when the export starts.
    explicit TerminalProgress(std::function<int()> firstPage)
        : m_firstPage(std::move(firstPage)), m_shown(::isatty(STDERR_FILENO) == 1)
    {
    }

    // Only the step count is kept, for the "of N" in each line.
    void start(const QString&, int steps) override { m_steps = steps; }
    void advance(int step) override
    {
        // The page shown is firstPage() + step - 1: with a first page of 3, step 1 reports page 3
        // and step 2 reports page 4. firstPage is asked again on every call.
        if (m_shown)
            Cli::printError(QStringLiteral("exporting page %1 (%2 of %3)\n")
                                .arg(m_firstPage() + step - 1)
                                .arg(step)
                                .arg(m_steps));
    }
    // Reads the flag that InterruptGuard clears and noteInterrupt sets.
    bool cancelRequested() const override { return interrupted != 0; }
    void close() override { std::fflush(stderr); }

private:
    std::function<int()> m_firstPage;
    // Fixed at construction: isatty on stderr decides once whether any line is printed.
    const bool m_shown;
    int m_steps = 0;
};

// --- Formats ----------------------------------------------------------------

enum class Format { Images, Html, Movie, Pdf, Email };

// One row of formats(): the enum value, the name --format takes, and the option names
// refuseForeignOptions lets through.
struct FormatInfo
{
    Format format;
    const char* name;
    QStringList options; // the options that apply to it
};

const QList<FormatInfo>& formats()
{
    // Built once, on first call. Each Format value has exactly one row, and the rows are tried in
    // this order when --format is matched.
    static const QList<FormatInfo> list{
        {Format::Images, "images", {"dpi", "pages", "quality"}},
        {Format::Html, "html", {"theme", "quality"}},
        {Format::Movie, "movie", {"seconds", "quality"}},
        {Format::Pdf, "pdf", {"pages", "screen-quality"}},
        {Format::Email, "email", {"subject", "quality"}},
    };
    return list;
}

const FormatInfo& infoOf(Format format)
{
    for (const FormatInfo& info : formats())
        if (info.format == format)
            return info;
    // Not reached for the five Format values, since each has a row; otherwise the first row is
    // returned.
    return formats().front();
}

// The format OUT's extension names, if any.
std::optional<Format> formatOfExtension(const QString& out)
{
    // Lower-cased, so "OUT.PDF" and "out.pdf" choose the same format. A name with no suffix gives
    // nullopt.
    const QString extension = QFileInfo(out).suffix().toLower();
    if (CImageFile_Exporter::isExportableExtension(extension))
        return Format::Images;
    if (extension == QLatin1String("html") || extension == QLatin1String("htm"))
        return Format::Html;
    if (extension == QLatin1String("avi"))
        return Format::Movie;
    if (extension == QLatin1String("pdf"))
        return Format::Pdf;
    if (extension == QLatin1String("eml"))
        return Format::Email;
    return std::nullopt;
}

Format chosenFormat(const Cli::Arguments& arguments, const QString& out)
{
    const std::optional<Format> byExtension = formatOfExtension(out);
    // Without --format the extension alone decides, and a name whose extension is not recognised
    // is a usage error.
    if (!arguments.has(QStringLiteral("format"))) {
        if (!byExtension)
            throw Cli::UsageError{
                QStringLiteral("cannot export to \"%1\": the name must end in .bmp, .jpg, .jpeg, .gif, .tif, .tiff or "
                               ".png (pictures), .html or .htm (a site), .avi (a movie), .pdf or .eml (a message), "
                               "or --format must say which")
                    .arg(out)};
        return *byExtension;
    }
    const QString name = arguments.value(QStringLiteral("format"));
    for (const FormatInfo& info : formats()) {
        if (name != QLatin1String(info.name))
            continue;
        // An extension of another format is refused, but one that names no format is accepted:
        // "--format pdf" with "out.bin" passes.
        if (byExtension && *byExtension != info.format)
            throw Cli::UsageError{QStringLiteral("\"%1\" is a name for --format %2, not --format %3")
                                      .arg(out, QLatin1String(infoOf(*byExtension).name), name)};
        return info.format;
    }
    // Reached only when the name matches no row.
    throw Cli::UsageError{
        QStringLiteral("\"--format\" is one of images, html, movie, pdf or email, not \"%1\"").arg(name)};
}

void refuseForeignOptions(const Cli::Arguments& arguments, Format format)
{
    // Every option that belongs to any format; an option outside this list is not checked here.
    static const QStringList all{"dpi", "pages", "quality", "theme", "seconds", "screen-quality", "subject"};
    const FormatInfo& info = infoOf(format);
    for (const QString& option : all) {
        // For example, --dpi with an .avi name throws, because the movie row lists only seconds
        // and quality.
        if (arguments.has(option) && !info.options.contains(option))
            throw Cli::UsageError{QStringLiteral("\"--%1\" does not apply to --format %2")
                                      .arg(option, QLatin1String(info.name))};
    }
}

// "FROM-TO" or a single page "N", page numbers from 1.
std::pair<int, int> readPageRange(const QString& text)
{
    // At most nine digits per number, so toInt cannot overflow an int. Spaces around the numbers
    // and the dash are allowed, as in " 2 - 5 ".
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,9})\\s*(?:-\\s*(\\d{1,9})\\s*)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // A text that does not match gives from 0, which the check below turns into a usage error.
    const int from = match.hasMatch() ? match.captured(1).toInt() : 0;
    // A single number N gives the range N-N. "3-1" is returned as 3 and 1, not reordered.
    const int to = match.hasCaptured(2) ? match.captured(2).toInt() : from;
    // Rejects page 0 as well as text that does not match, for example "0-4".
    if (from < 1 || to < 1)
        throw Cli::UsageError{
            QStringLiteral("\"--pages\" needs page numbers from 1 as FROM-TO or N, not \"%1\"").arg(text)};
    return {from, to};
}

int qualityOf(const Cli::Arguments& arguments)
{
    // The default and bounds are the image exporter's slider constants, shared by every format
    // that takes --quality.
    return arguments.intValue(QStringLiteral("quality"), CImageFile_Exporter::kDefaultQualitySlider,
                              CImageFile_Exporter::kMinQualitySlider, CImageFile_Exporter::kMaxQualitySlider);
}

// Runs an export with the terminal's progress and Ctrl-C.
bool runExport(CExporter& exporter, CSComic& comic, const QString& comicPath)
{
    // The lambda asks the exporter for its first page while the export runs, after the caller's
    // setChoices has given it the range.
    TerminalProgress progress([&exporter] { return exporter.firstPage(); });
    exporter.setProgress(&progress);
    // Constructed after setProgress and destroyed on return or throw, so the handlers are changed
    // only while exportComic runs.
    InterruptGuard guard;
    // The comic file's name without its last suffix is passed as the export's name:
    // "Harbour.v2.comicdoc" gives "Harbour.v2".
    return exporter.exportComic(comic, QFileInfo(comicPath).completeBaseName());
}

void printFiles(const QStringList& files)
{
    for (const QString& file : files)
        Cli::printOut(file + QLatin1Char('\n'));
}

Cli::DataError pageFailure(const QString& comicPath, int page, int dpi)
{
    return {comicPath,
            QStringLiteral("page %1 is too large to render at %2 dpi; nothing was kept").arg(page).arg(dpi)};
}

// A page the picture type cannot hold is told apart from one too large to draw.
Cli::DataError pageTooLargeFor(const CSComic& comic, const QString& comicPath, int page, int dpi,
                               const QString& extension)
{
    const int maxSide = PageRenderer::maxSideForExtension(extension);
    // The picture type's limit is blamed only when the page fits at this dpi without a cap but not
    // within maxSide. A page that fails even without a cap, or that fits within maxSide, gets the
    // plain too-large message.
    if (PageRenderer::fitAt(comic, float(dpi)) != PageRenderer::Fit::Fits
        || PageRenderer::fitAt(comic, float(dpi), maxSide) == PageRenderer::Fit::Fits)
        return pageFailure(comicPath, page, dpi);
    return {comicPath, QStringLiteral("page %1 is larger at %2 dpi than a .%3 picture may be (%4 pixels a side); "
                                      "nothing was written")
                           .arg(page)
                           .arg(dpi)
                           .arg(extension.toLower())
                           .arg(maxSide)};
}

Cli::DataError interruptedFailure(const QString& comicPath)
{
    return {comicPath, QStringLiteral("interrupted; nothing was kept")};
}

// "cannot be written: No space left on device; nothing was kept".
QString notWritten(const QString& reason)
{
    // An empty reason leaves out the colon, giving "cannot be written; nothing was kept".
    return reason.isEmpty() ? QStringLiteral("cannot be written; nothing was kept")
                            : QStringLiteral("cannot be written: %1; nothing was kept").arg(reason);
}

QString folderNotCreated(const QString& reason)
{
    return reason.isEmpty() ? QStringLiteral("the folder cannot be created")
                            : QStringLiteral("the folder cannot be created: %1").arg(reason);
}

// --- Pictures -----------------------------------------------------------------

Cli::DataError failureOf(const CImageFile_Exporter& exporter, const QString& comicPath)
{
    // Each error names the file at fault: the comic for page and cancel failures, the exporter's
    // failed path for folder and write failures.
    switch (exporter.outcome()) {
    case Outcome::NoPages:
        return {comicPath, QStringLiteral("the comic has no pages")};
    case Outcome::DestinationExists:
        return {exporter.failedPath(), QStringLiteral("already exists; nothing was written")};
    case Outcome::FolderNotCreated:
        return {exporter.failedPath(), folderNotCreated(exporter.failedReason())};
    case Outcome::PageTooSmall:
        // The dpi shown is the one in the choices, that is, --dpi or its default.
        return {comicPath, QStringLiteral("page %1 is less than one pixel wide or high at %2 dpi; nothing was written")
                               .arg(exporter.failedPage())
                               .arg(exporter.choices().dotsPerInch)};
    case Outcome::PageNotRendered:
        // The chosen file's suffix is passed, so maxSide is looked up for that picture type.
        return pageTooLargeFor(*exporter.comic(), comicPath, exporter.failedPage(), exporter.choices().dotsPerInch,
                               QFileInfo(exporter.choices().chosenFile).suffix());
    case Outcome::FileNotWritten:
        return {exporter.failedPath(), notWritten(exporter.failedReason())};
    case Outcome::Cancelled:
        return interruptedFailure(comicPath);
    // UnsupportedType and Written fall through to the generic message after the switch.
    case Outcome::UnsupportedType:
    case Outcome::Written:
        break;
    }
    return {comicPath, QStringLiteral("the export failed")};
}

int exportPictures(const Cli::Arguments& arguments, const QString& comicPath, const QString& out)
{
    CImageFile_Exporter::Choices choices;
    choices.chosenFile = out;
    // Checked again here because "--format images" is accepted with a name whose extension names
    // no format.
    if (!CImageFile_Exporter::isExportableExtension(QFileInfo(out).suffix()))
        throw Cli::UsageError{
            QStringLiteral("cannot export pictures to \"%1\": the name must end in .bmp, .jpg, .jpeg, .gif, .tif, "
                           ".tiff or .png")
                .arg(out)};
    // A name from which no folder can be derived is refused before the comic is read.
    if (CImageFile_Exporter::folderForChosenFile(out).isEmpty())
        throw Cli::UsageError{QStringLiteral("\"%1\" names no folder to export into").arg(out)};
    choices.dotsPerInch =
        arguments.intValue(QStringLiteral("dpi"), CImageFile_Exporter::kDefaultDotsPerInch, 1, 1200);
    // The slider is set for every picture type. The test below compares with "jpg"
    // case-insensitively, so out.JPG takes --quality quietly while out.jpeg gets the warning.
    choices.qualitySlider = qualityOf(arguments);
    // The pictures' JPEG quality is the one of ".jpg" files alone, as in the program.
    if (arguments.has(QStringLiteral("quality"))
        && QFileInfo(out).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0)
        Cli::warn(QStringLiteral("--quality applies to .jpg pictures only; ignored for %1").arg(out));
    if (arguments.has(QStringLiteral("pages"))) {
        const auto [from, to] = readPageRange(arguments.value(QStringLiteral("pages")));
        // A range turns allPages off, and the numbers go to the exporter as read, reversed ones
        // included.
        choices.allPages = false;
        choices.fromPage = from;
        choices.toPage = to;
    }

    // Opened only after every argument check, so usage errors never depend on reading the file.
    // Salvage is not requested, so a damaged document is refused.
    const Cli::ComicPointer comic = Cli::openComic(comicPath);
    CImageFile_Exporter exporter;
    exporter.setChoices(choices);
    // On false, failureOf maps the exporter's outcome to an error, which is thrown rather than
    // returned.
    if (!runExport(exporter, *comic, comicPath))
        throw failureOf(exporter, comicPath);
    // One path per line, in the order writtenFiles gives them.
    printFiles(exporter.writtenFiles());
    return Cli::kSuccess;
}

// --- The site ------------------------------------------------------------------

int exportSite(const Cli::Arguments& arguments, const QString& comicPath, const QString& out)
{
    using HtmlOutcome = CHTML_Exporter::Outcome;
    CHTML_Exporter::Choices choices;
    choices.chosenFile = out;
    // The site's folder is derived with the picture exporter's rule as well.
    if (CImageFile_Exporter::folderForChosenFile(out).isEmpty())
        throw Cli::UsageError{QStringLiteral("\"%1\" names no folder to export into").arg(out)};
    const QStringList themes = CHTML_Exporter::themeNames();
    // Without --theme, the first name themeNames returns is used. With none installed, value(0) is
    // an empty string, which contains() rejects, and the message says "(none installed)".
    choices.theme = arguments.value(QStringLiteral("theme"), themes.value(0));
    if (!themes.contains(choices.theme))
        throw Cli::UsageError{QStringLiteral("\"--theme\" is one of %1, not \"%2\"")
                                  .arg(themes.isEmpty() ? QStringLiteral("(none installed)") : themes.join(u", "),
                                       choices.theme)};
    choices.qualitySlider = qualityOf(arguments);

    const Cli::ComicPointer comic = Cli::openComic(comicPath);
    CHTML_Exporter exporter;
    exporter.setChoices(choices);
    // Success is checked first. A failure falls into the switch, where every case but Written
    // throws.
    if (runExport(exporter, *comic, comicPath)) {
        printFiles(exporter.writtenFiles());
        return Cli::kSuccess;
    }
    switch (exporter.outcome()) {
    case HtmlOutcome::NoPages:
        throw Cli::DataError{comicPath, QStringLiteral("the comic has no pages")};
    case HtmlOutcome::DestinationExists:
        throw Cli::DataError{exporter.failedPath(), QStringLiteral("already exists; nothing was written")};
    case HtmlOutcome::FolderNotCreated:
        throw Cli::DataError{exporter.failedPath(), folderNotCreated(exporter.failedReason())};
    case HtmlOutcome::ThemeNotCopied:
        throw Cli::DataError{exporter.failedPath(), QStringLiteral("the theme cannot be copied; nothing was kept")};
    case HtmlOutcome::PageNotRendered:
        // The site's pages are JPEG, so the size check uses the jpg limit at the site's fixed dpi.
        throw pageTooLargeFor(*exporter.comic(), comicPath, exporter.failedPage(), CHTML_Exporter::kDotsPerInch,
                              QStringLiteral("jpg"));
    case HtmlOutcome::FileNotWritten:
        throw Cli::DataError{exporter.failedPath(), notWritten(exporter.failedReason())};
    case HtmlOutcome::Cancelled:
        throw interruptedFailure(comicPath);
    case HtmlOutcome::Written:
        break;
    }
    // Reached only for Written, after runExport has reported failure.
    throw Cli::DataError{comicPath, QStringLiteral("the export failed")};
}

// --- The movie ------------------------------------------------------------------

int exportMovie(const Cli::Arguments& arguments, const QString& comicPath, const QString& out)
{
    using MovieOutcome = CMovie_Exporter::Outcome;
    CMovie_Exporter::Choices choices;
    choices.chosenFile = out;
    // Seconds per page, within the movie exporter's bounds.
    choices.secondsPerPage = arguments.intValue(QStringLiteral("seconds"), CMovie_Exporter::kDefaultSeconds,
                                                CMovie_Exporter::kMinSeconds, CMovie_Exporter::kMaxSeconds);
    choices.qualitySlider = qualityOf(arguments);

    const Cli::ComicPointer comic = Cli::openComic(comicPath);
    CMovie_Exporter exporter;
    exporter.setChoices(choices);
    if (runExport(exporter, *comic, comicPath)) {
        // A movie is one file, so OUT itself is printed.
        printFiles({out});
        return Cli::kSuccess;
    }
    switch (exporter.outcome()) {
    case MovieOutcome::NoPages:
        throw Cli::DataError{comicPath, QStringLiteral("the comic has no pages")};
    // The whole comic is at fault here, not one page, so no page number is given.
    case MovieOutcome::FrameTooLarge:
        throw Cli::DataError{comicPath, QStringLiteral("the pages are larger than a movie frame may be (%1 "
                                                       "pixels a side); nothing was written")
                                            .arg(CMovie_Exporter::kMaxFrameSide)};
    case MovieOutcome::PageNotRendered:
        // No picture-type check here: a page that cannot be drawn gets the plain too-large message
        // at the movie's dpi.
        throw pageFailure(comicPath, exporter.failedPage(), CMovie_Exporter::kDotsPerInch);
    case MovieOutcome::MovieTooLarge:
        // Names OUT, the file that would have grown too large; failedPage is the page at which the
        // limit was passed.
        throw Cli::DataError{out, QStringLiteral("the movie would pass 1 GiB at page %1; nothing was kept")
                                      .arg(exporter.failedPage())};
    case MovieOutcome::FileNotWritten:
        throw Cli::DataError{exporter.failedPath(), notWritten(exporter.failedReason())};
    case MovieOutcome::Cancelled:
        throw interruptedFailure(comicPath);
    case MovieOutcome::Written:
        break;
    }
    throw Cli::DataError{comicPath, QStringLiteral("the export failed")};
}

// --- PDF --------------------------------------------------------------------------

int exportPdf(const Cli::Arguments& arguments, const QString& comicPath, const QString& out)
{
    int from = 1;
    // Without --pages the range runs from 1 to the largest int, that is, to the end.
    int to = std::numeric_limits<int>::max();
    if (arguments.has(QStringLiteral("pages"))) {
        std::tie(from, to) = readPageRange(arguments.value(QStringLiteral("pages")));
        // A reversed range collapses to its first page: "3-1" becomes 3-3.
        to = std::max(to, from);
    }
    // --screen-quality is a flag; its presence turns output off.
    const bool output = !arguments.has(QStringLiteral("screen-quality"));

    const Cli::ComicPointer comic = Cli::openComic(comicPath);
    // Checked before clamping, since min with a count of 0 would make from 0.
    if (comic->pageCount() < 1)
        throw Cli::DataError{comicPath, QStringLiteral("the comic has no pages")};
    // Only from is pulled into the comic; to stays as given. With three pages, "2-99" gives from 2
    // and to 99, and "9" gives from 3 and to 9.
    from = std::min(from, comic->pageCount());
    // from is captured by value after clamping, so the page numbers shown start at the clamped
    // page.
    TerminalProgress progress([from] { return from; });
    PdfFileResult result;
    {
        // Scoped to the write alone, so the old handlers are back before any error below is
        // thrown.
        InterruptGuard guard;
        result = writePdfFile(*comic, out, from, to, output, &progress, false, QFileInfo(comicPath).completeBaseName());
    }
    if (result.written) {
        printFiles({out});
        return Cli::kSuccess;
    }
    // Tested in this order: interruption, then a page that could not be drawn, then a write
    // failure on OUT with its reason.
    if (result.cancelled)
        throw interruptedFailure(comicPath);
    if (result.failedPage > 0)
        throw Cli::DataError{comicPath,
                             QStringLiteral("page %1 cannot be drawn; nothing was kept").arg(result.failedPage)};
    throw Cli::DataError{out, notWritten(result.errorString)};
}

// --- E-mail --------------------------------------------------------------------------

int exportMessage(const Cli::Arguments& arguments, const QString& comicPath, const QString& out)
{
    using EmailOutcome = CEmail_Exporter::Outcome;
    CEmail_Exporter::Choices choices;
    // The message is written to a file, so no mail program is involved.
    choices.route = CEmail_Exporter::Route::MessageFile;
    choices.messageFile = out;
    // The default subject is the comic file's name without its last suffix.
    choices.subject = arguments.value(QStringLiteral("subject"), QFileInfo(comicPath).completeBaseName());
    choices.qualitySlider = qualityOf(arguments);

    const Cli::ComicPointer comic = Cli::openComic(comicPath);
    CEmail_Exporter exporter;
    exporter.setChoices(choices);
    if (runExport(exporter, *comic, comicPath)) {
        printFiles({out});
        return Cli::kSuccess;
    }
    switch (exporter.outcome()) {
    case EmailOutcome::NoPages:
        throw Cli::DataError{comicPath, QStringLiteral("the comic has no pages")};
    case EmailOutcome::FolderNotCreated:
        // The reason is appended only when the exporter gives one.
        throw Cli::DataError{exporter.failedPath(), exporter.failedReason().isEmpty()
                                                        ? QStringLiteral("no folder for the pages can be made there")
                                                        : QStringLiteral("no folder for the pages can be made there: %1")
                                                              .arg(exporter.failedReason())};
    case EmailOutcome::PageNotRendered:
        // The attached pages are JPEG, so their size is checked against the jpg limit at the
        // message's dpi.
        throw pageTooLargeFor(*exporter.comic(), comicPath, exporter.failedPage(), CEmail_Exporter::kDotsPerInch,
                              QStringLiteral("jpg"));
    case EmailOutcome::FileNotWritten:
        throw Cli::DataError{exporter.failedPath(), notWritten(exporter.failedReason())};
    case EmailOutcome::Cancelled:
        throw interruptedFailure(comicPath);
    case EmailOutcome::Written:
        break;
    }
    throw Cli::DataError{comicPath, QStringLiteral("the export failed")};
}

int exportComic(const Cli::Arguments& arguments)
{
    // Expects two positional arguments: FILE, then OUT.
    const QString comicPath = arguments.positional[0];
    const QString out = arguments.positional[1];
    // Format and options are checked before any file is touched.
    const Format format = chosenFormat(arguments, out);
    refuseForeignOptions(arguments, format);
    switch (format) {
    case Format::Images:
        return exportPictures(arguments, comicPath, out);
    case Format::Html:
        return exportSite(arguments, comicPath, out);
    case Format::Movie:
        return exportMovie(arguments, comicPath, out);
    case Format::Pdf:
        return exportPdf(arguments, comicPath, out);
    case Format::Email:
        return exportMessage(arguments, comicPath, out);
    }
    // Not reached for the five Format values; a value outside them is reported as a usage failure.
    return Cli::kUsageFailure;
}

// A namespace-scope object holding the command's name, usage line, summary, help text and options
// (name, value placeholder, description; an empty placeholder marks a flag such as
// screen-quality), with exportComic as the handler.
const Cli::CliCommandRegistration registration{Cli::CliCommand{
    QStringLiteral("export"),
    QStringLiteral("FILE OUT [--format images|html|movie|pdf|email] [OPTIONS]"),
    QStringLiteral("write a comic as picture files, a web site, a movie, a PDF or a message"),
    QStringLiteral(
        "Writes the comic FILE to OUT, drawn as the program exports. The format is --format\n"
        "or, without it, OUT's extension; an extension of another format is refused. The\n"
        "files written are listed on stdout; stderr shows each page when it is a terminal;\n"
        "Ctrl-C stops and keeps nothing.\n"
        "\n"
        "images  OUT.EXT (.bmp, .jpg, .jpeg, .gif, .tif, .tiff, .png): each page as\n"
        "        OUT/Page_<n>.EXT in a new folder OUT; --dpi, --pages, --quality (JPEG).\n"
        "        The range is kept inside the comic (2-99 of three pages writes 2 and 3;\n"
        "        3-1 writes 3). An existing OUT is refused and left untouched.\n"
        "html    OUT.html or .htm: a site in a new folder OUT (refused when anything is\n"
        "        there): Launcher.html, Comic.html of the theme, pages/Page_<n>.jpg at 72\n"
        "        dpi, pages/icon.png and pages.js; --theme, --quality.\n"
        "movie   OUT.avi: an AVI movie, one Motion-JPEG frame per page at 72 dpi shown for\n"
        "        --seconds each; --quality. An existing movie is replaced only on success.\n"
        "pdf     OUT.pdf: the pages as the program prints them to a PDF file, at most 300\n"
        "        dpi on the comic's paper; --pages, --screen-quality. Replaced only on\n"
        "        success.\n"
        "email   OUT.eml: a new message (opened as a draft by mail programs) with every\n"
        "        page attached as Page_<n>.jpg at 96 dpi; --subject, --quality. No mail\n"
        "        program is started. Replaced only on success."),
    {
        {QStringLiteral("format"), QStringLiteral("F"),
         QStringLiteral("images, html, movie, pdf or email (default: by OUT's extension)")},
        {QStringLiteral("dpi"), QStringLiteral("D"), QStringLiteral("images: dots per inch, 1 to 1200 (default 96)")},
        {QStringLiteral("pages"), QStringLiteral("FROM-TO"),
         QStringLiteral("images, pdf: the pages to write, from 1 (default all)")},
        {QStringLiteral("quality"), QStringLiteral("Q"),
         QStringLiteral("JPEG quality 2 to 10, times ten (default 8); images: .jpg only")},
        {QStringLiteral("theme"), QStringLiteral("NAME"),
         QStringLiteral("html: the theme, a folder of \"HTML Themes\" (default the first by name)")},
        {QStringLiteral("seconds"), QStringLiteral("S"),
         QStringLiteral("movie: seconds per page, 10 to 100 (default 10)")},
        {QStringLiteral("screen-quality"), QString(),
         QStringLiteral("pdf: pictures from their screen form, as the print dialog's check box")},
        {QStringLiteral("subject"), QStringLiteral("TEXT"), QStringLiteral("email: the subject (default FILE's name)")},
    },
    2,
    2,
    exportComic,
}};

} // namespace
