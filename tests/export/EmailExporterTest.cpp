// E-mail: the message file as a mail program's parser reads it, the pages
// left for a mail program, and the folder they wait in.

#include "CEmail_Exporter.h"
#include "CExporter.h"
#include "CSComic.h"
#include "CSStylesheet.h"
#include "MimeMessage.h"
#include "OutgoingMail.h"
#include "PAImage.h"
#include "PageRenderer.h"

#include "ExportTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

using namespace ExportTest;
using Outcome = CEmail_Exporter::Outcome;

QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : tool(QStringLiteral("python3"));
}

// What Python's email package makes of the file.
QJsonObject readMessage(const QString& path, const QString& attachmentsTo = QString())
{
    // Runs the helper script on the message file, adding the attachment folder only when one is
    // given, so the script sees two or three arguments. Its standard output is parsed as one JSON
    // object; when the run fails, the EXPECT records it and the object that comes back is empty.
    QStringList arguments{QStringLiteral(PANELORA_EXPORT_TEST_SOURCE "/read_message.py"), path};
    if (!attachmentsTo.isEmpty())
        arguments << attachmentsTo;
    const ToolRun run = runTool(python(), arguments);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out).object();
}

TEST(MimeMessageSubject, IsOneHeaderWhateverItHolds)
{
    // Plain ASCII passes through unchanged. A CR LF inside the text becomes two spaces, so the Bcc
    // text stays within the single Subject line. Non-ASCII text and text that already looks like
    // an encoded word both come out as one UTF-8 base64 encoded word, so a reader never decodes
    // the user's own characters as an encoding.
    const struct
    {
        QString subject;
        QByteArray header;
    } cases[] = {
        {QStringLiteral("Holiday"), "Subject: Holiday\r\n"},
        {QStringLiteral("Hi\r\nBcc: someone@example.com"), "Subject: Hi  Bcc: someone@example.com\r\n"},
        {QString::fromUtf16(u"Caf\u00e9"), "Subject: =?UTF-8?B?Q2Fmw6k=?=\r\n"},
        {QStringLiteral("=?UTF-8?B?QQ==?="), "Subject: =?UTF-8?B?PT9VVEYtOD9CP1FRPT0/PQ==?=\r\n"},
    };
    // Each header is compared byte for byte, trailing CR LF included.
    for (const auto& c : cases)
        EXPECT_EQ(MimeMessage::subjectHeader(c.subject), c.header) << c.subject.toStdString();

    // Long subjects fold into encoded words of whole characters.
    const QString longSubject =
        QString::fromUtf16(u"\U0001F600 Ein sehr langer Betreff \u00fcber den Sommer ").repeated(6);
    // Six repeats of a subject holding an emoji and an umlaut are far too long for one line, so
    // the header must fold. Splitting on LF leaves each CR at the end of its piece. A piece may be
    // at most 79 bytes (78 characters plus that CR), and a CR anywhere but last would be a bare
    // CR.
    const QByteArray folded = MimeMessage::subjectHeader(longSubject);
    for (const QByteArray& line : folded.split('\n')) {
        EXPECT_LE(line.size(), 79);
        EXPECT_FALSE(line.contains('\r') && !line.endsWith('\r'));
    }
    // More than three fold sequences means at least four continuation lines.
    EXPECT_GT(folded.count("\r\n "), 3);
}

TEST(MimeMessageBody, Base64LinesAre76Characters)
{
    const QByteArray data(1000, 'x');
    // 1000 bytes make 1336 base64 characters: 17 full lines of 76 and one line of 44.
    const QByteArray lines = MimeMessage::base64Lines(data);
    const QList<QByteArray> split = lines.split('\n');
    // The loop stops two pieces short, so neither the shorter last line nor whatever follows the
    // last LF is measured.
    for (int i = 0; i + 2 < split.size(); ++i)
        EXPECT_EQ(split[i].size(), 77) << i; // 76 and the CR
    // QByteArray::fromBase64 skips the line breaks, so the folded lines still decode to the
    // original 1000 bytes.
    EXPECT_EQ(QByteArray::fromBase64(lines), data);
}

class EmailExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The message file and the page folders live in separate temporary folders, so each test
        // can check each tree on its own.
        dir = TestEnvironment::makeTempFolder(QStringLiteral("email-export"));
        work = TestEnvironment::makeTempFolder(QStringLiteral("email-work"));
    }

    // Sets every choice afresh on each call: the message file is always dir/comic.eml and the work
    // folder is always work. The same progress object is attached each time, so its counters add
    // up across the exports of one test.
    bool exportMail(CSComic& comic, CEmail_Exporter::Route route, const QString& subject = QStringLiteral("Holiday"))
    {
        CEmail_Exporter::Choices choices;
        choices.subject = subject;
        choices.route = route;
        choices.messageFile = dir + QStringLiteral("/comic.eml");
        choices.workFolder = work;
        exporter.setChoices(choices);
        exporter.setProgress(&progress);
        return exporter.exportComic(comic, QStringLiteral("comic"));
    }

    QString dir;
    QString work;
    CEmail_Exporter exporter;
    RecordingProgress progress;
};

TEST_F(EmailExport, TheMessageFileCarriesEveryPageInOrder)
{
    // Without python3 the message cannot be parsed, so the test is skipped rather than failed.
    if (python().isEmpty())
        GTEST_SKIP() << "python3 is not installed (scripts/install-deps installs it)";
    ComicPtr comic = makeComic(3);
    // A resolution other than the default, so the check after the export shows the comic's setting
    // is put back.
    comic->setOutputDPI(150);
    const QString subject = QString::fromUtf16(u"Sommer \u00e0 la plage \U0001F3D6\r\nBcc: victim@example.com");
    ASSERT_TRUE(exportMail(*comic, CEmail_Exporter::Route::MessageFile, subject));
    EXPECT_EQ(comic->stylesheet()->outputDPI(), 150);
    // The message-file route hands nothing on to a mail program. The pages it rendered must
    // already be deleted from the work folder.
    EXPECT_TRUE(exporter.attachments().isEmpty());
    EXPECT_TRUE(treeOf(work).isEmpty()) << "the page folder is gone";
    EXPECT_EQ(treeOf(dir), QStringList{"comic.eml"});

    const QString attachments = TestEnvironment::makeTempFolder(QStringLiteral("attachments"));
    const QJsonObject message = readMessage(dir + QStringLiteral("/comic.eml"), attachments);
    // After decoding, the CR LF shows up as two spaces inside the subject. No header line is
    // started by it.
    EXPECT_EQ(message.value("subject").toString(),
              QString::fromUtf16(u"Sommer \u00e0 la plage \U0001F3D6  Bcc: victim@example.com"));
    // keys lists the header names the parser found, so a Bcc header here would mean the subject
    // broke out of its line.
    EXPECT_FALSE(message.value("keys").toArray().contains(QStringLiteral("Bcc")));
    EXPECT_EQ(message.value("unsent").toString(), QStringLiteral("1"));
    EXPECT_EQ(message.value("mime").toString(), QStringLiteral("1.0"));
    EXPECT_EQ(message.value("type").toString(), QStringLiteral("multipart/mixed"));
    EXPECT_TRUE(message.value("defects").toArray().isEmpty()) << QJsonDocument(message).toJson().toStdString();
    EXPECT_FALSE(message.value("bare_lf").toBool());
    // 78 characters is the line limit checked here, CR LF not counted.
    EXPECT_LE(message.value("longest_line").toInt(), 78);
    const QJsonArray parts = message.value("parts").toArray();
    // One empty text part comes first, then one JPEG attachment per page in page order.
    ASSERT_EQ(parts.size(), 4);
    PageRenderer renderer(*comic);
    EXPECT_EQ(parts[0].toObject().value("type").toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(parts[0].toObject().value("size").toInt(), 0);
    for (int n = 1; n <= 3; ++n) {
        const QJsonObject part = parts[n].toObject();
        EXPECT_EQ(part.value("type").toString(), QStringLiteral("image/jpeg"));
        EXPECT_EQ(part.value("disposition").toString(), QStringLiteral("attachment"));
        EXPECT_EQ(part.value("filename").toString(), QStringLiteral("Page_%1.jpg").arg(n));
        const QImage sent(attachments + QStringLiteral("/Page_%1.jpg").arg(n));
        // The reference is page n-1, because renderPage counts from zero while the file names
        // count from one. It is rendered at 96 dpi and flattened on white. A mean below 2 of 255
        // per channel allows for JPEG loss but not for a different or shifted page.
        const QImage flat = CExporter::flattenedOnWhite(renderer.renderPage(n - 1, 96, true)->image());
        EXPECT_LT(meanDifference(sent, flat), 2.0) << n;
    }
}

TEST_F(EmailExport, TheMailProgramRouteKeepsThePagesForIt)
{
    // A message of two days ago and something else of ours in the folder.
    const QString stale = OutgoingMail::newMessageFolder(work);
    ASSERT_TRUE(writeFile(stale + QStringLiteral("/Page_9.jpg"), "sent long ago"));
    struct utimbuf times = {};
    // The same time, two days back in seconds since the epoch, goes to both access and
    // modification. Backdating kept as well shows that age alone does not decide what the sweep
    // removes.
    times.actime = times.modtime = QDateTime::currentDateTime().addDays(-2).toSecsSinceEpoch();
    ASSERT_EQ(::utime(QFile::encodeName(stale).constData(), &times), 0);
    ASSERT_TRUE(QDir(work).mkdir(QStringLiteral("kept")));
    ASSERT_EQ(::utime(QFile::encodeName(work + QStringLiteral("/kept")).constData(), &times), 0);

    ComicPtr comic = makeComic(2);
    ASSERT_TRUE(exportMail(*comic, CEmail_Exporter::Route::MailProgram));
    EXPECT_FALSE(QFileInfo::exists(stale + QStringLiteral("/Page_9.jpg"))) << "swept before the export";
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/kept")));
    const QStringList pages = exporter.attachments();
    ASSERT_EQ(pages.size(), 2);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(QFileInfo(pages[n - 1]).fileName(), QStringLiteral("Page_%1.jpg").arg(n));
        EXPECT_EQ(QFileInfo(pages[n - 1]).path(), exporter.pageFolder());
        const QImage page(pages[n - 1]);
        // At 96 dpi the 612 by 792 point page becomes 612 × 96 / 72 = 816 by 792 × 96 / 72 = 1056
        // pixels.
        EXPECT_EQ(page.size(), QSize(816, 1056)) << "96 dpi";
    }
    // The newline in the subject becomes a space, and each page gets its own --attach, in page
    // order.
    EXPECT_EQ(OutgoingMail::xdgEmailArguments(QStringLiteral("Hi\nthere"), pages),
              (QStringList{"--utf8", "--subject", "Hi there", "--attach", pages[0], "--attach", pages[1]}));
}

TEST_F(EmailExport, CancelAndFailureHandNothingOnAndKeepAnOlderFile)
{
    ASSERT_TRUE(QDir(work).mkdir(QStringLiteral("kept")));
    ComicPtr comic = makeComic(3);
    ASSERT_TRUE(writeFile(dir + QStringLiteral("/comic.eml"), "older"));
    // Cancelling at step 2 of a three-page export stops it partway through the pages.
    progress.cancelAtStep = 2;
    EXPECT_FALSE(exportMail(*comic, CEmail_Exporter::Route::MailProgram));
    EXPECT_EQ(exporter.outcome(), Outcome::Cancelled);
    EXPECT_TRUE(exporter.attachments().isEmpty());
    // cancelled is still true from the first export, so this export is refused as well.
    EXPECT_FALSE(exportMail(*comic, CEmail_Exporter::Route::MessageFile));
    // close is called once for each export, cancelled ones included.
    EXPECT_EQ(progress.closed, 2);
    // Both fields are reset so the exports after this point run to completion or to their own
    // failure.
    progress.cancelAtStep = -1;
    progress.cancelled = false;

    // A page of 60000 by 60000 cannot be rendered, so the export fails as PageNotRendered.
    ComicPtr huge = makeComic(1, 60000, 60000);
    EXPECT_FALSE(exportMail(*huge, CEmail_Exporter::Route::MessageFile));
    EXPECT_EQ(exporter.outcome(), Outcome::PageNotRendered);

    // The message file's folder is gone: the pages were rendered, then dropped.
    CEmail_Exporter::Choices choices = exporter.choices();
    choices.messageFile = dir + QStringLiteral("/missing/comic.eml");
    exporter.setChoices(choices);
    EXPECT_FALSE(exporter.exportComic(*comic, QStringLiteral("comic")));
    EXPECT_EQ(exporter.outcome(), Outcome::FileNotWritten);
    EXPECT_EQ(exporter.failedPath(), choices.messageFile);

    // None of the three failures touched the older file or left anything beside it. The work
    // folder holds only the folder that was there before.
    EXPECT_EQ(readFile(dir + QStringLiteral("/comic.eml")), QByteArray("older"));
    EXPECT_EQ(treeOf(dir), QStringList{"comic.eml"});
    EXPECT_EQ(treeOf(work), QStringList{"kept"});
}

TEST(OutgoingMailFolder, IsPrivateAndSweptOfDayOldMessages)
{
    const QString base = TestEnvironment::makeTempFolder(QStringLiteral("mail-base"));
    // The folder is always named "Outgoing mail" directly under the given base.
    const QString outgoing = OutgoingMail::folder(base);
    ASSERT_EQ(outgoing, base + QStringLiteral("/Outgoing mail"));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(outgoing).constData(), &info), 0);
    // Only the owner may read, write or enter it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const QString old = OutgoingMail::newMessageFolder(outgoing);
    const QString fresh = OutgoingMail::newMessageFolder(outgoing);
    ASSERT_FALSE(old.isEmpty());
    ASSERT_NE(old, fresh);
    writeFile(old + QStringLiteral("/Page_1.jpg"), "x");
    writeFile(fresh + QStringLiteral("/Page_1.jpg"), "y");
    const QDateTime now = QDateTime::currentDateTime();
    struct utimbuf times = {};
    // Backdated 60 seconds past the keep limit. Only old crosses it; fresh was made moments ago.
    times.actime = times.modtime = now.addSecs(-OutgoingMail::kKeepSeconds - 60).toSecsSinceEpoch();
    ASSERT_EQ(::utime(QFile::encodeName(old).constData(), &times), 0);

    // Passing the same now used for the backdating fixes the cutoff. sweep returns the number of
    // message folders it removed.
    EXPECT_EQ(OutgoingMail::sweep(outgoing, now), 1);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(readFile(fresh + QStringLiteral("/Page_1.jpg")), QByteArray("y"));

    // A link in its place is refused.
    const QString other = TestEnvironment::makeTempFolder(QStringLiteral("mail-other"));
    // A symbolic link named "Outgoing mail" that points elsewhere makes folder() return empty
    // instead of using the link.
    ASSERT_EQ(::symlink(QFile::encodeName(base).constData(),
                        QFile::encodeName(other + QStringLiteral("/Outgoing mail")).constData()),
              0);
    EXPECT_TRUE(OutgoingMail::folder(other).isEmpty());
}

} // namespace
