// The page view in a real window over the sample comic: a photograph file
// dropped onto a panel and a speech balloon dropped onto the page, at zoom 1
// and 2. Each case writes build/screenshots/pageview/<case>.png for looking
// at. Runs offscreen with the suite; under Xvfb as a real window, where
// PANELORA_SCREENSHOT_ROOT=1 also takes the whole screen with ImageMagick:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb PANELORA_SCREENSHOT_ROOT=1 build/bin/ui_pageview_harness

#include "CSComic.h"
#include "CSPage.h"
#include "CSPageView.h"
#include "DragForms.h"
#include "RecordingPageViewDelegate.h"
#include "SampleComic.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};

class PageViewHarness : public testing::TestWithParam<float>
{
protected:
    void SetUp() override
    {
        m_images = TestEnvironment::makeTempFolder(QStringLiteral("pageview-harness")) + QStringLiteral("/Images");
        ASSERT_TRUE(SampleComic::writeGeneratedPictures(m_images));
        comic.reset(SampleComic::build(m_images));
        ASSERT_TRUE(comic && comic->pageCount() > 0);
        view = std::make_unique<CSPageView>();
        delegate = std::make_unique<RecordingPageViewDelegate>(*comic, *view);
        view->setWindowTitle(QStringLiteral("Page view"));
        view->resize(900, 760);
        view->setDelegate(delegate.get());
        view->setPage(comic->pageAt(0));
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->setZoom(GetParam());
        m_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/pageview");
        QDir().mkpath(m_folder);
    }
    void TearDown() override
    {
        view.reset();
        delegate.reset();
        comic.reset();
    }
    void drop(QMimeData* data, QPoint at)
    {
        QWidget* port = view->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
        QCoreApplication::processEvents();
    }
    void shoot(const QString& name)
    {
        QCoreApplication::processEvents();
        const QString base = QStringLiteral("%1/%2-zoom%3").arg(m_folder, name).arg(int(GetParam()));
        EXPECT_TRUE(view->grab().save(base + QStringLiteral(".png")));
        if (qEnvironmentVariableIsSet("PANELORA_SCREENSHOT_ROOT"))
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), base + QStringLiteral("-screen.png")});
    }
    QPoint at(Point page) const
    {
        const Point v = view->pageToView(page);
        return QPoint(int(v.x), int(v.y));
    }

    std::unique_ptr<CSComic, ComicDeleter> comic;
    std::unique_ptr<CSPageView> view;
    std::unique_ptr<RecordingPageViewDelegate> delegate;
    QString m_images;
    QString m_folder;
};

TEST_P(PageViewHarness, APhotographOntoAPanelAndABalloonOntoThePage)
{
    CSPage* page = comic->pageAt(0);
    const std::vector<CSElement*> panels = page->panels();
    ASSERT_FALSE(panels.empty());
    CSElement* panel = panels.front();
    const Rect frame = panel->rotatedBounds();
    view->setCentre(Point{frame.midX(), frame.midY()});
    const QString photo = QDir(m_images).filePath(QStringLiteral("skyline.png"));
    ASSERT_TRUE(QFileInfo::exists(photo));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(photo)});
    drop(&files, at(Point{frame.midX(), frame.midY()}));
    EXPECT_EQ(view->container(), panel);
    ASSERT_NE(view->singleSelection(), nullptr);
    EXPECT_EQ(view->singleSelection()->clipSource(), panel);
    EXPECT_TRUE(QFileInfo::exists(photo));
    shoot(QStringLiteral("photo-on-panel"));

    QMimeData balloon;
    balloon.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(10));
    const Point spot{frame.midX(), frame.maxY() - 20};
    drop(&balloon, at(spot));
    EXPECT_EQ(delegate->count(QStringLiteral("newBalloon 0")), 1);
    shoot(QStringLiteral("balloon-on-page"));
}

INSTANTIATE_TEST_SUITE_P(Zoom, PageViewHarness, testing::Values(1.0f, 2.0f));

} // namespace
