// Every output of the program onto a disk that is full and one that is
// read-only: one message naming what could not be written on that disk, the
// full disk's own message when it is full, else the reason in the user's
// language; a file that was there stays as it was.

#include "output/CEmail_ExporterDialog.h"
#include "output/CHTML_ExporterDialog.h"
#include "output/CImageFile_ExporterDialog.h"
#include "output/CMovie_ExporterDialog.h"
#include "output/ComicPrinting.h"
#include "output/OutputHooks.h"

#include "ExportTestSupport.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QPrinter>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Trouble = SmallDisk::Trouble;

// One output as the failure test drives it: a label for traces, the target file name on the disk,
// whether an old file is prepared, and how to run it.
struct Output
{
    const char* name;
    // The file chosen on the disk; an old one is put there first when the
    // output replaces files.
    const char* target;
    // True for movie, message and PDF: an old file is written at the target first and must
    // survive.
    bool replacesAFile;
    // Runs the output the way its command does and tells the user.
    std::function<void(CSComic& comic, const QString& target)> run;
};

// Each entry runs its export and reports any failure the way its command does, so every failure
// reaches the recorded warnings.
const Output kOutputs[] = {
    {"pictures", "pages.png", false,
     [](CSComic& comic, const QString& target) {
         CImageFile_Exporter exporter;
         CImageFile_Exporter::Choices choices;
         choices.chosenFile = target;
         exporter.setChoices(choices);
         // Pictures warn only when exportComic returns false.
         if (!exporter.exportComic(comic, QStringLiteral("Holiday")))
             OutputHooks::showWarning(nullptr, CImageFile_ExporterDialog::failureMessage(exporter));
     }},
    {"web site", "site.html", false,
     [](CSComic& comic, const QString& target) {
         CHTML_Exporter exporter;
         CHTML_Exporter::Choices choices;
         choices.chosenFile = target;
         // value(0) gives the first theme name, or an empty string when there are none.
         choices.theme = CHTML_Exporter::themeNames().value(0);
         exporter.setChoices(choices);
         exporter.exportComic(comic, QStringLiteral("Holiday"));
         CHTML_ExporterDialog::tellOutcome(exporter, target, nullptr);
     }},
    {"movie", "movie.avi", true,
     [](CSComic& comic, const QString& target) {
         CMovie_Exporter exporter;
         CMovie_Exporter::Choices choices;
         choices.chosenFile = target;
         exporter.setChoices(choices);
         exporter.exportComic(comic, QStringLiteral("Holiday"));
         // An empty message means the movie was written and nothing is shown.
         const QString message = CMovie_ExporterDialog::failureMessage(exporter, target);
         if (!message.isEmpty())
             OutputHooks::showWarning(nullptr, message);
     }},
    {"message", "message.eml", true,
     [](CSComic& comic, const QString& target) {
         CEmail_Exporter::Choices choices;
         choices.subject = QStringLiteral("Holiday");
         choices.route = CEmail_Exporter::Route::MessageFile;
         choices.messageFile = target;
         ExportTest::RecordingProgress progress;
         CEmail_ExporterDialog::send(comic, QStringLiteral("Holiday"), choices, progress, nullptr);
     }},
    {"PDF", "comic.pdf", true,
     [](CSComic& comic, const QString& target) {
         QPrinter printer(QPrinter::HighResolution);
         ComicPrinting::prepare(printer, comic);
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(target);
         // Prints every page, 1 through pageCount, into the PDF file.
         ComicPrinting::printPages(printer, comic, 1, comic.pageCount(), false, nullptr);
     }},
};

// Whether text is the key's message for some path inside folder, with the
// reason for "%2".
bool isMessageAbout(const QString& text, StringKey key, const QString& folder, const QString& reason = QString())
{
    // For a message "A%1B%2C" with reason R, the parts are "A" and "BRC". The text must start with
    // A + folder + "/", end with BRC, and be longer than these combined, so some name follows the
    // slash.
    QString pattern = localizedString(key);
    pattern.replace(QStringLiteral("%2"), reason);
    const QStringList parts = pattern.split(QStringLiteral("%1"));
    // Exactly two parts means the message holds exactly one %1.
    return parts.size() == 2 && text.startsWith(parts[0] + folder + QLatin1Char('/')) && text.endsWith(parts[1]) &&
           text.size() > parts[0].size() + folder.size() + 1 + parts[1].size();
}

// Runs the test once for each kind of disk trouble.
class OutputFailures : public ::testing::TestWithParam<Trouble>
{
protected:
    static void SetUpTestSuite() { initializeResources(); }
    void SetUp() override
    {
        dir = TestEnvironment::makeTempFolder(QStringLiteral("output-failures"));
        comic = ExportTest::makeComic(3);
        OutputHooks::setWarningShower([this](QWidget*, const QString& text) { warnings << text; });
        // The opener reports success, so a site that was written does not cause the no-browser
        // warning.
        OutputHooks::setUrlOpener([](const QUrl&) { return true; });
    }
    void TearDown() override
    {
        OutputHooks::setWarningShower({});
        OutputHooks::setUrlOpener({});
    }

    QString dir;
    ExportTest::ComicPtr comic;
    QStringList warnings;
};

// Each output is run on its own small disk: exactly one warning, the right message for the
// trouble, no new or lost entries on the disk, and an old file unchanged.
TEST_P(OutputFailures, AreToldWithTheDisksReasonAndKeepTheOldFile)
{
    const QByteArray old = "the file that was there before";
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.name);
        // One mount point per output; spaces become dashes, so "web site" gives disk-web-site.
        const QString mountPoint = dir + QStringLiteral("/disk-") + QString::fromLatin1(output.name).replace(' ', '-');
        SmallDisk disk(mountPoint);
        // Skips the rest when no disk can be mounted here.
        if (!disk.isMounted())
            GTEST_SKIP() << "no file system can be mounted here";
        const QString target = mountPoint + QLatin1Char('/') + QString::fromLatin1(output.target);
        if (output.replacesAFile) {
            // The old file is written while the disk still works.
            ASSERT_TRUE(writeFile(target, old));
        }
        // The trouble is applied only after the disk is prepared, so only the output itself meets
        // it.
        disk.makeTroubled(GetParam());
        // Hidden entries are included, so a left-over hidden file would also change the listing.
        const QStringList before = QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        warnings.clear();
        output.run(*comic, target);
        // Exactly one warning; every warning is printed on failure.
        ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
        if (GetParam() == Trouble::Full)
            EXPECT_TRUE(isMessageAbout(warnings[0], u"$ExportDiskFull"_key, mountPoint)) << warnings[0].toStdString();
        else
            EXPECT_TRUE(isMessageAbout(warnings[0], u"$ExportFailed"_key, mountPoint,
                                       localizedString(u"$ReasonReadOnlyDisk"_key)))
                << warnings[0].toStdString();
        // The disk listing is unchanged, with nothing left behind and nothing removed.
        EXPECT_EQ(QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        if (output.replacesAFile) {
            EXPECT_EQ(readFile(target), old);
        }
    }
}

// Names the two instances Full and ReadOnly in test output.
INSTANTIATE_TEST_SUITE_P(Disks, OutputFailures, ::testing::Values(Trouble::Full, Trouble::ReadOnly),
                         [](const auto& info) { return info.param == Trouble::Full ? "Full" : "ReadOnly"; });

} // namespace
