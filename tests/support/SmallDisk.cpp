/*
 * Mounts a 512k tmpfs on the test's folder when constructed and detaches it when destroyed. fill()
 * and makeReadOnly() work on that same folder, after the old files are in place.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

SmallDisk::SmallDisk(const QString& folder) : m_folder(folder)
{
    QDir().mkpath(folder);
    // A failed mount, such as one without the right to mount, only leaves m_mounted false and does
    // not fail the test.
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=512k") == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    QFile filler(m_folder + QStringLiteral("/.filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    // Unbuffered writes show a short write at once. Whole blocks fill most of the disk, then
    // single bytes take the rest.
    while (filler.write(block) == block.size()) {
    }
    QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
}

void SmallDisk::makeReadOnly()
{
    // MS_REMOUNT changes only the mount's flags, so files already written stay.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
}
