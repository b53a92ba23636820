/*
 * Prints a comic through Qt's printer classes in three ways: print shows the custom print dialog
 * on a shared high-resolution printer, printDirect uses a named or default printer without a
 * dialog, and printPreview runs Qt's preview window. Each path first calls prepare to give the
 * printer the comic's page layout and duplex, and then printPages. printPages clamps the page
 * range and either writes a PDF file through writePdfFile or draws the pages through CSPrintView,
 * and it turns failures into warnings through OutputHooks. The shared printer is a function-local
 * static, so its settings carry over from job to job within the process.
 */
#include "ComicPrinting.h"

#include "CCustomPrintDialog.h"
#include "CExportProgressWindow.h"
#include "CExporterDialog.h"
#include "OutputHooks.h"
#include "OutputMessages.h"
#include "Resources.h"
#include "ResourceNames.h"

#include "CSComic.h"
#include "CSPrintView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace ComicPrinting {

QPrinter& printer()
{
    // Built on the first call and then reused, so the dialog settings the user chose stay on it
    // for later jobs.
    static QPrinter thePrinter(QPrinter::HighResolution);
    return thePrinter;
}

void prepare(QPrinter& printer, const CSComic& comic)
{
    const PrintSettings settings = PrintSettings::forComic(comic);
    printer.setPageLayout(settings.pageLayout());
    // Full-page mode places the painting origin at the corner of the sheet rather than at the
    // printable area.
    printer.setFullPage(true);
    // Only LongSide picks long-edge duplex; every other duplex setting of the comic is sent as
    // short-edge.
    printer.setDuplex(settings.duplex == PrintSettings::Duplex::LongSide ? QPrinter::DuplexLongSide
                                                                         : QPrinter::DuplexShortSide);
}

bool printPages(QPrinter& printer, CSComic& comic, int from, int to, bool screenQuality, QWidget* parent)
{
    const int pageCount = comic.pageCount();
    // A comic without pages prints nothing and returns false with no message.
    if (pageCount <= 0)
        return false;
    // The range is forced into 1..pageCount with to never before from. For example, with 5 pages,
    // 0..99 becomes 1..5, and 7..3 becomes 5..5.
    from = std::clamp(from, 1, pageCount);
    to = std::clamp(to, from, pageCount);
    CExportProgressWindow progress(parent);
    // CSPrintView and writePdfFile receive the inverse of screen quality, so the screen-quality
    // setting turns this flag off.
    const bool output = !screenQuality;
    const bool lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;

    // A printer set to PDF output never paints: the file is written by writePdfFile at the
    // printer's output path, in the printer's page order, under its document name.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString path = printer.outputFileName();
        const PdfFileResult result = writePdfFile(comic, path, from, to, output, &progress, lastPageFirst, printer.docName());
        // A page that failed to draw takes precedence in the message; a cancel leaves no message;
        // any other unwritten file is reported with its path and reason.
        if (result.failedPage > 0)
            OutputHooks::showWarning(parent, localizedFormat(u"$PrintFailed"_key, result.failedPage));
        else if (!result.written && !result.cancelled)
            OutputHooks::showWarning(parent, OutputMessages::notWritten(path, result.errorString));
        return result.written;
    }

    CSPrintView view(comic, output);
    view.setLastPageFirst(lastPageFirst);
    if (view.printPages(printer, from, to, &progress))
        return true;
    // After a failed or cancelled run the printer job is aborted, so that Qt drops the pages that
    // were already spooled.
    printer.abort();
    // printerFailure returns an empty string after a cancel, so a cancelled job shows nothing.
    if (const QString message = printerFailure(view, printer.printerName()); !message.isEmpty())
        OutputHooks::showWarning(parent, message);
    return false;
}

QString printerFailure(const CSPrintView& view, const QString& printerName)
{
    // The checks run in a fixed order: a cancel wins over a device failure, and a device failure
    // wins over a failed page.
    if (view.wasCancelled())
        return QString();
    // A printer that will not start, take a sheet or the finished job.
    if (view.deviceFailed())
        return localizedFormat(u"$PrintNotSent"_key, printerName);
    if (view.failedPage() > 0)
        return localizedFormat(u"$PrintFailed"_key, view.failedPage());
    return QString();
}

bool print(CSComic& comic, const QString& documentName, QWidget* parent)
{
    QPrinter& thePrinter = printer();
    prepare(thePrinter, comic);
    thePrinter.setDocName(documentName);
    // Without a printer the dialog's print-to-file is the way to a PDF:
    // offer one named after the document. The printer outlives the job, so
    // after a print to file it still names the last document's PDF: keep
    // its folder, not its name, or another comic is offered that file.
    const QString lastFile = thePrinter.outputFileName();
    // A path is offered only when the printer already writes to a file or when no printer is
    // installed; otherwise the dialog opens on a real printer.
    if (!lastFile.isEmpty() || QPrinterInfo::availablePrinterNames().isEmpty()) {
        // The folder of the last file is kept and the name is replaced. For example, with a last
        // file of /tmp/Old.pdf and a document named New, the offer is /tmp/New.pdf.
        const QString folder = lastFile.isEmpty() ? CExporterDialog::defaultFolder() : QFileInfo(lastFile).absolutePath();
        thePrinter.setOutputFileName(QDir(folder).filePath(documentName + QStringLiteral(".pdf")));
    }
    CCustomPrintDialog dialog(&thePrinter, comic.pageCount(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Without a page-range choice in the dialog, every page from 1 to the page count is printed.
    int from = 1, to = comic.pageCount();
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        from = dialog.fromPage();
        to = dialog.toPage();
    }
    // Screen quality comes from a static of the print dialog class, not from this dialog object.
    return printPages(thePrinter, comic, from, to, CCustomPrintDialog::screenQuality(), parent);
}

bool printDirect(CSComic& comic, QWidget* parent, const QString& printerName, const QString& documentName)
{
    // An empty printer name means the system default printer.
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                    : QPrinterInfo::printerInfo(printerName);
    // A null QPrinterInfo means the named printer, or any default printer, was not found; the user
    // is told and nothing prints.
    if (info.isNull()) {
        OutputHooks::showWarning(parent, localizedString(u"$NoPrinter"_key));
        return false;
    }
    // A local QPrinter is used, so a direct print leaves the shared dialog printer and its
    // settings untouched.
    QPrinter thePrinter(info, QPrinter::HighResolution);
    prepare(thePrinter, comic);
    thePrinter.setDocName(documentName);
    return printPages(thePrinter, comic, 1, comic.pageCount(), CCustomPrintDialog::screenQuality(), parent);
}

void paintPreview(CSComic& comic, QPrinter& target)
{
    // The wait cursor is pushed and popped around the whole drawing; the printPages result is not
    // used.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Preview drawing passes false for the output flag and turns preview mode on for the view.
    CSPrintView view(comic, false);
    view.setPreview(true);
    view.printPages(target, 1, comic.pageCount());
    QApplication::restoreOverrideCursor();
}

void paintForPreviewDialog(CSComic& comic, QPrinter& target, QWidget* parent)
{
    const QPaintEngine* engine = target.paintEngine();
    // A picture-type paint engine is taken as the preview's own page drawing; any other engine is
    // treated as the preview's Print button sending a real job.
    if (engine && engine->type() == QPaintEngine::Picture) {
        paintPreview(comic, target);
        return;
    }
    // The preview's own Print button: a real job, at full quality.
    int from = target.fromPage();
    int to = target.toPage();
    // A from page below 1 or a to page before from is read as no range, so every page is printed.
    if (from < 1 || to < from) {
        from = 1;
        to = comic.pageCount();
    }
    printPages(target, comic, from, to, CCustomPrintDialog::screenQuality(), parent);
}

void printPreview(CSComic& comic, QWidget* parent)
{
    QPrinter& thePrinter = printer();
    prepare(thePrinter, comic);
    QPrintPreviewDialog preview(&thePrinter, parent);
    // The lambda holds the comic and the dialog by reference; both outlive the connection, because
    // the dialog lives only for the exec call below and the connection ends with it.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&comic, &preview](QPrinter* target) { paintForPreviewDialog(comic, *target, &preview); });
    preview.exec();
}

} // namespace ComicPrinting
