/*
 * Tracks one Entry per open document in a hash keyed by its AutosaveDocument pointer; the minute
 * timer calls tick, which asks isDue of each document and calls write for those due. write
 * captures a snapshot on the calling thread, then either writes its pictures at once or hands them
 * to a QThread sharing a Copy, and finishWrite ends both paths by writing the manifest and
 * updating the entry. endCopy is where a running copy is cancelled or finished before its document
 * is saved, closed or forgotten, and copyEnded ignores copies already dealt with there. A failure
 * shows one non-modal notice per document, closed by the next success or removal.
 */
#include "AutosaveManager.h"

#include "AutosaveDocument.h"
#include "RecoverySets.h"
#include "dialogs/CPreferencesDialog.h"

#include "DocumentPackage.h"
#include "Resources.h"
#include "TemporaryRoot.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

namespace {

// The timer's ticks wander a little; an autosave due within this much of a
// tick is made at that tick rather than a minute later.
constexpr qint64 kTickSlackMilliseconds = 5'000;

// A steady clock started on first use, so intervals are not disturbed by changes to the wall
// clock; the function-local static is initialised only once even if several threads call it.
qint64 monotonicNow()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

} // namespace

// Held by a shared_ptr on both the interface thread and the worker, so it lives until the later of
// the two lets go. Only cancelled is written on one thread while the other reads it; succeeded is
// read after the thread has been waited for or has signalled finished.
struct AutosaveManager::Copy
{
    DocumentPackage::SnapshotFiles files;
    std::atomic_bool cancelled{false};
    // Set by the worker; read once it has finished.
    bool succeeded = false;
    QThread* thread = nullptr;
    QString folder;
    QString originalPath;
    QString title;
    QDateTime capturedAt;
    quint64 count = 0;
};

// m_now and m_modalUp start as the real clock and the real modal check; the timer does not run
// until start is called.
AutosaveManager::AutosaveManager(const AutosaveFolder& folder, const QString& processName, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
    , m_processName(processName)
    , m_now(monotonicNow)
    , m_modalUp([] { return QApplication::activeModalWidget() != nullptr; })
{
    m_timer.setInterval(kTickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &AutosaveManager::tick);
}

AutosaveManager::~AutosaveManager()
{
    // Each running copy is cancelled and its thread waited for, so no worker is left using a Copy
    // once the manager is gone; sets already written are not removed here.
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        endCopy(it.key(), it.value(), true);
        delete it->notice.data();
    }
}

std::unique_ptr<AutosaveManager> AutosaveManager::forThisProcess(QObject* parent)
{
    const QString process = QFileInfo(TemporaryRoot::instance().path()).fileName();
    return std::make_unique<AutosaveManager>(AutosaveFolder::forUser(), process, parent);
}

void AutosaveManager::start()
{
    m_timer.start();
}

void AutosaveManager::addDocument(AutosaveDocument* document)
{
    // After keepSetsAndStop no document is tracked any more; adding a document twice keeps its
    // existing entry.
    if (!document || m_keepSets || m_documents.contains(document))
        return;
    Entry entry;
    // The document counts as autosaved now at its current change count, so it is not autosaved
    // until it changes and a full interval has passed.
    entry.autosavedCount = document->autosaveChangeCount();
    entry.autosavedAt = m_now();
    m_documents.insert(document, entry);
}

void AutosaveManager::documentSaved(AutosaveDocument* document)
{
    auto found = m_documents.find(document);
    if (found == m_documents.end())
        return;
    // Cancelled rather than finished: the set is removed next, so writing its manifest would be
    // wasted.
    endCopy(document, *found, true);
    removeSet(document, *found);
    // Counted from the saved state, so the next autosave waits for a fresh change.
    found->autosavedCount = document->autosaveChangeCount();
    found->autosavedAt = m_now();
}

void AutosaveManager::documentClosed(AutosaveDocument* document)
{
    auto found = m_documents.find(document);
    if (found == m_documents.end())
        return;
    endCopy(document, *found, true);
    removeSet(document, *found);
    delete found->notice.data();
    // The notice is deleted first, as nothing else would close it once the entry is gone.
    m_documents.erase(found);
}

void AutosaveManager::adoptRecoveredSet(AutosaveDocument* document, const QString& folder)
{
    // The recovered folder is removed by finishWrite once a set in another folder is written, or
    // by removeSet when the document is saved or closed.
    addDocument(document);
    m_documents[document].recoveredSet = folder;
}

QString AutosaveManager::setFolderOf(AutosaveDocument* document) const
{
    const QString process = m_folder.processFolder(m_processName);
    if (process.isEmpty() || !document)
        return QString();
    // Example: a process folder P and document number 3 give "P/doc3"; an unusable autosave folder
    // gives an empty string.
    return process + QStringLiteral("/doc") + QString::number(document->autosavePackage().documentNumber());
}

QMessageBox* AutosaveManager::noticeOf(AutosaveDocument* document) const
{
    const auto found = m_documents.constFind(document);
    return found == m_documents.cend() ? nullptr : found->notice.data();
}

bool AutosaveManager::isDue(AutosaveDocument* document) const
{
    const auto found = m_documents.constFind(document);
    // A copy still running blocks another autosave of the same document.
    if (found == m_documents.cend() || found->copy)
        return false;
    const int minutes = CPreferencesDialog::autosaveMinutes();
    if (minutes <= 0)
        return false;
    DocumentPackage& package = document->autosavePackage();
    if (!package.isModified() || !package.comic())
        return false;
    if (document->autosaveChangeCount() == found->autosavedCount)
        return false;
    // Example: with 5 minutes the limit is 300000 ms; a document autosaved 296000 ms ago passes,
    // since 296000 + 5000 is not below 300000, so a tick slightly early does not delay it a whole
    // minute.
    if (m_now() - found->autosavedAt + kTickSlackMilliseconds < qint64(minutes) * 60'000)
        return false;
    // Never in the middle of a gesture: the comic is half-changed.
    if (package.undoManager().openGroupCount() > 0)
        return false;
    return !(m_modalUp && m_modalUp());
}

int AutosaveManager::tick()
{
    int written = 0;
    // Keys are copied first and each entry is then reached by its key.
    const QList<AutosaveDocument*> documents = m_documents.keys();
    for (AutosaveDocument* document : documents) {
        // A copy handed to a worker counts as written, though its manifest follows later.
        if (isDue(document) && write(document, m_documents[document], true))
            ++written;
    }
    return written;
}

int AutosaveManager::autosaveAll()
{
    int failed = 0;
    const QList<AutosaveDocument*> documents = m_documents.keys();
    for (AutosaveDocument* document : documents) {
        Entry& entry = m_documents[document];
        // Copies under way are finished, not cancelled, so their manifests get written and the
        // checks below see the counts they recorded.
        endCopy(document, entry, false);
        DocumentPackage& package = document->autosavePackage();
        if (!package.isModified() || !package.comic())
            continue;
        // No interval, gesture or modal check here: a document is skipped only when it already has
        // a set and has not changed since.
        if (entry.hasSet && document->autosaveChangeCount() == entry.autosavedCount)
            continue;
        if (!write(document, entry, false))
            ++failed;
    }
    return failed;
}

void AutosaveManager::keepSetsAndStop()
{
    m_timer.stop();
    // Set before the entries go, so later calls to removeAllSets and addDocument do nothing and
    // the written sets remain.
    m_keepSets = true;
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        // Copies run to their end so that their sets get manifests and can be offered at the next
        // start.
        endCopy(it.key(), it.value(), false);
        delete it->notice.data();
    }
    m_documents.clear();
}

void AutosaveManager::removeAllSets()
{
    if (m_keepSets)
        return;
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        endCopy(it.key(), it.value(), true);
        removeSet(it.key(), it.value());
    }
    const QString process = m_folder.processFolder(m_processName);
    // The whole process folder goes, including set folders of documents no longer tracked.
    if (!process.isEmpty() && QFileInfo::exists(process))
        removeFolderTree(process);
}

bool AutosaveManager::isCopying(AutosaveDocument* document) const
{
    const auto found = m_documents.constFind(document);
    return found != m_documents.cend() && found->copy;
}

void AutosaveManager::waitForCopies()
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it)
        endCopy(it.key(), it.value(), false);
}

bool AutosaveManager::write(AutosaveDocument* document, Entry& entry, bool inBackground)
{
    DocumentPackage& package = document->autosavePackage();
    // Everything the worker needs is taken from the document here, on this thread, so the worker
    // never calls into the document.
    auto copy = std::make_shared<Copy>();
    copy->folder = m_folder.setFolder(m_processName, package.documentNumber());
    copy->originalPath = package.filePath();
    copy->title = document->autosaveTitle();
    copy->capturedAt = QDateTime::currentDateTimeUtc();
    copy->count = document->autosaveChangeCount();
    // An empty folder means the autosave folder is unusable; the notice then names the configured
    // folder, or the user's state folder when none is valid.
    if (copy->folder.isEmpty() || !package.prepareSnapshot(copy->folder, copy->files)) {
        showNotice(document, entry,
                   copy->folder.isEmpty()
                       ? localizedFormat(u"$AutosaveFolderUnusable"_key,
                                         QDir::toNativeSeparators(m_folder.isValid() ? m_folder.path()
                                                                                     : AutosaveFolder::userStateFolder()))
                       : package.lastError());
        return false;
    }
    // A foreground write, or one with no pictures to copy, is written and finished before
    // returning.
    if (!inBackground || copy->files.pictureCount() == 0)
        return finishWrite(document, entry, *copy, copy->files.write());

    entry.copy = copy;
    // The lambda keeps its own shared_ptr, so the Copy survives the entry dropping it; the test
    // hook runs on the worker.
    copy->thread = QThread::create([copy, hook = m_copyStartHook] {
        if (hook)
            hook();
        copy->succeeded = copy->files.write(&copy->cancelled);
    });
    // Parented to the manager, so the thread object is deleted along with the manager at the
    // latest.
    copy->thread->setParent(this);
    // The connection's context object is the manager, so copyEnded runs on the manager's thread,
    // not on the worker.
    connect(copy->thread, &QThread::finished, this, [this, document, copy] { copyEnded(document, copy); });
    copy->thread->start(QThread::LowPriority);
    return true;
}

void AutosaveManager::copyEnded(AutosaveDocument* document, const std::shared_ptr<Copy>& copy)
{
    copy->thread->deleteLater();
    // A copy already waited for (the document saved, closed or autosaved at
    // once) was dealt with then; its document may be gone.
    const auto found = m_documents.find(document);
    if (found == m_documents.end() || found->copy != copy)
        return;
    // Cleared before finishWrite, so the next tick may autosave the document again.
    found->copy.reset();
    finishWrite(document, *found, *copy, copy->succeeded);
}

void AutosaveManager::endCopy(AutosaveDocument* document, Entry& entry, bool cancel)
{
    if (!entry.copy)
        return;
    // The entry lets go before waiting, so the finished signal that arrives later finds another
    // copy or none in copyEnded and is ignored.
    const std::shared_ptr<Copy> copy = std::move(entry.copy);
    entry.copy.reset();
    if (cancel)
        copy->cancelled = true;
    // Blocks until the worker returns; with cancel set, the worker can stop early through the flag
    // passed to write.
    copy->thread->wait();
    copy->thread->deleteLater();
    // A cancelled copy gets no manifest, so its folder is never offered; a finished one is
    // completed as copyEnded would have done.
    if (!cancel)
        finishWrite(document, entry, *copy, copy->succeeded);
}

bool AutosaveManager::finishWrite(AutosaveDocument* document, Entry& entry, Copy& copy, bool copied)
{
    // The manifest last: a set without one is never offered.
    const bool written =
        copied && RecoverySets::writeManifest(copy.folder, copy.originalPath, copy.title, copy.capturedAt);
    if (!written) {
        showNotice(document, entry, copy.files.errorString());
        return false;
    }
    entry.hasSet = true;
    entry.autosavedCount = copy.count;
    entry.autosavedAt = m_now();
    if (entry.notice)
        entry.notice->close();
    // A recovered set in the same folder has just been overwritten and stays; one elsewhere is no
    // longer needed. cleanPath makes "a//b/" and "a/b" compare equal.
    if (!entry.recoveredSet.isEmpty() && QDir::cleanPath(entry.recoveredSet) != QDir::cleanPath(copy.folder)) {
        RecoverySets::remove(entry.recoveredSet);
        entry.recoveredSet.clear();
    }
    return true;
}

void AutosaveManager::removeSet(AutosaveDocument* document, Entry& entry)
{
    // The folder is removed even without a finished set, for example when a cancelled copy left
    // pictures but no manifest.
    if (entry.hasSet || QFileInfo::exists(setFolderOf(document)))
        RecoverySets::remove(setFolderOf(document));
    entry.hasSet = false;
    if (!entry.recoveredSet.isEmpty()) {
        RecoverySets::remove(entry.recoveredSet);
        entry.recoveredSet.clear();
    }
    if (entry.notice)
        entry.notice->close();
}

void AutosaveManager::showNotice(AutosaveDocument* document, Entry& entry, const QString& reason)
{
    // At most one notice per document: repeated failures each minute do not stack windows.
    if (entry.notice)
        return;
    auto* notice = new QMessageBox(QMessageBox::Warning, localizedString(u"$AutosaveFailedTitle"_key),
                                   localizedFormat(u"$AutosaveFailed"_key, document->autosaveTitle(), reason),
                                   QMessageBox::Ok, document->autosaveWindow());
    // Non-modal, so editing goes on and later autosaves are not held back by the modal-dialog
    // check.
    notice->setWindowModality(Qt::NonModal);
    // Deleted when closed; the entry's QPointer then reads null and the next failure may show a
    // new notice.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    entry.notice = notice;
    notice->show();
}
