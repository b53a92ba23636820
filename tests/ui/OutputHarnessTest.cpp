// The output windows as real windows over the sample comic: the four export
// dialogs, the progress window, a failure message, the print dialog on the
// program's own tab and the preview. Each writes
// build/screenshots/output-harness/<language>/<window>.png for looking at.
// Runs offscreen with the suite; under Xvfb as a real window, where
// PANELORA_SCREENSHOT_ROOT=1 also takes the whole screen with ImageMagick:
//   xvfb-run -a -s "-screen 0 1280x900x24" env QT_QPA_PLATFORM=xcb PANELORA_SCREENSHOT_ROOT=1
//       build/bin/ui_output_harness
// (LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 shows the German texts.)

#include "output/CCustomPrintDialog.h"
#include "output/CEmail_ExporterDialog.h"
#include "output/CExportProgressWindow.h"
#include "output/CHTML_ExporterDialog.h"
#include "output/CImageFile_ExporterDialog.h"
#include "output/CMovie_ExporterDialog.h"
#include "output/ComicPrinting.h"

#include "CSComic.h"
#include "Resources.h"
#include "ResourceNames.h"
#include "SampleComic.h"
#include "StartupResources.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};

class OutputHarness : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        initializeResources();
        // Qt's own dialogs in the interface language, as the program shows them.
        EXPECT_TRUE(installQtTranslations(interfaceLanguage())) << interfaceLanguage().qtLocaleName().toStdString();
    }

    void SetUp() override
    {
        const QString images = TestEnvironment::makeTempFolder(QStringLiteral("output-harness")) + QStringLiteral("/Images");
        ASSERT_TRUE(SampleComic::writeGeneratedPictures(images));
        comic.reset(SampleComic::build(images));
        ASSERT_TRUE(comic && comic->pageCount() > 0);
        m_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/output-harness/") +
                   interfaceLanguage().folderName;
        QDir().mkpath(m_folder);
    }

    // Shows the window where a user would see it and keeps what it looks like.
    void shoot(QWidget& window, const QString& name)
    {
        window.move(40, 40);
        window.show();
        window.raise();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QString base = m_folder + QLatin1Char('/') + name;
        EXPECT_TRUE(window.grab().save(base + QStringLiteral(".png")));
        if (qEnvironmentVariableIsSet("PANELORA_SCREENSHOT_ROOT")) {
            // Let the window manager-less server draw the frame before taking it.
            QTest::qWait(200);
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), base + QStringLiteral("-screen.png")});
        }
        window.hide();
    }

    std::unique_ptr<CSComic, ComicDeleter> comic;
    QString m_folder;
};

TEST_F(OutputHarness, PictureDialogWithJpegAndARange)
{
    CImageFile_ExporterDialog dialog(*comic, QStringLiteral("Holiday by the sea"));
    dialog.typeBox()->setCurrentIndex(1);
    dialog.rangeButton()->setChecked(true);
    shoot(dialog, QStringLiteral("picture-dialog"));
}

TEST_F(OutputHarness, SiteMovieAndMailDialogs)
{
    CHTML_ExporterDialog site(QStringLiteral("Holiday by the sea"));
    shoot(site, QStringLiteral("site-dialog"));
    CMovie_ExporterDialog movie(QStringLiteral("Holiday by the sea"));
    shoot(movie, QStringLiteral("movie-dialog"));
    CEmail_ExporterDialog mail(QStringLiteral("Holiday by the sea"));
    shoot(mail, QStringLiteral("mail-dialog"));
}

TEST_F(OutputHarness, ProgressWindowAndAFailure)
{
    CExportProgressWindow progress;
    progress.start(localizedString(u"exporting comic"_key), 5);
    progress.advance(3);
    ASSERT_TRUE(progress.window());
    shoot(*progress.window(), QStringLiteral("progress"));
    progress.close();

    QMessageBox box(QMessageBox::Warning, localizedString(u"CExporterDialog"_key),
                    localizedFormat(u"$ExportDiskFull"_key, QStringLiteral("/home/someone/Documents/Holiday by the sea/pages")),
                    QMessageBox::Ok);
    shoot(box, QStringLiteral("disk-full-message"));
}

TEST_F(OutputHarness, PrintDialogOnItsOwnTabAndThePreview)
{
    QPrinter printer(QPrinter::HighResolution);
    ComicPrinting::prepare(printer, *comic);
    printer.setOutputFileName(QDir::tempPath() + QStringLiteral("/Holiday by the sea.pdf"));
    CCustomPrintDialog dialog(&printer, comic->pageCount());
    shoot(dialog, QStringLiteral("print-dialog"));
    dialog.show();
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == QCoreApplication::translate("QPrintDialog", "&Options >>"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(dialog.screenQualityBox()))
                tabs->setCurrentIndex(i);
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.screenQualityBox()->isVisible(); }, 5000));
    shoot(dialog, QStringLiteral("print-dialog-own-tab"));

    QPrintPreviewDialog preview(&printer);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { ComicPrinting::paintPreview(*comic, *target); });
    preview.resize(1000, 760);
    shoot(preview, QStringLiteral("print-preview"));
}

} // namespace
