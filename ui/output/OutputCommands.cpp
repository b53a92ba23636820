/*
 * Connects a view's export and print command ids to handlers and runs each command inside a
 * Running guard, which holds the view's printing flag and a process-wide counter for the command's
 * whole span. runCommand refuses while the view is already printing, needs both a document and a
 * comic, and ends editing first. It then takes the output name from the document file and hands
 * the work either to a replaceable Performer or to perform. perform sends the three print ids to
 * ComicPrinting and every other id to ExporterRegistry. printDocument serves command-line printing
 * with the same counter but without a view.
 */
#include "OutputCommands.h"

#include "ComicPrinting.h"
#include "ExporterRegistry.h"
#include "Resources.h"
#include "ResourceNames.h"

#include "editors/CommandIds.h"
#include "mainview/CPaneloraView.h"
#include "mainview/CommandSet.h"

#include "CEmail_Exporter.h"
#include "CHTML_Exporter.h"
#include "CImageFile_Exporter.h"
#include "CMovie_Exporter.h"
#include "CSComic.h"
#include "DocumentPackage.h"

#include <QFileInfo>
#include <QPointer>

namespace OutputCommands {
namespace {

// The number of output commands in progress in the process, across all views; isAnyRunning reads
// it.
int s_running = 0;

Performer& performer()
{
    static Performer thePerformer;
    return thePerformer;
}

// An id that is not an export gives an empty identifier, which ExporterRegistry::run finds in no
// entry and so does nothing.
QString exporterFor(int id)
{
    switch (id) {
    case ID_EXPORT_IMAGE: return CImageFile_Exporter().identifier();
    case ID_EXPORT_HTML: return CHTML_Exporter().identifier();
    case ID_EXPORT_MOVIE: return CMovie_Exporter().identifier();
    case ID_EXPORT_EMAIL: return CEmail_Exporter().identifier();
    default: return QString();
    }
}

void perform(int id, CSComic& comic, const QString& name, QWidget* parent)
{
    switch (id) {
    case ID_FILE_PRINT:
        ComicPrinting::print(comic, name, parent);
        return;
    case ID_FILE_PRINT_DIRECT:
        ComicPrinting::printDirect(comic, parent, QString(), name);
        return;
    case ID_FILE_PRINT_PREVIEW:
        ComicPrinting::printPreview(comic, parent);
        return;
    default:
        ExporterRegistry::run(exporterFor(id), comic, name, parent);
        return;
    }
}

// From the first dialog to the last message of one command: the view's
// printing flag on, the command counted as running.
class Running
{
public:
    // A null view is allowed, for printDocument: then only the counter changes.
    explicit Running(CPaneloraView* view) : m_view(view)
    {
        ++s_running;
        if (m_view)
            m_view->setPrinting(true);
    }
    ~Running()
    {
        if (m_view)
            m_view->setPrinting(false);
        --s_running;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    // A guarded pointer: if the view is destroyed while the command runs, the destructor skips the
    // flag and still lowers the counter.
    QPointer<CPaneloraView> m_view;
};

void runCommand(CPaneloraView& view, int id)
{
    // One output at a time per view: the progress window lets events through.
    if (view.isPrinting())
        return;
    DocumentPackage* document = view.document();
    CSComic* comic = view.comic();
    // A view with no document or no comic makes the command do nothing.
    if (!document || !comic)
        return;
    // Ends any editing in progress before the document's name and comic are read.
    view.finishEditing();
    const QString name = documentName(*document);
    // The guard lives until runCommand returns, so the flag and the counter cover the dialog, the
    // export and the last message.
    const Running running(&view);
    QWidget* parent = view.window();
    // A performer that was set takes the place of the real work; an empty one falls back to
    // perform.
    if (performer())
        performer()(id, *comic, name, parent);
    else
        perform(id, *comic, name, parent);
}

} // namespace

void install(CPaneloraView& view)
{
    static constexpr int kCommands[] = {ID_EXPORT_IMAGE, ID_EXPORT_HTML,      ID_EXPORT_MOVIE,      ID_EXPORT_EMAIL,
                                        ID_FILE_PRINT,   ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW};
    // Each handler holds a guarded pointer, so a command fired after the view is gone does
    // nothing.
    QPointer<CPaneloraView> guarded(&view);
    for (const int id : kCommands) {
        view.commands().setHandler(id, [guarded, id] {
            if (guarded)
                runCommand(*guarded, id);
        });
    }
}

bool isBusy(const CPaneloraView& view) { return view.isPrinting(); }

bool isAnyRunning() { return s_running > 0; }

QString documentName(const DocumentPackage& document)
{
    // completeBaseName drops only the last suffix, so My.Comic.cmx gives My.Comic; an empty file
    // path gives the localized untitled name.
    const QString name = QFileInfo(document.filePath()).completeBaseName();
    return name.isEmpty() ? localizedString(u"OutputCommands.untitled"_key) : name;
}

bool printDocument(DocumentPackage& document, const QString& printerName, QWidget* parent)
{
    CSComic* comic = document.comic();
    if (!comic)
        return false;
    // Counted as running without any view, so quitting the application is held back while it
    // prints.
    const Running running(nullptr);
    return ComicPrinting::printDirect(*comic, parent, printerName, documentName(document));
}

// Setting an empty function puts back the default dispatch in runCommand.
void setPerformer(Performer thePerformer) { performer() = std::move(thePerformer); }

} // namespace OutputCommands
