/*
 * Runs the program from process start to exit. run() parses the command line, hands the requests
 * to an instance that is already running or keeps them, checks the resources, then builds the
 * application object, whose start() opens or prints the requested files, accepts later hand-offs
 * and runs the event loop. The object keeps the list of document windows, a main window and the
 * last active one; frontWindow and messageParent use these to decide where a file loads and which
 * window a message belongs to. The autosave is started once the first windows exist. A termination
 * signal, the session's end and the loop's end each keep sets for modified documents before the
 * windows go.
 */
#include "CPaneloraApp.h"

#include "AppCommands.h"
#include "AutosaveManager.h"
#include "CAboutWindow.h"
#include "CRecoveryDialog.h"
#include "RecoverySets.h"
#include "dialogs/CPreferencesDialog.h"
#include "dialogs/CQuickComicDialog.h"
#include "CMainFrame.h"
#include "output/OutputCommands.h"
#include "output/OutputHooks.h"
#include "CPaneloraDoc.h"
#include "mainview/CPaneloraView.h"
#include "CSplashWindow.h"
#include "CommandLine.h"
#include "DocumentPackage.h"
#include "FontSubstitution.h"
#include "PAImage.h"
#include "PaneloraVersion.h"
#include "PageTypes.h"
#include "PreferenceDefaults.h"
#include "Preferences.h"
#include "QtSoundPlayer.h"
#include "RecentDocuments.h"
#include "Resources.h"
#include "SingleInstance.h"
#include "StartupResources.h"
#include "StringTable.h"
#include "TarArchive.h"
#include "TemporaryRoot.h"
#include "UserPrompts.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#ifndef PANELORA_WEB_SITE_URL
// With an empty address, openWebSite does nothing.
#define PANELORA_WEB_SITE_URL ""
#endif

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that object;
// instance() returns it.
CPaneloraApp* g_instance = nullptr;
// Read end first, write end second; both stay -1 until installSignalPipe succeeds, which also
// makes any later call to it return at once.
int g_signalPipe[2] = {-1, -1};

// Only writes one byte: everything else happens on the interface thread.
void onTerminationSignal(int signalNumber)
{
    // Only the arrival of a byte matters, since signalReceived drains the pipe without looking at
    // the values. The write result is ignored because a handler cannot act on it; with the pipe
    // non-blocking, a full pipe drops the byte rather than blocking the handler.
    const char byte = char(signalNumber);
    const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    (void)written;
}

// SIGTERM and SIGHUP write to a pipe that the interface thread reads; a
// signal that comes before the event loop runs waits in the pipe.
void installSignalPipe()
{
    // Nothing is installed when pipe2 fails; handleTerminationSignals then sees a negative read
    // end and creates no notifier. O_NONBLOCK lets the drain loop in signalReceived stop at an
    // empty pipe.
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// canonicalFilePath is empty for a path that does not exist, so the absolute path is used instead.
// A link and its target therefore compare equal only while the target exists.
QString canonicalOrAbsolute(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void printLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Nobody could see or answer a box on an invisible screen.
bool hasVisibleScreen()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

bool isPrintRequest(const HandOffRequest& request)
{
    // Both forms print; PrintTo also names a printer.
    return request.command == HandOffCommand::Print || request.command == HandOffCommand::PrintTo;
}

bool printsOnly(const QList<HandOffRequest>& requests)
{
    // False for an empty list, so a start with no requests opens a window instead of ending.
    return !requests.isEmpty() && std::all_of(requests.begin(), requests.end(), isPrintRequest);
}

// The resource check's message: the string table's when it has the key, else
// English, since the strings may be what is missing.
QString resourceMissingMessage(const QString& path)
{
    // The key is looked up first because the string table itself may be the missing file.
    if (stringTable().contains(QStringLiteral("$StartupResourcesMissing")))
        return localizedFormat(u"$StartupResourcesMissing"_key, nativePath(path));
    return substituteArguments(u"Panelora cannot start because a file it needs is missing or damaged: “%1”. "
                               u"Please install Panelora again.",
                               {nativePath(path)});
}

// The file the string table read, or where it was looked for.
QString languageFile(LocalizedName name, const QString& fileName)
{
    // An empty result falls back to the language folder plus the file name, so the message still
    // names a path.
    const QString path = localizedResourcePath(name);
    return path.isEmpty() ? languageFolder() + fileName : path;
}

// Asks as the program's prompts do, but keeps the failures for one message.
class CollectedReports : public UserPrompts
{
public:
    // Keeps only a reference: carryOutCommandLine holds the inner prompts in a local for as long
    // as this object is installed.
    explicit CollectedReports(UserPrompts& inner) : m_inner(inner) {}

    QStringList reports;

    // Questions still reach the user unchanged; only reportError is collected.
    SaveAnswer askSaveChanges(QWidget* parent, const QString& title) override
    {
        return m_inner.askSaveChanges(parent, title);
    }
    bool askOpenDamaged(QWidget* parent, const QString& path) override
    {
        return m_inner.askOpenDamaged(parent, path);
    }
    bool askRevert(QWidget* parent, const QString& title) override { return m_inner.askRevert(parent, title); }
    QStringList askOpenPaths(QWidget* parent, const QString& folder) override
    {
        return m_inner.askOpenPaths(parent, folder);
    }
    QString askSavePath(QWidget* parent, const QString& suggested) override
    {
        return m_inner.askSavePath(parent, suggested);
    }
    bool askReplace(QWidget* parent, const QString& path) override { return m_inner.askReplace(parent, path); }
    void inform(QWidget* parent, const QString& message) override { m_inner.inform(parent, message); }
    // The parent is ignored and the message is joined to its detail by a space.
    // carryOutCommandLine reads the new entries by their index.
    void reportError(QWidget*, const QString& message, const QString& detail) override
    {
        reports << (detail.isEmpty() ? message : message + u' ' + detail);
    }

private:
    UserPrompts& m_inner;
};

} // namespace

// With no prompts given, a plain UserPrompts is used. The identity is set here too, for an object
// built without run().
CPaneloraApp::CPaneloraApp(std::unique_ptr<UserPrompts> prompts, QObject* parent)
    : QObject(parent)
    , m_prompts(prompts ? std::move(prompts) : std::make_unique<UserPrompts>())
{
    g_instance = this;
    setApplicationIdentity();
}

void CPaneloraApp::setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Oxlen"));
    QCoreApplication::setApplicationName(QStringLiteral("Panelora"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Panelora"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kPaneloraVersion));
    // Wayland matches windows to "panelora.desktop" by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("panelora"));
}

CPaneloraApp::~CPaneloraApp()
{
    // Closed windows still wait for their deferred deletion, and every
    // window tells this object when it goes: none may outlive it.
    QList<CMainFrame*> windows = m_windows;
    // A frame that has already left m_windows but still awaits its deferred deletion is found here
    // among the top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<CMainFrame*>(widget); frame && !windows.contains(frame))
            windows.append(frame);
    }
    // A copy is iterated because a frame being deleted may remove itself from m_windows.
    for (CMainFrame* frame : std::as_const(windows))
        delete frame;
    if (g_instance == this)
        g_instance = nullptr;
}

CPaneloraApp* CPaneloraApp::instance()
{
    return g_instance;
}

// --- Start-up -----------------------------------------------------------------

int CPaneloraApp::registerFonts()
{
    // Only regular, readable .ttf and .otf files, in name order; a file the font database refuses
    // is not counted.
    const QDir fonts(resourcePath(QStringLiteral("Fonts")));
    int registered = 0;
    const QStringList files =
        fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files)
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) >= 0)
            ++registered;
    return registered;
}

// Checked in order: icon, Localizable.strings, strings.xml, fonts. The first failure returns a
// message naming that path; an empty result means start-up may go on.
QString CPaneloraApp::checkResources(int fontsRegistered)
{
    const QString icon = resourcePath(QStringLiteral("icon.png"), QStringLiteral("Images"));
    if (!QFileInfo(icon).isFile())
        return resourceMissingMessage(icon);

    const QString strings = languageFile(u"Localizable.strings"_loc, QStringLiteral("Localizable.strings"));
    QFile stringsFile(strings);
    StringTable probe;
    // The size is checked before readAll, so a file over the limit is never read. A table with no
    // entry counts as damaged.
    if (!stringsFile.open(QIODevice::ReadOnly) || stringsFile.size() > StringTable::kMaximumFileSize
        || probe.readLocalizableStrings(stringsFile.readAll()) < 1)
        return resourceMissingMessage(strings);

    const QString xml = languageFile(u"strings.xml"_loc, QStringLiteral("strings.xml"));
    QFile xmlFile(xml);
    // stringsXmlFault returns an empty text for acceptable XML.
    if (!xmlFile.open(QIODevice::ReadOnly) || xmlFile.size() > StringTable::kMaximumFileSize
        || !StringTable::stringsXmlFault(xmlFile.readAll()).isEmpty())
        return resourceMissingMessage(xml);

    if (fontsRegistered < 1)
        return resourceMissingMessage(resourcePath(QStringLiteral("Fonts")));

    // Damage beyond what start-up needs (another language's files).
    return checkStringFiles();
}

int CPaneloraApp::run(int argc, char** argv)
{
    QApplication application(argc, argv);
    setApplicationIdentity();
    // Here a missing icon only leaves the window icon unset; checkResources reports it later,
    // after any hand-off.
    const QString icon = resourcePath(QStringLiteral("icon.png"), QStringLiteral("Images"));
    if (QFileInfo(icon).isFile())
        QApplication::setWindowIcon(QIcon(icon));

    // Refused options end the start before anything is handed over.
    const CommandLine commandLine = CommandLine::parse(QApplication::arguments(), QDir::currentPath());
    // ShowText prints to stdout with status 0; Refused prints to stderr with kUsageStatus. Both
    // return before the instance check, so nothing is handed over.
    if (commandLine.outcome == CommandLine::Outcome::ShowText) {
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    }
    if (commandLine.outcome == CommandLine::Outcome::Refused) {
        std::fputs(qPrintable(commandLine.text), stderr);
        return CommandLine::kUsageStatus;
    }

    // Before anything slow: a running instance takes the requests over.
    SingleInstance instance(SingleInstance::defaultFolder(), SingleInstance::instanceName());
    QList<HandOffRequest> requests = commandLine.requests;
    // When becomeFirst fails but heldElsewhere is false, this process starts on its own anyway.
    if (!instance.becomeFirst() && instance.heldElsewhere()) {
        QList<HandOffRequest> handed = requests;
        // An empty request list is sent as one default request. Its empty path makes the receiving
        // carryOut bring a window forward, or create one.
        if (handed.isEmpty())
            handed.append(HandOffRequest{});
        QString error;
        // handOver may shorten handed to the requests the other instance did not take, which is
        // what the StartHere case reads back.
        switch (instance.handOver(&handed, SingleInstance::kPeerTimeoutMs, &error)) {
        case SingleInstance::HandOff::Delivered:
            return 0;
        case SingleInstance::HandOff::Failed:
            std::fprintf(stderr, "Panelora is already running but does not respond (%s)\n", qPrintable(error));
            return 1;
        case SingleInstance::HandOff::StartHere:
            // The first ended before it took everything: the rest is ours.
            if (!requests.isEmpty())
                requests = handed;
            break;
        }
    }
    // Installed before the slow steps, so a signal sent meanwhile waits in the pipe until
    // handleTerminationSignals watches its read end.
    installSignalPipe();

    // Registered before checkResources, which refuses to start when the count is below one.
    const int fonts = registerFonts();
    FontSubstitution::install();
    initializeResources();
    const QString failure = checkResources(fonts);
    if (!failure.isEmpty()) {
        printLine(failure);
        if (hasVisibleScreen())
            QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(), failure);
        return 1;
    }
    installQtTranslations(interfaceLanguage());
    SoundPlayer::install(std::make_unique<QtSoundPlayer>());

    int status = 0;
    {
        // Scoped so that its destructor deletes every window before removeFoldersAtExit runs.
        CPaneloraApp app;
        status = app.start(instance, requests, commandLine.exitWhenShown);
    }
    DocumentPackage::removeFoldersAtExit();
    return status;
}

int CPaneloraApp::start(SingleInstance& instance, const QList<HandOffRequest>& requests, bool exitWhenShown)
{
    PreferenceDefaults::applyAtStartup();
    // The splash deletes itself when closed; m_splash is tested before it is closed below.
    auto* splash = new CSplashWindow(QString::fromLatin1(kPaneloraVersion));
    splash->setAttribute(Qt::WA_DeleteOnClose);
    m_splash = splash;
    splash->showPainted();

    // Only folders whose process is gone: a running instance keeps its own.
    TemporaryRoot::instance().removeStaleFolders();
    handleTerminationSignals();
    // Session-manager requests are answered by commitData for as long as this object lives.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CPaneloraApp::commitData);

    // A start only to print shows no document, and its report no splash.
    const bool printOnly = printsOnly(requests);
    // Opens the documents, ensures a window, and prints any print requests mixed in with the
    // opens.
    if (!printOnly)
        carryOutCommandLine(requests);
    if (m_splash)
        m_splash->close();
    // Meaningful only for a print-only start; any other start counts as printed.
    const bool printed = printOnly ? printCommandLine(requests) : true;

    // Requests of other instances waited for the first window.
    acceptHandOffs(instance);
    startAutosave();

    // A zero-time timer fires only after exec() has started the loop, so the exit ends a loop that
    // is running.
    if (exitWhenShown)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    // A print-only start ends as soon as no window and no hand-off is left.
    if (printOnly) {
        connect(this, &CPaneloraApp::nothingLeftOpen, qApp, [] { QCoreApplication::exit(0); });
        // After the requests other starts handed over meanwhile, which were
        // queued before this.
        QTimer::singleShot(0, this, &CPaneloraApp::endIfNoWindowIsOpen);
    } else if (m_windows.isEmpty()) {
        // Without a window and without printing, nothing would keep the loop going.
        return 0;
    }
    // Ended before the loop ran: exit() only ends loops that are running.
    if (m_terminating) {
        eventLoopEnded();
        return 0;
    }
    const int status = QApplication::exec();
    eventLoopEnded();
    // A print-only start whose own printing failed ends with status 1 even when the loop ended
    // normally with 0.
    return printOnly && !printed && status == 0 ? 1 : status;
}

// With no window left, every autosave set is removed. With windows still open (after a signal or
// an ended loop), sets for modified documents are written and kept for the next start.
void CPaneloraApp::eventLoopEnded()
{
    if (!m_autosave)
        return;
    if (m_windows.isEmpty())
        m_autosave->removeAllSets();
    else
        autosaveModifiedDocuments();
}

void CPaneloraApp::acceptHandOffs(SingleInstance& instance)
{
    // Kept so that endIfNoWindowIsOpen can stop the instance from accepting requests.
    m_instance = &instance;
    // Carried out after the answer went back: a question or a report shown
    // meanwhile must not keep the other start waiting.
    connect(&instance, &SingleInstance::requestReceived, this, [this](const HandOffRequest& request) {
        // Counts requests received but not yet carried out; endIfNoWindowIsOpen will not end the
        // process while any are waiting.
        ++m_handOffsDue;
        QTimer::singleShot(0, this, [this, request] {
            --m_handOffsDue;
            carryOut(request);
        });
    });
    // Delivery starts only after the connection exists.
    instance.startDelivering();
}

void CPaneloraApp::endIfNoWindowIsOpen()
{
    // A request acknowledged meanwhile ends the process itself once done.
    if (!m_endWhenNoWindow || !m_windows.isEmpty() || m_handOffsDue > 0)
        return;
    // Decided: no other start is told from now on that its request was taken.
    if (m_instance)
        m_instance->stopAccepting();
    // start() connects this to exiting the application with status 0.
    emit nothingLeftOpen();
}

void CPaneloraApp::handleTerminationSignals()
{
    // Called again here for an object that was started without run(); the notifier is created only
    // once.
    installSignalPipe();
    if (g_signalPipe[0] < 0 || m_signalNotifier)
        return;
    m_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, &CPaneloraApp::signalReceived);
}

void CPaneloraApp::signalReceived()
{
    char bytes[16];
    // Reads until the non-blocking pipe is empty, so several signals in a row are handled once.
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    // start() reads this to skip exec() when the signal arrived before the loop ran.
    m_terminating = true;
    // No prompts: whoever sent the signal will not wait for answers.
    autosaveModifiedDocuments();
    // The signal may come while a dialog or a progress window runs its own
    // loop over a window it belongs to: destroying the windows here would
    // destroy that dialog under its own feet. Every loop is ended instead,
    // and the windows go with this object once they all have returned.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (auto* progress = qobject_cast<QProgressDialog*>(widget))
            progress->cancel();
        else if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
    }
    QCoreApplication::exit(0);
}

void CPaneloraApp::commitData(QSessionManager& manager)
{
    // Only with interaction allowed may the windows be closed with their save questions.
    const bool interactive = manager.allowsInteraction();
    const bool goOn = commitSession(interactive);
    // Releases the session manager after the interaction, so other programs may interact in turn.
    if (interactive)
        manager.release();
    // A window the user chose to keep cancels the session's end.
    if (!goOn)
        manager.cancel();
}

bool CPaneloraApp::commitSession(bool interactionAllowed)
{
    if (interactionAllowed)
        return exitApplication();
    // The session may still be cancelled by another program: the windows
    // stay open and the autosave keeps running. Should it end, the sets just
    // written are what the next start offers.
    if (m_autosave)
        m_autosave->autosaveAll();
    return true;
}

// --- The autosave's places ----------------------------------------------------

void CPaneloraApp::startAutosave()
{
    // Started once only; a second call changes nothing.
    if (m_autosave)
        return;
    m_autosave = AutosaveManager::forThisProcess();
    // Windows opened from the command line before the autosave existed are registered now; later
    // ones register in addWindow.
    for (CMainFrame* frame : std::as_const(m_windows))
        addWindow(frame);
    m_autosave->start();
    // After the first window has painted; nobody could answer on an invisible screen.
    if (hasVisibleScreen())
        QTimer::singleShot(0, this, &CPaneloraApp::offerRecovery);
}

void CPaneloraApp::offerRecovery()
{
    if (!m_autosave)
        return;
    const QList<RecoverySet> sets = RecoverySets::findLeftBehind(m_autosave->folder());
    // Each set the user picks is opened as a new window, which is handed back to the dialog as the
    // document to track; openSnapshot returns null when the set does not open.
    CRecoveryDialog::offer(sets, messageParent(),
                           [this](const RecoverySet& set) -> AutosaveDocument* {
                               return openSnapshot(set.folder, set.originalPath);
                           },
                           *m_autosave);
}

void CPaneloraApp::autosaveModifiedDocuments()
{
    if (!m_autosave)
        return;
    // Writes a set for every modified document before the windows close.
    m_autosave->autosaveAll();
    // The windows that close now must not take their fresh sets with them.
    m_autosave->keepSetsAndStop();
}

// --- Windows ----------------------------------------------------------------------

void CPaneloraApp::addWindow(CMainFrame* frame)
{
    // A frame is registered with the autosave only once. The connection uses the manager as its
    // context and tests m_autosave again at each save.
    if (m_autosave && !m_autosave->hasDocument(frame)) {
        m_autosave->addDocument(frame);
        // Saved: the document's set is no longer needed.
        connect(&frame->document(), &CPaneloraDoc::saved, m_autosave.get(), [this, frame] {
            if (m_autosave)
                m_autosave->documentSaved(frame);
        });
    }
    // A frame may come here twice, once while the autosave is off and again from startAutosave;
    // the second call only registers it with the autosave.
    if (m_windows.contains(frame))
        return;
    m_windows.append(frame);
    // The first window becomes the main window; the newest one is taken as the last active.
    if (!m_mainWindow)
        m_mainWindow = frame;
    m_lastActive = frame;
}

void CPaneloraApp::removeWindow(CMainFrame* frame)
{
    if (m_autosave)
        m_autosave->documentClosed(frame);
    m_windows.removeAll(frame);
    // The main role passes to the first remaining window, or becomes null when none is left.
    if (m_mainWindow == frame || !m_mainWindow)
        m_mainWindow = m_windows.isEmpty() ? nullptr : m_windows.constFirst();
    // Cleared so that frontWindow falls back to the main window.
    if (m_lastActive == frame)
        m_lastActive = nullptr;
}

void CPaneloraApp::windowActivated(CMainFrame* frame)
{
    if (m_windows.contains(frame))
        m_lastActive = frame;
}

void CPaneloraApp::passMainWindowFrom(CMainFrame* frame)
{
    // Only the current main window passes its role; it goes to the first other window in list
    // order and stays put when there is none.
    if (m_mainWindow != frame)
        return;
    for (CMainFrame* other : m_windows)
        if (other != frame) {
            m_mainWindow = other;
            return;
        }
}

CMainFrame* CPaneloraApp::mainWindow() const
{
    return m_mainWindow;
}

CMainFrame* CPaneloraApp::frontWindow() const
{
    // Walks up from the active window through its parents, so a dialog over a frame still yields
    // that frame.
    for (QWidget* widget = QApplication::activeWindow(); widget; widget = widget->parentWidget())
        if (auto* frame = qobject_cast<CMainFrame*>(widget); frame && m_windows.contains(frame))
            return frame;
    if (m_lastActive && m_windows.contains(m_lastActive.data()))
        return m_lastActive;
    // Null when no window is open.
    return m_mainWindow;
}

QWidget* CPaneloraApp::messageParent() const
{
    if (CMainFrame* front = frontWindow())
        return front;
    return m_mainWindow;
}

CMainFrame* CPaneloraApp::windowForFile(const QString& path) const
{
    // An empty path never matches, and untitled documents, whose path is empty, are skipped below.
    if (path.isEmpty())
        return nullptr;
    const QString wanted = canonicalOrAbsolute(path);
    for (CMainFrame* frame : m_windows) {
        const QString own = frame->document().filePath();
        if (!own.isEmpty() && canonicalOrAbsolute(own) == wanted)
            return frame;
    }
    return nullptr;
}

int CPaneloraApp::nextUntitledNumber() const
{
    // Returns the smallest positive number no window uses. With windows numbered 1 and 3 it
    // returns 2. Saved documents report 0, so they never block a number.
    for (int number = 1;; ++number) {
        bool used = false;
        for (const CMainFrame* frame : m_windows)
            used = used || frame->untitledNumber() == number;
        if (!used)
            return number;
    }
}

CMainFrame* CPaneloraApp::adoptDocument(std::unique_ptr<CPaneloraDoc> document, bool show)
{
    auto* frame = new CMainFrame(*this, std::move(document));
    // When show is false the window stays hidden, so the caller can load into it first.
    if (show)
        showWindow(frame);
    return frame;
}

void CPaneloraApp::showWindow(CMainFrame* frame)
{
    if (!frame)
        return;
    // The stored placement is applied to the first window shown, and only once.
    if (!m_placementRestored) {
        m_placementRestored = true;
        if (const auto placement = WindowPlacement::decode(prefBinary(QStringLiteral("WindowState"))))
            placement->applyTo(*frame);
    }
    frame->show();
    frame->raise();
    frame->activateWindow();
    m_lastActive = frame;
}

void CPaneloraApp::bringForward(CMainFrame* frame)
{
    if (!frame)
        return;
    // Only the minimised flag is cleared; a maximised state is kept.
    if (frame->isMinimized())
        frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
    if (!frame->isVisible())
        showWindow(frame);
    frame->raise();
    frame->activateWindow();
    // When the window system refuses to activate the window, alert asks for the user's attention
    // instead.
    if (!frame->isActiveWindow())
        QApplication::alert(frame);
    m_lastActive = frame;
}

CMainFrame* CPaneloraApp::newDocument(CSComic* comic)
{
    // The wait cursor covers both building the comic and building the window.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto document = std::make_unique<CPaneloraDoc>();
    document->newComic(comic);
    CMainFrame* frame = adoptDocument(std::move(document));
    QApplication::restoreOverrideCursor();
    return frame;
}

CMainFrame* CPaneloraApp::openDocumentFile(const QString& path, OpenOutcome* outcome)
{
    OpenOutcome ignored;
    OpenOutcome& result = outcome ? *outcome : ignored;
    // Set first so that every early return reports Failed unless it says otherwise.
    result = OpenOutcome::Failed;
    // A relative path is resolved against the current folder.
    const QFileInfo given(QDir::current().absoluteFilePath(path));
    // A link opens its target; a dangling one opens nothing.
    QString file = given.absoluteFilePath();
    if (given.isSymLink()) {
        file = given.canonicalFilePath();
        if (file.isEmpty()) {
            // A dangling link whose own name looks like a document is reported as a failed open;
            // any other dangling link is NotADocument, reported by the caller.
            result = DocumentPackage::isDocumentPath(given.absoluteFilePath()) ? OpenOutcome::Failed
                                                                                : OpenOutcome::NotADocument;
            if (result == OpenOutcome::Failed)
                m_prompts->reportError(messageParent(),
                                       localizedFormat(u"$DocumentOpenFailed"_key, nativePath(given.absoluteFilePath())));
            return nullptr;
        }
    }
    // The resolved target is tested, case-insensitively, so a document-named link to some other
    // file is NotADocument.
    if (!file.endsWith(QLatin1String(DocumentPackage::kExtension), Qt::CaseInsensitive)) {
        result = OpenOutcome::NotADocument;
        return nullptr;
    }
    // A file that is already open is brought forward and not loaded again.
    if (CMainFrame* open = windowForFile(file)) {
        result = OpenOutcome::Opened;
        bringForward(open);
        return open;
    }

    CMainFrame* front = frontWindow();
    // An untouched front window is reused; when its load fails it stays as it was.
    if (front && front->isUntouched()) {
        bool declined = false;
        if (!front->loadFile(file, &declined)) {
            result = declined ? OpenOutcome::Declined : OpenOutcome::Failed;
            return nullptr;
        }
        result = OpenOutcome::Opened;
        noteRecentDocument(front->document().filePath());
        bringForward(front);
        return front;
    }

    // Hidden until loaded, so a failed load never shows a window; the frame is deleted on failure.
    CMainFrame* frame = adoptDocument(std::make_unique<CPaneloraDoc>(), false);
    bool declined = false;
    if (!frame->loadFile(file, &declined)) {
        result = declined ? OpenOutcome::Declined : OpenOutcome::Failed;
        delete frame;
        return nullptr;
    }
    result = OpenOutcome::Opened;
    noteRecentDocument(frame->document().filePath());
    showWindow(frame);
    return frame;
}

void CPaneloraApp::openDroppedFiles(const QStringList& files)
{
    QStringList refused;
    for (const QString& file : files) {
        OpenOutcome outcome = OpenOutcome::Failed;
        openDocumentFile(file, &outcome);
        // Failed and Declined were already reported or answered inside openDocumentFile.
        if (outcome != OpenOutcome::NotADocument)
            continue;
        // A picture belongs on the page, which takes it there itself.
        const QString name = nativePath(file);
        refused.append(PAImage::isSupportedPictureFile(file)
                           ? localizedFormat(u"$DroppedPictureOffPage"_key, name)
                           : localizedFormat(u"$DroppedNotAComicOrPicture"_key, name));
    }
    // A single refusal is shown alone; several appear under one heading, one per line.
    if (refused.size() == 1)
        m_prompts->reportError(messageParent(), refused.constFirst());
    else if (!refused.isEmpty())
        m_prompts->reportError(messageParent(), localizedString(u"$FilesNotOpened"_key), refused.join(u'\n'));
}

CMainFrame* CPaneloraApp::openSnapshot(const QString& folder, const QString& originalPath)
{
    auto document = std::make_unique<CPaneloraDoc>();
    if (!document->openSnapshot(folder, originalPath))
        return nullptr;
    return adoptDocument(std::move(document));
}

bool CPaneloraApp::exitApplication()
{
    // A second exit while one is under way returns false at once.
    if (m_exiting)
        return false;
    m_exiting = true;
    // Delivers events already posted before the first close.
    QCoreApplication::sendPostedEvents();
    // Guarded pointers, because closing one window may destroy another. The main window closes
    // last; a null main window is skipped in the loop below.
    QList<QPointer<CMainFrame>> order;
    for (CMainFrame* frame : m_windows)
        if (frame != m_mainWindow)
            order.append(frame);
    order.append(m_mainWindow);
    bool closed = true;
    for (const QPointer<CMainFrame>& frame : order) {
        if (!frame)
            continue;
        // The first window that refuses to close stops the exit; the windows closed before it stay
        // closed.
        if (!frame->close()) {
            closed = false;
            break;
        }
        QCoreApplication::sendPostedEvents();
    }
    m_exiting = false;
    return closed;
}

CMainFrame* CPaneloraApp::carryOut(const HandOffRequest& request)
{
    // An empty path is treated as bring-forward; a new untitled window is made when none is open.
    if (request.command == HandOffCommand::BringForward || request.path.isEmpty()) {
        CMainFrame* frame = frontWindow();
        if (!frame)
            frame = newDocument();
        bringForward(frame);
        return frame;
    }
    if (isPrintRequest(request)) {
        printFile(request);
        // In a print-only process a handed-over print can leave nothing open; the queued check
        // then ends the process.
        if (m_endWhenNoWindow && m_windows.isEmpty()) {
            QTimer::singleShot(0, this, &CPaneloraApp::endIfNoWindowIsOpen);
            return nullptr;
        }
        return frontWindow();
    }
    CMainFrame* frame = openDocumentFile(request.path);
    // A failed open with no window open still leaves an untitled one.
    if (!frame && m_windows.isEmpty())
        frame = newDocument();
    // bringForward returns at once when both are null.
    bringForward(frame ? frame : frontWindow());
    return frame;
}

void CPaneloraApp::carryOutCommandLine(const QList<HandOffRequest>& requests)
{
    // Every file that does not open is named once, in one message at the end.
    auto collector = std::make_unique<CollectedReports>(*m_prompts);
    CollectedReports& collected = *collector;
    // The collector becomes m_prompts, so every reportError made while opening lands in its list
    // while questions still reach the user. The original prompts return after the loop.
    std::unique_ptr<UserPrompts> prompts = std::exchange(m_prompts, std::move(collector));
    QStringList notOpened;
    for (const HandOffRequest& request : requests) {
        if (request.path.isEmpty() || isPrintRequest(request))
            continue;
        // The count before this file marks which collected reports belong to it.
        const qsizetype reported = collected.reports.size();
        OpenOutcome outcome = OpenOutcome::Failed;
        openDocumentFile(request.path, &outcome);
        if (outcome == OpenOutcome::NotADocument)
            notOpened.append(localizedFormat(u"$NotAComic"_key, nativePath(request.path)));
        else if (outcome == OpenOutcome::Failed && collected.reports.size() == reported)
            notOpened.append(localizedFormat(u"$DocumentOpenFailed"_key, nativePath(request.path)));
        notOpened.append(collected.reports.mid(reported));
    }
    // Restored before the window and the message below, so the message goes to the user.
    m_prompts = std::move(prompts);

    for (const QString& line : std::as_const(notOpened))
        printLine(line);
    // The command line always ends with at least one window.
    if (m_windows.isEmpty())
        newDocument();
    // Shown only after a window exists to carry it.
    if (!notOpened.isEmpty())
        m_prompts->reportError(messageParent(), localizedString(u"$FilesNotOpened"_key), notOpened.join(u'\n'));
    // Prints in a mixed list come after the opens; with no failure list, printFile reports each
    // failure itself.
    for (const HandOffRequest& request : requests)
        if (isPrintRequest(request))
            printFile(request);
}

bool CPaneloraApp::printCommandLine(const QList<HandOffRequest>& requests)
{
    // From now on the process may end once no window or hand-off is left.
    m_endWhenNoWindow = true;
    QStringList failures;
    for (const HandOffRequest& request : requests)
        printFile(request, &failures);
    for (const QString& line : std::as_const(failures))
        printLine(line);
    // Failures always go to stderr, and also to a message on a visible screen.
    if (!failures.isEmpty() && hasVisibleScreen())
        m_prompts->reportError(messageParent(), localizedString(u"$FilesNotPrinted"_key), failures.join(u'\n'));
    return failures.isEmpty();
}

bool CPaneloraApp::printFile(const HandOffRequest& request, QStringList* failures)
{
    const QString shownPath = nativePath(request.path);
    // Returns false so that callers can return its result directly.
    auto fail = [&](const QString& reason) {
        const QString message = localizedFormat(u"$DocumentNotPrinted"_key, shownPath, reason);
        if (failures)
            failures->append(message);
        else
            m_prompts->reportError(messageParent(), message, QString());
        return false;
    };

    // Resolved as openDocumentFile resolves it.
    const QFileInfo given(QDir::current().absoluteFilePath(request.path));
    const QString file = given.isSymLink() ? given.canonicalFilePath() : given.absoluteFilePath();
    // The name given is checked before the target. A dangling link named like a document leaves
    // file empty and so reports a failed open.
    if (!DocumentPackage::isDocumentPath(given.absoluteFilePath()))
        return fail(localizedFormat(u"$NotAComic"_key, shownPath));
    if (file.isEmpty() || !file.endsWith(QLatin1String(DocumentPackage::kExtension), Qt::CaseInsensitive))
        return fail(localizedFormat(u"$DocumentOpenFailed"_key, shownPath));

    const QString printer = request.command == HandOffCommand::PrintTo ? request.printer : QString();
    // The printer's complaints belong to the failure's report.
    QStringList warnings;
    // Warnings are collected only when the caller keeps a failure list, and only until this
    // function returns.
    std::optional<OutputHooks::ScopedWarningShower> collecting;
    if (failures)
        collecting.emplace([&warnings](QWidget*, const QString& text) { warnings.append(text); });
    auto print = [&](DocumentPackage& document, QWidget* parent) {
        const bool printed = m_printer ? m_printer(document, printer, parent)
                                       : OutputCommands::printDocument(document, printer, parent);
        // Unattended, the complaints are collected; otherwise the printer told the user already.
        return printed || (failures && fail(warnings.join(u' ')));
    };

    // What the user sees in an open window is what prints; it stays open.
    if (CMainFrame* open = windowForFile(file))
        return print(open->document().package(), open);

    // A temporary document that is never shown; it goes when this function returns.
    CPaneloraDoc document;
    bool declined = false;
    // A damaged file is opened only if the user agrees; declining is remembered for the message
    // below.
    const bool opened = document.open(file, [this, &declined, &file] {
        const bool take = m_prompts->askOpenDamaged(messageParent(), file);
        declined = !take;
        return take;
    });
    if (!opened)
        return declined ? fail(TarArchive::damagedArchiveMessage())
                        : fail(localizedFormat(u"$DocumentOpenFailed"_key, shownPath) + u' ' + document.openProblemText());
    return print(document.package(), messageParent());
}

// --- Recent documents ------------------------------------------------------------

void CPaneloraApp::noteRecentDocument(const QString& path)
{
    // Untitled documents have no path and are not listed.
    if (path.isEmpty())
        return;
    RecentDocuments::add(path);
    // Every window's menu is rebuilt, since each has its own copy.
    for (CMainFrame* frame : std::as_const(m_windows))
        frame->refreshRecentMenu();
}

void CPaneloraApp::forgetRecentDocument(const QString& path)
{
    // Removes the path and rebuilds every window's menu, as noteRecentDocument does.
    RecentDocuments::remove(path);
    for (CMainFrame* frame : std::as_const(m_windows))
        frame->refreshRecentMenu();
}

// --- Application commands ------------------------------------------------------------

void CPaneloraApp::runCommand(int id)
{
    // Ids not listed here are ignored.
    switch (id) {
    case ID_FILE_NEW: newDocument(); return;
    case ID_FILE_OPEN: openWithDialog(); return;
    case ID_QUICK_COMIC: startQuickComic(); return;
    case ID_OPTIONS: showPreferences(); return;
    case ID_HELP_CONTENTS: showHelp(); return;
    case ID_WEB_SITE: openWebSite(); return;
    case ID_APP_ABOUT: showAbout(); return;
    case ID_APP_EXIT: exitApplication(); return;
    }
}

void CPaneloraApp::openWithDialog()
{
    QString folder;
    const QStringList recent = RecentDocuments::load();
    // Starts in the folder of the most recent document, else in the documents folder.
    if (!recent.isEmpty())
        folder = QFileInfo(recent.constFirst()).absolutePath();
    else
        folder = documentsFolder();
    const QStringList paths = m_prompts->askOpenPaths(messageParent(), folder);
    // Each chosen file is opened in turn, each reporting its own failure.
    for (const QString& path : paths)
        openDocumentFile(path);
}

void CPaneloraApp::showHelp()
{
    const QString help = localizedResourcePath(u"Help/index.html"_loc);
    // A missing help page and a page the desktop fails to open give the same report, naming where
    // the page was looked for.
    if (help.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(help))) {
        const QString shown = help.isEmpty() ? languageFolder() + QStringLiteral("Help/index.html") : help;
        m_prompts->reportError(messageParent(), localizedFormat(u"$HelpOpenFailed"_key, nativePath(shown)));
    }
}

QString CPaneloraApp::webSiteUrl()
{
    return QString::fromUtf8(PANELORA_WEB_SITE_URL);
}

void CPaneloraApp::openWebSite()
{
    const QString url = webSiteUrl();
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

void CPaneloraApp::showPreferences()
{
    // Modal; nothing is read back from it here.
    CPreferencesDialog dialog(PageTypes(), messageParent());
    dialog.exec();
}

void CPaneloraApp::startQuickComic()
{
    CQuickComicDialog dialog(PageTypes(), messageParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog hands over the comic, and the release below passes its ownership to the window.
    CQuickComicDialog::ComicHandle comic = dialog.takeComic();
    if (!comic)
        return;
    // A new comic is unsaved work: the document is marked modified either way.
    CMainFrame* front = frontWindow();
    if (front && front->isUntouched())
        front->adoptComic(comic.release());
    else
        newDocument(comic.release());
}

void CPaneloraApp::showAbout()
{
    // Not modal and not tracked; it deletes itself when closed.
    auto* about = new CAboutWindow(QString::fromLatin1(kPaneloraVersion));
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}
