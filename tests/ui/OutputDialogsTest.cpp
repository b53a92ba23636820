// The export dialogs and the progress window as a user drives them: their
// first state, the choices they hand to the exporter, names and destinations
// refused before the dialog closes, and Cancel during an export.

#include "output/CEmail_ExporterDialog.h"
#include "output/CExportProgressWindow.h"
#include "output/CHTML_ExporterDialog.h"
#include "output/CMovie_ExporterDialog.h"
#include "output/CImageFile_ExporterDialog.h"
#include "output/ExporterRegistry.h"
#include "output/OutputHooks.h"

#include "ExportTestSupport.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture for the export dialog tests. Each test gets a fresh temporary folder, a three-page
// comic, and a warning hook that collects texts into warnings instead of showing them, so tests
// can count and compare what the user would have been told.
class OutputDialogs : public ::testing::Test
{
protected:
    // Resources are loaded once for the whole suite; localizedString and localizedFormat in the
    // tests depend on them.
    static void SetUpTestSuite() { initializeResources(); }

    void SetUp() override
    {
        // Runs before every test so that a folder stored by an earlier test's accepted dialog
        // cannot become this test's starting folder.
        CExporterDialog::forgetFolders();
        // The documents folder is recreated because WithoutADocumentsFolderTheHomeFolderIsOffered
        // deletes it, and other tests expect new dialogs to start there.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        dir = TestEnvironment::makeTempFolder(QStringLiteral("output-dialogs"));
        // Three pages: the range bounds (to = 3, maximum 3) and the three Page_N files checked
        // later all follow from this count.
        comic = ExportTest::makeComic(3);
        ASSERT_TRUE(comic);
        // The hook captures this, so TearDown clears it before the fixture is destroyed.
        OutputHooks::setWarningShower([this](QWidget*, const QString& text) { warnings << text; });
    }
    void TearDown() override { OutputHooks::setWarningShower({}); }

    // Names in a folder, sorted by name and without . and .., so they compare directly with
    // expected lists; a folder that does not exist gives an empty list.
    QStringList entries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString dir;
    ExportTest::ComicPtr comic;
    QStringList warnings;
};

// Checks the picture dialog as first shown: given name, the documents folder, five types with
// Bitmap selected, 96 dpi, quality 8 in 2..10 enabled for JPEG but not for Bitmap or PNG, and
// range boxes disabled until Range is chosen.
TEST_F(OutputDialogs, PictureDialogStartsWithTheDefaults)
{
    CImageFile_ExporterDialog dialog(*comic, QStringLiteral("Holiday"));
    EXPECT_EQ(dialog.name(), QStringLiteral("Holiday"));
    // Compared in cleanPath form, since folder() is expected to be normalised while
    // writableLocation need not be.
    EXPECT_EQ(dialog.folder(), QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));

    const QStringList expectedTypes{QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("JPEG (*.jpg, *.jpeg, *.jpe, *.jfif)"),
                                    QStringLiteral("GIF (*.gif)"), QStringLiteral("TIFF (*.tif, *.tiff)"),
                                    QStringLiteral("PNG (*.png)")};
    QStringList types;
    for (int i = 0; i < dialog.typeBox()->count(); ++i)
        types << dialog.typeBox()->itemText(i);
    EXPECT_EQ(types, expectedTypes);
    EXPECT_EQ(dialog.typeBox()->currentIndex(), 0);

    QStringList resolutions;
    for (int i = 0; i < dialog.resolutionBox()->count(); ++i)
        resolutions << dialog.resolutionBox()->itemText(i);
    EXPECT_EQ(resolutions, (QStringList{QStringLiteral("72 dpi"), QStringLiteral("96 dpi"), QStringLiteral("150 dpi"),
                                        QStringLiteral("300 dpi"), QStringLiteral("400 dpi"), QStringLiteral("600 dpi")}));
    // 96 dpi is the second entry, so the default index is 1.
    EXPECT_EQ(dialog.resolutionBox()->currentText(), QStringLiteral("96 dpi"));

    EXPECT_EQ(dialog.qualitySlider()->value(), 8);
    EXPECT_EQ(dialog.qualitySlider()->minimum(), 2);
    EXPECT_EQ(dialog.qualitySlider()->maximum(), 10);
    EXPECT_FALSE(dialog.qualitySlider()->isEnabled());
    // Changing the type re-evaluates the slider: index 1 is JPEG, index 4 is PNG.
    dialog.typeBox()->setCurrentIndex(1);
    EXPECT_TRUE(dialog.qualitySlider()->isEnabled());
    dialog.typeBox()->setCurrentIndex(4);
    EXPECT_FALSE(dialog.qualitySlider()->isEnabled());

    EXPECT_TRUE(dialog.allPagesButton()->isChecked());
    EXPECT_FALSE(dialog.fromBox()->isEnabled());
    EXPECT_FALSE(dialog.toBox()->isEnabled());
    // Even with all pages chosen, the boxes already hold the full span 1..3 of the three-page
    // comic.
    EXPECT_EQ(dialog.fromBox()->value(), 1);
    EXPECT_EQ(dialog.toBox()->value(), 3);
    EXPECT_EQ(dialog.toBox()->maximum(), 3);
    // Checking the button programmatically, without a click, is enough for the boxes to follow.
    dialog.rangeButton()->setChecked(true);
    EXPECT_TRUE(dialog.fromBox()->isEnabled());
    EXPECT_TRUE(dialog.toBox()->isEnabled());
}

// One row per picture type, with the expected output file names and pixel density.
struct PictureCase
{
    int type;        // index in the type list
    int resolution;  // index in the resolution list
    // 0 keeps "all pages" selected, and to is then ignored.
    int from;        // 0: all pages
    int to;
    QString extension;
    QStringList files;
    // Density of the chosen resolution entry: index 0 gives 72, 1 gives 96, 2 gives 150 and 3
    // gives 300.
    int dotsPerInch;
};

// For each row the widgets pick type, resolution and range, and Export is clicked. The exporter
// then runs with the dialog's choices, and the test checks the page files in a subfolder named
// after the export.
TEST_F(OutputDialogs, PictureChoicesDriveTheExporter)
{
    // The second row, for example, is JPEG at index 0 (72 dpi) with pages 2..3, so only Page_2.jpg
    // and Page_3.jpg are expected.
    const std::vector<PictureCase> cases{
        {0, 1, 0, 0, QStringLiteral("bmp"), {QStringLiteral("Page_1.bmp"), QStringLiteral("Page_2.bmp"), QStringLiteral("Page_3.bmp")}, 96},
        {1, 0, 2, 3, QStringLiteral("jpg"), {QStringLiteral("Page_2.jpg"), QStringLiteral("Page_3.jpg")}, 72},
        {2, 0, 3, 3, QStringLiteral("gif"), {QStringLiteral("Page_3.gif")}, 72},
        {3, 2, 1, 1, QStringLiteral("tif"), {QStringLiteral("Page_1.tif")}, 150},
        {4, 3, 2, 2, QStringLiteral("png"), {QStringLiteral("Page_2.png")}, 300},
    };
    int n = 0;
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.extension.toStdString());
        // Each row gets its own name (Export1, Export2, ...), so every export writes into a new
        // folder and never meets an earlier row's files.
        const QString name = QStringLiteral("Export%1").arg(++n);
        CImageFile_ExporterDialog dialog(*comic, name);
        dialog.setFolder(dir);
        dialog.typeBox()->setCurrentIndex(c.type);
        dialog.resolutionBox()->setCurrentIndex(c.resolution);
        if (c.from > 0) {
            // A real click on Range enables the from and to boxes before their values are set.
            QTest::mouseClick(dialog.rangeButton(), Qt::LeftButton);
            dialog.toBox()->setValue(c.to);
            dialog.fromBox()->setValue(c.from);
        }
        dialog.show();
        // With a valid name and a free destination, Export accepts the dialog and hides it.
        QTest::mouseClick(dialog.exportButton(), Qt::LeftButton);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_FALSE(dialog.isVisible());

        // chosenFile is the folder, the name and the type's extension joined together.
        const CImageFile_Exporter::Choices choices = dialog.choices();
        EXPECT_EQ(choices.chosenFile, dir + QLatin1Char('/') + name + QLatin1Char('.') + c.extension);
        EXPECT_EQ(choices.dotsPerInch, c.dotsPerInch);

        CImageFile_Exporter exporter;
        exporter.setChoices(choices);
        // Pages are written into dir/name, one Page_N file for each page in the range.
        ASSERT_TRUE(exporter.exportComic(*comic, name));
        const QString folder = dir + QLatin1Char('/') + name;
        EXPECT_EQ(entries(folder), c.files);
        // Only the first written page is checked. For the TIFF row at 150 dpi the expected size is
        // 612*150/72 = 1275 by 792*150/72 = 1650 pixels; integer division truncates any remainder.
        QImageReader reader(folder + QLatin1Char('/') + c.files.first());
        // 612 x 792 points at the chosen resolution.
        EXPECT_EQ(reader.size(), QSize(612 * c.dotsPerInch / 72, 792 * c.dotsPerInch / 72));
        // A successful export leaves no failure text.
        EXPECT_TRUE(CImageFile_ExporterDialog::failureMessage(exporter).isEmpty());
    }
    // None of the rows may have warned through the hook.
    EXPECT_TRUE(warnings.isEmpty());
}

// The type's extension is added to the name unless the name already ends with it, whatever its
// case; any other extension stays part of the name.
TEST_F(OutputDialogs, NameGetsTheTypesExtensionOnce)
{
    CImageFile_ExporterDialog dialog(*comic, QStringLiteral("Holiday"));
    dialog.setFolder(dir);
    dialog.typeBox()->setCurrentIndex(4);
    // Index 4 is PNG, so Holiday becomes Holiday.png.
    EXPECT_EQ(dialog.chosenPath(), dir + QStringLiteral("/Holiday.png"));
    dialog.setName(QStringLiteral("Holiday.PNG"));
    // .PNG matches the PNG extension regardless of case and is kept exactly as typed.
    EXPECT_EQ(dialog.chosenPath(), dir + QStringLiteral("/Holiday.PNG"));
    dialog.setName(QStringLiteral("Holiday.jpg"));
    // .jpg is not the PNG extension, so .png is appended after it.
    EXPECT_EQ(dialog.chosenPath(), dir + QStringLiteral("/Holiday.jpg.png"));
}

// Each name is refused with ExportNameInvalid quoting the name as typed. The dialog stays visible
// and nothing is written.
TEST_F(OutputDialogs, UnusableNamesKeepTheDialogOpen)
{
    // A slash, the two dot folder names, and a name made only of spaces.
    for (const QString& name : {QStringLiteral("a/b"), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("  ")}) {
        SCOPED_TRACE(name.toStdString());
        // Cleared for each name so that every name must cause exactly one warning of its own.
        warnings.clear();
        CImageFile_ExporterDialog dialog(*comic, name);
        dialog.setFolder(dir);
        dialog.show();
        QTest::mouseClick(dialog.exportButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.first(), localizedFormat(u"$ExportNameInvalid"_key, name));
    }
    // After all the refusals, dir is still empty.
    EXPECT_TRUE(entries(dir).isEmpty());
}

// A name taken by a folder, or by a plain file, is refused with ExportFolderExists naming the
// native path, and neither entry is changed.
TEST_F(OutputDialogs, ExistingFolderOrFileIsRefusedAndUntouched)
{
    // Album gets a child, so a later check can tell that it was not emptied or replaced.
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("Album/inside")));
    QFile file(dir + QStringLiteral("/Notes"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    for (const QString& name : {QStringLiteral("Album"), QStringLiteral("Notes")}) {
        SCOPED_TRACE(name.toStdString());
        warnings.clear();
        CImageFile_ExporterDialog dialog(*comic, name);
        dialog.setFolder(dir);
        dialog.show();
        QTest::mouseClick(dialog.exportButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(warnings.size(), 1);
        // The path in this message uses native separators, unlike the plain paths used in
        // chosenFile.
        EXPECT_EQ(warnings.first(), localizedFormat(u"$ExportFolderExists"_key, QDir::toNativeSeparators(dir + QLatin1Char('/') + name)));
    }
    // Only the two prepared entries remain; nothing was created beside them.
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("Album"), QStringLiteral("Notes")}));
    EXPECT_EQ(entries(dir + QStringLiteral("/Album")), QStringList{QStringLiteral("inside")});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

// A new account has no documents folder yet: the dialog must not offer
// one that is not there, or Export fails straight away.
TEST_F(OutputDialogs, WithoutADocumentsFolderTheHomeFolderIsOffered)
{
    // Removing the documents folder forces defaultFolder to fall back to the home folder; SetUp
    // recreates documents for the next test.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir(documents).removeRecursively());
    EXPECT_EQ(CExporterDialog::defaultFolder(), QDir::homePath());

    CImageFile_ExporterDialog dialog(*comic, QStringLiteral("No documents yet"));
    EXPECT_EQ(dialog.folder(), QDir::cleanPath(QDir::homePath()));
    dialog.show();
    QTest::mouseClick(dialog.exportButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    CImageFile_Exporter exporter;
    exporter.setChoices(dialog.choices());
    EXPECT_TRUE(exporter.exportComic(*comic, QStringLiteral("No documents yet")));
    // The three page files land under the home folder, so the export folder is removed afterwards;
    // it lies outside the temporary folder.
    EXPECT_EQ(entries(QDir::homePath() + QStringLiteral("/No documents yet")).size(), 3);
    EXPECT_TRUE(QDir(QDir::homePath() + QStringLiteral("/No documents yet")).removeRecursively());
}

// Accepting the picture dialog stores its folder under its exporter's identifier. Other
// identifiers keep the default, and a rejected dialog changes nothing.
TEST_F(OutputDialogs, EachExporterRemembersItsFolder)
{
    // A second temporary folder, distinct from dir, so the stored folder cannot be confused with
    // it.
    const QString other = TestEnvironment::makeTempFolder(QStringLiteral("output-other"));
    {
        // Scoped so the first dialog is destroyed before the next one is made; the folder must be
        // remembered beyond the dialog's life.
        CImageFile_ExporterDialog dialog(*comic, QStringLiteral("First"));
        dialog.setFolder(other);
        dialog.show();
        QTest::mouseClick(dialog.exportButton(), Qt::LeftButton);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    CImageFile_ExporterDialog again(*comic, QStringLiteral("Second"));
    EXPECT_EQ(again.folder(), QDir::cleanPath(other));
    // No movie dialog was accepted, and SetUp cleared stored folders, so this identifier still
    // starts in documents.
    EXPECT_EQ(CExporterDialog::initialFolder(QStringLiteral("Movie_Exporter")),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    // A cancelled dialog does not move the folder.
    CImageFile_ExporterDialog cancelled(*comic, QStringLiteral("Third"));
    cancelled.setFolder(dir);
    // reject() closes the dialog without accepting it, so the folder set just before must not be
    // stored.
    cancelled.reject();
    // The picture exporter's entry still holds the folder from the accepted dialog.
    EXPECT_EQ(CExporterDialog::initialFolder(QStringLiteral("ImageFile_Exporter")), QDir::cleanPath(other));
}

// Presses Cancel while the given page is being exported: the click is queued
// before the step, so only the window's own event processing can see it.
class CancellingWindow : public CExportProgressWindow
{
public:
    // Modality, title and visibility are recorded at the moment of the cancelling step, because
    // after the cancel the window no longer exists and cannot be inspected.
    void advance(int step) override
    {
        if (step == cancelAt) {
            QTimer::singleShot(0, window(), [this] {
                // The first push button found under the progress window is taken to be Cancel.
                auto* cancel = window()->findChild<QPushButton*>();
                // Inside the lambda, a failing ASSERT returns only from the lambda, but the
                // failure is still recorded.
                ASSERT_TRUE(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
            });
            modality = window()->windowModality();
            title = window()->windowTitle();
            visible = window()->isVisible();
        }
        // The step is recorded before the base call, so the cancelled step also appears, giving
        // {1, 2}.
        steps.push_back(step);
        CExportProgressWindow::advance(step);
    }
    // Steps count from 1, so 2 is the second page.
    int cancelAt = 2;
    std::vector<int> steps;
    Qt::WindowModality modality = Qt::NonModal;
    QString title;
    bool visible = false;
};

// Cancel during page two: exportComic returns false with the Cancelled outcome and only steps 1
// and 2 run. The window was application modal, titled "exporting comic" and visible, and is gone
// afterwards. dir is empty and no warning or failure text appears.
TEST_F(OutputDialogs, CancelDuringPageTwoLeavesNothing)
{
    CImageFile_Exporter::Choices choices;
    choices.chosenFile = dir + QStringLiteral("/Cancelled.png");
    CImageFile_Exporter exporter;
    exporter.setChoices(choices);
    exporter.setEncodeWhileDrawing(false);
    CancellingWindow progress;
    // progress is a local that outlives exportComic, so the pointer stays valid for the whole
    // export.
    exporter.setProgress(&progress);

    EXPECT_FALSE(exporter.exportComic(*comic, QStringLiteral("Cancelled")));
    EXPECT_EQ(exporter.outcome(), CImageFile_Exporter::Outcome::Cancelled);
    EXPECT_EQ(progress.steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(progress.modality, Qt::ApplicationModal);
    EXPECT_EQ(progress.title, localizedString(u"exporting comic"_key));
    EXPECT_TRUE(progress.visible);
    // A null window() afterwards shows the progress window was closed.
    EXPECT_EQ(progress.window(), nullptr);
    // Nothing written for the earlier page remains, not even the export folder.
    EXPECT_TRUE(entries(dir).isEmpty());
    // A cancel is not a failure, so there is no message for it.
    EXPECT_TRUE(CImageFile_ExporterDialog::failureMessage(exporter).isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(OutputDialogs, FailuresNameThePageOrPath)
{
    // A folder that cannot be made: its parent is a file.
    QFile blocker(dir + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CImageFile_Exporter::Choices choices;
    // dir/blocker is a plain file, so the folder dir/blocker/sub can never be created.
    choices.chosenFile = dir + QStringLiteral("/blocker/sub/Out.png");
    CImageFile_Exporter exporter;
    exporter.setChoices(choices);
    EXPECT_FALSE(exporter.exportComic(*comic, QStringLiteral("Out")));
    const QString message = CImageFile_ExporterDialog::failureMessage(exporter);
    // The message must contain the blocker path.
    EXPECT_TRUE(message.contains(QStringLiteral("blocker"))) << message.toStdString();
    // Only the blocker remains; the failed export left nothing else in dir.
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("blocker")});
}

// Pictures of the dialogs and the progress window for a person to look at.
TEST_F(OutputDialogs, Screenshots)
{
    // PANELORA_SCREENSHOT_DIR is a compile-time definition naming where the pictures are saved.
    const QString folder = QStringLiteral(PANELORA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    CImageFile_ExporterDialog dialog(*comic, QStringLiteral("Holiday"));
    dialog.typeBox()->setCurrentIndex(1);
    dialog.rangeButton()->setChecked(true);
    dialog.show();
    // Processes events and polls for up to 5000 ms until the dialog is visible.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), 5000);
    EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/picture-export-dialog.png")));

    CExportProgressWindow progress;
    progress.start(localizedString(u"exporting comic"_key), 3);
    progress.advance(2);
    // After start and one advance, the window must exist so it can be sized to its hint and
    // grabbed.
    ASSERT_TRUE(progress.window());
    progress.window()->resize(progress.window()->sizeHint());
    EXPECT_TRUE(progress.window()->grab().save(folder + QStringLiteral("/export-progress.png")));
    // Closes the progress window before the next dialogs are shown.
    progress.close();

    CEmail_ExporterDialog email(QStringLiteral("Holiday"));
    email.show();
    QTRY_VERIFY_WITH_TIMEOUT(email.isVisible(), 5000);
    EXPECT_TRUE(email.grab().save(folder + QStringLiteral("/email-dialog.png")));

    CHTML_ExporterDialog site(QStringLiteral("Holiday"));
    site.show();
    QTRY_VERIFY_WITH_TIMEOUT(site.isVisible(), 5000);
    EXPECT_TRUE(site.grab().save(folder + QStringLiteral("/html-export-dialog.png")));

    CMovie_ExporterDialog movie(QStringLiteral("Holiday"));
    movie.show();
    QTRY_VERIFY_WITH_TIMEOUT(movie.isVisible(), 5000);
    EXPECT_TRUE(movie.grab().save(folder + QStringLiteral("/movie-export-dialog.png")));
}

// The site dialog lists themes sorted with the first selected and quality 8. It refuses an
// existing Site folder and, after a rename, accepts Fresh.html. The outcome is then reported three
// ways: an opened launcher page, a warning when no browser opens it, and a named missing theme.
TEST_F(OutputDialogs, SiteDialogOffersSortedThemesAndOpensTheSite)
{
    CHTML_ExporterDialog dialog(QStringLiteral("Site"));
    QStringList themes;
    for (int i = 0; i < dialog.themeBox()->count(); ++i)
        themes << dialog.themeBox()->itemText(i);
    // At least two themes, so the sort order is actually tested.
    ASSERT_GE(themes.size(), 2);
    QStringList sorted = themes;
    sorted.sort();
    EXPECT_EQ(themes, sorted);
    EXPECT_EQ(dialog.themeBox()->currentIndex(), 0);
    EXPECT_EQ(dialog.qualitySlider()->value(), 8);

    // An existing folder where the site would go keeps the dialog open.
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("Site")));
    dialog.setFolder(dir);
    dialog.show();
    QTest::mouseClick(dialog.exportButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(warnings, QStringList{localizedFormat(u"$ExportFolderExists"_key, dir + QStringLiteral("/Site"))});
    EXPECT_TRUE(entries(dir + QStringLiteral("/Site")).isEmpty());

    warnings.clear();
    // The dialog stayed open after the refusal, so the same dialog can be renamed and Export
    // clicked again.
    dialog.setName(QStringLiteral("Fresh"));
    QTest::mouseClick(dialog.exportButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const CHTML_Exporter::Choices choices = dialog.choices();
    EXPECT_EQ(choices.chosenFile, dir + QStringLiteral("/Fresh.html"));

    QList<QUrl> opened;
    // Records each URL and reports success, so no warning should follow.
    OutputHooks::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    CHTML_Exporter exporter;
    exporter.setChoices(choices);
    ASSERT_TRUE(exporter.exportComic(*comic, QStringLiteral("Fresh")));
    // On success, the Launcher.html inside a folder named after the file's base name is opened.
    CHTML_ExporterDialog::tellOutcome(exporter, choices.chosenFile, nullptr);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dir + QStringLiteral("/Fresh/Launcher.html"))});
    EXPECT_TRUE(warnings.isEmpty());

    // No browser: the user is told where the site is.
    OutputHooks::setUrlOpener([](const QUrl&) { return false; });
    // When the opener returns false, SiteSaved names the site folder instead.
    CHTML_ExporterDialog::tellOutcome(exporter, choices.chosenFile, nullptr);
    EXPECT_EQ(warnings, QStringList{localizedFormat(u"$SiteSaved"_key, dir + QStringLiteral("/Fresh"))});
    // Clears the opener so it does not leak into later tests.
    OutputHooks::setUrlOpener({});

    // A theme gone since the dialog listed it is named, not taken for a
    // file that could not be written.
    warnings.clear();
    // A copy of the good choices with a new file name and a theme that does not exist.
    CHTML_Exporter::Choices gone = choices;
    gone.chosenFile = dir + QStringLiteral("/Later.html");
    gone.theme = QStringLiteral("Removed meanwhile");
    exporter.setChoices(gone);
    EXPECT_FALSE(exporter.exportComic(*comic, QStringLiteral("Later")));
    CHTML_ExporterDialog::tellOutcome(exporter, gone.chosenFile, nullptr);
    EXPECT_EQ(warnings, QStringList{localizedFormat(u"$ThemeNotRead"_key, QStringLiteral("Removed meanwhile"))});
}

// The movie dialog starts at 10 seconds within 10..100 and quality 8, and names Clip.avi. An
// existing movie prompts a question: No keeps the dialog open, Yes accepts it, and accepting alone
// does not change the old file.
TEST_F(OutputDialogs, MovieDialogAsksBeforeReplacingAMovie)
{
    CMovie_ExporterDialog dialog(QStringLiteral("Clip"));
    EXPECT_EQ(dialog.secondsBox()->value(), 10);
    EXPECT_EQ(dialog.secondsBox()->minimum(), 10);
    EXPECT_EQ(dialog.secondsBox()->maximum(), 100);
    EXPECT_EQ(dialog.qualitySlider()->value(), 8);
    dialog.setFolder(dir);
    EXPECT_EQ(dialog.chosenPath(), dir + QStringLiteral("/Clip.avi"));

    QFile old(dir + QStringLiteral("/Clip.avi"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old movie");
    old.close();
    QStringList questions;
    bool answer = false;
    // Captures answer by reference, so changing it later changes the next reply.
    OutputHooks::setAsker([&](QWidget*, const QString& question) {
        questions << question;
        return answer;
    });
    dialog.show();
    QTest::mouseClick(dialog.exportButton(), Qt::LeftButton);
    // The reply was No, so the dialog stays open.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(questions, QStringList{localizedFormat(u"$ExportExists"_key, dir + QStringLiteral("/Clip.avi"))});
    answer = true;
    QTest::mouseClick(dialog.exportButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    OutputHooks::setAsker({});
    // The old movie still holds its bytes after the dialog was accepted.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old movie"));
    EXPECT_EQ(dialog.choices().secondsPerPage, 10);
}

// The registry lists exactly four identifiers in this order and reports which exporters need
// pages. An unknown identifier is neither contained nor runnable: run returns false.
TEST_F(OutputDialogs, RegistryKnowsEachExporterByIdentifier)
{
    EXPECT_EQ(ExporterRegistry::identifiers(),
              (QStringList{QStringLiteral("ImageFile_Exporter"), QStringLiteral("HTML_Exporter"),
                           QStringLiteral("Movie_Exporter"), QStringLiteral("Email_Exporter")}));
    EXPECT_TRUE(ExporterRegistry::needsPages(QStringLiteral("Movie_Exporter")));
    EXPECT_FALSE(ExporterRegistry::needsPages(QStringLiteral("Email_Exporter")));
    EXPECT_FALSE(ExporterRegistry::contains(QStringLiteral("Fax_Exporter")));
    EXPECT_FALSE(ExporterRegistry::run(QStringLiteral("Fax_Exporter"), *comic, QStringLiteral("x"), nullptr));
}

} // namespace
