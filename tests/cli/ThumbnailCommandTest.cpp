// The thumbnail command as the desktop's thumbnailer runs it: a bare
// environment, the file manager's output name, a size in pixels.

#include "CliTestSupport.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// One landscape page 200 x 150 filled with a red rectangle.
const char kComic[] = R"(<comic><attributes>
<setting name="pageSize">{200, 150}</setting><setting name="portraitMode">0</setting></attributes>
<pages><element type="page" oid="p1"><style name=""/><elements/></element></pages></comic>)";

// Each test starts from a real saved document made by the CLI's resave command, which runs with a
// home and runtime folder; the thumbnail runs afterwards without them.
class ThumbnailCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("thumbnail-cli"));
        writeFile(dir + QStringLiteral("/comic.xml"), kComic);
        document = dir + QStringLiteral("/comic.comicdoc");
        const CliRun saved = runCli({QStringLiteral("resave"), dir + QStringLiteral("/comic.xml"), document},
                                    isolatedEnvironmentWithRuntime(dir));
        // Stops the test before any thumbnail run if the document could not be made.
        ASSERT_EQ(saved.status, 0) << saved.errText().toStdString();
        // bare passes this folder as TMPDIR, and the first test checks it afterwards for
        // leftovers.
        tmp = dir + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
    }

    // What a sandboxed thumbnailer has: no HOME, no XDG_RUNTIME_DIR.
    CliRun bare(const QStringList& arguments) const
    {
        // A default-constructed environment is empty, so TMPDIR is the only variable the process
        // gets.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TMPDIR"), tmp);
        return runCli(QStringList{QStringLiteral("thumbnail")} + arguments, environment);
    }

    QString dir, document, tmp;
};

} // namespace

TEST_F(ThumbnailCommand, WritesAPngFittedIntoTheSizeWithoutHomeOrRuntimeFolder)
{
    struct Case { int size; QSize expected; };
    // The 200 x 150 page is fitted by its longer side: 128 gives 128 x 150*128/200 = 96, and 2048
    // gives 2048 x 1536, so pages are scaled up as well as down.
    for (const Case& c : {Case{128, {128, 96}}, Case{16, {16, 12}}, Case{2048, {2048, 1536}}}) {
        // The name ends in .jpg on purpose: the file manager picks the name, and the output must
        // be PNG anyway.
        const QString out = dir + QStringLiteral("/thumb-%1.jpg").arg(c.size);
        const CliRun made = bare({document, out, QStringLiteral("--size"), QString::number(c.size)});
        ASSERT_EQ(made.status, 0) << made.errText().toStdString();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(8).startsWith("\x89PNG")) << "a PNG whatever the name";
        file.close();
        EXPECT_EQ(QImage(out, "PNG").size(), c.expected) << c.size;
    }
    // (Qt may leave its own "runtime-<user>" there.)
    EXPECT_EQ(QDir(tmp).entryList({QStringLiteral("panelora-*")}, QDir::AllEntries | QDir::Hidden), QStringList{})
        << "the private temporary folder goes with the process";
}

TEST_F(ThumbnailCommand, AFileThatDoesNotReadGivesStatusOneAndNoOutput)
{
    const QString garbage = dir + QStringLiteral("/garbage.comicdoc");
    // A few header-like bytes followed by text, so the file is found but does not read as a
    // document.
    writeFile(garbage, QByteArray("pXnA0001 but nothing after that"));
    const QString out = dir + QStringLiteral("/out.png");
    // An unreadable file and a missing one both give status 1, and neither may leave even an empty
    // output.
    for (const QString& input : {garbage, dir + QStringLiteral("/missing.comicdoc")}) {
        const CliRun made = bare({input, out, QStringLiteral("--size"), QStringLiteral("64")});
        EXPECT_EQ(made.status, 1) << input.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << input.toStdString();
    }
    // Just outside the 16 to 2048 range accepted above, plus a word that is no number: each is
    // refused with status 2 before anything is written.
    for (const char* size : {"15", "2049", "big"}) {
        const CliRun refused = bare({document, out, QStringLiteral("--size"), QString::fromLatin1(size)});
        EXPECT_EQ(refused.status, 2) << size;
        EXPECT_FALSE(QFileInfo::exists(out)) << size;
    }
}
