/*
 * One top-level window for one document: it owns the CPaneloraDoc, shows its package in a
 * CPaneloraView, and serves as the document's AutosaveDocument. The constructor lets the view fill
 * the menu bar, then adds the application's own commands around the view's items; runCommand
 * handles the file commands here and hands every other id to the app. Whenever the comic is
 * replaced or reloaded, the view is detached before and attached after, since the document
 * destroys the old comic. Closing checks for running output, asks whether to save, stores the
 * window placement and takes the window off the app's list.
 */
#include "CMainFrame.h"

#include "AppCommands.h"
#include "AutosaveManager.h"
#include "CPaneloraApp.h"
#include "output/OutputCommands.h"
#include "CPaneloraDoc.h"
#include "FileFailure.h"
#include "mainview/CPaneloraView.h"
#include "mainview/CommandSet.h"
#include "Preferences.h"
#include "RecentDocuments.h"
#include "Resources.h"
#include "UserPrompts.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>

namespace {

// Only local paths naming an existing regular file are kept; folders and remote URLs are dropped.
QStringList droppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isFile())
            files.append(path);
    }
    return files;
}

bool hasExtension(const QString& path)
{
    // Compared without regard to case, so an upper-case extension also counts.
    return path.endsWith(QLatin1String(DocumentPackage::kExtension), Qt::CaseInsensitive);
}

} // namespace

CMainFrame::CMainFrame(CPaneloraApp& app, std::unique_ptr<CPaneloraDoc> document)
    : m_app(app)
    , m_document(std::move(document))
{
    // The window deletes itself once closed, which runs the destructor that detaches the view.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);

    QSize minimum(kMinimumWidth, kMinimumHeight);
    // The minimum is cut to the screen's free area in each dimension, so the window fits on a
    // small screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        minimum = minimum.boundedTo(screen->availableSize());
    setMinimumSize(minimum);
    resize(minimum);

    m_view = new CPaneloraView(this);
    setCentralWidget(m_view);
    m_view->attach(m_document->package());
    OutputCommands::install(*m_view);
    buildMenus();
    // The filter lets setMenuBarEnabled block clicks on the menu bar without disabling its items.
    menuBar()->installEventFilter(this);

    // The view marks the document changed as the user edits.
    connect(m_view, &CPaneloraView::modifiedChanged, this, [this](bool modified) {
        // The package's modified flag follows the view's.
        m_document->package().setModified(modified);
        updateCommandStates();
    });
    connect(m_document.get(), &CPaneloraDoc::modifiedChanged, this, [this] { updateCommandStates(); });
    connect(m_document.get(), &CPaneloraDoc::filePathChanged, this, [this](const QString& path) {
        // Once the document has a file, the untitled number is dropped and the title uses the file
        // name.
        if (!path.isEmpty())
            m_untitledNumber = 0;
        updateTitle();
    });

    // Only an untitled document takes a number from the app.
    if (m_document->filePath().isEmpty())
        m_untitledNumber = m_app.nextUntitledNumber();
    m_app.addWindow(this);
    updateTitle();
    updateCommandStates();
}

CMainFrame::~CMainFrame()
{
    m_app.removeWindow(this);
    // The view lets go of the comic before the document destroys it.
    m_view->detach();
    // Deleted here explicitly: as a child it would otherwise be deleted by the QMainWindow base,
    // after m_document has already been destroyed.
    delete m_view;
    m_view = nullptr;
}

QString CMainFrame::documentTitle() const
{
    const QString path = m_document->filePath();
    if (!path.isEmpty()) {
        QString name = QFileInfo(path).fileName();
        // Example: "Trip" plus the extension shows "Trip"; other file names are shown whole.
        if (hasExtension(name))
            name.chop(int(qstrlen(DocumentPackage::kExtension)));
        return name;
    }
    // Number 0 or 1 shows the plain untitled name; 2 and above use the numbered form.
    if (m_untitledNumber <= 1)
        return localizedString(u"Untitled"_key);
    return localizedFormat(u"UntitledNumbered"_key, m_untitledNumber);
}

void CMainFrame::setUntitledNumber(int number)
{
    m_untitledNumber = number;
    updateTitle();
}

DocumentPackage& CMainFrame::autosavePackage()
{
    return m_document->package();
}

quint64 CMainFrame::autosaveChangeCount() const
{
    return m_document->changeCount();
}

bool CMainFrame::isUntouched() const
{
    // Untouched means no file, no changes and a view that reports itself unused.
    return m_document->filePath().isEmpty() && !m_document->isModified() && m_view->isUnused();
}

void CMainFrame::updateTitle()
{
    // "[*]" is where Qt shows the modified mark set by setWindowModified.
    const QString title = documentTitle() + QStringLiteral("[*] — ") + QGuiApplication::applicationDisplayName();
    setWindowTitle(title);
}

void CMainFrame::updateCommandStates()
{
    const bool modified = m_document->isModified();
    setWindowModified(modified);
    // Revert is enabled under the same conditions revert checks: a file and unsaved changes.
    if (QAction* revert = m_actions.value(ID_FILE_REVERT))
        revert->setEnabled(modified && !m_document->filePath().isEmpty());
}

QAction* CMainFrame::makeAction(int id)
{
    // The text key comes from commandName; the id is also kept in the action's data and in
    // m_actions.
    auto* action = new QAction(localizedString(AppCommands::commandName(id)), this);
    action->setShortcuts(AppCommands::shortcutsFor(id));
    // WindowShortcut keeps the shortcut to this window when several windows are open.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    addAction(action);
    m_actions.insert(id, action);
    return action;
}

void CMainFrame::buildMenus()
{
    QMenuBar* bar = menuBar();
    // The view's menus come first; the first is taken as the File menu and the second as Edit.
    m_view->commands().fillMenuBar(bar);
    for (int id : AppCommands::commandIds())
        makeAction(id);

    const QList<QAction*> menus = bar->actions();
    QMenu* fileMenu = menus.isEmpty() ? nullptr : menus.constFirst()->menu();
    if (!fileMenu)
        fileMenu = bar->addMenu(localizedString(u"MENU_FILE"_key));
    // The app's items go before the view's first File item, in the order New, Quick Comic, Open,
    // Recent, separator, Close, Save, Save As, Revert; with an empty File menu they are appended.
    QAction* firstViewItem = fileMenu->actions().isEmpty() ? nullptr : fileMenu->actions().constFirst();
    fileMenu->insertAction(firstViewItem, m_actions.value(ID_FILE_NEW));
    fileMenu->insertAction(firstViewItem, m_actions.value(ID_QUICK_COMIC));
    fileMenu->insertAction(firstViewItem, m_actions.value(ID_FILE_OPEN));
    m_recentMenu = new QMenu(localizedString(u"MENU_RECENT"_key), fileMenu);
    fileMenu->insertMenu(firstViewItem, m_recentMenu);
    fileMenu->insertSeparator(firstViewItem);
    for (int id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_REVERT})
        fileMenu->insertAction(firstViewItem, m_actions.value(id));
    // The separator after Revert is added only when view items follow it.
    if (firstViewItem)
        fileMenu->insertSeparator(firstViewItem);
    fileMenu->addSeparator();
    fileMenu->addAction(m_actions.value(ID_APP_EXIT));
    // Refreshed on each opening, so the Recent list shows documents opened in other windows.
    connect(fileMenu, &QMenu::aboutToShow, this, [this] {
        updateCommandStates();
        refreshRecentMenu();
    });

    if (menus.size() > 1 && menus.at(1)->menu()) {
        QMenu* editMenu = menus.at(1)->menu();
        editMenu->addSeparator();
        editMenu->addAction(m_actions.value(ID_OPTIONS));
    } else {
        // Without an Edit menu, Options goes just above Exit in the File menu.
        fileMenu->insertAction(m_actions.value(ID_APP_EXIT), m_actions.value(ID_OPTIONS));
    }

    QMenu* helpMenu = bar->addMenu(localizedString(u"MENU_HELP"_key));
    helpMenu->addAction(m_actions.value(ID_HELP_CONTENTS));
    // Without a web site address, the action stays out of the menu and is disabled.
    if (!CPaneloraApp::webSiteUrl().isEmpty())
        helpMenu->addAction(m_actions.value(ID_WEB_SITE));
    else
        m_actions.value(ID_WEB_SITE)->setEnabled(false);
    helpMenu->addSeparator();
    helpMenu->addAction(m_actions.value(ID_APP_ABOUT));

    refreshRecentMenu();
}

void CMainFrame::refreshRecentMenu()
{
    if (!m_recentMenu)
        return;
    m_recentMenu->clear();
    const QStringList paths = RecentDocuments::load();
    // Entries follow the stored order and carry ids counting up from ID_FILE_MRU_FILE1.
    for (int i = 0; i < paths.size(); ++i) {
        auto* entry = new QAction(m_recentMenu);
        // "&1 name.comicdoc": the file name is no text to translate, and an
        // ampersand in it is shown, not taken for a shortcut letter.
        QString name = QFileInfo(paths.at(i)).fileName();
        name.replace(u'&', QStringLiteral("&&"));
        // Example: a second path ending "A&B.ext" gives "&2 A&&B.ext", shown as "2 A&B.ext" with 2
        // as its shortcut letter.
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(name);
        entry->setText(text);
        entry->setToolTip(QDir::toNativeSeparators(paths.at(i)));
        entry->setData(int(ID_FILE_MRU_FILE1) + i);
        const QString path = paths.at(i);
        connect(entry, &QAction::triggered, this, [this, path] {
            // Starts as Opened, so if openDocumentFile does not set the outcome, the path stays in
            // the list.
            CPaneloraApp::OpenOutcome outcome = CPaneloraApp::OpenOutcome::Opened;
            m_app.openDocumentFile(path, &outcome);
            // Only a failed open or a file that is not a document removes the path; other outcomes
            // keep it.
            if (outcome == CPaneloraApp::OpenOutcome::Failed || outcome == CPaneloraApp::OpenOutcome::NotADocument)
                m_app.forgetRecentDocument(path);
        });
        m_recentMenu->addAction(entry);
    }
    m_recentMenu->setEnabled(!paths.isEmpty());
}

void CMainFrame::runCommand(int id)
{
    switch (id) {
    case ID_FILE_CLOSE: close(); return;
    case ID_FILE_SAVE: save(); return;
    case ID_FILE_SAVE_AS: saveAs(); return;
    case ID_FILE_REVERT: revert(); return;
    // Every other id, New, Open and Exit among them, is handled by the app.
    default: m_app.runCommand(id); return;
    }
}

void CMainFrame::adoptComic(CSComic* comic)
{
    // The view lets go of the comic the document is about to destroy.
    m_view->detach();
    m_document->newComic(comic);
    m_view->attach(m_document->package());
    updateTitle();
    updateCommandStates();
}

bool CMainFrame::loadFile(const QString& path, bool* declinedDamaged)
{
    bool declined = false;
    bool asked = false;
    // Called by the document for a damaged file; asked and declined record what happened for the
    // checks below.
    auto askWhenDamaged = [this, &declined, &asked, &path] {
        asked = true;
        const bool take = m_app.prompts().askOpenDamaged(this, path);
        declined = !take;
        return take;
    };
    // Detached before the open replaces the comic, and attached again whether or not it succeeded.
    m_view->detach();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = m_document->open(path, askWhenDamaged);
    QApplication::restoreOverrideCursor();
    m_view->attach(m_document->package());
    updateTitle();
    updateCommandStates();
    // True only when the user refused a damaged file and nothing was opened; a failed open without
    // a question gives false.
    if (declinedDamaged)
        *declinedDamaged = declined && !opened;
    // A refused damaged file is not reported as an error: the user chose not to open it.
    if (!opened && !declined)
        m_app.prompts().reportError(this, localizedFormat(u"$DocumentOpenFailed"_key, QDir::toNativeSeparators(path)),
                                    m_document->openProblemText());
    // A file that read only in part is not shown as if it were whole (the
    // damaged-file question has said so already).
    if (opened && !asked) {
        const QString damage = m_document->damageText();
        if (!damage.isEmpty())
            m_app.prompts().inform(this, localizedFormat(u"$DocumentPartlyRead"_key, QDir::toNativeSeparators(path))
                                             + QStringLiteral("\n\n") + damage);
    }
    return opened;
}

bool CMainFrame::saveTo(const QString& path)
{
    m_view->prepareToSave();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = m_document->save(path);
    QApplication::restoreOverrideCursor();
    updateTitle();
    updateCommandStates();
    if (!saved) {
        QString detail = m_document->lastError();
        // The reasons the user can act on, said in their language.
        const FileFailure& failure = m_document->package().lastFailure();
        // A full disk gets its own message naming the path; other recognised write causes show
        // their localised reason; anything else keeps the document's error text.
        if (failure.isWriteFailure() && FileFailure::meansDiskFull(failure.reason()))
            detail = localizedFormat(u"$ExportDiskFull"_key, QDir::toNativeSeparators(path));
        else if (failure.isWriteFailure() && FileFailure::causeOf(failure.reason()) != FileFailure::Cause::Other)
            detail = FileFailure::shownReason(failure.reason());
        m_app.prompts().reportError(this, localizedFormat(u"$DocumentSaveFailed"_key, QDir::toNativeSeparators(path)),
                                    detail);
    }
    return saved;
}

bool CMainFrame::save()
{
    // An untitled document goes through Save As.
    if (m_document->filePath().isEmpty())
        return saveAs();
    return saveTo(m_document->filePath());
}

bool CMainFrame::saveAs()
{
    QString suggested = m_document->filePath();
    if (suggested.isEmpty())
        suggested = QDir(documentsFolder()).filePath(documentTitle() + QLatin1String(DocumentPackage::kExtension));
    QString path = m_app.prompts().askSavePath(this, suggested);
    if (path.isEmpty())
        return false;
    // Made absolute so the check against other windows' files compares full paths.
    path = QFileInfo(path).absoluteFilePath();
    // Without the extension the file could not be opened again.
    if (!hasExtension(path)) {
        path += QLatin1String(DocumentPackage::kExtension);
        // The save dialog asked about the name as typed, not with the extension added, so
        // replacing is asked here.
        if (QFileInfo::exists(path) && !m_app.prompts().askReplace(this, path))
            return false;
    }
    // Saving onto a file another window has open would leave two windows on one file.
    if (CMainFrame* other = m_app.windowForFile(path); other && other != this) {
        m_app.prompts().reportError(this, localizedFormat(u"$FileOpenElsewhere"_key, QDir::toNativeSeparators(path)));
        return false;
    }
    if (!saveTo(path))
        return false;
    // Recorded only after a successful save, using the document's new path.
    m_app.noteRecentDocument(m_document->filePath());
    return true;
}

bool CMainFrame::revert()
{
    const QString path = m_document->filePath();
    // Without a file or changes there is nothing to revert, and no question is asked.
    if (path.isEmpty() || !m_document->isModified())
        return false;
    if (!m_app.prompts().askRevert(this, documentTitle()))
        return false;
    if (!loadFile(path))
        return false;
    // The document is its file again: after a crash, the discarded changes
    // must not be offered for recovery.
    if (AutosaveManager* autosave = m_app.autosave())
        autosave->documentSaved(this);
    return true;
}

bool CMainFrame::queryClose()
{
    if (!m_document->isModified())
        return true;
    // Quit asks window after window: each question comes with its document in sight.
    if (isVisible())
        m_app.bringForward(this);
    // Save can go through Save As and return false when that dialog is cancelled, which keeps the
    // window open.
    switch (m_app.prompts().askSaveChanges(this, documentTitle())) {
    case UserPrompts::SaveAnswer::Save: return save();
    case UserPrompts::SaveAnswer::DontSave: return true;
    case UserPrompts::SaveAnswer::Cancel: return false;
    }
    // Reached only for an answer outside the three above, which keeps the window open.
    return false;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // An export or print job still draws this comic.
    if (OutputCommands::isBusy(*m_view)) {
        // The close is refused with a beep while output still uses the comic.
        QApplication::beep();
        event->ignore();
        return;
    }
    m_app.passMainWindowFrom(this);
    if (!queryClose()) {
        event->ignore();
        return;
    }
    // Stored under "WindowState" only on an accepted close; a refused close stores nothing.
    const QByteArray placement = WindowPlacement::of(*this).encode();
    setPrefBinary(QStringLiteral("WindowState"), placement.constData(), placement.size());
    event->accept();
    // Gone from the window list at once, though destroyed a moment later.
    m_app.removeWindow(this);
}

void CMainFrame::changeEvent(QEvent* event)
{
    // The app is told each time this window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_app.windowActivated(this);
    QMainWindow::changeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted only when the drag carries at least one local file; other drags are not accepted,
    // so no drop is offered.
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    // Never Move: the source would delete the user's file.
    event->setDropAction(event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    // Opened once the drag is over: a question or a report shown inside the
    // drop would hold the drag source until it is answered.
    QMetaObject::invokeMethod(
        &m_app, [app = &m_app, files] { app->openDroppedFiles(files); }, Qt::QueuedConnection);
}

void CMainFrame::setMenuBarEnabled(bool enabled)
{
    // Only the flag is set; eventFilter reads it on each menu-bar event.
    m_menuBarEnabled = enabled;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse presses, releases and double-clicks are swallowed while disabled; returning true
    // stops them, and every other event passes on.
    if (watched == menuBar() && !m_menuBarEnabled) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
