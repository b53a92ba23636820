#pragma once

#include "FileFailure.h"

#include <QIODevice>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A document is edited as a folder and stored as one file: the folder packed
// into a POSIX ustar archive behind the 8-byte signature "pXnA0001".
//
// Packing is deterministic: within each folder the files come first, then the
// sub-folders, each sorted by name, so the same folder always gives the same
// bytes. Hidden entries and symbolic links are left out.
//
// Unpacking trusts nothing in the archive: names that are absolute, contain
// "..", a backslash or a drive, or would pass through a symbolic link never
// write outside the destination; links and devices are refused. A damaged
// archive (a bad header after the first, data cut short, no end marker) asks
// the damaged-archive question: yes keeps whatever was extracted and counts
// as success, no counts as failure. A destination that cannot take the files
// (a full disk, a read-only or forbidden folder, a name too long) is not
// damage: it fails without the question, and the file being written is
// removed.
//
// Failures are told apart through an optional FileFailure: the archive is
// damaged, a file cannot be read, or a file cannot be written (with its path
// and the system's reason).
class TarArchive
{
public:
    // Asked when the archive is damaged; true means "use what could be read".
    using DamagedArchiveQuestion = std::function<bool()>;

    static constexpr int kBlockSize = 512;
    static constexpr int kNameFieldSize = 100;

    // A file inside an archive: its name ("Thumbnails/Page_1.tif") and
    // where its bytes lie.
    struct Member
    {
        QString name;
        qint64 offset = 0;
        qint64 size = 0;
        qint64 mtime = 0;
    };
    using Members = std::vector<Member>;

    // The files an unpacking left in the archive, with the archive held open:
    // their bytes stay where they were found whatever later replaces the
    // file by its name. Packing can take them from here (see packFolder).
    class LeftInArchive
    {
    public:
        LeftInArchive() = default;
        ~LeftInArchive();
        LeftInArchive(LeftInArchive&& other) noexcept;
        LeftInArchive& operator=(LeftInArchive&& other) noexcept;
        LeftInArchive(const LeftInArchive&) = delete;
        LeftInArchive& operator=(const LeftInArchive&) = delete;

        // The archive's own path, for readers of a member's bytes.
        const QString& path() const { return m_path; }
        // The archive, open for reading; -1 when none is held.
        int fd() const { return m_fd; }
        Members& members() { return m_members; }
        const Members& members() const { return m_members; }
        const Member* find(const QString& name) const;
        // Whether nothing has written into the archive since it was held:
        // the members' bytes are still theirs.
        bool isIntact() const;
        // Takes fd (open for reading) as the archive at path, forgetting any
        // earlier one and every member; false when fd is not a plain file.
        // Either way fd is closed by this object, not the caller.
        bool hold(const QString& path, int fd);
        void clear();

    private:
        friend class TarArchive;
        QString m_path;
        int m_fd = -1;
        qint64 m_size = 0;
        qint64 m_mtime = 0;
        qint64 m_ctime = 0;
        Members m_members;
    };
    // Which regular files an unpacking leaves in the archive.
    using LeaveInArchive = std::function<bool(const QString& name)>;

    // Packs folder into archivePath (replacing it atomically: a failure leaves
    // what was there untouched). Relative paths in leaveOut ("Images/a.jpg")
    // are not packed, nor is archivePath itself should it lie in folder.
    static bool packFolder(const QString& folder, const QString& archivePath,
                           const QSet<QString>& leaveOut = {}, FileFailure* failure = nullptr);
    // The same into an open device (an AtomicFileWriter's, for instance); the
    // caller commits or discards what was written. A failure to write the
    // device has no path (the caller knows what the device writes to) and
    // the device's error as its reason. Neither the file out writes to nor
    // the files leaveOutFiles names are packed, found by device and inode
    // whatever path leads to them: an archive written into the folder it
    // packs holds neither itself half-written nor the file it replaces.
    static bool packFolder(const QString& folder, QIODevice& out, const QSet<QString>& leaveOut = {},
                           FileFailure* failure = nullptr, const QStringList& leaveOutFiles = {});
    // The same with files taken from another archive's bytes: each member of
    // from is packed as a file of its name would be, unless the folder holds
    // a file of that name (which wins) or leaveOut names it; the folders
    // that hold them must exist. Where each file landed goes to packed
    // (offsets counted from the start of out).
    static bool packFolder(const QString& folder, QIODevice& out, const QSet<QString>& leaveOut,
                           const LeftInArchive& from, Members* packed, FileFailure* failure = nullptr);

    // Unpacks into destination (created when missing). Without a question a
    // damaged archive fails.
    static bool unpackArchive(const QString& archivePath, const QString& destination,
                              const DamagedArchiveQuestion& askWhenDamaged = {}, FileFailure* failure = nullptr);
    // The same, but regular files that leaveIn picks stay in the archive
    // (their folders are made): left tells where, and holds the archive.
    // A file cut short by the archive's end is not left.
    static bool unpackArchive(const QString& archivePath, const QString& destination,
                              const DamagedArchiveQuestion& askWhenDamaged, FileFailure* failure,
                              const LeaveInArchive& leaveIn, LeftInArchive& left);

    // The text of the damaged-archive question, localised.
    static QString damagedArchiveMessage();
};
