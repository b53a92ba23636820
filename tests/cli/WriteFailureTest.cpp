// Every command that writes, onto a disk that is full and onto one that is
// read-only: status 1, one line naming the file with the system's reason,
// never a word about damage (the document read is sound), the file that was
// there byte for byte as it was and nothing half written beside it.

#include "CliTestSupport.h"

#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

enum class Trouble
{
    Full,
    ReadOnly,
};

struct WritingCommand
{
    const char* name;
    // The arguments; SOURCE, PICTURE, PICTURES and FOLDER stand for the
    // fixture's inputs, TARGET for the path on the troubled disk.
    QStringList arguments;
    // The file name on the troubled disk; an old file of that name is put
    // there first unless the command refuses existing outputs.
    const char* target;
    bool keepsAnOldFile;
};

class WriteFailures : public ::testing::TestWithParam<Trouble>
{
protected:
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("write-failures"));
        environment = isolatedEnvironmentWithRuntime(dir);

        source = dir + QStringLiteral("/source.comicdoc");
        ASSERT_EQ(run({"new", source, "--grid", "2x2", "--pages", "2"}).status, 0);
        folder = dir + QStringLiteral("/package");
        ASSERT_EQ(run({"unpack", source, folder}).status, 0);
        pictures = dir + QStringLiteral("/pictures");
        QDir().mkpath(pictures);
        QImage picture(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x, y * 2, (x * y) % 256));
        picture = picture.scaled(640, 480);
        picture_ = pictures + QStringLiteral("/photo.png");
        ASSERT_TRUE(picture.save(picture_));
    }

    CliRun run(const QStringList& arguments) const { return runCli(arguments, environment); }

    QStringList argumentsFor(const WritingCommand& command, const QString& target) const
    {
        QStringList arguments;
        for (const QString& word : command.arguments) {
            if (word == "SOURCE")
                arguments << source;
            else if (word == "PICTURE")
                arguments << picture_;
            else if (word == "PICTURES")
                arguments << pictures;
            else if (word == "FOLDER")
                arguments << folder;
            else if (word == "TARGET")
                arguments << target;
            else
                arguments << word;
        }
        return arguments;
    }

    // Runs the command with its target on a small disk, full or read-only as
    // the test's parameter says: it must end with status 1 and one line,
    // leave nothing on the disk and keep the file that was there. Gives that
    // line, or nothing when no disk can be mounted here.
    std::optional<QString> runOnTroubledDisk(const WritingCommand& command, const QString& mountPoint) const
    {
        const QByteArray old = "the file that was there before";
        SmallDisk disk(mountPoint);
        if (!disk.isMounted())
            return std::nullopt;
        const QString target = mountPoint + u'/' + QString::fromLatin1(command.target);
        if (command.keepsAnOldFile) {
            EXPECT_TRUE(writeFile(target, old));
        }
        if (GetParam() == Trouble::Full)
            disk.fill();
        else
            disk.makeReadOnly();
        const QStringList before = QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        const CliRun result = run(argumentsFor(command, target));
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        if (command.keepsAnOldFile) {
            EXPECT_EQ(readFile(target), old);
        }
        const QStringList lines = result.errText().split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), 1) << result.err.toStdString();
        return lines.isEmpty() ? QString() : lines[0];
    }

    QString dir;
    QProcessEnvironment environment;
    QString source;
    QString folder;
    QString pictures;
    QString picture_;
};

const WritingCommand kCommands[] = {
    {"unpack", {"unpack", "SOURCE", "TARGET"}, "unpacked", false},
    {"unpack --salvage", {"unpack", "SOURCE", "TARGET", "--salvage"}, "unpacked", false},
    {"pack", {"pack", "FOLDER", "TARGET"}, "packed.comicdoc", true},
    {"resave", {"resave", "SOURCE", "TARGET"}, "resaved.comicdoc", true},
    {"new", {"new", "TARGET", "--grid", "3x3", "--pages", "4"}, "new.comicdoc", true},
    {"quick", {"quick", "--pictures", "PICTURES", "TARGET", "--seed", "3"}, "quick.comicdoc", true},
    {"render", {"render", "SOURCE", "-o", "TARGET", "--dpi", "150"}, "page.png", true},
    {"filter", {"filter", "PICTURE", "TARGET", "--preset", "Comicify!"}, "filtered.png", true},
    {"filter without a preset", {"filter", "PICTURE", "TARGET"}, "copied.tif", true},
    {"export", {"export", "SOURCE", "TARGET", "--dpi", "150"}, "pages.png", false},
    {"export as GIF", {"export", "SOURCE", "TARGET", "--dpi", "150"}, "pages.gif", false},
};

TEST_P(WriteFailures, AreNamedWithTheSystemsReasonAndLeaveTheOldFile)
{
    const Trouble trouble = GetParam();
    for (const WritingCommand& command : kCommands) {
        SCOPED_TRACE(command.name);
        const QString mountPoint = dir + QStringLiteral("/disk-") + QString::fromLatin1(command.name).replace(' ', '-');
        const std::optional<QString> line = runOnTroubledDisk(command, mountPoint);
        if (!line) {
            GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
        }
        EXPECT_TRUE(line->startsWith("panelora-cli: " + mountPoint + u'/')) << line->toStdString();
        const char* reason = std::strerror(trouble == Trouble::Full ? ENOSPC : EROFS);
        EXPECT_TRUE(line->endsWith(QString::fromLocal8Bit(reason)) || line->contains(QString::fromLocal8Bit(reason) + ";"))
            << line->toStdString();
        EXPECT_FALSE(line->contains("damaged")) << line->toStdString();
        EXPECT_FALSE(line->contains("Unknown error")) << line->toStdString();
    }
}

// The site, the movie, the PDF and the message on a troubled disk: each
// fails with one line, keeps the file that was there and leaves nothing.
const WritingCommand kOtherExports[] = {
    {"export a site", {"export", "SOURCE", "TARGET"}, "site.html", false},
    {"export a movie", {"export", "SOURCE", "TARGET"}, "movie.avi", true},
    {"export a PDF", {"export", "SOURCE", "TARGET"}, "comic.pdf", true},
    {"export a message", {"export", "SOURCE", "TARGET"}, "message.eml", true},
};

TEST_P(WriteFailures, OtherExportsFailWholeAndLeaveTheOldFile)
{
    for (const WritingCommand& command : kOtherExports) {
        SCOPED_TRACE(command.name);
        const QString mountPoint = dir + QStringLiteral("/other-") + QString::fromLatin1(command.name).replace(' ', '-');
        const std::optional<QString> line = runOnTroubledDisk(command, mountPoint);
        if (!line) {
            GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
        }
        EXPECT_TRUE(line->startsWith("panelora-cli: ")) << line->toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, WriteFailures, ::testing::Values(Trouble::Full, Trouble::ReadOnly),
                         [](const auto& info) { return info.param == Trouble::Full ? "Full" : "ReadOnly"; });

} // namespace
