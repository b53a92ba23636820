#pragma once

#include <QString>

class CSComic;
class CSPrintView;
class QPrinter;
class QWidget;

// The print commands: with the print dialog, straight to a printer, and the
// preview. One printer per process keeps the user's last settings; each job
// prepares it for the comic's paper first.
namespace ComicPrinting {

QPrinter& printer();

// Orientation, duplex and page size of the comic, margins none, whole sheet.
void prepare(QPrinter& printer, const CSComic& comic);

// Prints pages from..to (from 1) onto the printer with a progress window,
// in the printer's page order (last page first when it asks).
// A printer writing PDF gets a file replaced only when every page was drawn.
// A page that cannot be drawn aborts the job and says so; false then, and
// after a cancel.
bool printPages(QPrinter& printer, CSComic& comic, int from, int to, bool screenQuality, QWidget* parent);
// What the user is told when printing onto a printer stopped: the printer
// that would not take the job, or the page that could not be drawn;
// nothing after a cancel.
QString printerFailure(const CSPrintView& view, const QString& printerName);

// The dialog, then the chosen pages; false when cancelled or failed.
bool print(CSComic& comic, const QString& documentName, QWidget* parent);
// The named printer, or the default one, without a dialog; no printer set
// up is told to the user.
bool printDirect(CSComic& comic, QWidget* parent, const QString& printerName = QString(),
                 const QString& documentName = QString());
// Every page into the preview's printer at preview resolution, the screen
// form of pictures, with a wait cursor.
void paintPreview(CSComic& comic, QPrinter& target);
// What the preview window asks for: the preview's pages, or, from its
// Print button, the real job at full quality (the printer's range and order).
void paintForPreviewDialog(CSComic& comic, QPrinter& target, QWidget* parent);
// The preview window.
void printPreview(CSComic& comic, QWidget* parent);

} // namespace ComicPrinting
