#include "TarArchive.h"

#include "Resources.h"
#include "SaveFaultPlan.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <utility>

namespace {

constexpr int kBlock = TarArchive::kBlockSize;
constexpr qint64 kCopyChunk = 64 * 1024;
constexpr char kSignature[] = "pXnA";
constexpr char kVersion[] = "0001";
// The largest value eleven octal digits hold.
constexpr quint64 kMaxOctal11 = (quint64(1) << 33) - 1;
// Extended headers larger than this are not believed.
constexpr qint64 kMaxExtendedHeader = 1 << 20;

using Block = std::array<char, kBlock>;

// --- Writing ------------------------------------------------------------------

bool putOctal(char* field, int digits, quint64 value)
{
    if (digits < 22 && value >> (3 * digits))
        return false;
    for (int i = digits - 1; i >= 0; --i) {
        field[i] = char('0' + (value & 7));
        value >>= 3;
    }
    return true;
}

void putFixed(char* field, const char* text)
{
    std::memcpy(field, text, std::strlen(text));
}

unsigned headerChecksum(const Block& header, bool signedBytes)
{
    unsigned sum = 0;
    for (int i = 0; i < kBlock; ++i) {
        if (i >= 148 && i < 156)
            sum += ' ';
        else if (signedBytes)
            sum += unsigned(int(static_cast<signed char>(header[i])));
        else
            sum += static_cast<unsigned char>(header[i]);
    }
    return sum;
}

bool buildHeader(Block& header, const QByteArray& name, qint64 size, qint64 mtime, bool folder)
{
    header.fill(0);
    if (name.isEmpty() || name.size() > TarArchive::kNameFieldSize || size < 0)
        return false;
    std::memcpy(header.data(), name.constData(), std::size_t(name.size()));
    putFixed(&header[100], folder ? "000755 " : "000644 ");
    putFixed(&header[108], "000000 ");
    putFixed(&header[116], "000000 ");
    if (!putOctal(&header[124], 11, quint64(size)))
        return false;
    header[135] = ' ';
    // Times outside what the field holds are clamped, never a reason to refuse a save.
    putOctal(&header[136], 11, quint64(std::clamp<qint64>(mtime, 0, qint64(kMaxOctal11))));
    header[147] = ' ';
    header[156] = folder ? '5' : '0';
    putFixed(&header[257], "ustar");
    putFixed(&header[263], "00");
    putFixed(&header[329], "000000 ");
    putFixed(&header[337], "000000 ");
    putOctal(&header[148], 6, headerChecksum(header, false));
    header[154] = '\0';
    header[155] = ' ';
    return true;
}

// Copies size bytes at offset of the file in to out, in the kernel where out
// is a file of its own (no pass through this process), else through a
// buffer. Every chunk first asks the armed SaveFaultPlan. On failure errno
// tells why; a source that ends early sets shrank.
class ByteCopier
{
public:
    explicit ByteCopier(QIODevice& out) : m_out(out)
    {
        auto* file = qobject_cast<QFileDevice*>(&out);
        if (file && file->handle() >= 0 && !file->isSequential())
            m_file = file;
    }

    bool copy(int in, qint64 offset, qint64 size, bool& shrank)
    {
        shrank = false;
        m_readFailed = false;
        m_deviceFailed = false;
        if (m_file && m_kernelCopies) {
            const Copy copied = copyInKernel(in, offset, size, shrank);
            if (copied != Copy::NotBetweenThese)
                return copied == Copy::Done;
        }
        return copyThroughBuffer(in, offset, size, shrank);
    }

    // The last failure was reading the source, or the device's own (its
    // errorString tells why) rather than errno's.
    bool readFailed() const { return m_readFailed; }
    bool deviceFailedLast() const { return m_deviceFailed; }

private:
    enum class Copy { Done, Failed, NotBetweenThese };

    Copy copyInKernel(int in, qint64 offset, qint64 size, bool& shrank)
    {
        // Qt's buffer goes first; Qt's position is set past the copy after it.
        if (!m_file->flush()) {
            deviceFailed();
            return Copy::Failed;
        }
        const qint64 start = m_file->pos();
        loff_t from = offset;
        loff_t to = start;
        qint64 left = size;
        while (left > 0) {
            if (SaveFaultPlan::fails(SaveFaultPlan::Step::Write)) {
                errno = ENOSPC;
                return Copy::Failed;
            }
            const ssize_t copied = ::copy_file_range(in, &from, m_file->handle(), &to,
                                                     std::size_t(std::min<qint64>(left, kKernelChunk)), 0);
            if (copied < 0 && errno == EINTR)
                continue;
            if (copied < 0 && left == size
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                // Not between these two files (another file system, or a
                // file copied into itself): nothing is copied yet, the
                // buffer does it. Other file systems stay other ones.
                if (errno != EINVAL)
                    m_kernelCopies = false;
                return Copy::NotBetweenThese;
            }
            if (copied < 0)
                return Copy::Failed;
            if (copied == 0) {
                shrank = true;
                return Copy::Failed;
            }
            left -= copied;
        }
        if (!m_file->seek(start + size)) {
            deviceFailed();
            return Copy::Failed;
        }
        startWriteBack(start + size);
        return Copy::Done;
    }

    bool copyThroughBuffer(int in, qint64 offset, qint64 size, bool& shrank)
    {
        QByteArray buffer(int(std::min<qint64>(size, kCopyChunk)), Qt::Uninitialized);
        qint64 done = 0;
        while (done < size) {
            const qint64 want = std::min<qint64>(size - done, kCopyChunk);
            const ssize_t got = ::pread(in, buffer.data(), std::size_t(want), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                m_readFailed = true;
                return false;
            }
            if (got == 0) {
                shrank = true;
                return false;
            }
            if (m_out.write(buffer.constData(), got) != got)
                return deviceFailed();
            done += got;
        }
        return true;
    }

    static constexpr qint64 kKernelChunk = qint64(1) << 30;
    static constexpr qint64 kWriteBackStep = qint64(4) << 20;

    // The archive is flushed to disk once it is whole; the disk starts on
    // what is written so far every few megabytes, so that the final flush
    // has little left to wait for. Only a hint: failures show at the flush.
    void startWriteBack(qint64 end)
    {
        if (end - m_writeBackFrom < kWriteBackStep)
            return;
        ::sync_file_range(m_file->handle(), m_writeBackFrom, end - m_writeBackFrom, SYNC_FILE_RANGE_WRITE);
        m_writeBackFrom = end;
    }

    bool deviceFailed()
    {
        m_deviceFailed = true;
        return false;
    }

    QIODevice& m_out;
    QFileDevice* m_file = nullptr;
    bool m_kernelCopies = true;
    qint64 m_writeBackFrom = 0;
    bool m_readFailed = false;
    bool m_deviceFailed = false;
};

class ArchiveWriter
{
public:
    ArchiveWriter(QIODevice& out, const QSet<QString>& leaveOut, const TarArchive::LeftInArchive* from = nullptr,
                  TarArchive::Members* packed = nullptr)
        : m_out(out), m_leaveOut(leaveOut), m_from(from), m_packed(packed), m_copier(out)
    {
        if (m_from) {
            for (const TarArchive::Member& member : m_from->members()) {
                const qsizetype slash = member.name.lastIndexOf(u'/');
                m_borrowed[slash < 0 ? QString() : member.name.left(slash)].push_back(&member);
            }
        }
    }

    const FileFailure& failure() const { return m_failure; }

    // Files the walk passes over whatever their names: the one out writes
    // to, when it is one, and those named here that exist.
    void leaveOutFiles(const QStringList& paths)
    {
        struct stat status;
        if (const auto* file = qobject_cast<const QFileDevice*>(&m_out);
            file && file->handle() >= 0 && ::fstat(file->handle(), &status) == 0)
            m_leftOutFiles.emplace_back(status.st_dev, status.st_ino);
        for (const QString& path : paths) {
            if (::stat(QFile::encodeName(path).constData(), &status) == 0)
                m_leftOutFiles.emplace_back(status.st_dev, status.st_ino);
        }
    }

    bool writeSignature()
    {
        return write(kSignature, 4) && write(kVersion, 4);
    }

    bool walk(const QString& folder, const QString& relative)
    {
        QDir dir(folder);
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                                        QDir::Unsorted);
        // A file of the folder or one borrowed from another archive.
        struct File
        {
            QString fileName;
            QFileInfo info;
            const TarArchive::Member* member = nullptr;
        };
        std::vector<File> files;
        QFileInfoList folders;
        QSet<QString> onDisk;
        for (const QFileInfo& entry : entries) {
            if (entry.fileName().startsWith(u'.') || entry.isSymLink())
                continue;
            const QString name = relative.isEmpty() ? entry.fileName() : relative + u'/' + entry.fileName();
            if (m_leaveOut.contains(name) || (entry.isFile() && isLeftOutFile(entry.filePath())))
                continue;
            onDisk.insert(entry.fileName());
            if (entry.isDir())
                folders << entry;
            else if (entry.isFile())
                files.push_back({entry.fileName(), entry, nullptr});
        }
        if (const auto borrowed = m_borrowed.find(relative); borrowed != m_borrowed.end()) {
            for (const TarArchive::Member* member : borrowed->second) {
                const QString fileName = member->name.mid(relative.isEmpty() ? 0 : relative.size() + 1);
                if (m_leaveOut.contains(member->name) || onDisk.contains(fileName))
                    continue;
                onDisk.insert(fileName);
                files.push_back({fileName, QFileInfo(), member});
            }
        }
        std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.fileName < b.fileName; });
        auto byName = [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); };
        std::sort(folders.begin(), folders.end(), byName);
        for (const File& file : files) {
            const QString name = relative.isEmpty() ? file.fileName : relative + u'/' + file.fileName;
            if (!(file.member ? writeMember(*file.member, name) : writeFile(file.info, name)))
                return false;
        }
        for (const QFileInfo& sub : folders) {
            const QString name = relative.isEmpty() ? sub.fileName() : relative + u'/' + sub.fileName();
            if (!writeHeader(name, 0, sub.lastModified().toSecsSinceEpoch(), true) || !walk(sub.filePath(), name))
                return false;
        }
        return true;
    }

    bool writeEnd()
    {
        static const Block zero{};
        return write(zero.data(), kBlock) && write(zero.data(), kBlock);
    }

private:
    bool isLeftOutFile(const QString& path) const
    {
        struct stat status;
        if (m_leftOutFiles.empty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
            return false;
        return std::find(m_leftOutFiles.begin(), m_leftOutFiles.end(), std::pair(status.st_dev, status.st_ino))
            != m_leftOutFiles.end();
    }

    bool write(const char* data, qint64 size)
    {
        if (m_out.write(data, size) == size) {
            m_written += size;
            return true;
        }
        m_failure = FileFailure::cannotWrite(QString(), m_out.errorString());
        return false;
    }

    bool writeHeader(const QString& name, qint64 size, qint64 mtime, bool folder)
    {
        Block header;
        if (!buildHeader(header, QFile::encodeName(name), size, mtime, folder)) {
            m_failure = FileFailure::cannotWrite(name, QStringLiteral("the name is too long for a document"));
            return false;
        }
        return write(header.data(), kBlock);
    }

    // The file's bytes, then the padding to a whole block. A file that grew
    // while being read is cut at the size in its header.
    bool writeBytes(const QString& name, int in, qint64 offset, qint64 size, qint64 mtime, const QString& source)
    {
        if (!writeHeader(name, size, mtime, false))
            return false;
        const qint64 start = m_written;
        bool shrank = false;
        if (!m_copier.copy(in, offset, size, shrank)) {
            const int error = errno;
            if (shrank)
                m_failure = FileFailure::cannotRead(source, QStringLiteral("it shrank while being read"));
            else if (m_copier.readFailed())
                m_failure = FileFailure::cannotRead(source, FileFailure::systemReason(error));
            else
                m_failure = FileFailure::cannotWrite(
                    QString(), m_copier.deviceFailedLast() ? m_out.errorString() : FileFailure::systemReason(error));
            return false;
        }
        m_written += size;
        if (m_packed)
            m_packed->push_back({name, start, size, mtime});
        const qint64 padding = (kBlock - size % kBlock) % kBlock;
        static const Block zero{};
        return write(zero.data(), padding);
    }

    bool writeFile(const QFileInfo& info, const QString& name)
    {
        QFile in(info.filePath());
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            m_failure = FileFailure::cannotRead(info.filePath(), in.errorString());
            return false;
        }
        return writeBytes(name, in.handle(), 0, in.size(), info.lastModified().toSecsSinceEpoch(), info.filePath());
    }

    bool writeMember(const TarArchive::Member& member, const QString& name)
    {
        return writeBytes(name, m_from->fd(), member.offset, member.size, member.mtime, m_from->path());
    }

    QIODevice& m_out;
    const QSet<QString>& m_leaveOut;
    const TarArchive::LeftInArchive* m_from;
    TarArchive::Members* m_packed;
    ByteCopier m_copier;
    // The borrowed members by the folder that holds them.
    std::map<QString, std::vector<const TarArchive::Member*>> m_borrowed;
    std::vector<std::pair<dev_t, ino_t>> m_leftOutFiles;
    qint64 m_written = 0;
    FileFailure m_failure;
};

// --- Reading ------------------------------------------------------------------

bool isZeroBlock(const Block& block)
{
    return std::all_of(block.begin(), block.end(), [](char c) { return c == 0; });
}

// Octal digits (leading blanks and zeros allowed) or, when the first byte has
// its high bit set, a big-endian base-256 number.
bool readNumber(const char* field, int length, quint64& value)
{
    value = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(field);
    if (bytes[0] & 0x80) {
        quint64 result = bytes[0] & 0x7F;
        for (int i = 1; i < length; ++i) {
            if (result >> 55)
                return false;
            result = (result << 8) | bytes[i];
        }
        value = result;
        return true;
    }
    int i = 0;
    while (i < length && (field[i] == ' ' || field[i] == '0'))
        ++i;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (value >> 60)
            return false;
        value = (value << 3) | quint64(field[i] - '0');
    }
    return true;
}

bool isValidHeader(const Block& header)
{
    if (std::memcmp(&header[257], "ustar", 6) != 0)
        return false;
    quint64 stored = 0;
    if (!readNumber(&header[148], 8, stored))
        return false;
    return stored == headerChecksum(header, false) || stored == (headerChecksum(header, true) & 0xFFFFFFFFu);
}

QByteArray fieldText(const char* field, int length)
{
    return QByteArray(field, int(strnlen(field, std::size_t(length))));
}

// The path components of an entry name, or none when the name would leave
// the destination (absolute, "..", a backslash or a drive letter).
bool safeComponents(const QByteArray& name, QList<QByteArray>& components)
{
    components.clear();
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\'))
        return false;
    for (const QByteArray& part : name.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return false;
        components << part;
    }
    if (components.isEmpty())
        return false;
    const QByteArray& first = components.first();
    if (first.size() >= 2 && first[1] == ':' && std::isalpha(static_cast<unsigned char>(first[0])))
        return false;
    return true;
}

// Whether a failure to create something in the destination is the archive's
// doing (a name used for both a file and a folder, a link in the way) rather
// than the destination's (full, read-only, forbidden, a name too long).
bool blamesTheArchive(int error)
{
    return error == ELOOP || error == ENOTDIR || error == EISDIR || error == EEXIST;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        reset();
        m_fd = std::exchange(other.m_fd, -1);
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Opens (creating when missing) each folder of the chain below root without
// following symbolic links, so nothing can lead outside the destination. On
// failure errno tells why.
FileDescriptor openFolderChain(int root, const QList<QByteArray>& folders)
{
    FileDescriptor current(::dup(root));
    if (!current.valid())
        return current;
    for (const QByteArray& folder : folders) {
        int fd = ::openat(current.get(), folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (SaveFaultPlan::fails(SaveFaultPlan::Step::Write)) {
                errno = ENOSPC;
                return FileDescriptor();
            }
            if (::mkdirat(current.get(), folder.constData(), 0700) != 0 && errno != EEXIST)
                return FileDescriptor();
            fd = ::openat(current.get(), folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0)
            return FileDescriptor();
        current = FileDescriptor(fd);
    }
    return current;
}

class ArchiveReader
{
public:
    ArchiveReader(QFile& in, int destination, const QString& destinationPath,
                  const TarArchive::LeaveInArchive& leaveIn = {}, TarArchive::Members* left = nullptr)
        : m_in(in), m_destination(destination), m_destinationPath(destinationPath), m_leaveIn(leaveIn), m_left(left)
    {
    }

    // True when at least one entry was extracted and the archive ended with
    // its end marker. Otherwise failure() tells why; without a read or write
    // failure the archive is damaged.
    bool extractAll()
    {
        if (extractEntries())
            return true;
        if (!m_failure.failed())
            m_failure = FileFailure::damaged(m_in.fileName());
        return false;
    }

    const FileFailure& failure() const { return m_failure; }

private:
    bool extractEntries()
    {
        skipSignature();
        while (true) {
            Block header;
            if (!readBlock(header))
                return false;  // cut short or no end marker
            if (isZeroBlock(header))
                return m_extracted > 0;
            if (!isValidHeader(header) || !extractEntry(header))
                return false;
        }
    }

    // Notes a read error of the archive (a short read at its end is damage).
    bool readFailed()
    {
        if (m_in.error() != QFileDevice::NoError)
            m_failure = FileFailure::cannotRead(m_in.fileName(), m_in.errorString());
        return false;
    }

    // Notes why something could not be made in the destination, from errno.
    bool writeFailed(const QList<QByteArray>& components)
    {
        const int error = errno;
        if (blamesTheArchive(error))
            return false;
        QString path = m_destinationPath;
        for (const QByteArray& component : components)
            path += u'/' + QFile::decodeName(component);
        m_failure = FileFailure::cannotWrite(path, FileFailure::systemReason(error));
        return false;
    }

    void skipSignature()
    {
        char head[8];
        if (m_in.read(head, 8) == 8 && std::memcmp(head, kSignature, 4) == 0)
            return;
        m_in.seek(0);
    }

    bool readBlock(Block& block)
    {
        return m_in.read(block.data(), kBlock) == kBlock || readFailed();
    }

    bool skip(quint64 size)
    {
        const quint64 padded = (size + kBlock - 1) / kBlock * kBlock;
        if (padded > quint64(m_in.size() - m_in.pos()))
            return false;
        return m_in.seek(m_in.pos() + qint64(padded));
    }

    QByteArray entryName(const Block& header)
    {
        if (!m_longName.isEmpty())
            return std::exchange(m_longName, QByteArray());
        const QByteArray prefix = fieldText(&header[345], 155);
        const QByteArray name = fieldText(&header[0], 100);
        return prefix.isEmpty() ? name : prefix + '/' + name;
    }

    bool extractEntry(const Block& header)
    {
        quint64 size = 0;
        if (!readNumber(&header[124], 12, size))
            return false;
        const char type = header[156];
        if (type == 'x')
            return readExtendedHeader(size);
        if (type == 'g')
            return skip(size);
        const QByteArray name = entryName(header);
        if ((type == '0' || type == '\0') && m_leaveIn && m_left) {
            quint64 mtime = 0;
            readNumber(&header[136], 12, mtime);
            if (m_leaveIn(QFile::decodeName(name)))
                return leaveFile(name, size, qint64(mtime));
        }
        if (type == '0' || type == '\0')
            return extractFile(name, size);
        if (type == '5')
            return extractFolder(name) && (size == 0 || skip(size));
        // Links, devices, and anything else an archive of ours never holds.
        return false;
    }

    // A pax header: only the path record matters here (names too long for
    // the name field); the rest is skipped.
    bool readExtendedHeader(quint64 size)
    {
        if (size > quint64(kMaxExtendedHeader))
            return false;
        const QByteArray records = m_in.read(qint64(size));
        if (records.size() != qint64(size))
            return readFailed();
        const qint64 padding = (kBlock - qint64(size) % kBlock) % kBlock;
        if (padding && m_in.read(padding).size() != padding)
            return false;
        qsizetype pos = 0;
        while (pos < records.size()) {
            const qsizetype space = records.indexOf(' ', pos);
            if (space < 0)
                break;
            bool ok = false;
            const qsizetype length = records.mid(pos, space - pos).toLongLong(&ok);
            if (!ok || length <= space - pos || pos + length > records.size())
                break;
            const QByteArray record = records.mid(space + 1, length - (space - pos) - 2);
            if (record.startsWith("path="))
                m_longName = record.mid(5);
            pos += length;
        }
        return true;
    }

    bool extractFolder(const QByteArray& name)
    {
        QList<QByteArray> components;
        if (!safeComponents(name, components))
            return false;
        if (!openFolderChain(m_destination, components).valid())
            return writeFailed(components);
        ++m_extracted;
        return true;
    }

    // A file left where it is: its folders are made, its place noted.
    bool leaveFile(const QByteArray& name, quint64 size, qint64 mtime)
    {
        QList<QByteArray> components;
        if (!safeComponents(name, components))
            return false;
        const QList<QByteArray> folders = components.mid(0, components.size() - 1);
        // Files left in one folder follow one another: it is made once.
        if (folders != m_leftFolders) {
            if (!openFolderChain(m_destination, folders).valid())
                return writeFailed(folders);
            m_leftFolders = folders;
        }
        const qint64 offset = m_in.pos();
        if (!skip(size))
            return false;
        m_left->push_back({QFile::decodeName(components.join('/')), offset, qint64(size), mtime});
        ++m_extracted;
        return true;
    }

    bool extractFile(const QByteArray& name, quint64 size)
    {
        QList<QByteArray> components;
        if (!safeComponents(name, components))
            return false;
        const QByteArray fileName = components.last();
        const FileDescriptor folder = openFolderChain(m_destination, components.mid(0, components.size() - 1));
        if (!folder.valid())
            return writeFailed(components.mid(0, components.size() - 1));
        FileDescriptor file(::openat(folder.get(), fileName.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid())
            return writeFailed(components);
        const auto dropFile = [&] {
            // A file the destination could not take is not kept half written.
            writeFailed(components);
            file.reset();
            ::unlinkat(folder.get(), fileName.constData(), 0);
            return false;
        };
        quint64 left = size;
        if (m_kernelCopies) {
            // Straight from the archive's pages into the file's.
            loff_t from = m_in.pos();
            while (left > 0) {
                if (SaveFaultPlan::fails(SaveFaultPlan::Step::Write)) {
                    errno = ENOSPC;
                    return dropFile();
                }
                const ssize_t copied = ::copy_file_range(m_in.handle(), &from, file.get(), nullptr,
                                                         std::size_t(std::min<quint64>(left, quint64(1) << 30)), 0);
                if (copied < 0 && errno == EINTR)
                    continue;
                if (copied < 0 && left == size
                    && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                    m_kernelCopies = false;
                    break;
                }
                if (copied < 0) {
                    const int error = errno;
                    if (error == EIO) {
                        m_failure = FileFailure::cannotRead(m_in.fileName(), FileFailure::systemReason(error));
                        return false;
                    }
                    return dropFile();
                }
                if (copied == 0) {
                    // Cut short: what arrived stays, as with a read.
                    m_in.seek(m_in.size());
                    return false;
                }
                left -= quint64(copied);
            }
            if (!m_in.seek(qint64(from)))
                return readFailed();
        }
        QByteArray buffer;
        while (left > 0) {
            buffer = m_in.read(qint64(std::min<quint64>(left, kCopyChunk)));
            if (buffer.isEmpty())
                return readFailed();
            if (!writeAll(file.get(), buffer))
                return dropFile();
            left -= quint64(buffer.size());
        }
        if (::close(file.release()) != 0) {
            writeFailed(components);
            ::unlinkat(folder.get(), fileName.constData(), 0);
            return false;
        }
        ++m_extracted;
        const qint64 padding = qint64((kBlock - size % kBlock) % kBlock);
        return padding == 0 || m_in.read(padding).size() == padding || readFailed();
    }

    // Leaves errno set on failure; a write that makes no progress counts as
    // a full disk.
    static bool writeAll(int fd, const QByteArray& bytes)
    {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            if (SaveFaultPlan::fails(SaveFaultPlan::Step::Write)) {
                errno = ENOSPC;
                return false;
            }
            const ssize_t written = ::write(fd, p, std::size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written == 0)
                errno = ENOSPC;
            if (written <= 0)
                return false;
            p += written;
            left -= written;
        }
        return true;
    }

    QFile& m_in;
    int m_destination;
    QString m_destinationPath;
    TarArchive::LeaveInArchive m_leaveIn;
    TarArchive::Members* m_left;
    QList<QByteArray> m_leftFolders{QByteArray()};
    bool m_kernelCopies = true;
    int m_extracted = 0;
    QByteArray m_longName;
    FileFailure m_failure;
};

bool failWith(FileFailure* failure, const FileFailure& found)
{
    if (failure)
        *failure = found;
    return false;
}

// Makes the destination folder; errno tells why it could not be made.
bool makeDestination(const QString& destination)
{
    if (QDir().mkpath(destination))
        return true;
    // Ask once more for the system's reason: the folder's own, or its
    // parent's when that is what is missing.
    if (::mkdir(QFile::encodeName(destination).constData(), 0700) == 0)
        return true;
    if (errno == EEXIST && !QFileInfo(destination).isDir())
        errno = ENOTDIR;
    return errno == EEXIST;
}

} // namespace

// --- Files left in an archive ---------------------------------------------------

TarArchive::LeftInArchive::~LeftInArchive()
{
    clear();
}

TarArchive::LeftInArchive::LeftInArchive(LeftInArchive&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size),
      m_mtime(other.m_mtime), m_ctime(other.m_ctime), m_members(std::move(other.m_members))
{
    other.m_members.clear();
}

TarArchive::LeftInArchive& TarArchive::LeftInArchive::operator=(LeftInArchive&& other) noexcept
{
    if (this != &other) {
        clear();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_mtime = other.m_mtime;
        m_ctime = other.m_ctime;
        m_members = std::move(other.m_members);
        other.m_members.clear();
    }
    return *this;
}

namespace {

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

bool TarArchive::LeftInArchive::hold(const QString& path, int fd)
{
    clear();
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_path = path;
    m_fd = fd;
    m_size = status.st_size;
    m_mtime = nanoseconds(status.st_mtim);
    m_ctime = nanoseconds(status.st_ctim);
    return true;
}

void TarArchive::LeftInArchive::clear()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_members.clear();
}

const TarArchive::Member* TarArchive::LeftInArchive::find(const QString& name) const
{
    for (const Member& member : m_members) {
        if (member.name == name)
            return &member;
    }
    return nullptr;
}

bool TarArchive::LeftInArchive::isIntact() const
{
    // Any write changes the change time, whatever it does to the rest.
    struct stat status;
    return m_fd >= 0 && ::fstat(m_fd, &status) == 0 && status.st_size == m_size
        && nanoseconds(status.st_mtim) == m_mtime && nanoseconds(status.st_ctim) == m_ctime;
}

// --- Packing and unpacking ----------------------------------------------------------

bool TarArchive::packFolder(const QString& folder, QIODevice& out, const QSet<QString>& leaveOut,
                            FileFailure* failure, const QStringList& leaveOutFiles)
{
    if (!QFileInfo(folder).isDir())
        return failWith(failure, FileFailure::cannotRead(folder, QStringLiteral("no such folder")));
    ArchiveWriter writer(out, leaveOut);
    writer.leaveOutFiles(leaveOutFiles);
    if (writer.writeSignature() && writer.walk(folder, QString()) && writer.writeEnd())
        return true;
    return failWith(failure, writer.failure());
}

bool TarArchive::packFolder(const QString& folder, QIODevice& out, const QSet<QString>& leaveOut,
                            const LeftInArchive& from, Members* packed, FileFailure* failure)
{
    if (!QFileInfo(folder).isDir())
        return failWith(failure, FileFailure::cannotRead(folder, QStringLiteral("no such folder")));
    if (!from.members().empty() && !from.isIntact())
        return failWith(failure, FileFailure::cannotRead(from.path(), QStringLiteral("it changed while being used")));
    ArchiveWriter writer(out, leaveOut, &from, packed);
    writer.leaveOutFiles({});
    if (writer.writeSignature() && writer.walk(folder, QString()) && writer.writeEnd())
        return true;
    return failWith(failure, writer.failure());
}

bool TarArchive::packFolder(const QString& folder, const QString& archivePath, const QSet<QString>& leaveOut,
                            FileFailure* failure)
{
    if (!QFileInfo(folder).isDir())
        return failWith(failure, FileFailure::cannotRead(folder, QStringLiteral("no such folder")));
    // Unbuffered, so that a write the disk refuses fails at once rather than
    // at a final flush whose failure would not stop the commit.
    QSaveFile out(archivePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failWith(failure, FileFailure::cannotWrite(archivePath, out.errorString()));
    FileFailure packing;
    if (!packFolder(folder, out, leaveOut, &packing, {archivePath})) {
        out.cancelWriting();
        if (packing.isWriteFailure() && packing.path().isEmpty())
            packing = FileFailure::cannotWrite(archivePath, packing.reason());
        return failWith(failure, packing);
    }
    if (!out.commit())
        return failWith(failure, FileFailure::cannotWrite(archivePath, out.errorString()));
    return true;
}

bool TarArchive::unpackArchive(const QString& archivePath, const QString& destination,
                               const DamagedArchiveQuestion& askWhenDamaged, FileFailure* failure)
{
    LeftInArchive none;
    return unpackArchive(archivePath, destination, askWhenDamaged, failure, {}, none);
}

bool TarArchive::unpackArchive(const QString& archivePath, const QString& destination,
                               const DamagedArchiveQuestion& askWhenDamaged, FileFailure* failure,
                               const LeaveInArchive& leaveIn, LeftInArchive& left)
{
    left.clear();
    QFile in(archivePath);
    if (!in.open(QIODevice::ReadOnly))
        return failWith(failure, FileFailure::cannotRead(archivePath, in.errorString()));
    if (!makeDestination(destination))
        return failWith(failure, FileFailure::cannotWrite(destination, FileFailure::systemReason(errno)));
    const FileDescriptor root(::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return failWith(failure, FileFailure::cannotWrite(destination, FileFailure::systemReason(errno)));
    // Held before anything is read, so that a write into the archive from
    // now on shows. An archive that cannot be held (not a plain file) is
    // unpacked whole.
    LeftInArchive held;
    const bool leaving =
        leaveIn && held.hold(QFileInfo(archivePath).absoluteFilePath(), ::fcntl(in.handle(), F_DUPFD_CLOEXEC, 0));
    ArchiveReader reader(in, root.get(), destination, leaving ? leaveIn : LeaveInArchive(),
                         leaving ? &held.members() : nullptr);
    bool unpacked = reader.extractAll();
    // Only damage may be answered by keeping what could be read.
    if (!unpacked && reader.failure().isDamage() && askWhenDamaged && askWhenDamaged())
        unpacked = true;
    if (!unpacked)
        return failWith(failure, reader.failure());
    // The members' bytes are read from this very file later, whatever the
    // path names by then.
    if (!held.members().empty())
        left = std::move(held);
    return true;
}

QString TarArchive::damagedArchiveMessage()
{
    return localizedString(u"FileTooShort"_key) + QStringLiteral("\r\n\r\n")
        + localizedString(u"FileDisplayAttempt"_key);
}
