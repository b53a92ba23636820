// A stand-in for the program in the recovery tests (never installed): it
// opens a document in the program's own window, edits it, and then does
// what the test asks, so that the test can kill it at a known moment.
//
//   panelora-autosave-helper kill|term|save|exit DOCUMENT PICTURE SIDE
//     Opens DOCUMENT, puts PICTURE on its first page and turns the comic.
//     kill: autosaves (its pictures copied off the interface thread) and
//           waits to be killed;
//     term: does not autosave and waits for SIGTERM;
//     save: autosaves, saves the document and waits to be killed;
//     exit: autosaves and leaves cleanly, the change not saved.
//     Before waiting, the document as it stands is written unpacked to SIDE
//     and "ready" is printed.
//
//   panelora-autosave-helper recover OUT
//     The next start's offer: prints one "offer<TAB>TITLE<TAB>PATH" line per
//     set the dialog lists, answers Recover, and writes every recovered
//     document unpacked to OUT/<n>, printing "recovered<TAB>TITLE<TAB>PATH".

#include "AutosaveManager.h"
#include "CMainFrame.h"
#include "CPaneloraApp.h"
#include "CPaneloraDoc.h"
#include "CRecoveryDialog.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "DocumentPackage.h"
#include "Resources.h"
#include "UserPrompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <limits>

namespace {

// Nobody answers: changes are not saved, failures go to stderr.
class Unattended : public UserPrompts
{
public:
    SaveAnswer askSaveChanges(QWidget*, const QString&) override { return SaveAnswer::DontSave; }
    bool askOpenDamaged(QWidget*, const QString&) override { return false; }
    void reportError(QWidget*, const QString& message, const QString& detail) override
    {
        std::fprintf(stderr, "%s %s\n", qPrintable(message), qPrintable(detail));
    }
    void inform(QWidget*, const QString& message) override { std::fprintf(stderr, "%s\n", qPrintable(message)); }
};

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

int fail(const char* what)
{
    std::fprintf(stderr, "autosave helper: %s\n", what);
    return 3;
}

int edit(const QString& mode, const QString& document, const QString& picture, const QString& side)
{
    CPaneloraApp app(std::make_unique<Unattended>());
    app.handleTerminationSignals();
    CMainFrame* frame = app.openDocumentFile(document);
    if (!frame || !frame->document().comic() || frame->document().comic()->pageCount() < 1)
        return fail("the document did not open");
    app.startAutosave();
    AutosaveManager& autosave = *app.autosave();
    // Every document is due whenever it changed.
    autosave.setClock([] { return std::numeric_limits<qint64>::max() / 4; });

    DocumentPackage& package = frame->document().package();
    CSComic& comic = *package.comic();
    auto* element = new CSImageElement(Rect(40, 40, 120, 90));
    element->setPicture(package.importPicture(picture));
    comic.pageAt(0)->addChild(element);
    comic.setPortrait(!comic.isPortrait());

    if (mode != QLatin1String("term")) {
        if (autosave.tick() != 1)
            return fail("nothing was autosaved");
        while (autosave.isCopying(frame))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!QFileInfo::exists(autosave.setFolderOf(frame) + QStringLiteral("/Recovery.plist")))
            return fail("the autosave did not finish");
    }
    if (!package.writeSnapshot(side))
        return fail("the side copy was not written");

    if (mode == QLatin1String("save") && !frame->save())
        return fail("the document was not saved");
    if (mode == QLatin1String("exit")) {
        if (!app.exitApplication())
            return fail("the windows did not close");
        app.eventLoopEnded();
        return 0;
    }
    say(QStringLiteral("ready"));
    const int status = QApplication::exec();
    app.eventLoopEnded();
    return status;
}

int recover(const QString& out)
{
    CPaneloraApp app(std::make_unique<Unattended>());
    app.startAutosave();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CRecoveryDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (int row = 0; row < dialog->list()->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = dialog->list()->topLevelItem(row);
            say(QStringLiteral("offer\t") + item->text(0) + u'\t' + item->text(1));
        }
        dialog->recoverButton()->click();
    });
    app.offerRecovery();
    int n = 0;
    for (CMainFrame* frame : app.windows()) {
        const CPaneloraDoc& document = frame->document();
        if (!frame->document().package().writeSnapshot(out + u'/' + QString::number(n++)))
            return fail("a recovered document was not written");
        say(QStringLiteral("recovered\t") + frame->documentTitle() + u'\t' + document.filePath()
            + (document.isModified() ? QStringLiteral("\tmodified") : QString()));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CPaneloraApp::setApplicationIdentity();
    CPaneloraApp::registerFonts();
    initializeResources();
    const QStringList arguments = QApplication::arguments();
    const QString mode = arguments.value(1);
    if (arguments.size() == 5 && QStringList{"kill", "term", "save", "exit"}.contains(mode))
        return edit(mode, arguments[2], arguments[3], arguments[4]);
    if (arguments.size() == 3 && mode == QLatin1String("recover"))
        return recover(arguments[2]);
    return fail("usage: kill|term|save|exit DOCUMENT PICTURE SIDE, or recover OUT");
}
