#pragma once

#include <QString>

// A small memory file system mounted for a test, filled to the last byte or
// made read-only once the old files are in place. Mounting needs the right
// to (root in a container that allows it); without it isMounted() is false
// and the test skips what needs the disk. Permissions are no substitute: the
// superuser writes into a read-only folder anyway.
class SmallDisk
{
public:
    // Creates the folder and mounts a 512 KiB disk on it.
    explicit SmallDisk(const QString& folder);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }

    // Writes a filler file until the disk takes no more.
    void fill();
    void makeReadOnly();

private:
    QString m_folder;
    bool m_mounted = false;
};
