#pragma once

#include <QString>

#include <functional>

class CPaneloraView;
class CSComic;
class DocumentPackage;
class QWidget;

// The export and print commands of a document view: ID_EXPORT_IMAGE, _HTML,
// _MOVIE and _EMAIL run their exporter's dialog and export, ID_FILE_PRINT,
// ID_FILE_PRINT_DIRECT and ID_FILE_PRINT_PREVIEW print. Dialogs and messages
// belong to the view's window.
//
// While one of them runs the view's printing flag is on (page thumbnails are
// left alone) and the document must not be closed: the window asks isBusy
// before it closes, and the application asks isAnyRunning before it quits.
namespace OutputCommands {

// Registers the commands' handlers on the view's command set; without this
// the commands stay disabled.
void install(CPaneloraView& view);

bool isBusy(const CPaneloraView& view);
bool isAnyRunning();

// The name outputs are offered under: the document file's name without its
// extension, or the untitled comic's name.
QString documentName(const DocumentPackage& document);

// The command line's print and print-to requests: every page of the
// document's comic to the named printer (empty: the default one) without a
// dialog. A printer that is not there, or a failure, is told under parent.
bool printDocument(DocumentPackage& document, const QString& printerName, QWidget* parent);

// What a command does once its checks passed: by default the exporter's
// dialog or the print job. Tests record the calls instead; an empty
// function puts back the real work.
using Performer = std::function<void(int id, CSComic& comic, const QString& documentName, QWidget* parent)>;
void setPerformer(Performer performer);

} // namespace OutputCommands
