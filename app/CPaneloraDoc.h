#pragma once

#include "DocumentPackage.h"
#include "NotificationCenter.h"

#include <QObject>
#include <QString>

#include <memory>

class CSComic;

// The document of one window: the package (comic, undo manager, working
// folder), its file and its modified flag, and a count of its changes.
class CPaneloraDoc : public QObject, public NotificationObserver
{
    Q_OBJECT

public:
    // Null makes a package under the process's temporary root.
    explicit CPaneloraDoc(std::unique_ptr<DocumentPackage> package = {}, QObject* parent = nullptr);
    ~CPaneloraDoc() override;

    DocumentPackage& package() { return *m_package; }
    const DocumentPackage& package() const { return *m_package; }
    CSComic* comic() const { return m_package->comic(); }
    QString filePath() const { return m_package->filePath(); }
    QString lastError() const { return m_package->lastError(); }
    // Why the last open failed, in the user's language; empty after a
    // damaged file the user chose not to open.
    QString openProblemText() const;
    // What of an opened comic could not be read (elements, the stylesheet,
    // pictures), in the user's language; empty for one read whole.
    QString damageText() const;

    bool isModified() const { return m_package->isModified(); }
    void setModified(bool modified);

    // Raised on every new undoable action, every undo and every redo; never
    // lowered. Whoever keeps copies (the autosave) compares with its own.
    quint64 changeCount() const { return m_changeCount; }

    // A new comic: the one given (taken), else the preferences' (no pages).
    void newComic(CSComic* comic = nullptr);
    // On failure the document stays as it was; lastError says why.
    bool open(const QString& path, const DocumentPackage::DamagedFileQuestion& askWhenDamaged = {});
    // On failure the document stays modified and the file that was there untouched.
    bool save(const QString& path);
    // A snapshot folder (autosave) as the document of originalPath (empty:
    // untitled), modified, with its page thumbnails drawn.
    bool openSnapshot(const QString& folder, const QString& originalPath);

signals:
    void modifiedChanged(bool modified);
    // A new comic replaced the previous one (new, open, revert, snapshot).
    void comicReplaced();
    void filePathChanged(const QString& path);
    // The document was written to its file.
    void saved(const QString& path);
    void changed(quint64 changeCount);

private:
    void countChange(const Notification& notification);
    void countRedo(const Notification& notification);
    void afterLoad(const QString& previousPath);

    std::unique_ptr<DocumentPackage> m_package;
    quint64 m_changeCount = 0;
};
