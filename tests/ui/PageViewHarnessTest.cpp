// The page view in a real window over the sample comic: a photograph file
// dropped onto a panel and a speech balloon dropped onto the page, at zoom 1
// and 2. Each case writes build/screenshots/pageview/<case>.png for looking
// at. Runs offscreen with the suite; under Xvfb as a real window, where
// PANELORA_SCREENSHOT_ROOT=1 also takes the whole screen with ImageMagick.
// The comic is then saved and read back through panelora-cli:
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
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
    // The saved comic as panelora-cli describes it: every element by its identifier.
    std::map<QString, QJsonObject> savedElements()
    {
        const QString path = QFileInfo(m_images).path() + QStringLiteral("/ComicData.pac");
        EXPECT_TRUE(comic->saveToFile(path));
        QProcess cli;
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/panelora-cli"), {QStringLiteral("info"), path});
        EXPECT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        const QJsonArray pages =
            QJsonDocument::fromJson(cli.readAllStandardOutput()).object().value(QStringLiteral("pages")).toArray();
        std::map<QString, QJsonObject> all;
        std::function<void(const QJsonArray&)> collect = [&](const QJsonArray& elements) {
            for (const QJsonValue& value : elements) {
                const QJsonObject element = value.toObject();
                all[element.value(QStringLiteral("oid")).toString()] = element;
                collect(element.value(QStringLiteral("children")).toArray());
            }
        };
        if (!pages.isEmpty())
            collect(pages[0].toObject().value(QStringLiteral("elements")).toArray());
        return all;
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
    // Another name than the panel's own picture, so that the saved panel shows which it holds.
    const QString photo = QFileInfo(m_images).path() + QStringLiteral("/dropped photo.png");
    ASSERT_TRUE(QFile::copy(QDir(m_images).filePath(QStringLiteral("skyline.png")), photo));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(photo)});
    drop(&files, at(Point{frame.midX(), frame.midY()}));
    EXPECT_EQ(view->container(), panel);
    ASSERT_NE(view->singleSelection(), nullptr);
    CSElement* picture = view->singleSelection();
    EXPECT_EQ(picture->clipSource(), panel);
    EXPECT_TRUE(QFileInfo::exists(photo));
    shoot(QStringLiteral("photo-on-panel"));

    QMimeData balloon;
    balloon.setData(QString::fromLatin1(DragForms::kElementForm), DragForms::encodePaletteItem(10));
    const Point spot{frame.midX(), frame.maxY() - 20};
    // In sight at every zoom, for the screenshot.
    view->setCentre(spot);
    drop(&balloon, at(spot));
    EXPECT_EQ(delegate->count(QStringLiteral("newBalloon 0")), 1);
    CSElement* bubble = view->singleSelection();
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(bubble->master(), nullptr);
    shoot(QStringLiteral("balloon-on-page"));

    // Saved and read back: the panel holds the dropped photograph, the only
    // picture left in it, and the balloon's bubble is centred on the drop point.
    std::map<QString, QJsonObject> saved = savedElements();
    const QJsonObject savedPanel = saved[panel->identifier()];
    const QJsonArray held = savedPanel.value(QStringLiteral("children")).toArray();
    ASSERT_EQ(held.size(), 1);
    const QJsonObject savedPicture = held[0].toObject();
    EXPECT_EQ(savedPicture.value(QStringLiteral("oid")).toString(), picture->identifier());
    EXPECT_EQ(savedPicture.value(QStringLiteral("clipSource")).toString(), panel->identifier());
    EXPECT_EQ(savedPicture.value(QStringLiteral("imageName")).toString(), QStringLiteral("dropped photo.png"));
    EXPECT_EQ(saved[bubble->master()->identifier()].value(QStringLiteral("type")).toString(), QStringLiteral("balloon"));
    const QJsonArray box = saved[bubble->identifier()].value(QStringLiteral("frame")).toArray();
    ASSERT_EQ(box.size(), 4);
    EXPECT_NEAR(box[0].toDouble() + box[2].toDouble() / 2, spot.x, 10);
    EXPECT_NEAR(box[1].toDouble() + box[3].toDouble() / 2, spot.y, 10);
}

INSTANTIATE_TEST_SUITE_P(Zoom, PageViewHarness, testing::Values(1.0f, 2.0f));

} // namespace
