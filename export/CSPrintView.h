#pragma once

#include "Geometry.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>

class CSComic;
class ExportProgress;
class OutputDPIGuard;
class PageRenderer;
class QPagedPaintDevice;
class QPainter;

// Prints the pages of a comic, one per sheet, into any paged device (a
// printer in the program, a PDF writer on the command line).
//
// Each page is drawn by the page renderer at a resolution bounded by the
// device's and by kMaxDotsPerInch, then put onto the sheet with one scale
// for both directions, centred: a sheet of another shape than the paper
// leaves margins rather than distorting the page.
class CSPrintView
{
public:
    static constexpr int kMaxDotsPerInch = 300;
    static constexpr int kPreviewDotsPerInch = 150;
    // Printing for output draws at half the device's resolution above this.
    static constexpr int kHalvingAbove = 150;
    // "OutputDPI" while printing for output, and for screen quality.
    static constexpr std::int32_t kOutputDPI = 300;
    static constexpr std::int32_t kScreenDPI = 72;

    // output: print at full quality (not a preview, not screen quality):
    // "OutputDPI" is kOutputDPI while the view lives and pictures prepare
    // their output form; otherwise kScreenDPI, so they print from their
    // screen form. The value found is put back when the view goes.
    CSPrintView(CSComic& comic, bool output);
    ~CSPrintView();
    CSPrintView(const CSPrintView&) = delete;
    CSPrintView& operator=(const CSPrintView&) = delete;

    // Previews draw at most kPreviewDotsPerInch.
    void setPreview(bool preview) { m_preview = preview; }
    // The last page of the range on the first sheet, for printers that stack
    // sheets face up.
    void setLastPageFirst(bool lastFirst) { m_lastPageFirst = lastFirst; }
    bool isOutput() const { return m_output; }
    Size paperSize() const { return m_paper; }

    // The resolution the page is drawn at for a device resolution (dots per
    // inch of the paper as it lands on the sheet).
    static int drawingResolution(double deviceDotsPerInch, bool output, bool preview = false);
    // dotsPerInch, or lower where the paper at that resolution would be more
    // pixels than a page can be drawn into: a poster prints at the highest
    // resolution that fits, though never below kScreenDPI for a resolution
    // that was at least that (such a page is refused as before).
    static int fittingResolution(Size paper, int dotsPerInch);
    // The paper scaled uniformly into target, centred.
    static QRectF fittedRect(Size paper, const QRectF& target);

    // Draws page index (from 0) into target, in device pixels; false when
    // the page cannot be drawn, so the job must be abandoned.
    bool drawPage(int index, QPainter& painter, const QRectF& target);

    // Prints the pages from..to (from 1, inclusive) onto the device, one per
    // sheet, the whole sheet as target; false as soon as one cannot be drawn
    // or the progress, when given, asks to stop.
    bool printPages(QPagedPaintDevice& device, int from, int to, ExportProgress* progress = nullptr);
    // The page printPages stopped at, or 0: it could not be drawn, or the
    // device would not take it (deviceFailed).
    int failedPage() const { return m_failedPage; }
    // The device refused to begin, to start a sheet or to finish: a printer
    // gone, a disk full, rather than a page too large to draw.
    bool deviceFailed() const { return m_deviceFailed; }
    bool wasCancelled() const { return m_cancelled; }

private:
    CSComic& m_comic;
    Size m_paper;
    bool m_output;
    bool m_preview = false;
    bool m_lastPageFirst = false;
    int m_failedPage = 0;
    bool m_cancelled = false;
    bool m_deviceFailed = false;
    std::unique_ptr<OutputDPIGuard> m_outputDPI;
    std::unique_ptr<PageRenderer> m_renderer;
};

// Prints the pages from..to (from 1) as a PDF file of the comic's paper at
// 1200 dpi, what the print dialog's "Print to File (PDF)" makes. The file is
// replaced only when every page was drawn.
struct PdfFileResult
{
    bool written = false;
    bool cancelled = false;
    int failedPage = 0;   // the page that could not be drawn, or 0
    QString errorString;  // why the file could not be written, or empty
};
// title goes into the file's information, where viewers show it.
PdfFileResult writePdfFile(CSComic& comic, const QString& path, int from, int to, bool output,
                           ExportProgress* progress = nullptr, bool lastPageFirst = false,
                           const QString& title = QString());

// The settings a print job is prepared with for a comic.
struct PrintSettings
{
    enum class Duplex { LongSide, ShortSide };

    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    Duplex duplex = Duplex::LongSide;
    // The paper in points, as a portrait size (a standard one when it is one).
    QPageSize pageSize;

    static PrintSettings forComic(const CSComic& comic);
    // A layout of the page size and orientation without margins.
    QPageLayout pageLayout() const;
};
