#pragma once

#include "CliCommand.h"
#include "ComicFiles.h"

#include "CRefCountObject.h"

#include <QString>

class CSStylesheet;
class NSDictionary;

// What "new" and "quick" share: the paper and look of a new comic, chosen
// on the command line without the preferences, and saving it as a document.
namespace Cli {

// "US Letter", whatever the locale's paper: the same command makes the same
// comic everywhere.
QString defaultPageTypeName();

Option pageTypeOption();
Option landscapeOption();
Option portraitOption();
Option stylesheetOption();

// A UsageError unless the path ends in ".comicdoc".
void checkDocumentOutput(const QString& path);
// The orientation asked for, or the fallback; a UsageError for both.
bool orientationChosen(const Arguments& arguments, bool fallback);

// The page type the text names (see chooseNamed), else a DataError.
RefPtr<NSDictionary> pageTypeNamed(const QString& text);
// A new stylesheet for "--stylesheet": a label of the stylesheet list
// ("Default", "Built-in: NAME", a user's NAME), a plain name naming only
// one, or a ".comicstl" file; a DataError otherwise. Without the option, the
// built-in default values.
CSStylesheet* stylesheetChosen(const Arguments& arguments);

// Saves the comic as a new document at path, through a temporary file.
void saveNewDocument(ComicPointer comic, const QString& path);

} // namespace Cli
