#pragma once

#include <QString>

// Why reading or writing files failed, told apart as the user must be told:
// a file that is not what it should be (damaged), a file that cannot be read,
// or a destination that cannot take what is written to it (a full disk, a
// read-only or forbidden folder, a name too long). A write failure says
// nothing about what was being copied: it is never reported as damage and
// never rescued by keeping what could be read.
class FileFailure
{
public:
    enum class Kind
    {
        None,
        Damaged,
        CannotRead,
        CannotWrite,
    };

    FileFailure() = default;
    static FileFailure damaged(const QString& path);
    static FileFailure cannotRead(const QString& path, const QString& reason);
    static FileFailure cannotWrite(const QString& path, const QString& reason);
    // The system's text for an errno value ("No space left on device").
    static QString systemReason(int errorNumber);
    // Whether a reason is the system's or Qt's way of saying the disk (or
    // the user's quota on it) is full.
    static bool meansDiskFull(const QString& reason);

    // The causes a user meets most, recognised in the system's or Qt's
    // words, whatever language those are in.
    enum class Cause
    {
        Other,
        DiskFull,
        QuotaExceeded,
        PermissionDenied,
        ReadOnlyDisk,
        NoSuchFolder,
        NameTooLong,
    };
    static Cause causeOf(const QString& reason);
    // A reason as the user is shown it: a known cause in the program's
    // language, any other in the system's words.
    static QString shownReason(const QString& reason);

    Kind kind() const { return m_kind; }
    bool failed() const { return m_kind != Kind::None; }
    bool isDamage() const { return m_kind == Kind::Damaged; }
    bool isWriteFailure() const { return m_kind == Kind::CannotWrite; }
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }

    // "cannot write PATH: REASON", "cannot read PATH: REASON" or
    // "PATH is damaged or not a document".
    QString message() const;

private:
    FileFailure(Kind kind, const QString& path, const QString& reason) : m_kind(kind), m_path(path), m_reason(reason) {}

    Kind m_kind = Kind::None;
    QString m_path;
    QString m_reason;
};
