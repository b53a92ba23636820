#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class AutosaveFolder;

// One autosaved document left behind by a process that is gone.
struct RecoverySet
{
    QString folder;
    QString processName;
    QString title;
    // The document's file; empty for a document never saved, or when the
    // manifest names something that is not an absolute document path.
    QString originalPath;
    QDateTime savedAt;
    // The manifest or the comic data cannot be read: it can only be discarded.
    bool damaged = false;
};

// Finding and removing the sets of the autosave folder. A set is a folder
// "<process>/doc<n>" holding an unpacked package and "Recovery.plist"
// ("OriginalPath", "Title", "SavedAt"), which is written last: a set without
// it was never finished and is ignored.
class RecoverySets
{
public:
    static constexpr const char* kManifestName = "Recovery.plist";

    // Whether the process that made a process folder still runs.
    using ProcessAlive = std::function<bool(const QString& processName)>;

    // The finished sets of processes that are gone, oldest first.
    static QList<RecoverySet> find(const AutosaveFolder& autosave, const ProcessAlive& isAlive);
    // The same for this machine's processes, as the temporary root decides.
    static QList<RecoverySet> findLeftBehind(const AutosaveFolder& autosave);

    // Reads one set folder (its process name is the folder above it).
    static RecoverySet read(const QString& folder);

    // Deletes a set folder, and its process folder once that is empty.
    static bool remove(const QString& setFolder);

    // Writes the manifest last of a set, by an atomic rename.
    static bool writeManifest(const QString& setFolder, const QString& originalPath, const QString& title,
                              const QDateTime& savedAt);
};
