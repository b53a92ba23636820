/*
 * Replaces a file in one step by writing a temporary file beside it and renaming that over it.
 * open resolves links to the final target, creates "<target><suffix>" exclusively and copies the
 * old file's permission bits. Writes go through TemporaryFile::writeData, which keeps the system's
 * reason for any failure. commit flushes and fsyncs, renames, then syncs the folder, while a
 * failing commit or a cancel (the destructor's too) unlinks the temporary. SaveFaultPlan can force
 * the write, flush or rename step to fail.
 */
#include "AtomicFileWriter.h"

#include "SaveFaultPlan.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString resolvedTarget(const QString& destination)
{
    QFileInfo info(destination);
    // Follow a chain of links to the file they finally name, existing or not.
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

void syncFolderOf(const QString& path)
{
    // fsync on the folder makes the rename's new entry durable; a folder that cannot be opened is
    // skipped, since the file's own data was already synced.
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString& destination, const QString& suffix)
    : m_destination(destination), m_suffix(suffix)
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    cancel();
}

bool AtomicFileWriter::open()
{
    m_target = resolvedTarget(m_destination);
    m_temporary = m_target + m_suffix;
    const QByteArray temporary = QFile::encodeName(m_temporary);
    ::unlink(temporary.constData());
    m_error.clear();
    m_file.failure.clear();
    // Readable too, for duplicateHandle.
    const int fd = ::open(temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat old;
    // A new target keeps 0666 less the umask; an existing one passes on its mode bits, setuid,
    // setgid and sticky included.
    if (::stat(QFile::encodeName(m_target).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    // Unbuffered: every write goes through writeData, which keeps the
    // system's reason for a failure (a short write on a full disk leaves
    // a buffered QFile with "Unknown error").
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        m_error = m_file.errorString();
        ::close(fd);
        ::unlink(temporary.constData());
        return false;
    }
    m_open = true;
    return true;
}

bool AtomicFileWriter::commit()
{
    if (!m_open)
        return false;
    bool flushed = false;
    // A recorded write failure is checked before anything is flushed, so a short file never
    // reaches the rename.
    if (!m_file.failure.isEmpty())
        m_error = m_file.failure;
    else if (SaveFaultPlan::fails(SaveFaultPlan::Step::Flush))
        m_error = QStringLiteral("the flush was made to fail");
    else if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        m_error = m_file.errorString();
    else if (::fsync(m_file.handle()) != 0)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
    else
        flushed = true;
    // The file is closed on every path, before the rename or the unlink.
    m_file.close();
    m_open = false;
    bool renamed = false;
    if (flushed) {
        if (SaveFaultPlan::fails(SaveFaultPlan::Step::Rename))
            m_error = QStringLiteral("the rename was made to fail");
        else if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        else
            renamed = true;
    }
    if (!renamed) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        return false;
    }
    syncFolderOf(m_target);
    return true;
}

int AtomicFileWriter::duplicateHandle() const
{
    // The duplicate shares the open file, not the name, so it still reads the data after the
    // rename.
    return m_open ? ::fcntl(m_file.handle(), F_DUPFD_CLOEXEC, 0) : -1;
}

qint64 AtomicFileWriter::TemporaryFile::writeData(const char* data, qint64 size)
{
    if (SaveFaultPlan::fails(SaveFaultPlan::Step::Write)) {
        failure = QStringLiteral("the write was made to fail");
        setErrorString(failure);
        return -1;
    }
    qint64 written = 0;
    while (written < size) {
        // Partial writes loop on the rest, and EINTR retries. Example: 4096 bytes, with 1000
        // accepted and then 0, fails with ENOSPC.
        const ssize_t put = ::write(handle(), data + written, size_t(size - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            failure = QString::fromLocal8Bit(std::strerror(put < 0 ? errno : ENOSPC));
            setErrorString(failure);
            return -1;
        }
        written += put;
    }
    return written;
}

QString AtomicFileWriter::errorString() const
{
    // A write that failed before commit shows in the device.
    if (m_error.isEmpty() && !m_file.failure.isEmpty())
        return m_file.failure;
    // Order: a commit or open reason, then a recorded write failure, then the device's own error.
    if (m_error.isEmpty() && m_file.error() != QFileDevice::NoError)
        return m_file.errorString();
    return m_error;
}

void AtomicFileWriter::cancel()
{
    if (!m_open)
        return;
    // The reason is kept before close, so errorString still tells it after the cancel.
    if (m_error.isEmpty())
        m_error = errorString();
    m_file.close();
    m_open = false;
    ::unlink(QFile::encodeName(m_temporary).constData());
}
