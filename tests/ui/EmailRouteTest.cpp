// The e-mail's hand-off to the user's mail program through a stand-in
// "xdg-email" first on PATH: the arguments it gets, the attachments it may
// still read afterwards, its failure offering a message file, and a cancel
// that never starts it.

#include "output/CEmail_ExporterDialog.h"
#include "output/OutputHooks.h"

#include "ExportTestSupport.h"
#include "OutgoingMail.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary folder with a bin folder put at the front of PATH, a two-page comic,
// and hooks that record warnings, questions and opened URLs instead of showing anything. choices
// starts on the mail program route with a work folder inside the temporary folder.
class EmailRoute : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { initializeResources(); }

    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("email-route"));
        bin = dir + QStringLiteral("/bin");
        QDir().mkpath(bin);
        record = dir + QStringLiteral("/arguments.txt");
        oldPath = qgetenv("PATH");
        // Putting bin first makes an xdg-email written there win over any installed one.
        qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
        comic = ExportTest::makeComic(2);
        OutputHooks::setWarningShower([this](QWidget*, const QString& text) { warnings << text; });
        OutputHooks::setAsker([this](QWidget*, const QString& text) {
            questions << text;
            // Whether the user agrees is taken from answerYes, which each test sets before
            // sending.
            return answerYes;
        });
        OutputHooks::setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        // Whenever the message file is offered, the chooser picks offered.eml in the temporary
        // folder.
        CEmail_ExporterDialog::setMessageFileChooser([this](const QString&) { return dir + QStringLiteral("/offered.eml"); });
        // Quotes, a dash and accented letters in the subject check that arguments reach the
        // program unchanged.
        choices.subject = QStringLiteral("Trip \"2026\" — été");
        choices.route = CEmail_Exporter::Route::MailProgram;
        choices.workFolder = dir + QStringLiteral("/outgoing");
        QDir().mkpath(choices.workFolder);
    }

    void TearDown() override
    {
        // PATH is restored and the hooks are cleared, because the lambdas capture this fixture,
        // which does not outlive the test.
        qputenv("PATH", oldPath);
        OutputHooks::setWarningShower({});
        OutputHooks::setAsker({});
        OutputHooks::setUrlOpener({});
        CEmail_ExporterDialog::setMessageFileChooser({});
    }

    // A stand-in that writes each argument on a line of its own and exits
    // with the status given.
    void installFake(int status)
    {
        const QString path = bin + QStringLiteral("/xdg-email");
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes every argument it gets on its own line into the record file, then
        // exits with the given status.
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                         .arg(record)
                         .arg(status)
                         .toUtf8());
        script.close();
        // Only the owner may run it; without the execute bit PATH lookup would skip it.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QStringList recordedArguments() const
    {
        QFile file(record);
        // No record file means the script never ran, and the result is an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The final newline leaves an empty last element, which is dropped.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QString dir, bin, record;
    QByteArray oldPath;
    ExportTest::ComicPtr comic;
    CEmail_Exporter::Choices choices;
    ExportTest::RecordingProgress progress;
    QStringList warnings, questions;
    QList<QUrl> opened;
    bool answerYes = false;
};

TEST_F(EmailRoute, MailProgramGetsEachArgumentAndTheAttachmentsStay)
{
    installFake(0);
    // The program is found through PATH, so this is the script in bin.
    ASSERT_EQ(CEmail_ExporterDialog::mailProgram(), bin + QStringLiteral("/xdg-email"));
    QPointer<QProcess> process = CEmail_ExporterDialog::send(*comic, QStringLiteral("Trip"), choices, progress, nullptr);
    ASSERT_TRUE(process);
    // The process has no parent, and the QPointer turning null shows that it deleted itself after
    // finishing.
    EXPECT_EQ(process->parent(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(process.isNull(), 30000);

    const QStringList arguments = recordedArguments();
    // Seven arguments: --utf8, --subject and the subject, then an --attach with a path for each of
    // the two pages.
    ASSERT_EQ(arguments.size(), 7) << arguments.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(arguments.mid(0, 3), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), choices.subject}));
    EXPECT_EQ(arguments.at(3), QStringLiteral("--attach"));
    EXPECT_EQ(arguments.at(5), QStringLiteral("--attach"));
    EXPECT_EQ(QFileInfo(arguments.at(4)).fileName(), QStringLiteral("Page_1.jpg"));
    EXPECT_EQ(QFileInfo(arguments.at(6)).fileName(), QStringLiteral("Page_2.jpg"));
    for (const QString& attachment : {arguments.at(4), arguments.at(6)}) {
        EXPECT_TRUE(attachment.startsWith(choices.workFolder + QLatin1Char('/'))) << attachment.toStdString();
        // The attachments still exist after the program has exited, so the mail program can read
        // them later.
        EXPECT_TRUE(QFileInfo(attachment).isFile()) << attachment.toStdString();
    }
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(EmailRoute, AFailingMailProgramOffersTheMessageFile)
{
    // A non-zero exit status counts as a failed hand-off.
    installFake(3);
    answerYes = true;
    QPointer<QProcess> process = CEmail_ExporterDialog::send(*comic, QStringLiteral("Trip"), choices, progress, nullptr);
    ASSERT_TRUE(process);
    // The question is asked once the process has finished, so the test waits up to 30 seconds for
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, 30000);
    EXPECT_TRUE(questions.first().startsWith(localizedString(u"$MailSendFailed"_key)));
    EXPECT_TRUE(questions.first().endsWith(localizedString(u"$MailOfferMessageFile"_key)));

    const QString offered = dir + QStringLiteral("/offered.eml");
    ASSERT_TRUE(QFileInfo(offered).isFile());
    QFile message(offered);
    ASSERT_TRUE(message.open(QIODevice::ReadOnly));
    const QByteArray bytes = message.readAll();
    EXPECT_TRUE(bytes.contains("filename=\"Page_1.jpg\""));
    EXPECT_TRUE(bytes.contains("filename=\"Page_2.jpg\""));
    // The written message holds both pages as named attachments and is marked unsent.
    EXPECT_TRUE(bytes.contains("X-Unsent: 1"));
    // After writing, the message file is opened once through the URL hook.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(offered)});
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(EmailRoute, ADeclinedOfferWritesNothing)
{
    installFake(3);
    answerYes = false;
    QPointer<QProcess> process = CEmail_ExporterDialog::send(*comic, QStringLiteral("Trip"), choices, progress, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, 30000);
    // Answering no leaves no message file written and nothing opened.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/offered.eml")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(EmailRoute, ACancelNeverStartsTheMailProgram)
{
    installFake(0);
    // Cancelling at the first progress step makes send return null before the program is started.
    progress.cancelAtStep = 1;
    EXPECT_EQ(CEmail_ExporterDialog::send(*comic, QStringLiteral("Trip"), choices, progress, nullptr), nullptr);
    // The missing record file shows the script was never run.
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(EmailRoute, MessageFileRouteOpensTheFile)
{
    choices.route = CEmail_Exporter::Route::MessageFile;
    choices.messageFile = dir + QStringLiteral("/Trip.eml");
    // The message file route needs no work folder.
    choices.workFolder.clear();
    // No process is started on this route, so send returns null.
    EXPECT_EQ(CEmail_ExporterDialog::send(*comic, QStringLiteral("Trip"), choices, progress, nullptr), nullptr);
    EXPECT_TRUE(QFileInfo(choices.messageFile).isFile());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(choices.messageFile)});

    // No handler for it: the user is told where it is.
    OutputHooks::setUrlOpener([](const QUrl&) { return false; });
    CEmail_ExporterDialog::send(*comic, QStringLiteral("Trip"), choices, progress, nullptr);
    EXPECT_EQ(warnings, QStringList{localizedFormat(u"$MessageFileSaved"_key, choices.messageFile)});
}

TEST_F(EmailRoute, DialogStartsWithTheSubjectAndTheAvailableRoute)
{
    installFake(0);
    {
        CEmail_ExporterDialog dialog(QStringLiteral("Trip"));
        EXPECT_EQ(dialog.subjectEdit()->text(), QStringLiteral("Trip"));
        EXPECT_EQ(dialog.subjectEdit()->selectedText(), QStringLiteral("Trip"));
        // The quality slider starts at 8.
        EXPECT_EQ(dialog.qualitySlider()->value(), 8);
        EXPECT_TRUE(dialog.mailProgramButton()->isEnabled());
        // With a mail program found, its route is enabled and chosen.
        EXPECT_TRUE(dialog.mailProgramButton()->isChecked());
        EXPECT_EQ(dialog.choices().route, CEmail_Exporter::Route::MailProgram);
    }
    QFile::remove(bin + QStringLiteral("/xdg-email"));
    // PATH now holds only the emptied bin folder, so no xdg-email can be found.
    qputenv("PATH", bin.toLocal8Bit());
    CEmail_ExporterDialog dialog(QStringLiteral("Trip"));
    EXPECT_FALSE(dialog.mailProgramButton()->isEnabled());
    // Without a mail program, the dialog disables that route and falls back to the message file.
    EXPECT_TRUE(dialog.messageFileButton()->isChecked());
    EXPECT_EQ(dialog.choices().route, CEmail_Exporter::Route::MessageFile);
}

} // namespace
