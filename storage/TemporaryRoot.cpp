/*
 * Keeps each process's temporary files in a private folder of its own. instance() picks a base
 * (the runtime folder, then the cache folder, then a fresh mkdtemp folder under TMPDIR or /tmp)
 * and makes each level with makePrivateFolder. The constructor then makes "process-<pid>-XXXXXX"
 * in the base and holds an exclusive flock on its ".lock" file for as long as the object lives.
 * Working folders and picture caches are made inside that folder; removeAtExit deletes them with
 * it. removeStaleFolders deletes the folders of other processes whose lock can be taken.
 */
#include "TemporaryRoot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProcessPrefix = QStringLiteral("process-");
const QString kLockName = QStringLiteral(".lock");

} // namespace

bool makePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing path is accepted here and judged by the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    // lstat does not follow a link, so a symbolic link at path fails the S_ISDIR test; the owner
    // must be this user.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // Only group and other bits are checked; a folder that already exists with them set is
    // tightened to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

namespace {

// Makes parent/a, then parent/a/b and so on, stopping at the first failure; parent itself is not
// checked.
bool makePrivateChain(const QString& parent, const QStringList& names)
{
    QString path = parent;
    for (const QString& name : names) {
        path += u'/' + name;
        if (!makePrivateFolder(path))
            return false;
    }
    return true;
}

QString chooseBase()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && makePrivateChain(QFile::decodeName(runtime), {"Oxlen", "Panelora"}))
        return QFile::decodeName(runtime) + QStringLiteral("/Oxlen/Panelora");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Only the folders below the cache location are made private, not the cache location itself.
    if (!cache.isEmpty() && QDir().mkpath(cache) && makePrivateChain(cache, {"Oxlen", "Panelora", "Temp"}))
        return cache + QStringLiteral("/Oxlen/Panelora/Temp");
    return TemporaryRoot::privateTemporaryBase();
}

// Leaked on purpose: it must outlive every static destructor that may run
// before the exit handler.
std::string* privateBasePath = nullptr;

void removePrivateBase()
{
    if (privateBasePath)
        removeFolderTree(QFile::decodeName(QByteArray::fromStdString(*privateBasePath)));
}

// Takes the lock of a process folder; fails while its process holds it.
int lockFolder(const QString& folder, bool create)
{
    const QByteArray lock = QFile::encodeName(folder + u'/' + kLockName);
    // O_NOFOLLOW refuses a lock file that is a symbolic link; without create, a missing lock file
    // gives -1.
    const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return -1;
    // LOCK_NB fails at once while another open file holds the lock, rather than waiting; closing
    // the returned descriptor releases it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool removeFolderTree(const QString& folder)
{
    std::error_code error;
    // remove_all deletes a link itself, not what it points to; errors land in error rather than
    // throwing.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    return !error;
}

TemporaryRoot::TemporaryRoot(const QString& base) : m_base(base)
{
    if (m_base.isEmpty())
        return;
    QByteArray pattern = QFile::encodeName(m_base + u'/' + kProcessPrefix + QString::number(::getpid()) + "-XXXXXX");
    // mkdtemp replaces the six X's and creates the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
        return;
    const QString folder = QFile::decodeName(pattern);
    m_lockFd = lockFolder(folder, true);
    // Without the lock the folder could be mistaken for a stale one, so it is removed and the root
    // stays invalid.
    if (m_lockFd < 0) {
        removeFolderTree(folder);
        return;
    }
    m_processFolder = folder;
}

TemporaryRoot::~TemporaryRoot()
{
    // Closing releases the lock but leaves the folder in place.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

TemporaryRoot& TemporaryRoot::instance()
{
    // Never deleted, so the lock is held until the process ends.
    static TemporaryRoot* root = new TemporaryRoot(chooseBase());
    return *root;
}

TemporaryRoot* TemporaryRoot::makeForTesting(const QString& base)
{
    // A base that cannot be made private gives a root with an empty base, which is invalid.
    if (!makePrivateFolder(base))
        return new TemporaryRoot(QString());
    return new TemporaryRoot(base);
}

QString TemporaryRoot::pictureCacheFolder(int documentNumber)
{
    if (!isValid())
        return QString();
    const QString folder = m_processFolder + QStringLiteral("/ImageCache/doc%1").arg(documentNumber);
    // For document 3 this is <process>/ImageCache/doc3; each part is made private in turn.
    return makePrivateChain(m_processFolder, {"ImageCache", QStringLiteral("doc%1").arg(documentNumber)}) ? folder
                                                                                                     : QString();
}

QString TemporaryRoot::newWorkingFolder(int documentNumber)
{
    if (!isValid())
        return QString();
    // The counter is shared by all documents, so names never repeat within a process: doc2-1, then
    // doc5-2.
    const QString folder = m_processFolder + QStringLiteral("/doc%1-%2").arg(documentNumber).arg(++m_workingCounter);
    // Deleting first means makePrivateFolder never accepts a leftover folder with old contents.
    removeFolderTree(folder);
    return makePrivateFolder(folder) ? folder : QString();
}

void TemporaryRoot::recordForDeletion(const QString& folder)
{
    if (!folder.isEmpty() && !m_recorded.contains(folder))
        m_recorded << folder;
}

void TemporaryRoot::removeAtExit()
{
    for (const QString& folder : std::as_const(m_recorded))
        removeFolderTree(folder);
    m_recorded.clear();
    // The lock is released only after the folder is gone; afterwards isValid is false and the
    // folder methods return empty.
    if (isValid()) {
        removeFolderTree(m_processFolder);
        ::close(m_lockFd);
        m_lockFd = -1;
        m_processFolder.clear();
    }
}

QString TemporaryRoot::privateTemporaryBase()
{
    // Runs once per process; an empty result from a failed mkdtemp is kept too, and not retried.
    static const QString base = [] {
        QByteArray parent = qgetenv("TMPDIR");
        // A relative TMPDIR is ignored.
        if (parent.isEmpty() || !parent.startsWith('/'))
            parent = "/tmp";
        QByteArray pattern = parent + "/panelora-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return QString();
        // The atexit handler reads the path from this string.
        privateBasePath = new std::string(pattern.toStdString());
        std::atexit(removePrivateBase);
        return QFile::decodeName(pattern);
    }();
    return base;
}

bool TemporaryRoot::isProcessAlive(const QString& name) const
{
    // Rejects any name that could lead outside the base.
    if (m_base.isEmpty() || name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return false;
    const QString folder = m_base + u'/' + name;
    if (folder == m_processFolder)
        return true;
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return false;
    // Taking the lock proves nobody holds it, so its process is gone.
    const int fd = lockFolder(folder, false);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    // A lock file that exists but cannot be locked counts as held.
    if (QFileInfo::exists(folder + u'/' + kLockName))
        return true;
    // A folder without its lock may be one that another process made a
    // moment ago and is about to lock.
    return info.lastModified().secsTo(QDateTime::currentDateTime()) < 60;
}

int TemporaryRoot::removeStaleFolders()
{
    if (m_base.isEmpty())
        return 0;
    int removed = 0;
    // Hidden is included so that no process folder is missed.
    const QStringList entries = QDir(m_base).entryList({kProcessPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : entries) {
        const QString folder = m_base + u'/' + name;
        if (folder == m_processFolder || QFileInfo(folder).isSymLink())
            continue;
        // Hold the lock while deleting, so that the folder cannot be taken meanwhile.
        const int fd = lockFolder(folder, false);
        // When the lock cannot be taken, isProcessAlive decides, which also spares a folder made a
        // moment ago without its lock.
        if (fd < 0 && isProcessAlive(name))
            continue;
        removeFolderTree(folder);
        if (fd >= 0)
            ::close(fd);
        // Counted even when removeFolderTree reported an error.
        ++removed;
    }
    return removed;
}
