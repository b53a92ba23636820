/*
 * Exercises AtomicFileWriter together with TarArchive::packFolder: a document is packed straight
 * into the writer's device and replaces the destination only on commit. The tests check that a
 * first save and a replace leave no .comictmp file beside the destination, and that the file's
 * permissions and a symbolic link at its place survive. They also check that a failure at any
 * single write, or a writer dropped uncommitted, leaves the old bytes, and that a file-size limit
 * surfaces as the system's EFBIG text. A link sitting at the temporary name must not be written
 * through.
 */
#include "AtomicFileWriter.h"
#include "FailingDevice.h"
#include "TarArchive.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A small package tree, freshly made for each caller: comic data, one 5000-byte picture and one
// 700-byte thumbnail in their subfolders.
QString sampleFolder()
{
    const QString folder = TestEnvironment::makeTempFolder("package");
    writeFile(folder + "/ComicData.pac", "<comic/>");
    writeFile(folder + "/Images/a.jpg", QByteArray(5000, 'a'));
    writeFile(folder + "/Thumbnails/Page_1.tif", QByteArray(700, 't'));
    return folder;
}

bool saveThroughWriter(const QString& folder, const QString& destination)
{
    AtomicFileWriter writer(destination);
    // The && stops at the first failure, so commit runs only after open and pack both succeed;
    // otherwise the writer goes out of scope uncommitted.
    return writer.open() && TarArchive::packFolder(folder, *writer.device()) && writer.commit();
}

TEST(AtomicSave, FirstSaveAndReplaceGoThroughTheTemporaryName)
{
    const QString folder = sampleFolder();
    const QString destination = TestEnvironment::makeTempFolder("saves") + "/Comic.comicdoc";
    ASSERT_TRUE(saveThroughWriter(folder, destination));
    EXPECT_FALSE(QFileInfo::exists(destination + ".comictmp"));
    const QByteArray first = readFile(destination);
    EXPECT_TRUE(first.startsWith("pXnA0001"));

    writeFile(folder + "/Images/b.jpg", "b");
    ::chmod(QFile::encodeName(destination).constData(), 0640);
    // This second save runs after the file was set to 0640, so the stat below shows the replace
    // kept that mode rather than a default.
    ASSERT_TRUE(saveThroughWriter(folder, destination));
    EXPECT_FALSE(QFileInfo::exists(destination + ".comictmp"));
    EXPECT_GT(readFile(destination).size(), first.size());
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &info), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the file's permissions are kept";
}

TEST(AtomicSave, ALinkDestinationStaysALink)
{
    const QString folder = sampleFolder();
    const QString place = TestEnvironment::makeTempFolder("linked");
    writeFile(place + "/real.comicdoc", "old");
    ASSERT_TRUE(QFile::link(place + "/real.comicdoc", place + "/link.comicdoc"));
    ASSERT_TRUE(saveThroughWriter(folder, place + "/link.comicdoc"));
    // The new archive landed in the link's target while the link itself stayed a link.
    EXPECT_TRUE(QFileInfo(place + "/link.comicdoc").isSymLink());
    EXPECT_TRUE(readFile(place + "/real.comicdoc").startsWith("pXnA0001"));
    EXPECT_FALSE(QFileInfo::exists(place + "/real.comicdoc.comictmp"));
}

TEST(AtomicSave, AFailureAtAnyWriteLeavesTheDestinationAsItWas)
{
    const QString folder = sampleFolder();
    // A failing index far beyond any write lets this pass only count the writes that a whole pack
    // makes.
    FailingDevice counter(1 << 30);
    ASSERT_TRUE(TarArchive::packFolder(folder, counter));
    const int writes = counter.writesSeen();
    ASSERT_GT(writes, 3);
    // Each write is failed in turn, from the first to the last, and every one must make packFolder
    // report failure, so no write's result goes unchecked.
    for (int n = 0; n < writes; ++n) {
        FailingDevice failing(n);
        EXPECT_FALSE(TarArchive::packFolder(folder, failing)) << "failure at write " << n;
    }

    // Through the writer: the pack fails, the writer is dropped uncommitted.
    const QString destination = TestEnvironment::makeTempFolder("kept") + "/Comic.comicdoc";
    writeFile(destination, "the old document");
    {
        AtomicFileWriter writer(destination);
        ASSERT_TRUE(writer.open());
        // Packing a folder that does not exist fails after open; the writer then ends with the
        // block, uncommitted.
        EXPECT_FALSE(TarArchive::packFolder(TestEnvironment::home() + "/no/such/folder", *writer.device()));
    }
    EXPECT_EQ(readFile(destination), "the old document");
    EXPECT_FALSE(QFileInfo::exists(destination + ".comictmp"));
}

// A destination that takes only part of a write (a full disk; here a limit
// on the size of files): the failure says why, as the system does, never
// Qt's "Unknown error" for a short write.
TEST(AtomicSave, AShortWriteIsReportedWithTheSystemsReason)
{
    const QString folder = sampleFolder();
    writeFile(folder + "/Images/big.jpg", QByteArray(300000, 'b'));
    const QString destination = TestEnvironment::makeTempFolder("short") + "/Comic.comicdoc";
    writeFile(destination, "old");

    // Lowers the soft file-size limit and ignores SIGXFSZ, so writing past the limit gives a short
    // write or EFBIG instead of ending the process. The destructor puts back both the limit and
    // the old handler.
    struct Limit
    {
        rlimit before{};
        void (*handler)(int) = nullptr;
        Limit(rlim_t bytes)
        {
            ::getrlimit(RLIMIT_FSIZE, &before);
            handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = before;
            small.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ~Limit()
        {
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, handler);
        }
    };
    // Three limits, all below the size of the archive with its 300000-byte picture, so the cut
    // falls at different points of the pack.
    for (const rlim_t bytes : {rlim_t(700), rlim_t(20000), rlim_t(100000)}) {
        SCOPED_TRACE(bytes);
        FileFailure failure;
        QString reason;
        {
            // Declared before both writers, the limit outlives them, so it still holds while they
            // are destroyed.
            const Limit limit(bytes);
            AtomicFileWriter writer(destination);
            ASSERT_TRUE(writer.open());
            const bool packed = TarArchive::packFolder(folder, *writer.device(), {}, &failure);
            EXPECT_FALSE(packed && writer.commit());
            // The writer's own error wins when it has one; otherwise the pack's failure gives the
            // reason, since either may be the step that met the limit.
            reason = writer.errorString().isEmpty() ? failure.reason() : writer.errorString();
            // Cancelled here so the careless writer below starts afresh on the same destination.
            writer.cancel();
            // A writer that does not look at what each write returns (a PDF
            // engine) gets no short file in place of the old one.
            AtomicFileWriter careless(destination);
            ASSERT_TRUE(careless.open());
            // 200000 bytes exceed every limit tried. Neither write's result is looked at, yet
            // commit must still fail with EFBIG.
            careless.device()->write(QByteArray(200000, 'x'));
            careless.device()->write(QByteArray(10, 'y'));
            EXPECT_FALSE(careless.commit());
            EXPECT_EQ(careless.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        }
        // strerror gives the system's wording for EFBIG, read in the local 8-bit encoding as the
        // comparison needs.
        EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(readFile(destination), QByteArray("old"));
        EXPECT_FALSE(QFileInfo::exists(destination + ".comictmp"));
    }
}

TEST(AtomicSave, AStaleTemporaryFileIsReplacedNotFollowed)
{
    const QString place = TestEnvironment::makeTempFolder("stale");
    const QString victim = TestEnvironment::makeTempFolder("victim") + "/precious";
    writeFile(victim, "precious");
    // Someone left a link where the temporary file goes.
    ASSERT_TRUE(QFile::link(victim, place + "/Comic.comicdoc.comictmp"));
    ASSERT_TRUE(saveThroughWriter(sampleFolder(), place + "/Comic.comicdoc"));
    EXPECT_EQ(readFile(victim), "precious");
}

} // namespace
