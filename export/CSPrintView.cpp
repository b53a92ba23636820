/*
 * Prints or writes comic pages to a paged device. CSPrintView holds the comic at the output or
 * screen dpi for its whole life. For each sheet, drawPage fits the paper into the sheet and works
 * out the device's resolution on the paper. It then caps that resolution and lowers it to fit the
 * pixel budget, renders the page in printing mode and draws it scaled. printPages walks the sheets
 * in order or reversed and records a failed page, device failure or cancellation. writePdfFile
 * runs a view into a QPdfWriter over an AtomicFileWriter and commits the file only on success.
 * PrintSettings derives orientation, duplex and page size from the paper.
 */
#include "CSPrintView.h"

#include "AtomicFileWriter.h"
#include "CAGGraphics.h"
#include "CGraphicsInterface.h"
#include "CSComic.h"
#include "ExportProgress.h"
#include "OutputDPIGuard.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "Resources.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// Device units per inch in the PDF: a sheet 612 points wide is 10200 units wide.
constexpr int kPdfDotsPerInch = 1200;

// Printing mode on while one page is drawn, as it was afterwards.
class PrintingMode
{
public:
    // Restores the earlier value rather than switching printing off, so an outer printing mode
    // stays on.
    PrintingMode() : m_was(IsPrinting()) { SetPrinting(true); }
    ~PrintingMode() { SetPrinting(m_was); }
    PrintingMode(const PrintingMode&) = delete;
    PrintingMode& operator=(const PrintingMode&) = delete;

private:
    bool m_was;
};

} // namespace

CSPrintView::CSPrintView(CSComic& comic, bool output)
    : m_comic(comic),
      m_paper(comic.orientedSize()),
      m_output(output),
      m_outputDPI(std::make_unique<OutputDPIGuard>(comic, output ? kOutputDPI : kScreenDPI)),
      m_renderer(std::make_unique<PageRenderer>(comic))
{
    // The body runs after every member is built, so the stylesheet change is signalled with the
    // output dpi already in place.
    if (output)
        comic.stylesheetChanged();
}

// Defined here, where OutputDPIGuard and PageRenderer are complete, because unique_ptr must delete
// them.
CSPrintView::~CSPrintView() = default;

// Returns 0 for a non-finite or non-positive resolution. Otherwise output halves a resolution
// above kHalvingAbove, then caps it. The result rounds to at least 1, so 0.4 gives 1.
int CSPrintView::drawingResolution(double deviceDotsPerInch, bool output, bool preview)
{
    if (!std::isfinite(deviceDotsPerInch) || deviceDotsPerInch <= 0.0)
        return 0;
    double dpi = deviceDotsPerInch;
    if (output && dpi > kHalvingAbove)
        dpi /= 2.0;
    dpi = std::min(dpi, double(preview ? kPreviewDotsPerInch : kMaxDotsPerInch));
    return std::max(1, int(std::lround(dpi)));
}

int CSPrintView::fittingResolution(Size paper, int dotsPerInch)
{
    const double budget = std::min(PageRenderer::kMaxPixels, double(CAGGraphics::kMaxPixels));
    const auto pixels = [paper](int dpi) {
        const double width = std::floor(double(paper.width) * dpi / 72.0);
        const double height = std::floor(double(paper.height) * dpi / 72.0);
        // HUGE_VAL makes an over-long side exceed any budget.
        if (width > CAGGraphics::kMaxSide || height > CAGGraphics::kMaxSide)
            return HUGE_VAL;
        return width * height;
    };
    // Bad input, or a resolution that already fits, comes back unchanged.
    if (dotsPerInch < 1 || paper.width <= 0.0f || paper.height <= 0.0f || pixels(dotsPerInch) <= budget)
        return dotsPerInch;
    const int floorDPI = std::min(dotsPerInch, int(kScreenDPI));
    const double longest = std::max(paper.width, paper.height);
    // Solves (w·dpi/72)(h·dpi/72) = budget for dpi, then caps it by the longest side and the
    // request.
    double start = 72.0 * std::sqrt(budget / (double(paper.width) * double(paper.height)));
    start = std::min({start, 72.0 * CAGGraphics::kMaxSide / longest, double(dotsPerInch)});
    int dpi = int(std::floor(start));
    // The loop never goes below the smaller of the request and the screen dpi, even if that size
    // is still over budget.
    while (dpi > floorDPI && pixels(dpi) > budget)
        --dpi;
    return std::max(dpi, floorDPI);
}

QRectF CSPrintView::fittedRect(Size paper, const QRectF& target)
{
    if (paper.width <= 0.0f || paper.height <= 0.0f || target.isEmpty())
        return QRectF();
    // A 612 x 792 page in a 1000 x 1000 target scales by 1000/792: 772.7 x 1000, with its left
    // edge at 113.6.
    const double scale = std::min(target.width() / paper.width, target.height() / paper.height);
    const QSizeF size(paper.width * scale, paper.height * scale);
    return QRectF(target.center() - QPointF(size.width() / 2.0, size.height() / 2.0), size);
}

bool CSPrintView::drawPage(int index, QPainter& painter, const QRectF& target)
{
    const QRectF placed = fittedRect(m_paper, target);
    if (placed.isEmpty())
        return false;
    // The device's resolution as it falls on the paper, which the fit may
    // have shrunk or grown: target is in device pixels.
    const double onPaper = placed.width() / double(m_paper.width) * 72.0;
    // A placed width of 10200 for 612 points gives 1200 dpi on the paper.
    const int dpi = fittingResolution(m_paper, drawingResolution(onPaper, m_output, m_preview));
    if (dpi < 1)
        return false;
    RefPtr<PAImage> page;
    {
        // Printing mode is scoped to rendering only; painting runs with the earlier flag.
        const PrintingMode printing;
        page = m_renderer->renderPage(index, float(dpi), true, m_output ? kOutputDPI : kScreenDPI);
    }
    if (!page)
        return false;
    // save and restore keep the smoothing hint from carrying over to later sheets.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placed, page->image());
    painter.restore();
    return true;
}

bool CSPrintView::printPages(QPagedPaintDevice& device, int from, int to, ExportProgress* progress)
{
    from = std::max(from, 1);
    to = std::min(to, m_comic.pageCount());
    m_failedPage = 0;
    m_cancelled = false;
    m_deviceFailed = false;
    // An empty range fails without touching the device or naming a page.
    if (from > to)
        return false;
    QPainter painter;
    if (!painter.begin(&device)) {
        m_failedPage = from;
        m_deviceFailed = true;
        return false;
    }
    if (progress)
        progress->start(localizedString(u"exporting comic"_key), to - from + 1);
    const QRectF sheet(0, 0, device.width(), device.height());
    bool printed = true;
    for (int sheetIndex = 0; printed && sheetIndex <= to - from; ++sheetIndex) {
        // With from 3 and to 5, the last-page-first order prints 5, 4, 3.
        const int number = m_lastPageFirst ? to - sheetIndex : from + sheetIndex;
        if (progress) {
            progress->advance(sheetIndex + 1);
            if (progress->cancelRequested()) {
                m_cancelled = true;
                printed = false;
                break;
            }
        }
        // begin already gives the first sheet, so only the later sheets need newPage.
        if (sheetIndex > 0 && !device.newPage()) {
            m_failedPage = number;
            m_deviceFailed = true;
            printed = false;
        } else if (!drawPage(number - 1, painter, sheet)) {
            m_failedPage = number;
            printed = false;
        }
    }
    if (progress)
        progress->close();
    // end always runs, but its failure only counts when everything else succeeded, so an earlier
    // failure stays the one reported.
    if (!painter.end() && printed) {
        m_deviceFailed = true;
        printed = false;
    }
    return printed;
}

PdfFileResult writePdfFile(CSComic& comic, const QString& path, int from, int to, bool output,
                           ExportProgress* progress, bool lastPageFirst, const QString& title)
{
    PdfFileResult result;
    AtomicFileWriter file(path);
    if (!file.open()) {
        result.errorString = file.errorString();
        return result;
    }
    {
        QPdfWriter writer(file.device());
        writer.setResolution(kPdfDotsPerInch);
        writer.setPageLayout(PrintSettings::forComic(comic).pageLayout());
        writer.setCreator(QStringLiteral("Panelora"));
        writer.setTitle(title);
        CSPrintView view(comic, output);
        view.setLastPageFirst(lastPageFirst);
        if (!view.printPages(writer, from, to, progress)) {
            // A sheet the file would not take is the disk's failure, not the page's.
            result.failedPage = view.deviceFailed() ? 0 : view.failedPage();
            result.cancelled = view.wasCancelled();
            file.cancel();
            // The file's error is reported only when neither a page nor cancellation explains the
            // failure.
            if (result.failedPage == 0 && !result.cancelled)
                result.errorString = file.errorString();
            return result;
        }
    }
    if (!file.commit()) {
        result.errorString = file.errorString();
        return result;
    }
    result.written = true;
    return result;
}

PrintSettings PrintSettings::forComic(const CSComic& comic)
{
    PrintSettings settings;
    const Size paper = comic.orientedSize();
    // A square page counts as portrait. A 792 x 612 paper becomes landscape with short-side duplex
    // and a 612 x 792 page size.
    const bool portrait = paper.height >= paper.width;
    settings.orientation = portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    settings.duplex = portrait ? Duplex::LongSide : Duplex::ShortSide;
    const QSizeF upright(std::min(paper.width, paper.height), std::max(paper.width, paper.height));
    // FuzzyMatch lets a size close to a standard paper size take that standard size.
    settings.pageSize = QPageSize(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    return settings;
}

QPageLayout PrintSettings::pageLayout() const
{
    // Zero margins make the printable sheet the whole page.
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}
