/*
 * Shared helpers for commands that create a new comic document. They describe the page-type,
 * orientation and stylesheet options, and turn parsed Arguments into a page type dictionary, an
 * orientation flag and a stylesheet. They also check the output path and save the new document.
 * Name lookups go through chooseNamed, so typed names match labels exactly or names in any case,
 * and bad input surfaces as UsageError or DataError.
 */
#include "NewComicOptions.h"

#include "NamedChoice.h"

#include "CSStylesheet.h"
#include "DocumentPackage.h"
#include "NSDictionary.h"
#include "PageTypes.h"
#include "StylesheetChoices.h"

#include <QFileInfo>

namespace Cli {

namespace {

const QString kStylesheet = QStringLiteral("stylesheet");
const QString kLandscape = QStringLiteral("landscape");
const QString kPortrait = QStringLiteral("portrait");

// Text ending in '.' plus the stylesheet extension, in any case, is treated as a file path rather
// than a listed name.
bool namesStylesheetFile(const QString& text)
{
    return text.endsWith(u'.' + QLatin1String(CSStylesheet::kFileExtension), Qt::CaseInsensitive);
}

CSStylesheet* stylesheetFromFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw DataError{path, info.exists() ? QStringLiteral("is not a file") : QStringLiteral("no such file")};
    // A one-off StylesheetChoice is built so a file loads the same way as listed choices, with the
    // file name minus its last extension as its name.
    CSStylesheet* stylesheet = StylesheetChoices::stylesheetOf(StylesheetChoice{path, info.completeBaseName(), path});
    if (!stylesheet)
        throw DataError{path, QStringLiteral("cannot be read as a stylesheet")};
    return stylesheet;
}

} // namespace

QString defaultPageTypeName() { return QStringLiteral("US Letter"); }

Option pageTypeOption()
{
    return Option{QStringLiteral("page-type"), QStringLiteral("NAME"),
                  QStringLiteral("a paper format as page-types lists it (default \"US Letter\")")};
}

Option landscapeOption()
{
    return Option{kLandscape, QString(), QStringLiteral("lay the paper wide")};
}

Option portraitOption()
{
    return Option{kPortrait, QString(), QStringLiteral("stand the paper upright")};
}

Option stylesheetOption()
{
    return Option{kStylesheet, QStringLiteral("NAME"),
                  QStringLiteral("\"Default\", \"Built-in: NAME\", a stylesheet of your own, or a .comicstl file")};
}

void checkDocumentOutput(const QString& path)
{
    if (!DocumentPackage::isDocumentPath(path))
        throw UsageError{QStringLiteral("cannot write \"%1\": the output must be a .comicdoc file").arg(path)};
}

// Returns true for portrait and false for landscape. With neither flag the caller's fallback
// decides, and giving both flags is a usage error.
bool orientationChosen(const Arguments& arguments, bool fallback)
{
    if (arguments.has(kLandscape) && arguments.has(kPortrait))
        throw UsageError{QStringLiteral("\"--landscape\" and \"--portrait\" cannot go together")};
    if (arguments.has(kLandscape))
        return false;
    if (arguments.has(kPortrait))
        return true;
    return fallback;
}

RefPtr<NSDictionary> pageTypeNamed(const QString& text)
{
    const PageTypes pageTypes;
    // An empty list means nothing could be read. The error names the page types file, or
    // "PageTypes.plist" when no file path is known.
    if (pageTypes.types().isEmpty())
        throw DataError{PageTypes::pageTypesFile().isEmpty() ? QStringLiteral("PageTypes.plist")
                                                             : PageTypes::pageTypesFile(),
                        QStringLiteral("no page types could be read")};
    QList<NamedEntry> entries;
    // Page types have no separate label, so each name serves as both label and name, and matching
    // comes down to exact text or the same text in any case.
    for (const QString& name : pageTypes.names())
        entries.append({name, name});
    // The index from chooseNamed goes straight into types(), which relies on names() and types()
    // listing the page types in the same order.
    return RefPtr<NSDictionary>(pageTypes.types()[chooseNamed(entries, text, QStringLiteral("page type"))]);
}

CSStylesheet* stylesheetChosen(const Arguments& arguments)
{
    const QList<StylesheetChoice> choices = StylesheetChoices::list();
    // Without --stylesheet, the first listed choice is used.
    if (!arguments.has(kStylesheet))
        return StylesheetChoices::stylesheetOf(choices.front());
    const QString text = arguments.value(kStylesheet);
    // Paths are checked before names, so a listed stylesheet whose name ends in the file extension
    // is read as a file instead.
    if (namesStylesheetFile(text))
        return stylesheetFromFile(text);
    QList<NamedEntry> entries;
    for (const StylesheetChoice& choice : choices)
        entries.append({choice.label, choice.name});
    const StylesheetChoice& chosen = choices[chooseNamed(entries, text, QStringLiteral("stylesheet"))];
    CSStylesheet* stylesheet = StylesheetChoices::stylesheetOf(chosen);
    if (!stylesheet)
        throw DataError{chosen.path, QStringLiteral("cannot be read as a stylesheet")};
    return stylesheet;
}

void saveNewDocument(ComicPointer comic, const QString& path)
{
    DocumentPackage document;
    // release() hands ownership of the comic to the document before it is saved.
    document.setComic(comic.release());
    saveDocumentAs(document, path);
}

} // namespace Cli
