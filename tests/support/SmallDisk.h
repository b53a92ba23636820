#pragma once

#include <QString>

// A small memory file system mounted for a test, filled to the last byte or
// made read-only once the old files are in place. Mounting needs the right
// to (root in a container that allows it); without it the tests that need
// one are skipped, and the storage tests make the same failures through the
// save fault plan.
class SmallDisk
{
public:
    enum class Trouble
    {
        Full,
        ReadOnly,
    };

    explicit SmallDisk(const QString& folder);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }

    // Writes a filler file until the disk takes no more.
    void fill();
    void makeReadOnly();
    // One of the two.
    void makeTroubled(Trouble trouble);

    // The system's reason for a write refused by the disk in that trouble.
    static QString reasonFor(Trouble trouble);

private:
    QString m_folder;
    bool m_mounted = false;
};
