/*
 * Lists the stylesheets a new comic may start with and turns a chosen entry into a CSStylesheet.
 * The first entry, with an empty path, stands for the built-in default values; after it comes one
 * entry per file of the built-in folder, then of the user's folder.
 */
#include "StylesheetChoices.h"

#include "CSStylesheet.h"
#include "Resources.h"

namespace {

void addFolder(QList<StylesheetChoice>& choices, const QString& folder, bool builtIn)
{
    for (const QString& name : CSStylesheet::stylesheetNames(folder)) {
        // The folder is joined to the name with no separator added.
        const QString path = folder + name + u'.' + QLatin1String(CSStylesheet::kFileExtension);
        choices.append({builtIn ? CSStylesheet::builtInDisplayName(name) : name, name, path, builtIn});
    }
}

} // namespace

QString StylesheetChoice::preference() const
{
    if (path.isEmpty())
        return QString();
    return builtIn ? CSStylesheet::builtInPreference(name) : name;
}

QList<StylesheetChoice> StylesheetChoices::list()
{
    QList<StylesheetChoice> choices{{localizedString(u"Default"_key), QStringLiteral("Default"), QString()}};
    addFolder(choices, CSStylesheet::builtInStylesheetFolder(), true);
    addFolder(choices, CSStylesheet::userStylesheetFolder(), false);
    return choices;
}

CSStylesheet* StylesheetChoices::stylesheetOf(const StylesheetChoice& choice)
{
    // The default entry gives CSStylesheet::defaultStylesheet(). A file that cannot be read gives
    // null, and missing defaults are added only to a stylesheet that was read.
    if (choice.path.isEmpty())
        return CSStylesheet::defaultStylesheet();
    CSStylesheet* stylesheet = CSStylesheet::stylesheetFromFile(choice.path);
    // A file may predate some keys; a comic's root needs every one.
    if (stylesheet)
        stylesheet->addMissingDefaults();
    return stylesheet;
}
