/*
 * The document of one window wraps a DocumentPackage, counts its changes from the package's undo
 * notifications, and turns the results of new, open, save and snapshot into signals. The
 * constructor registers the observers that feed the counter. Open and openSnapshot both go through
 * afterLoad, which announces the replaced comic and, only on a different path, the new file path.
 * setModified always writes the package's flag and emits, whatever the flag was. The texts for
 * failed opens and partly read comics come from localised strings.
 */
#include "CPaneloraDoc.h"

#include "CSComic.h"
#include "NewComic.h"
#include "NotificationNames.h"
#include "PageRenderer.h"
#include "Resources.h"

#include <QDir>

namespace {

// A redo posts no notification of its own: the changes it replays do.
constexpr QStringView kReplayedChanges[] = {
    NotificationNames::CSComicChangedNotification,
    NotificationNames::CSElementChangedNotification,
    NotificationNames::CSElementChangedStyleNotification,
    NotificationNames::StylesheetChangedNotification,
    NotificationNames::StylesheetSubNotification,
    NotificationNames::StylesheetFilterChangedNotification,
};

} // namespace

CPaneloraDoc::CPaneloraDoc(std::unique_ptr<DocumentPackage> package, QObject* parent)
    : QObject(parent)
    , m_package(package ? std::move(package) : std::make_unique<DocumentPackage>())
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const void* manager = &m_package->undoManager();
    // Only notifications sent by this package's undo manager count: each new undoable action and
    // each undo raises the counter once.
    center.addObserver(this, &CPaneloraDoc::countChange, NotificationNames::UndoManagerNewUndoableNotification, manager);
    center.addObserver(this, &CPaneloraDoc::countChange, NotificationNames::UndoManagerWillUndoChangeNotification, manager);
    // These names are observed from every sender; countRedo keeps only those posted while this
    // package's manager redoes.
    for (QStringView name : kReplayedChanges)
        center.addObserver(this, &CPaneloraDoc::countRedo, name);
}

CPaneloraDoc::~CPaneloraDoc() = default;

void CPaneloraDoc::setModified(bool modified)
{
    // The view may have changed the package's flag behind our back: always tell.
    m_package->setModified(modified);
    emit modifiedChanged(modified);
}

void CPaneloraDoc::countChange(const Notification&)
{
    // Pre-increment, so the first change emits 1 and the count never goes back down.
    emit changed(++m_changeCount);
}

void CPaneloraDoc::countRedo(const Notification& notification)
{
    // Changes posted during an ordinary edit or an undo are already counted by the undo manager's
    // own notifications, so only pure redos count here.
    if (m_package->undoManager().isRedoing() && !m_package->undoManager().isUndoing())
        countChange(notification);
}

void CPaneloraDoc::newComic(CSComic* comic)
{
    m_package->setComic(comic ? comic : NewComic::fromPreferences());
    emit comicReplaced();
    // A comic handed in counts as unsaved work; the fresh one from the preferences leaves the
    // document unmodified.
    setModified(comic != nullptr);
}

bool CPaneloraDoc::open(const QString& path, const DocumentPackage::DamagedFileQuestion& askWhenDamaged)
{
    const QString previousPath = m_package->filePath();
    if (!m_package->openDocument(path, askWhenDamaged))
        return false;
    // The path captured before the open lets afterLoad emit filePathChanged only when the file
    // differs.
    afterLoad(previousPath);
    setModified(false);
    return true;
}

bool CPaneloraDoc::save(const QString& path)
{
    const QString previousPath = m_package->filePath();
    if (!m_package->saveDocument(path)) {
        // A failed write re-marks the document modified, so listeners still see it as unsaved.
        setModified(true);
        return false;
    }
    setModified(false);
    // A save-as to a new path emits filePathChanged and then saved; a save to the same path emits
    // only saved.
    if (m_package->filePath() != previousPath)
        emit filePathChanged(m_package->filePath());
    emit saved(m_package->filePath());
    return true;
}

bool CPaneloraDoc::openSnapshot(const QString& folder, const QString& originalPath)
{
    const QString previousPath = m_package->filePath();
    if (!m_package->openSnapshot(folder, originalPath))
        return false;
    if (CSComic* comic = m_package->comic()) {
        PageRenderer renderer(*comic);
        // Every page, from 0 to pageCount minus 1, gets its thumbnail drawn before comicReplaced
        // is emitted.
        for (int page = 0; page < comic->pageCount(); ++page)
            renderer.updateThumbnail(page);
    }
    afterLoad(previousPath);
    setModified(true);
    return true;
}

QString CPaneloraDoc::openProblemText() const
{
    const FileFailure& failure = m_package->lastFailure();
    using Problem = DocumentPackage::OpenProblem;
    switch (m_package->lastOpenProblem()) {
    case Problem::None:
    // Damaged yields no text because the user already answered the damage question.
    case Problem::Damaged: return QString();
    case Problem::Missing: return localizedString(u"$OpenMissing"_key);
    case Problem::Folder: return localizedString(u"$OpenFolder"_key);
    case Problem::Empty: return localizedString(u"$OpenEmpty"_key);
    case Problem::NotADocument: return localizedString(u"$OpenNotADocument"_key);
    case Problem::NoComicData: return localizedString(u"$OpenNoComicData"_key);
    case Problem::CannotRead: return localizedFormat(u"$OpenCannotRead"_key, failure.reason());
    case Problem::CannotUnpack:
        return localizedFormat(u"$OpenCannotUnpack"_key, QDir::toNativeSeparators(failure.path()), failure.reason());
    }
    // Reached only for a value the switch does not name; the package's own error text is used
    // then.
    return m_package->lastError();
}

QString CPaneloraDoc::damageText() const
{
    const CSComic* comic = m_package->comic();
    if (!comic)
        return QString();
    QStringList lines;
    if (comic->unreadElementCount() > 0)
        lines << localizedFormat(u"$PartlyReadElements"_key, comic->unreadElementCount());
    if (comic->stylesheetUnread())
        lines << localizedString(u"$PartlyReadStylesheet"_key);
    QStringList missing = comic->missingPictureNames();
    if (!missing.isEmpty()) {
        constexpr int kNamed = 5;
        // With 7 missing names, the first 5 are kept and "…" is added, giving "a, b, c, d, e, …".
        if (missing.size() > kNamed) {
            missing = missing.mid(0, kNamed);
            missing << QStringLiteral("…");
        }
        lines << localizedFormat(u"$PartlyReadPictures"_key, missing.join(QStringLiteral(", ")));
    }
    return lines.join(u'\n');
}

void CPaneloraDoc::afterLoad(const QString& previousPath)
{
    emit comicReplaced();
    if (m_package->filePath() != previousPath)
        emit filePathChanged(m_package->filePath());
}
