#pragma once

#include "AutosaveFolder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class AutosaveDocument;
class QMessageBox;
class QThread;

// Keeps a recent copy of every open document with unsaved changes, so that
// a crash, a killed process or a power cut costs at most a few minutes of
// work. Once a minute, each modified document changed since its last
// autosave, last autosaved "AutosaveMinutesPreference" minutes ago (0: never),
// is written as a set of the autosave folder, unless a gesture is under way
// or a modal dialog is up (then at the next tick). A set goes when its
// document is saved or closed, and at a clean exit.
//
// The comic is captured on the interface thread; the pictures a set does not
// hold yet (all of them the first time, often across file systems) are
// copied on a worker thread, and the set's manifest is written once they all
// are. While a document's copy runs it is not autosaved again; saving or
// closing it stops the copy first.
class AutosaveManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickMilliseconds = 60'000;

    // The sets go to folder's "<processName>/doc<n>".
    AutosaveManager(const AutosaveFolder& folder, const QString& processName, QObject* parent = nullptr);
    ~AutosaveManager() override;
    // The user's autosave folder, under this process's temporary-root name.
    static std::unique_ptr<AutosaveManager> forThisProcess(QObject* parent = nullptr);

    // Starts the once-a-minute timer.
    void start();
    bool isRunning() const { return m_timer.isActive(); }

    void addDocument(AutosaveDocument* document);
    bool hasDocument(AutosaveDocument* document) const { return m_documents.contains(document); }
    // The document was saved, or reverted to its file: its set (and a
    // recovered one) is no longer needed.
    void documentSaved(AutosaveDocument* document);
    // The document closes: its sets go and it is forgotten.
    void documentClosed(AutosaveDocument* document);
    // The document was recovered from folder, which goes once the document
    // has been autosaved again, saved or closed.
    void adoptRecoveredSet(AutosaveDocument* document, const QString& folder);

    // Whether the document is to be autosaved now.
    bool isDue(AutosaveDocument* document) const;
    // One tick: autosaves what is due; returns how many sets were written or
    // begun (their pictures still being copied).
    int tick();
    // Writes a fresh set of every modified document changed since its last
    // autosave, whatever the interval (the program is being ended), all on
    // this thread, after the copies under way have ended; returns how many
    // failed.
    int autosaveAll();
    // Whether a worker is copying the document's pictures.
    bool isCopying(AutosaveDocument* document) const;
    // Waits until no copy runs (tests, benchmarks).
    void waitForCopies();
    // A clean exit: every set of this process goes.
    void removeAllSets();
    // The process ends without a clean exit (a signal, the session ending):
    // the sets written stay for the next start, whatever closes afterwards.
    void keepSetsAndStop();

    // The document's set folder (whether or not written yet).
    QString setFolderOf(AutosaveDocument* document) const;
    const AutosaveFolder& folder() const { return m_folder; }
    // The notice shown after a failed autosave, until one succeeds.
    QMessageBox* noticeOf(AutosaveDocument* document) const;

    // For tests: the clock in milliseconds and whether a modal dialog is up.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    void setModalCheck(std::function<bool()> modal) { m_modalUp = std::move(modal); }
    // For tests: runs on the worker before it copies anything.
    void setCopyStartHook(std::function<void()> hook) { m_copyStartHook = std::move(hook); }

private:
    struct Copy;
    struct Entry
    {
        quint64 autosavedCount = 0;
        qint64 autosavedAt = 0;
        bool hasSet = false;
        QString recoveredSet;
        QPointer<QMessageBox> notice;
        std::shared_ptr<Copy> copy;
    };

    // inBackground: pictures to copy go to a worker.
    bool write(AutosaveDocument* document, Entry& entry, bool inBackground);
    // The copy's manifest written (or its failure shown) and the entry updated.
    bool finishWrite(AutosaveDocument* document, Entry& entry, Copy& copy, bool copied);
    void copyEnded(AutosaveDocument* document, const std::shared_ptr<Copy>& copy);
    // Waits for the document's copy, stopping it first when cancel is set.
    void endCopy(AutosaveDocument* document, Entry& entry, bool cancel);
    void removeSet(AutosaveDocument* document, Entry& entry);
    void showNotice(AutosaveDocument* document, Entry& entry, const QString& reason);

    AutosaveFolder m_folder;
    QString m_processName;
    QHash<AutosaveDocument*, Entry> m_documents;
    QTimer m_timer;
    bool m_keepSets = false;
    std::function<qint64()> m_now;
    std::function<bool()> m_modalUp;
    std::function<void()> m_copyStartHook;
};
