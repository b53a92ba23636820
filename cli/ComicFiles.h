#pragma once

#include "CliCommand.h"

#include <QString>

#include <memory>

class CSComic;
class DocumentPackage;
class FileFailure;

// Opening the comics the commands work on: documents (".comicdoc", or any
// file that starts like one) and comic data files. Failures are thrown as
// Cli::DataError naming the file; what a damaged file had to leave out is
// reported as warnings.
namespace Cli {

struct ComicDeleter
{
    void operator()(CSComic* comic) const;
};
using ComicPointer = std::unique_ptr<CSComic, ComicDeleter>;

// "--salvage": every command that reads a document offers it. A damaged
// document is opened as far as it reads only with it; without, it is refused.
Option salvageOption();
bool salvageRequested(const Arguments& arguments);

// Whether the file is a document rather than a comic data file.
bool isDocumentFile(const QString& path);

// A document or a comic data file. The pictures of a comic data file are
// looked up in the folder "Images" beside it, as in a document package.
ComicPointer openComic(const QString& path, bool salvage = false);
// The same, with the comic given to document (which then saves it).
void openIntoDocument(DocumentPackage& document, const QString& path, bool salvage);

// The error for a file that could not be read or written: the file, and
// "cannot be written: " or "cannot be read: " with the system's reason.
DataError fileError(const FileFailure& failure);
// Saves the document to path; a failure is a DataError naming the file
// that could not be written, or path.
void saveDocumentAs(DocumentPackage& document, const QString& path);

} // namespace Cli
