/*
 * Keeps a fixed table of the four exporters, each keyed by its exporter's identifier string, with
 * a flag for whether the command needs pages and the function that shows its dialog and runs it.
 * The public functions search this table linearly by identifier. An unknown identifier reads as
 * absent, as not needing pages, and as not run.
 */
#include "ExporterRegistry.h"

#include "CEmail_ExporterDialog.h"
#include "CHTML_ExporterDialog.h"
#include "CImageFile_ExporterDialog.h"
#include "CMovie_ExporterDialog.h"

#include <functional>
#include <vector>

namespace ExporterRegistry {
namespace {

// One row of the table: the identifier to look up, whether the command needs pages, and a callable
// that shows the dialog and runs the export.
struct Entry
{
    QString identifier;
    bool needsPages;
    std::function<bool(CSComic&, const QString&, QWidget*)> run;
};

const std::vector<Entry>& entries()
{
    // Built once on first use from temporary exporter objects; its order is the order
    // identifiers() returns.
    static const std::vector<Entry> all{
        {CImageFile_Exporter().identifier(), true, &CImageFile_ExporterDialog::run},
        {CHTML_Exporter().identifier(), true, &CHTML_ExporterDialog::run},
        {CMovie_Exporter().identifier(), true, &CMovie_ExporterDialog::run},
        {CEmail_Exporter().identifier(), false,
         [](CSComic& comic, const QString& name, QWidget* parent) {
             // The e-mail entry ignores what its dialog returns and reports true whenever it was
             // started.
             CEmail_ExporterDialog::run(comic, name, parent);
             return true;
         }},
    };
    return all;
}

const Entry* find(const QString& identifier)
{
    // The first row with a matching identifier is returned; the pointer points into the static
    // table and stays valid for the rest of the process.
    for (const Entry& entry : entries()) {
        if (entry.identifier == identifier)
            return &entry;
    }
    return nullptr;
}

} // namespace

QStringList identifiers()
{
    QStringList names;
    for (const Entry& entry : entries())
        names << entry.identifier;
    return names;
}

bool contains(const QString& identifier) { return find(identifier) != nullptr; }

bool needsPages(const QString& identifier)
{
    const Entry* entry = find(identifier);
    return entry && entry->needsPages;
}

bool run(const QString& identifier, CSComic& comic, const QString& documentName, QWidget* parent)
{
    const Entry* entry = find(identifier);
    // A missing entry short-circuits to false without calling anything.
    return entry && entry->run(comic, documentName, parent);
}

} // namespace ExporterRegistry
