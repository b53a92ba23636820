/*
 * These tests cover an archive writer and reader that use ustar headers in 512-byte blocks, behind
 * an eight-byte signature and ahead of two zero blocks. Helpers write files with fixed
 * modification times, list a folder tree as path to bytes, and build raw headers with their own
 * checksum, so the reader can be fed forms the writer never makes. The tests pin header bytes,
 * sizes, entry order and repeatability. They also cover refusing paths that leave the destination,
 * and a question callback that decides whether a damaged archive is salvaged. Destination write
 * failures come back as a FileFailure and are not treated as damage. Members left inside the
 * archive are copied back from it by a later pack.
 */
#include "TarArchive.h"

#include "SaveFaultPlan.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <utime.h>

namespace {

// A file whose modification time is mtime (seconds since 1970).
void writeDatedFile(const QString& path, const QByteArray& bytes, qint64 mtime)
{
    writeFile(path, bytes);
    // Sets the access time and the modification time to the same value; the result of utime is not
    // checked.
    struct utimbuf times{time_t(mtime), time_t(mtime)};
    ::utime(QFile::encodeName(path).constData(), &times);
}

// Every file below folder, relative path → bytes.
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    // Folders are stored under their relative path plus "/" with empty bytes, so an empty folder
    // still shows in a comparison. Hidden entries are included. The walk is a std::function so the
    // lambda can call itself for each subfolder.
    QMap<QString, QByteArray> tree;
    QDir root(folder);
    std::function<void(const QString&)> walk = [&](const QString& path) {
        for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString relative = root.relativeFilePath(entry.filePath());
            if (entry.isDir()) {
                tree.insert(relative + "/", QByteArray());
                walk(entry.filePath());
            } else {
                tree.insert(relative, readFile(entry.filePath()));
            }
        }
    };
    walk(folder);
    return tree;
}

// Stores the header's checksum, summed over unsigned or (as some writers do) signed bytes.
QByteArray withChecksum(QByteArray header, bool signedBytes)
{
    // As ustar requires, bytes 148..155 are summed as spaces. The sum is masked to 18 bits and
    // written as six octal digits, then NUL and space. For an all-NUL header only the eight spaces
    // count: 8 × 32 = 256, octal 400, stored as "000400".
    long sum = 0;
    for (int i = 0; i < 512; ++i) {
        const char byte = i >= 148 && i < 156 ? ' ' : header[i];
        // In the signed mode a byte of 0x80 or above counts as negative: 0xE9 adds -23 rather than
        // 233, so the two sums differ by 256 for each such byte.
        sum += signedBytes ? long(static_cast<signed char>(byte)) : long(static_cast<unsigned char>(byte));
    }
    const QByteArray digits = QByteArray::number(qlonglong(sum & 0777777), 8).rightJustified(6, '0');
    std::memcpy(header.data() + 148, digits.constData(), 6);
    header[154] = '\0';
    header[155] = ' ';
    return header;
}

// A hand-made ustar header, for archives our writer would never produce.
QByteArray rawHeader(const QByteArray& name, qint64 size, char type, bool signedChecksum = false)
{
    QByteArray header(512, '\0');
    // Names longer than the 100-byte name field are cut to 100 bytes.
    std::memcpy(header.data(), name.constData(), std::size_t(std::min<qsizetype>(name.size(), 100)));
    std::memcpy(header.data() + 100, "000644 ", 7);
    // snprintf writes the twelve size characters and a NUL that lands on byte 136. The mtime copy
    // on the next line overwrites that NUL, so the order of these two lines matters.
    std::snprintf(header.data() + 124, 13, "%011llo ", static_cast<unsigned long long>(size));
    std::memcpy(header.data() + 136, "00000000000 ", 12);
    header[156] = type;
    // The six bytes include the NUL after "ustar". Version "00" follows at 263. Owner and group
    // fields stay NUL.
    std::memcpy(header.data() + 257, "ustar", 6);
    std::memcpy(header.data() + 263, "00", 2);
    return withChecksum(header, signedChecksum);
}

QByteArray padded(const QByteArray& data)
{
    QByteArray out = data;
    // Rounds up to whole 512-byte blocks: 2 bytes become 512, and 512 stays 512 because of the
    // outer modulo.
    out.append(QByteArray((512 - data.size() % 512) % 512, '\0'));
    return out;
}

// The two zero blocks that end an archive.
const QByteArray kEnd(1024, '\0');

class TarArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh work folder, with an empty source folder inside it.
        work = TestEnvironment::makeTempFolder("tar");
        source = work + "/source";
        QDir().mkpath(source);
    }
    QString work;
    QString source;
};

TEST_F(TarArchiveTest, HeaderBytesArePinned)
{
    writeDatedFile(source + "/a", "x", 0);
    const QString archive = work + "/a.comicdoc";
    ASSERT_TRUE(TarArchive::packFolder(source, archive));
    const QByteArray bytes = readFile(archive);
    // The 2056 bytes are the 8-byte signature, one header, one data block for the single byte, and
    // the 1024-byte end.
    ASSERT_EQ(bytes.size(), 8 + 512 + 512 + 1024);
    EXPECT_EQ(bytes.left(8), "pXnA0001");
    const QByteArray header = bytes.mid(8, 512);
    EXPECT_EQ(header.left(2), QByteArray("a\0", 2));
    EXPECT_EQ(header.mid(100, 8), QByteArray("000644 \0", 8));
    // The owner and group numbers are written as zero.
    EXPECT_EQ(header.mid(108, 8), QByteArray("000000 \0", 8));
    EXPECT_EQ(header.mid(116, 8), QByteArray("000000 \0", 8));
    EXPECT_EQ(header.mid(124, 12), "00000000001 ");
    // The mtime is 0 because writeDatedFile dated the file to the epoch.
    EXPECT_EQ(header.mid(136, 12), "00000000000 ");
    EXPECT_EQ(header.mid(148, 8), QByteArray("007317\0 ", 8));
    EXPECT_EQ(header[156], '0');
    EXPECT_EQ(header.mid(257, 8), QByteArray("ustar\0" "00", 8));
    EXPECT_EQ(header.mid(329, 8), QByteArray("000000 \0", 8));
    EXPECT_EQ(header.mid(337, 8), QByteArray("000000 \0", 8));
    // From byte 345 to the end of the header everything is NUL.
    EXPECT_EQ(header.mid(345), QByteArray(167, '\0'));
    EXPECT_EQ(bytes.mid(520, 512), QByteArray("x") + QByteArray(511, '\0'));
    EXPECT_EQ(bytes.right(1024), kEnd);
}

TEST_F(TarArchiveTest, SizesOfEmptyAndExactBlockFiles)
{
    struct Case { qint64 fileSize; qint64 archiveSize; };
    // -1 means no file, which leaves the signature and end only. A 0-byte file adds a header and
    // no data block. 1 and 512 bytes both take one data block, and 513 bytes takes two.
    const Case cases[] = {{-1, 8 + 1024}, {0, 8 + 512 + 1024}, {1, 8 + 1024 + 1024}, {512, 8 + 1024 + 1024},
                          {513, 8 + 512 + 1024 + 1024}};
    for (const Case& c : cases) {
        const QString folder = TestEnvironment::makeTempFolder("sizes");
        if (c.fileSize >= 0)
            writeFile(folder + "/f", QByteArray(c.fileSize, 'z'));
        // The archive is written beside the folder, not into it, so it never appears in its own
        // listing.
        const QString archive = folder + ".comicdoc";
        ASSERT_TRUE(TarArchive::packFolder(folder, archive));
        EXPECT_EQ(QFileInfo(archive).size(), c.archiveSize) << c.fileSize;
    }
}

TEST_F(TarArchiveTest, EntryOrderIsFilesSortedThenFoldersSorted)
{
    writeFile(source + "/ComicData.pac", "<comic/>");
    writeFile(source + "/Images/b.jpg", "b");
    writeFile(source + "/Images/a.jpg", "a");
    writeFile(source + "/Thumbnails/Page_1.tif", "t");
    writeFile(source + "/Alpha", "first");
    writeFile(source + "/.hidden", "never");
    QDir().mkpath(source + "/.cache");
    QFile::link(source + "/Alpha", source + "/link");
    const QString archive = work + "/order.comicdoc";
    ASSERT_TRUE(TarArchive::packFolder(source, archive));
    const QByteArray bytes = readFile(archive);
    QList<QByteArray> names;
    QByteArray types;
    // Walks the headers and stops at the first all-zero block. The signature is skipped, and each
    // header is followed by its data rounded up to blocks: the 8-byte "<comic/>" moves on by 512 +
    // 512.
    for (qsizetype at = 8; at + 512 <= bytes.size();) {
        const QByteArray header = bytes.mid(at, 512);
        if (header == QByteArray(512, '\0'))
            break;
        names << QByteArray(header.constData());
        types += header[156];
        bool ok = false;
        // The size field is read as 11 octal digits; the ok flag is not checked.
        const qint64 size = header.mid(124, 11).toLongLong(&ok, 8);
        at += 512 + (size + 511) / 512 * 512;
    }
    // The hidden file, the hidden folder and the symbolic link are absent. Each folder entry comes
    // right before its own contents.
    const QList<QByteArray> expected{"Alpha", "ComicData.pac", "Images", "Images/a.jpg", "Images/b.jpg",
                                     "Thumbnails", "Thumbnails/Page_1.tif"};
    EXPECT_EQ(names, expected);
    // '0' marks a regular file and '5' a folder.
    EXPECT_EQ(types, "0050050");

    // The same folder packs to the same bytes.
    ASSERT_TRUE(TarArchive::packFolder(source, work + "/again.comicdoc"));
    EXPECT_EQ(readFile(work + "/again.comicdoc"), bytes);
}

TEST_F(TarArchiveTest, RoundTripKeepsEveryByteAndLeavesOutWhatItIsTold)
{
    QByteArray binary;
    for (int i = 0; i < 100000; ++i)
        binary.append(char(i * 7919 % 251));
    writeFile(source + "/ComicData.pac", "<comic/>");
    writeFile(source + "/Images/photo.jpg", binary);
    // A file name with non-ASCII characters and a space.
    writeFile(source + QString::fromUtf8("/Images/\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.png"), "unicode");
    writeFile(source + "/Images/unused.jpg", "drop me");
    // Exactly three blocks of data, two folders deep.
    writeFile(source + "/Images/Deep/er/file.bin", QByteArray(512 * 3, '\x7f'));
    QDir().mkpath(source + "/Empty");
    const QString archive = work + "/round.comicdoc";
    // The third argument lists relative paths to leave out of the archive.
    ASSERT_TRUE(TarArchive::packFolder(source, archive, {"Images/unused.jpg"}));
    const QString out = work + "/out";
    ASSERT_TRUE(TarArchive::unpackArchive(archive, out));
    QMap<QString, QByteArray> expected = contentsOf(source);
    expected.remove("Images/unused.jpg");
    EXPECT_EQ(contentsOf(out), expected);
}

TEST_F(TarArchiveTest, AnArchiveInsideThePackedFolderHoldsNeitherItselfNorItsPredecessor)
{
    writeFile(source + "/ComicData.pac", "<comic/>");
    writeFile(source + "/Images/photo.jpg", QByteArray(5000, 'p'));
    const QMap<QString, QByteArray> expected = contentsOf(source);
    ASSERT_TRUE(QFile::link(source, work + "/alias"));
    // Both paths point into the packed folder, one through ".." and one through a symbolic link to
    // it. Packing twice checks that neither the archive being written nor the one from the first
    // pass ends up inside.
    for (const QString& archive : {source + "/Images/../self.comicdoc", work + "/alias/Images/self.comicdoc"}) {
        SCOPED_TRACE(archive.toStdString());
        for (int time = 1; time <= 2; ++time) {
            ASSERT_TRUE(TarArchive::packFolder(source, archive));
            const QString out = work + "/out";
            ASSERT_TRUE(TarArchive::unpackArchive(archive, out));
            EXPECT_EQ(contentsOf(out).keys(), expected.keys()) << "packing " << time;
            QDir(out).removeRecursively();
        }
        QFile::remove(archive);
    }
}

TEST_F(TarArchiveTest, FailedPackLeavesTheOldArchive)
{
    const QString archive = work + "/keep.comicdoc";
    writeFile(archive, "old archive");
    // A 101-character name does not fit the 100-byte name field, so the pack fails.
    writeFile(source + "/" + QString(101, u'n'), "name too long for the field");
    EXPECT_FALSE(TarArchive::packFolder(source, archive));
    EXPECT_EQ(readFile(archive), "old archive");
    // A missing source folder fails too, and neither failure touches the existing archive.
    EXPECT_FALSE(TarArchive::packFolder(work + "/missing", archive));
    EXPECT_EQ(readFile(archive), "old archive");
}

TEST_F(TarArchiveTest, TimesBeyondTheFieldAreClamped)
{
    // 2^34 seconds is more than 11 octal digits can hold (the largest is 8^11 − 1 = 2^33 − 1), so
    // the field is filled with sevens.
    writeDatedFile(source + "/future", "f", qint64(1) << 34);
    const QString archive = work + "/future.comicdoc";
    ASSERT_TRUE(TarArchive::packFolder(source, archive));
    EXPECT_EQ(readFile(archive).mid(8 + 136, 12), "77777777777 ");
}

TEST_F(TarArchiveTest, DamagedArchivesAskTheQuestion)
{
    writeFile(source + "/a.txt", "first file");
    writeFile(source + "/b.bin", QByteArray(3000, 'b'));
    const QString archive = work + "/whole.comicdoc";
    ASSERT_TRUE(TarArchive::packFolder(source, archive));
    const QByteArray whole = readFile(archive);

    // extractsA says whether a salvage should recover a.txt. a.txt sorts first, so the cuts below
    // still leave it whole.
    struct Case { const char* name; QByteArray bytes; bool extractsA; };
    const Case cases[] = {
        {"empty archive", QByteArray("pXnA0001") + kEnd, false},
        {"cut in the middle of data", whole.left(8 + 1024 + 512 + 1000), true},
        {"no end marker", whole.left(whole.size() - 1024), true},
        {"bad header in the middle", whole.left(8 + 1024) + QByteArray(512, 'J') + kEnd, true},
        {"a hard link entry", whole.left(8 + 1024) + rawHeader("link", 0, '1') + kEnd, true},
        {"zero length file", QByteArray(), false},
    };
    for (const Case& c : cases) {
        const QString damaged = TestEnvironment::makeTempFolder("damaged") + "/d.comicdoc";
        writeFile(damaged, c.bytes);
        const QString refused = TestEnvironment::makeTempFolder("refused");
        int asked = 0;
        // A callback that returns false refuses the damaged archive. It must be asked exactly
        // once, and the unpack fails.
        EXPECT_FALSE(TarArchive::unpackArchive(damaged, refused, [&] { ++asked; return false; })) << c.name;
        EXPECT_EQ(asked, 1) << c.name;
        const QString salvaged = TestEnvironment::makeTempFolder("salvaged");
        // A callback that returns true salvages what can be read, and the unpack succeeds.
        EXPECT_TRUE(TarArchive::unpackArchive(damaged, salvaged, [] { return true; })) << c.name;
        EXPECT_EQ(QFileInfo::exists(salvaged + "/a.txt"), c.extractsA) << c.name;
        // With no callback a damaged archive is refused.
        EXPECT_FALSE(TarArchive::unpackArchive(damaged, refused)) << "no question: refused";
    }
    // An archive that does not exist fails even when salvage would be allowed.
    EXPECT_FALSE(TarArchive::unpackArchive(work + "/no-such.comicdoc", work + "/x", [] { return true; }));
}

// A destination that takes no more (the fault plan fails each write and each
// folder made in turn, as a full disk would) is not damage: no question, no
// salvage, the file and the system's reason told, no file left half written.
TEST_F(TarArchiveTest, DestinationFailuresAreNotDamage)
{
    writeFile(source + "/a.txt", "first file");
    QDir().mkpath(source + "/Images");
    writeFile(source + "/Images/b.bin", QByteArray(200000, 'b'));
    const QString archive = work + "/whole.comicdoc";
    ASSERT_TRUE(TarArchive::packFolder(source, archive));
    const QMap<QString, QByteArray> whole = contentsOf(source);

    int writes = 0;
    {
        // A good unpack under a counting plan tells how many writes there are, so each one can
        // then be failed in turn.
        SaveFaultPlan counting;
        ASSERT_TRUE(TarArchive::unpackArchive(archive, TestEnvironment::makeTempFolder("counting")));
        writes = counting.timesAsked(SaveFaultPlan::Step::Write);
    }
    ASSERT_GE(writes, 3);
    for (int n = 0; n < writes; ++n) {
        SCOPED_TRACE(testing::Message() << "failing write " << n);
        const QString destination = TestEnvironment::makeTempFolder("full");
        int asked = 0;
        FileFailure failure;
        {
            const SaveFaultPlan plan(SaveFaultPlan::Step::Write, n);
            // The callback would allow a salvage, but it must never be asked, because a full
            // destination is not damage.
            EXPECT_FALSE(TarArchive::unpackArchive(archive, destination, [&] { ++asked; return true; }, &failure));
            ASSERT_TRUE(plan.hasFailed());
        }
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(failure.isWriteFailure());
        EXPECT_TRUE(failure.path().startsWith(destination + "/")) << failure.path().toStdString();
        // The fault plan reports the system's message for ENOSPC.
        EXPECT_EQ(failure.reason(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
        EXPECT_EQ(failure.message(), "cannot write " + failure.path() + ": " + failure.reason());
        // What is there is whole; the file being written is gone.
        const QMap<QString, QByteArray> left = contentsOf(destination);
        // Every file left behind matches the source in full.
        for (auto it = left.begin(); it != left.end(); ++it)
            EXPECT_EQ(it.value(), whole.value(it.key())) << it.key().toStdString();
        // The file whose write failed has been removed.
        EXPECT_FALSE(left.contains(QDir(destination).relativeFilePath(failure.path())));
    }

    // Damage and an archive that is not there are told apart from that.
    FileFailure failure;
    // 2000 bytes cut off within a block is damage. A missing archive is CannotRead, and its path
    // is the archive's path.
    writeFile(work + "/cut.comicdoc", readFile(archive).left(2000));
    EXPECT_FALSE(TarArchive::unpackArchive(work + "/cut.comicdoc", TestEnvironment::makeTempFolder("cut"), {}, &failure));
    EXPECT_TRUE(failure.isDamage());
    EXPECT_FALSE(TarArchive::unpackArchive(work + "/missing.comicdoc", work + "/m", [] { return true; }, &failure));
    EXPECT_EQ(failure.kind(), FileFailure::Kind::CannotRead);
    EXPECT_EQ(failure.path(), work + "/missing.comicdoc");
}

TEST_F(TarArchiveTest, LenientReaderAcceptsOtherWritersForms)
{
    QByteArray base256Size = rawHeader("big", 0, '0');
    // Size 5 as a base-256 number; checksum recomputed by hand below.
    std::memset(base256Size.data() + 124, 0, 12);
    // 0x80 in the first byte marks a base-256 size. The following bytes are big-endian, so a last
    // byte of 5 means a size of 5.
    base256Size[124] = char(0x80);
    base256Size[135] = 5;
    // The size bytes changed, so the checksum is computed again.
    base256Size = withChecksum(base256Size, false);

    // A byte above 127 (here in the user name) makes signed and unsigned sums differ.
    QByteArray signedSum = rawHeader("signed.txt", 1, '0');
    // Byte 265 is where the user name field starts.
    signedSum[265] = char(0xE9);
    signedSum = withChecksum(signedSum, true);
    struct Case { const char* name; QByteArray bytes; const char* file; QByteArray content; };
    const Case cases[] = {
        {"no signature", rawHeader("plain.txt", 2, '0') + padded("hi") + kEnd, "plain.txt", "hi"},
        {"signed checksum", signedSum + padded("s") + kEnd, "signed.txt", "s"},
        {"base-256 size", QByteArray("pXnA0001") + base256Size + padded("12345") + kEnd, "big", "12345"},
        {"parent folder missing", rawHeader("made/up/file", 1, '0') + padded("p") + kEnd, "made/up/file", "p"},
        {"long extended header skipped by its size",
         rawHeader("PaxHeader", 600, 'x') + padded(QByteArray(600, 'q')) + rawHeader("after", 1, '0') + padded("a") + kEnd,
         "after", "a"},
        {"nul type flag", rawHeader("nul", 1, '\0') + padded("n") + kEnd, "nul", "n"},
    };
    for (const Case& c : cases) {
        const QString archive = TestEnvironment::makeTempFolder("lenient") + "/l.tar";
        writeFile(archive, c.bytes);
        const QString out = TestEnvironment::makeTempFolder("lenient-out");
        EXPECT_TRUE(TarArchive::unpackArchive(archive, out)) << c.name;
        EXPECT_EQ(readFile(out + "/" + c.file), c.content) << c.name;
    }
}

TEST_F(TarArchiveTest, GnuTarArchivesInUstarAndPosixFormsUnpackAndTheOldFormStops)
{
    writeFile(source + "/top.txt", "top");
    writeFile(source + "/Images/a.jpg", QByteArray(2000, 'a'));
    const QString longName = "Images/" + QString(120, u'l') + ".jpg";
    struct Case { const char* format; bool unpacks; bool withLongName; };
    const Case cases[] = {{"ustar", true, false}, {"posix", true, true}, {"oldgnu", false, false}};
    for (const Case& c : cases) {
        if (c.withLongName)
            writeFile(source + "/" + longName, "long");
        else
            QFile::remove(source + "/" + longName);
        const QString archive = TestEnvironment::makeTempFolder("gnu") + "/g.tar";
        QProcess tar;
        tar.setWorkingDirectory(source);
        // Archives come from the system tar, run inside source. The posix form is needed for the
        // 120-character name, which does not fit the 100-byte name field.
        tar.start("tar", {"--format=" + QString::fromLatin1(c.format), "-cf", archive, "top.txt", "Images"});
        ASSERT_TRUE(tar.waitForFinished()) << c.format;
        ASSERT_EQ(tar.exitCode(), 0) << c.format << tar.readAllStandardError().toStdString();
        const QString out = TestEnvironment::makeTempFolder("gnu-out");
        EXPECT_EQ(TarArchive::unpackArchive(archive, out), c.unpacks) << c.format;
        if (c.unpacks) {
            EXPECT_EQ(readFile(out + "/top.txt"), "top") << c.format;
            EXPECT_EQ(readFile(out + "/Images/a.jpg"), QByteArray(2000, 'a')) << c.format;
        }
        if (c.withLongName) {
            EXPECT_EQ(readFile(out + "/" + longName), "long") << c.format;
        }
    }
}

TEST_F(TarArchiveTest, NothingIsWrittenOutsideTheDestination)
{
    const QString outside = work + "/outside";
    QDir().mkpath(outside);
    const QByteArray outsidePath = QFile::encodeName(outside);
    struct Case { const char* name; QByteArray bytes; };
    const Case cases[] = {
        {"absolute", rawHeader(outsidePath + "/abs", 1, '0') + padded("x") + kEnd},
        {"dot dot", rawHeader("../outside/dots", 1, '0') + padded("x") + kEnd},
        {"dot dot deeper", rawHeader("a/../../outside/deep", 1, '0') + padded("x") + kEnd},
        {"backslash", rawHeader("..\\outside\\back", 1, '0') + padded("x") + kEnd},
        {"drive", rawHeader("C:/outside/drive", 1, '0') + padded("x") + kEnd},
        {"symbolic link then a file through it",
         rawHeader("escape", 0, '2') + rawHeader("escape/through", 1, '0') + padded("x") + kEnd},
    };
    for (const Case& c : cases) {
        const QString destination = TestEnvironment::makeTempFolder("dest");
        // A link planted beforehand must not be followed either.
        QFile::link(outside, destination + "/planted");
        QByteArray bytes = c.bytes;
        // This case's bytes are swapped for a path through the planted link instead.
        if (std::strcmp(c.name, "symbolic link then a file through it") == 0)
            bytes = rawHeader("planted/through", 1, '0') + padded("x") + kEnd;
        const QString archive = TestEnvironment::makeTempFolder("evil") + "/e.tar";
        writeFile(archive, bytes);
        // Every case is refused, with the question answered no.
        EXPECT_FALSE(TarArchive::unpackArchive(archive, destination, [] { return false; })) << c.name;
        // Nothing of any case may appear in outside.
        EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << c.name;
    }
    // A link entry of its own is refused too.
    const QString destination = TestEnvironment::makeTempFolder("dest-link");
    const QString archive = TestEnvironment::makeTempFolder("evil") + "/link.tar";
    // A symbolic link entry with nothing through it is refused too, and no link is created.
    QByteArray link = rawHeader("escape", 0, '2');
    writeFile(archive, link + kEnd);
    EXPECT_FALSE(TarArchive::unpackArchive(archive, destination));
    EXPECT_FALSE(QFileInfo(destination + "/escape").exists());
}

// Every file and folder below folder (and folder itself) dated mtime.
void dateTree(const QString& folder, qint64 mtime)
{
    // Folder keys end with "/", which utime accepts for a directory.
    struct utimbuf times{time_t(mtime), time_t(mtime)};
    for (const QString& relative : contentsOf(folder).keys())
        ::utime(QFile::encodeName(folder + "/" + relative).constData(), &times);
}

// Files left in the archive by an unpacking pack from there as if they had
// been unpacked: the same bytes, into a file or any other device. A file of
// the folder under the same name wins; leaveOut leaves them out too.
TEST_F(TarArchiveTest, FilesLeftInTheArchivePackAsIfTheyHadBeenUnpacked)
{
    writeFile(source + "/ComicData.pac", "<comic/>");
    writeFile(source + "/Images/photo.jpg", QByteArray(700, 'p'));
    // The thumbnails cover a block-sized file, an empty file, a file that ends partway through a
    // block, and a nested file.
    writeFile(source + "/Thumbnails/Page_1.tif", QByteArray(512, '1'));
    writeFile(source + "/Thumbnails/Page_2.tif", QByteArray());
    writeFile(source + "/Thumbnails/Page_3.tif", QByteArray(1000, '3'));
    writeFile(source + "/Thumbnails/Deep/Page_4.tif", "4");
    // Every entry is dated 1000 so that a repack can reproduce the original bytes.
    dateTree(source, 1000);
    const QString archive = work + "/left.comicdoc";
    ASSERT_TRUE(TarArchive::packFolder(source, archive));
    const QByteArray whole = readFile(archive);

    const QString destination = work + "/unpacked";
    TarArchive::LeftInArchive left;
    // The predicate leaves each Thumbnails/ file in the archive. Its folders are still made, as
    // the listing below shows.
    ASSERT_TRUE(TarArchive::unpackArchive(archive, destination, {}, nullptr,
                                          [](const QString& name) { return name.startsWith("Thumbnails/"); }, left));
    QStringList names;
    for (const TarArchive::Member& member : left.members()) {
        names << member.name;
        // Each left member's offset and size point at its data inside the archive's bytes.
        EXPECT_EQ(whole.mid(member.offset, member.size), readFile(source + "/" + member.name)) << member.name.toStdString();
        EXPECT_EQ(member.mtime, 1000);
    }
    EXPECT_EQ(names, (QStringList{"Thumbnails/Page_1.tif", "Thumbnails/Page_2.tif", "Thumbnails/Page_3.tif",
                                  "Thumbnails/Deep/Page_4.tif"}));
    EXPECT_EQ(contentsOf(destination).keys(), (QStringList{"ComicData.pac", "Images/", "Images/photo.jpg",
                                                           "Thumbnails/", "Thumbnails/Deep/"}));
    // Unpacking gave the entries new times. Dating them again lets the repack match whole byte for
    // byte.
    dateTree(destination, 1000);

    struct Device
    {
        const char* name;
        std::function<std::unique_ptr<QIODevice>()> make;
        std::function<QByteArray(QIODevice&)> bytes;
    };
    const QString packedPath = work + "/packed.comicdoc";
    const Device devices[] = {
        {"a file",
         [&] {
             auto file = std::make_unique<QFile>(packedPath);
             EXPECT_TRUE(file->open(QIODevice::WriteOnly | QIODevice::Truncate));
             return std::unique_ptr<QIODevice>(std::move(file));
         },
         [&](QIODevice& device) {
             // The file is closed first so its bytes are on disk before they are read back.
             device.close();
             return readFile(packedPath);
         }},
        {"a buffer",
         [] {
             auto buffer = std::make_unique<QBuffer>();
             buffer->open(QIODevice::WriteOnly);
             return std::unique_ptr<QIODevice>(std::move(buffer));
         },
         [](QIODevice& device) { return static_cast<QBuffer&>(device).data(); }},
    };
    for (const Device& device : devices) {
        SCOPED_TRACE(device.name);
        const auto out = device.make();
        TarArchive::Members packed;
        // Packs the unpacked folder and copies the left members from the old archive. Members are
        // listed in packed.
        ASSERT_TRUE(TarArchive::packFolder(destination, *out, {}, left, &packed));
        const QByteArray bytes = device.bytes(*out);
        EXPECT_EQ(bytes, whole);
        // Six files: ComicData.pac, photo.jpg and four thumbnails. Folder entries are not listed.
        ASSERT_EQ(packed.size(), 6u);
        for (const TarArchive::Member& member : packed)
            EXPECT_EQ(bytes.mid(member.offset, member.size), readFile(source + "/" + member.name)) << member.name.toStdString();
    }

    // A file in the folder under a left member's name takes that member's place.
    writeFile(destination + "/Thumbnails/Page_3.tif", "the folder's own");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Page_1 is in the leave-out list, so it is dropped even though it is one of the left members.
    ASSERT_TRUE(TarArchive::packFolder(destination, buffer, {"Thumbnails/Page_1.tif"}, left, nullptr));
    writeFile(work + "/mixed.comicdoc", buffer.data());
    const QString mixed = work + "/mixed";
    ASSERT_TRUE(TarArchive::unpackArchive(work + "/mixed.comicdoc", mixed));
    EXPECT_FALSE(QFileInfo::exists(mixed + "/Thumbnails/Page_1.tif"));
    // The empty thumbnail comes back as an empty file.
    EXPECT_EQ(readFile(mixed + "/Thumbnails/Page_2.tif"), QByteArray());
    EXPECT_EQ(readFile(mixed + "/Thumbnails/Page_3.tif"), "the folder's own");
    EXPECT_EQ(readFile(mixed + "/Thumbnails/Deep/Page_4.tif"), "4");
}

// The left files' bytes are taken from the archive only while nothing has
// written into it; a file cut short by the archive's end is not left.
TEST_F(TarArchiveTest, FilesLeftInAnArchiveThatChangedOrEndsEarlyAreNotPacked)
{
    writeFile(source + "/a.txt", "first");
    writeFile(source + "/b.bin", QByteArray(3000, 'b'));
    const QString archive = work + "/whole.comicdoc";
    ASSERT_TRUE(TarArchive::packFolder(source, archive));
    const auto leaveB = [](const QString& name) { return name == "b.bin"; };

    TarArchive::LeftInArchive left;
    const QString destination = work + "/unpacked";
    // b.bin stays in the archive, and a.txt is unpacked.
    ASSERT_TRUE(TarArchive::unpackArchive(archive, destination, {}, nullptr, leaveB, left));
    ASSERT_EQ(left.members().size(), 1u);
    EXPECT_TRUE(left.isIntact());
    {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Byte 1132 falls inside b.bin's header (a.txt spans 8..1032), so the archive has changed.
        file.seek(8 + 1024 + 100);
        file.write("X");
    }
    EXPECT_FALSE(left.isIntact());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FileFailure failure;
    // Packing with a changed archive fails with CannotRead on the archive's path, not with a copy
    // of changed bytes.
    EXPECT_FALSE(TarArchive::packFolder(destination, out, {}, left, nullptr, &failure));
    EXPECT_EQ(failure.kind(), FileFailure::Kind::CannotRead);
    EXPECT_EQ(failure.path(), left.path());

    const QString cut = work + "/cut.comicdoc";
    // Cut 1000 bytes into b.bin's 3000, so b.bin cannot be left and the salvage records no
    // members.
    writeFile(cut, readFile(archive).left(8 + 1024 + 512 + 1000));
    TarArchive::LeftInArchive salvaged;
    ASSERT_TRUE(TarArchive::unpackArchive(cut, work + "/salvaged", [] { return true; }, nullptr, leaveB, salvaged));
    EXPECT_TRUE(salvaged.members().empty());
    EXPECT_EQ(readFile(work + "/salvaged/a.txt"), "first");
}

} // namespace
