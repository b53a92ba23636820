#pragma once

#include "HandOffFrame.h"
#include "UserPrompts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "CPaneloraDoc.h"

class AutosaveManager;
class CMainFrame;
class CSComic;
class CSplashWindow;
class QSocketNotifier;
class QWidget;
class SingleInstance;

// The application: start-up, the document windows (the first created is
// the main window, passed on when it closes), opening documents, the
// application commands and the orderly end.
class CPaneloraApp : public QObject
{
    Q_OBJECT

public:
    // Null asks through message boxes and file dialogs.
    explicit CPaneloraApp(std::unique_ptr<UserPrompts> prompts = {}, QObject* parent = nullptr);
    ~CPaneloraApp() override;

    static CPaneloraApp* instance();

    // The whole program, from the QApplication to the exit status.
    static int run(int argc, char** argv);
    // Organisation "Oxlen", name and display name "Panelora", the version,
    // the desktop file name "panelora".
    static void setApplicationIdentity();

    // The resource check of start-up, after the fonts were registered:
    // empty when the resources are sound, else the message to show (the
    // localised one when the strings loaded, else English).
    static QString checkResources(int fontsRegistered);
    // Registers every "*.ttf" and "*.otf" of the resource folder "Fonts";
    // returns how many registered.
    static int registerFonts();

    UserPrompts& prompts() { return *m_prompts; }

    // In the order of their creation.
    const QList<CMainFrame*>& windows() const { return m_windows; }
    CMainFrame* mainWindow() const;
    // The window the user works in: the active one, else the one last active.
    CMainFrame* frontWindow() const;
    // The owner of message boxes: the front window, else the main window.
    QWidget* messageParent() const;
    // The window whose document is the file, however spelled.
    CMainFrame* windowForFile(const QString& path) const;

    // ID_FILE_NEW: a new comic (the one given, else the preferences') in a
    // new window, shown.
    CMainFrame* newDocument(CSComic* comic = nullptr);

    enum class OpenOutcome { Opened, NotADocument, Failed, Declined };
    // Links resolved; only ".comicdoc" (any case); an untouched front
    // document is loaded in place; a file already open is activated; else a
    // new window. Failures are reported; other files are ignored silently.
    CMainFrame* openDocumentFile(const QString& path, OpenOutcome* outcome = nullptr);
    // Files dropped on a window: the documents open; every other file is
    // named in one report.
    void openDroppedFiles(const QStringList& files);
    // A window for a document made elsewhere (a recovered one, a test's);
    // shown when asked.
    CMainFrame* adoptDocument(std::unique_ptr<CPaneloraDoc> document, bool show = true);
    // A snapshot folder (autosave) in a window of its own, as the document
    // of originalPath, modified. Null (nothing reported) on failure.
    CMainFrame* openSnapshot(const QString& folder, const QString& originalPath);

    // ID_APP_EXIT: every other window first, the main window last; Cancel
    // in any prompt stops the exit and keeps the windows not yet asked.
    bool exitApplication();

    // Carries out a request of the command line or another instance. In a
    // process started only to print, the process ends once the request is
    // carried out and no window is open.
    CMainFrame* carryOut(const HandOffRequest& request);
    // The command line at start-up: every file in turn; when none opened,
    // what was not opened is reported and a new comic opens; then its
    // prints, if any (a line of prints only goes to printCommandLine).
    void carryOutCommandLine(const QList<HandOffRequest>& requests);
    // A print or print-to request: the document printed without a dialog,
    // from its window when it is open, else read unshown for the print and
    // let go again; no window opens or closes. Whether it printed; what did
    // not print is reported (through the prompts, or `failures` when given).
    bool printFile(const HandOffRequest& request, QStringList* failures = nullptr);
    // A command line of print requests only: every file printed, what did
    // not print named on stderr and in one message. From then on the process
    // ends whenever no window is open. Whether everything printed.
    bool printCommandLine(const QList<HandOffRequest>& requests);
    // Carries out what other starts hand to `instance` from now on (what
    // was queued first), each once its answer went back. A start only to
    // print, deciding to end, first makes the instance stop accepting: what
    // it acknowledged is carried out before the end, the rest goes to the
    // start that comes next.
    void acceptHandOffs(SingleInstance& instance);
    bool endsWhenNoWindowIsOpen() const { return m_endWhenNoWindow; }

    // How a document is printed: every page to the named printer (empty: the
    // default) without a dialog. Tests print to files instead; an empty
    // function puts back the real printing.
    using DocumentPrinter = std::function<bool(DocumentPackage& document, const QString& printer, QWidget* parent)>;
    void setDocumentPrinter(DocumentPrinter printer) { m_printer = std::move(printer); }

    // The session manager wants the work kept (logout, shutdown). With
    // interaction allowed, Exit's closing runs with its questions; false when
    // the user cancelled (the session should not end). Without interaction
    // nothing is asked: every modified document is autosaved, the windows
    // stay and the autosave goes on.
    bool commitSession(bool interactionAllowed);
    // The event loop has ended: windows still open were not closed by the
    // user (the session ended, the program was told to quit), so their
    // unsaved work stays for the next start; otherwise every set goes.
    void eventLoopEnded();

    // SIGTERM and SIGHUP from now on write a fresh autosave of every
    // modified document and end the program without questions.
    void handleTerminationSignals();
    // The autosave of the open documents, once the first window shows.
    void startAutosave();
    // The sets of processes that are gone, offered in one dialog; the
    // recovered documents open in windows of their own.
    void offerRecovery();
    AutosaveManager* autosave() const { return m_autosave.get(); }

    // Shows a window, the first of the process at the stored placement.
    void showWindow(CMainFrame* frame);
    // Brings a window forward (restored when minimised).
    void bringForward(CMainFrame* frame);

    // The lowest number no open untitled window uses.
    int nextUntitledNumber() const;

    // Application commands.
    void runCommand(int id);
    void openWithDialog();
    void showHelp();
    void openWebSite();
    static QString webSiteUrl();

    // Frames register themselves.
    void addWindow(CMainFrame* frame);
    void removeWindow(CMainFrame* frame);
    void windowActivated(CMainFrame* frame);
    // The main window asked to close hands the role to the next window.
    void passMainWindowFrom(CMainFrame* frame);
    // A window was opened or saved as path: all recent menus follow.
    void noteRecentDocument(const QString& path);
    void forgetRecentDocument(const QString& path);

signals:
    // A start only to print has carried out every request it had and no
    // window is open: the program ends.
    void nothingLeftOpen();

private slots:
    // Application commands another part of the program fills in.
    void showPreferences();
    void startQuickComic();
    void showAbout();

private:
    // Start-up after the QApplication and the single-instance check.
    int start(SingleInstance& instance, const QList<HandOffRequest>& requests, bool exitWhenShown);
    void signalReceived();
    void commitData(class QSessionManager& manager);
    void endIfNoWindowIsOpen();

    // Every modified document written for the next start, whatever closes
    // afterwards (SIGTERM/SIGHUP, the loop ended with windows open).
    void autosaveModifiedDocuments();

    std::unique_ptr<UserPrompts> m_prompts;
    std::unique_ptr<AutosaveManager> m_autosave;
    QList<CMainFrame*> m_windows;
    QPointer<CMainFrame> m_mainWindow;
    QPointer<CMainFrame> m_lastActive;
    QPointer<CSplashWindow> m_splash;
    QSocketNotifier* m_signalNotifier = nullptr;
    bool m_placementRestored = false;
    bool m_exiting = false;
    bool m_endWhenNoWindow = false;
    // A termination signal came: set before the event loop runs (during a
    // report of the command line's files), it keeps the loop from starting.
    bool m_terminating = false;
    QPointer<SingleInstance> m_instance;
    // Acknowledged to another start, not yet carried out.
    int m_handOffsDue = 0;
    DocumentPrinter m_printer;
};
