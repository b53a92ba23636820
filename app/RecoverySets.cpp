/*
 * Finds, reads, writes and removes autosave sets, stored under an autosave folder as one folder
 * per process with one folder per set inside it. find walks the folders of processes that are not
 * alive, reads every set that has a manifest and sorts the sets by save time. read takes the
 * title, original path and time from the manifest, and marks a set damaged when its manifest or
 * comic data cannot be read. writeManifest writes what read expects, and remove deletes a set and
 * then its process folder if that is now empty.
 */
#include "RecoverySets.h"

#include "AutosaveFolder.h"
#include "DocumentPackage.h"
#include "NSDictionary.h"
#include "PropertyList.h"
#include "TemporaryRoot.h"
#include "XmlSupport.h"

#include <QDir>
#include <QFileInfo>

#include <tinyxml.h>

#include <algorithm>

namespace {

const QString kOriginalPathKey = QStringLiteral("OriginalPath");
const QString kTitleKey = QStringLiteral("Title");
const QString kSavedAtKey = QStringLiteral("SavedAt");

bool comicDataReads(const QString& folder)
{
    TiXmlDocument document;
    if (!XmlSupport::loadDocument(document, folder + u'/' + QLatin1String(DocumentPackage::kComicDataName)))
        return false;
    const TiXmlElement* root = document.RootElement();
    // The comic data must parse and have a root element named comic; anything else counts as
    // damaged.
    return root && root->ValueStr() == "comic";
}

QString usableDocumentPath(const QString& path)
{
    // Any other path, such as a relative one or one with another extension, becomes empty, leaving
    // the set without an original path.
    return QFileInfo(path).isAbsolute() && path.endsWith(QLatin1String(DocumentPackage::kExtension), Qt::CaseInsensitive)
        ? QDir::cleanPath(path)
        : QString();
}

} // namespace

RecoverySet RecoverySets::read(const QString& folder)
{
    RecoverySet set;
    set.folder = QDir::cleanPath(folder);
    // The process name is the name of the set folder's parent: for /a/p/s it is p.
    set.processName = QFileInfo(QFileInfo(set.folder).path()).fileName();
    const RefPtr<NSDictionary> manifest(
        PropertyList::propertyListFromFile(set.folder + u'/' + QLatin1String(kManifestName)));
    if (!manifest) {
        // Without a manifest, the title and path stay empty and the time stays invalid.
        set.damaged = true;
        return set;
    }
    set.title = manifest->stringForKey(kTitleKey);
    set.originalPath = usableDocumentPath(manifest->stringForKey(kOriginalPathKey));
    set.savedAt = QDateTime::fromString(manifest->stringForKey(kSavedAtKey), Qt::ISODate);
    set.damaged = !comicDataReads(set.folder);
    return set;
}

QList<RecoverySet> RecoverySets::find(const AutosaveFolder& autosave, const ProcessAlive& isAlive)
{
    QList<RecoverySet> sets;
    if (!autosave.isValid())
        return sets;
    const QDir base(autosave.path());
    for (const QString& process : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        // Without an isAlive callback, every process folder is examined.
        if (isAlive && isAlive(process))
            continue;
        const QDir processDir(base.filePath(process));
        for (const QString& set : processDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
            const QString folder = processDir.filePath(set);
            // Unfinished: the process died before its first autosave was complete.
            if (!QFileInfo::exists(folder + u'/' + QLatin1String(kManifestName)))
                continue;
            sets.append(read(folder));
        }
    }
    // Oldest first; the stable sort keeps sets with equal times in process-name, then set-name
    // order.
    std::stable_sort(sets.begin(), sets.end(),
                     [](const RecoverySet& a, const RecoverySet& b) { return a.savedAt < b.savedAt; });
    return sets;
}

QList<RecoverySet> RecoverySets::findLeftBehind(const AutosaveFolder& autosave)
{
    TemporaryRoot& root = TemporaryRoot::instance();
    return find(autosave, [&root](const QString& process) { return root.isProcessAlive(process); });
}

bool RecoverySets::remove(const QString& setFolder)
{
    // An empty folder name returns false before anything on disk is touched.
    if (setFolder.isEmpty())
        return false;
    const bool removed = removeFolderTree(setFolder);
    QDir processDir = QFileInfo(setFolder).dir();
    // Only removes a folder that is empty by now.
    processDir.rmdir(processDir.absolutePath());
    return removed;
}

bool RecoverySets::writeManifest(const QString& setFolder, const QString& originalPath, const QString& title,
                                 const QDateTime& savedAt)
{
    NSDictionary manifest;
    manifest.setStringForKey(originalPath, kOriginalPathKey);
    manifest.setStringForKey(title, kTitleKey);
    // The time is stored as UTC ISO text, the form read parses back with Qt::ISODate.
    manifest.setStringForKey(savedAt.toUTC().toString(Qt::ISODate), kSavedAtKey);
    return PropertyList::writePropertyList(&manifest, setFolder + u'/' + QLatin1String(kManifestName));
}
