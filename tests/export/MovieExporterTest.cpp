// The movie: every chunk of the file as written, what ffmpeg makes of it,
// and that a failed or cancelled export keeps the movie that was there.

#include "AviReader.h"
#include "AviWriter.h"
#include "CMovie_Exporter.h"
#include "CExporter.h"
#include "CSComic.h"
#include "CSStylesheet.h"
#include "PAImage.h"
#include "PageRenderer.h"

#include "ExportTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace ExportTest;
using Outcome = CMovie_Exporter::Outcome;

class MovieExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("movie-export"));
        movie = dir + QStringLiteral("/movie.avi");
    }

    bool exportMovie(CSComic& comic, int seconds = 10, int quality = 8)
    {
        CMovie_Exporter::Choices choices;
        choices.chosenFile = movie;
        choices.secondsPerPage = seconds;
        choices.qualitySlider = quality;
        exporter.setChoices(choices);
        exporter.setProgress(&progress);
        return exporter.exportComic(comic, QStringLiteral("movie"));
    }

    QString dir;
    QString movie;
    CMovie_Exporter exporter;
    RecordingProgress progress;
};

TEST_F(MovieExport, EveryChunkIsWhereTheIndexSays)
{
    ComicPtr comic = makeComic(4);
    ASSERT_TRUE(exportMovie(*comic, 10, 7));
    EXPECT_EQ(exporter.framesWritten(), 4);
    const QByteArray file = readFile(movie);
    const AviReader avi(file);
    EXPECT_TRUE(avi.problems.isEmpty()) << avi.problems.join(u'\n').toStdString();
    EXPECT_EQ(avi.microsecondsPerFrame, 10'000'000u);
    // Bit 0x10 of the AVI main header flags is the has-index flag. Only that bit is checked, so
    // other flag bits may change freely.
    EXPECT_EQ(avi.flags & 0x10, 0x10u);
    EXPECT_EQ(avi.totalFrames, 4u);
    EXPECT_EQ(avi.streams, 1u);
    // The four-page comic from makeComic(4) must give 612 by 792 pixel frames. The stream header's
    // scale 10 over rate 1 then says one frame per ten seconds, matching the microseconds per
    // frame above.
    EXPECT_EQ(avi.width, 612u);
    EXPECT_EQ(avi.height, 792u);
    EXPECT_EQ(avi.streamType, QByteArray("vids"));
    EXPECT_EQ(avi.handler, QByteArray("MJPG"));
    EXPECT_EQ(avi.scale, 10u);
    EXPECT_EQ(avi.rate, 1u);
    EXPECT_EQ(avi.length, 4u);
    // Quality slider 7 is recorded as stream quality 7000, a thousand per slider step.
    EXPECT_EQ(avi.quality, 7000u);
    // 40 bytes is the size of a BITMAPINFOHEADER, the stream format that carries the 24 bits per
    // pixel and the MJPG compression checked next.
    EXPECT_EQ(avi.bitmapHeaderSize, 40u);
    EXPECT_EQ(avi.bitCount, 24);
    EXPECT_EQ(avi.compression, QByteArray("MJPG"));
    ASSERT_EQ(avi.frames.size(), 4);
    qsizetype largest = 0;
    // Every stored frame must decode as a JPEG of the full frame size. The largest frame's byte
    // count is kept for the buffer check below.
    for (const QByteArray& frame : avi.frames) {
        const QImage decoded = QImage::fromData(frame, "JPG");
        EXPECT_EQ(decoded.size(), QSize(612, 792));
        largest = std::max(largest, frame.size());
    }
    // The suggested buffer size in the header must be at least the largest frame, or a reader
    // sizing its buffer from it could not hold that frame.
    EXPECT_GE(avi.suggestedBuffer, std::uint32_t(largest));
    // After a successful export the folder holds the movie alone, with no leftover temporary file.
    EXPECT_EQ(treeOf(dir), QStringList{"movie.avi"});
}

TEST_F(MovieExport, FramesAreThePagesDrawnAt72Dpi)
{
    ComicPtr comic = makeComic(3, 612, 792, false);
    // An output resolution of 300 is set to show that the movie still draws its frames at 72 dpi,
    // and that the export puts 300 back when it ends.
    comic->setOutputDPI(300);
    ASSERT_TRUE(exportMovie(*comic));
    EXPECT_EQ(comic->stylesheet()->outputDPI(), 300) << "put back after the export";
    const AviReader avi(readFile(movie));
    ASSERT_EQ(avi.frames.size(), 3);
    EXPECT_EQ(avi.width, 792u) << "a landscape comic gives landscape frames";
    EXPECT_EQ(avi.height, 612u);
    PageRenderer renderer(*comic);
    for (int i = 0; i < 3; ++i) {
        // The expected frame is the page drawn at 72 dpi and flattened onto white, because JPEG
        // frames carry no alpha. A mean difference under 2 allows for JPEG loss.
        const QImage flat = CExporter::flattenedOnWhite(renderer.renderPage(i, 72, true)->image());
        EXPECT_LT(meanDifference(QImage::fromData(avi.frames[i], "JPG"), flat), 2.0) << "frame " << i;
    }
}

TEST_F(MovieExport, CancelAndFailureKeepTheOlderMovie)
{
    // This older file must survive every failed or cancelled export below byte for byte, and only
    // the final successful export may replace it.
    ASSERT_TRUE(writeFile(movie, "an older movie"));
    ComicPtr comic = makeComic(3);
    // Cancelling at the second progress step stops the export partway. The progress must still be
    // closed exactly once, and no partial movie may be left beside the old one.
    progress.cancelAtStep = 2;
    EXPECT_FALSE(exportMovie(*comic));
    EXPECT_EQ(exporter.outcome(), Outcome::Cancelled);
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(readFile(movie), QByteArray("an older movie"));
    EXPECT_EQ(treeOf(dir), QStringList{"movie.avi"});

    // 20000 points square is a frame JPEG can hold but a page too large to draw.
    progress.cancelAtStep = -1;
    progress.cancelled = false;
    ComicPtr huge = makeComic(2, 20000, 20000);
    EXPECT_FALSE(exportMovie(*huge));
    EXPECT_EQ(exporter.outcome(), Outcome::PageNotRendered);
    // Both pages are the same size, so the first one already fails to draw and is reported as page
    // 1.
    EXPECT_EQ(exporter.failedPage(), 1);
    EXPECT_EQ(readFile(movie), QByteArray("an older movie"));

    // A 70000-point side is past what a JPEG frame can hold, so this comic is refused as
    // FrameTooLarge rather than as a page that was not rendered.
    ComicPtr tooWide = makeComic(1, 70000, 100);
    EXPECT_FALSE(exportMovie(*tooWide));
    EXPECT_EQ(exporter.outcome(), Outcome::FrameTooLarge);
    EXPECT_EQ(treeOf(dir), QStringList{"movie.avi"});

    // The three-page comic from the cancelled run, exported again without a cancel, succeeds and
    // replaces the older file.
    ASSERT_TRUE(exportMovie(*comic));
    EXPECT_NE(readFile(movie), QByteArray("an older movie")) << "replaced on success";
}

// A JPEG frame's side ends at 65500 pixels, below what its header could
// say: a page between the two is refused before a page is drawn.
TEST_F(MovieExport, TheLargestFrameIsTheLargestJpeg)
{
    // A 1 by 65500 page sits exactly at the frame side limit, so it must export and decode at its
    // full height.
    ComicPtr largest = makeComic(1, 1, 65500);
    ASSERT_TRUE(exportMovie(*largest));
    const AviReader avi(readFile(movie));
    EXPECT_TRUE(avi.problems.isEmpty()) << avi.problems.join(u'\n').toStdString();
    EXPECT_EQ(avi.height, 65500u);
    ASSERT_EQ(avi.frames.size(), 1);
    EXPECT_EQ(QImage::fromData(avi.frames[0], "JPG").size(), QSize(1, 65500));

    // 65501 is one past the limit, and 65535 is the largest side a JPEG header's 16-bit field can
    // state. Both must be refused.
    for (const float side : {65501.0f, 65535.0f}) {
        SCOPED_TRACE(side);
        ComicPtr tooTall = makeComic(1, 1, side);
        // Setting -1 marks that no step has started. Finding it unchanged afterwards proves the
        // size check runs before the export begins any step.
        progress.startedSteps = -1;
        EXPECT_FALSE(exportMovie(*tooTall));
        EXPECT_EQ(exporter.outcome(), Outcome::FrameTooLarge);
        EXPECT_EQ(progress.startedSteps, -1) << "refused before the export started";
        EXPECT_EQ(treeOf(dir), QStringList{"movie.avi"});
    }
}

TEST_F(MovieExport, AFolderThatCannotTakeTheMovieFailsCleanly)
{
    ComicPtr comic = makeComic(1);
    // The folder "missing" does not exist, so the file cannot be created. The outcome must name
    // this exact path, and nothing may appear in the temporary folder.
    movie = dir + QStringLiteral("/missing/movie.avi");
    EXPECT_FALSE(exportMovie(*comic));
    EXPECT_EQ(exporter.outcome(), Outcome::FileNotWritten);
    EXPECT_EQ(exporter.failedPath(), movie);
    EXPECT_TRUE(treeOf(dir).isEmpty());
}

TEST(AviWriterLimit, AMovieStopsBeforePassingItsLimit)
{
    const QString dir = TestEnvironment::makeTempFolder(QStringLiteral("avi-limit"));
    const QString path = dir + QStringLiteral("/limited.avi");
    ASSERT_TRUE(writeFile(path, "old"));
    AviWriter writer(path);
    ASSERT_EQ(writer.open({16, 16, 10, 8000}), AviWriter::Status::Ok);
    const QByteArray frame(1001, 'x');
    // Room for the first frame and one byte less than a second needs.
    writer.setSizeLimit(writer.sizeWithFrame(frame.size()) + 1010 + 16 - 1);
    EXPECT_EQ(writer.addFrame(frame), AviWriter::Status::Ok);
    EXPECT_EQ(writer.addFrame(frame), AviWriter::Status::TooLarge);
    // Cancelling after the refused frame must leave the old file's bytes in place and no extra
    // file in the folder.
    writer.cancel();
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(treeOf(dir), QStringList{"limited.avi"});
}

// --- What ffmpeg makes of it ------------------------------------------------

class MovieInFfmpeg : public MovieExport
{
protected:
    void SetUp() override
    {
        MovieExport::SetUp();
        ffprobe = tool(QStringLiteral("ffprobe"));
        ffmpeg = tool(QStringLiteral("ffmpeg"));
        // Each test in this fixture is skipped when either tool is not found, so the suite still
        // passes on machines without ffmpeg.
        if (ffprobe.isEmpty() || ffmpeg.isEmpty())
            GTEST_SKIP() << "ffmpeg/ffprobe are not installed (scripts/install-deps installs them)";
    }
    QString ffprobe;
    QString ffmpeg;
};

TEST_F(MovieInFfmpeg, ReadsFourFramesOfTenSecondsEach)
{
    ComicPtr comic = makeComic(4);
    ASSERT_TRUE(exportMovie(*comic));
    // With -count_frames, ffprobe decodes the stream to count its frames, so nb_read_frames is a
    // real count rather than a header field. The output is JSON.
    const ToolRun probe = runTool(ffprobe, {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                            "stream=codec_name,width,height,nb_read_frames,r_frame_rate:format=duration",
                                            "-of", "json", movie});
    ASSERT_EQ(probe.status, 0) << probe.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(probe.out).object();
    const QJsonObject stream = json.value("streams").toArray().at(0).toObject();
    EXPECT_EQ(stream.value("codec_name").toString(), QStringLiteral("mjpeg"));
    EXPECT_EQ(stream.value("width").toInt(), 612);
    EXPECT_EQ(stream.value("height").toInt(), 792);
    EXPECT_EQ(stream.value("nb_read_frames").toString(), QStringLiteral("4"));
    EXPECT_EQ(stream.value("r_frame_rate").toString(), QStringLiteral("1/10"));
    EXPECT_DOUBLE_EQ(json.value("format").toObject().value("duration").toString().toDouble(), 40.0);

    // Decoding every frame into the null muxer must exit with status 0 and print nothing at error
    // level.
    const ToolRun decode = runTool(ffmpeg, {"-v", "error", "-i", movie, "-f", "null", "-"});
    EXPECT_EQ(decode.status, 0);
    EXPECT_TRUE(decode.out.isEmpty() && decode.err.isEmpty()) << decode.err.toStdString();

    const QString third = dir + QStringLiteral("/frame3.png");
    // The select filter counts frames from 0, so n equal to 2 picks the third frame. The comma is
    // escaped because an unescaped comma separates filters in a filter graph.
    const ToolRun extract =
        runTool(ffmpeg, {"-v", "error", "-i", movie, "-vf", "select=eq(n\\,2)", "-frames:v", "1", third});
    ASSERT_EQ(extract.status, 0) << extract.err.toStdString();
    PageRenderer renderer(*comic);
    const QImage flat = CExporter::flattenedOnWhite(renderer.renderPage(2, 72, true)->image());
    const QImage frame(third);
    EXPECT_LT(meanDifference(frame, flat), 3.0);
    const QImage other = renderer.renderPage(1, 72, true)->image();
    // A different page must differ by more than the bound above. This shows the comparison can
    // tell pages apart, so the earlier match is not trivial.
    EXPECT_GT(meanDifference(frame, other.convertToFormat(QImage::Format_RGB32)), 3.0);
}

} // namespace
