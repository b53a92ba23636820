/*
 * POSIX and Qt helpers for bringing in picture files from outside. Files are opened with
 * O_NONBLOCK and then checked with fstat on the open descriptor. So a FIFO or device swapped in at
 * the path is never read, and the open does not stall. The copy target is created with O_EXCL, so
 * an existing file is not overwritten. Failures reach the caller as text made by
 * FileFailure::systemReason from an errno value.
 */
#include "PictureFiles.h"

#include "FileFailure.h"
#include "PAImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace PictureFiles {

bool makeFolder(const QString& folder, QString* reason)
{
    // mkpath also succeeds when the folder already exists; on failure no errno is read, so the
    // reason is chosen: ENOTDIR when something exists at the path, else EACCES.
    if (QDir().mkpath(folder))
        return true;
    *reason = FileFailure::systemReason(QFileInfo(folder).exists() ? ENOTDIR : EACCES);
    return false;
}

bool copyToNewFile(const QString& source, const QString& target, qint64 maxBytes, QString* reason)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer.
    const int in = ::open(from.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        *reason = FileFailure::systemReason(errno);
        return false;
    }
    struct stat info {};
    // fstat checks the object actually opened, not the path; info starts zeroed, so a failed fstat
    // is reported as EINVAL, while a regular file over maxBytes is reported as EFBIG.
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes) {
        *reason = FileFailure::systemReason(S_ISREG(info.st_mode) ? EFBIG : EINVAL);
        ::close(in);
        return false;
    }
    // O_EXCL makes the open fail with EEXIST when anything already exists at target, including a
    // symlink; the 0644 mode is further reduced by the umask.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        *reason = FileFailure::systemReason(errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *reason = FileFailure::systemReason(errno);
            ok = false;
            break;
        }
        if (got == 0)
            break;
        // write may accept fewer bytes than asked, so the loop continues until the whole chunk is
        // out.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            // A write that returns 0 has no errno, so it is reported as ENOSPC.
            if (put <= 0) {
                *reason = FileFailure::systemReason(put < 0 ? errno : ENOSPC);
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // Closing the output can report a deferred write error; it is recorded only when nothing
    // failed earlier, so the first reason is the one kept.
    if (::close(out) != 0 && ok) {
        *reason = FileFailure::systemReason(errno);
        ok = false;
    }
    // On any failure the target is removed; O_EXCL guarantees this call created it.
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

bool sameBytes(const QString& a, const QString& b)
{
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    if (!infoA.isFile() || !infoB.isFile())
        return false;
    // Paths with the same canonical form count as the same file without reading, so two symlinks
    // to one file match.
    if (infoA.canonicalFilePath() == infoB.canonicalFilePath())
        return true;
    if (infoA.size() != infoB.size())
        return false;
    QFile fileA(a);
    QFile fileB(b);
    if (!fileA.open(QIODevice::ReadOnly) || !fileB.open(QIODevice::ReadOnly))
        return false;
    while (!fileA.atEnd()) {
        const QByteArray chunkA = fileA.read(1 << 16);
        const QByteArray chunkB = fileB.read(1 << 16);
        // The chunks are compared in step; an empty read before the end of A means a read error
        // and gives false.
        if (chunkA.isEmpty() || chunkA != chunkB)
            return false;
    }
    // The sizes matched above, so B should end with A; if B grew meanwhile, the result is false.
    return fileB.atEnd();
}

bool isAcceptablePicture(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    // Empty files are rejected, as are files over the limit; this first check uses the path's
    // stat.
    if (!info.isFile() || info.size() > maxBytes || info.size() == 0)
        return false;
    QFile file(path);
    // A FIFO put in its place after the test above must not block.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The fstat on the descriptor confirms the opened object is a regular file; AutoCloseHandle
    // makes file close fd when file is destroyed.
    if (!regular || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QImageReader reader(&file);
    // The format is taken from the bytes, not from the file's extension.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    // The product is formed in 64 bits so a large width × height cannot overflow before the
    // comparison.
    return size.isValid() && size.width() > 0 && size.height() > 0
        && qint64(size.width()) * size.height() <= PAImage::kMaxPixels;
}

} // namespace PictureFiles
