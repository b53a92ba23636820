// The page pane's thumbnails over the sample comic: which changes make which
// pages stale, pictures that stay with their pages through page operations
// and undo, the order the timer's tick draws them in, pictures equal to the
// renderer's, and a refresh that leaves the page view and exports alone.

#include "CSCaptionElement.h"
#include "CSComic.h"
#include "CSPage.h"
#include "CSPageView.h"
#include "CSStylesheet.h"
#include "CUndoManager.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "RecordingPageViewDelegate.h"
#include "Resources.h"
#include "SampleComic.h"
#include "TestEnvironment.h"
#include "mainview/CSPageIconView.h"
#include "mainview/GSIBProxy.h"
#include "mainview/GSImageBrowser.h"
#include "mainview/ThumbnailRefresher.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace {

class InterfaceTexts : public ::testing::Environment
{
public:
    void SetUp() override { initializeResources(); }
};
const auto* const kInterfaceTexts = ::testing::AddGlobalTestEnvironment(new InterfaceTexts);

struct ComicDeleter
{
    void operator()(CSComic* comic) const { CSComic::destroy(comic); }
};
using ComicPtr = std::unique_ptr<CSComic, ComicDeleter>;

// Returns the one images folder for the whole process. The function-local static runs its lambda
// only on the first call, so the generated pictures are written once and every test reuses them.
// Callers get a reference to that static.
QString& imagesFolder()
{
    static QString folder = [] {
        const QString images = TestEnvironment::makeTempFolder(QStringLiteral("thumbnails")) + QStringLiteral("/Images");
        SampleComic::writeGeneratedPictures(images);
        return images;
    }();
    return folder;
}

// The sample comic's three pages and two more (a caption each), five in all,
// every picture drawn and nothing stale.
class PageThumbnails : public ::testing::Test
{
protected:
    // Builds the sample comic and checks that it has three pages. It then appends two caption
    // pages, attaches the undo manager and builds the icon view over the comic. Pointers to all
    // five pages are kept in their original order, so tests can follow each page after moves.
    void SetUp() override
    {
        comic.reset(SampleComic::build(imagesFolder()));
        ASSERT_TRUE(comic);
        ASSERT_EQ(comic->pageCount(), 3);
        // The captions sit at x = 40 and x = 140 (40 + 100 * extra). The two appended pages
        // therefore draw differently, which the picture test relies on when it checks that
        // neighbouring pictures differ.
        for (int extra = 0; extra < 2; ++extra) {
            auto* page = new CSPage(comic->contentSize());
            page->addChild(new CSCaptionElement(Rect(40 + 100 * extra, 60, 200, 80)));
            comic->addPage(page);
        }
        // The "a named style" case looks up the Caption/Loud style, and its ASSERT fails without
        // this step.
        comic->stylesheet()->addStyle(CSStylesheet::emptyStylesheet(), QStringLiteral("Caption"), QStringLiteral("Loud"));
        // The undo manager is attached before the icon view is built over the same manager. Page
        // changes and page operations are then recorded in `undo` for the tests to revert.
        comic->setUndoManager(&undo);
        icons = std::make_unique<CSPageIconView>(*comic, &undo);
        // Draws every page, so each test starts with nothing stale.
        icons->rebuild();
        for (int index = 0; index < comic->pageCount(); ++index)
            pages.push_back(comic->pageAt(index));
    }
    // Releases the icon view before the comic it was built over, and detaches the undo manager
    // before the comic is destroyed.
    void TearDown() override
    {
        icons.reset();
        comic->setUndoManager(nullptr);
        comic.reset();
    }

    // Which of the original pages are stale, in their original order.
    std::vector<bool> staleByPage() const
    {
        // Looks up each page's current index at call time. The flags therefore stay in original
        // page order even after pages have been moved.
        std::vector<bool> stale;
        for (const CSPage* page : pages)
            stale.push_back(icons->isStale(comic->indexOfPage(page)));
        return stale;
    }
    // Reads the picture stored on the page itself rather than asking the icon view, so no drawing
    // is triggered. A page with no stored thumbnail gives a null image.
    QImage pictureOf(const CSPage* page) const { return page->thumbnail() ? page->thumbnail()->image() : QImage(); }

    // Declared before `comic`, so the manager outlives the comic during member destruction.
    CUndoManager undo;
    ComicPtr comic;
    std::unique_ptr<CSPageIconView> icons;
    std::vector<CSPage*> pages;
};

TEST_F(PageThumbnails, ChangesMarkTheirPageOrEveryPage)
{
    const std::vector<bool> none(5, false), all(5, true);
    // Each case holds a description, a change applied to the comic or the original pages, and the
    // expected stale flag for each original page.
    const struct
    {
        const char* what;
        std::function<void(CSComic&, const std::vector<CSPage*>&)> change;
        std::vector<bool> stale;
    } cases[] = {
        {"an element moved on page 2",
         [](CSComic&, const std::vector<CSPage*>& p) { p[1]->children().back()->moveBy(Size{4, 0}); },
         {false, true, false, false, false}},
        {"a picture inside a panel of page 2",
         [](CSComic&, const std::vector<CSPage*>& p) {
             CSElement* panel = p[1]->panels().front();
             // The second page's first panel must hold a child, so that this case moves an element
             // nested inside a panel rather than one directly on the page.
             ASSERT_FALSE(panel->children().empty());
             panel->children().front()->moveBy(Size{0, 3});
         },
         {false, true, false, false, false}},
        {"an element added to page 4",
         [](CSComic&, const std::vector<CSPage*>& p) { p[3]->addChild(new CSCaptionElement(Rect(5, 5, 50, 20))); },
         {false, false, false, true, false}},
        {"an element removed from page 5",
         [](CSComic&, const std::vector<CSPage*>& p) { p[4]->removeChild(p[4]->children().front()); },
         {false, false, false, false, true}},
        {"a stylesheet value", [](CSComic& c, const std::vector<CSPage*>&) {
             c.stylesheet()->setColorForKey(0xFF336699u, QStringLiteral("Page.BackgroundColor"));
         }, all},
        {"a named style", [](CSComic& c, const std::vector<CSPage*>&) {
             CSStylesheet* style = c.stylesheet()->namedStyle(QStringLiteral("Caption"), QStringLiteral("Loud"));
             ASSERT_TRUE(style);
             style->setColorForKey(0xFFAA0000u, QStringLiteral("Caption.FontColor"));
         }, all},
        {"another stylesheet", [](CSComic& c, const std::vector<CSPage*>&) { c.setStylesheet(c.stylesheet()->copy()); },
         all},
        {"the paper's colour", [](CSComic& c, const std::vector<CSPage*>&) { c.setBackgroundColor(0xFFEEDDCCu); }, all},
        {"a margin", [](CSComic& c, const std::vector<CSPage*>&) { c.setLeftMargin(c.leftMargin() + 10); }, all},
        {"the editing grid (not drawn)", [](CSComic& c, const std::vector<CSPage*>&) { c.setShowsGrid(true); }, none},
    };
    // Each case starts from a fully drawn state. `refreshStale` redraws whatever the previous case
    // left stale, and the assertion confirms that nothing is left.
    for (const auto& c : cases) {
        icons->refreshStale();
        ASSERT_EQ(icons->staleCount(), 0) << c.what;
        // One group, as a command makes it: one undo reverts it all.
        undo.beginGroup();
        c.change(*comic, pages);
        undo.endGroup();
        EXPECT_EQ(staleByPage(), c.stale) << c.what;
        // Undo marks the same pages again once they were drawn.
        icons->refreshStale();
        if (undo.canUndo() && c.stale != none) {
            undo.undo();
            EXPECT_EQ(staleByPage(), c.stale) << "undoing " << c.what;
        }
        // Clears the history so that the next case's undo cannot revert an earlier case's change.
        undo.removeAllActions();
    }
}

TEST_F(PageThumbnails, PicturesStayWithTheirPagesThroughPageOperationsAndUndo)
{
    std::vector<QImage> before;
    for (const CSPage* page : pages)
        before.push_back(pictureOf(page));
    // Neighbouring pictures must differ. Otherwise a picture that ended up on the wrong page could
    // still compare equal.
    for (std::size_t i = 1; i < before.size(); ++i)
        ASSERT_NE(before[i], before[i - 1]);

    // Compares the thumbnail at each original page's current index with that page's first picture.
    // Pages no longer in the comic have an index below zero and are skipped.
    const auto expectPictures = [&](const char* step) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const int index = comic->indexOfPage(pages[i]);
            if (index >= 0) {
                EXPECT_EQ(icons->thumbnail(index), before[i]) << step << ": page " << i + 1;
            }
        }
    };

    // The new page has no stored picture. Asking the icon view for it draws exactly once, as the
    // render count shows.
    auto* fresh = new CSPage(comic->contentSize());
    comic->insertPageAtIndex(fresh, 1);
    expectPictures("inserted");
    EXPECT_FALSE(fresh->thumbnail());
    const int drawn = icons->renderCount();
    EXPECT_FALSE(icons->thumbnail(1).isNull());
    EXPECT_EQ(icons->renderCount(), drawn + 1);

    // After the insertion the order is p1, new, p2, p3, p4, p5. Moving index 4 to index 0 gives
    // p4, p1, new, p2, p3, p5. Removing index 2 then drops the new page.
    comic->movePage(4, 0);
    expectPictures("moved");
    comic->removePageAtIndex(2);
    expectPictures("deleted");
    // Each page operation is a separate undo step here. Three undos revert the removal, the move
    // and the insertion, which restores the original order that the loop checks.
    undo.undo();
    undo.undo();
    undo.undo();
    expectPictures("undone");
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(comic->indexOfPage(pages[i]), int(i));

    // Pages drawn at another place carry another page number: those are
    // stale, the first page (no number) is not.
    EXPECT_FALSE(icons->isStale(0));
}

TEST_F(PageThumbnails, AMovedPageIsStaleForItsNumberButKeepsItsPicture)
{
    comic->movePage(3, 1);
    // Now: 1, 4, 2, 3, 5. Pages 4, 2 and 3 stand at new places.
    EXPECT_EQ(staleByPage(), (std::vector<bool>{false, true, true, true, false}));
    // Page 4 now stands at index 1. After the refresh, its picture there must equal a fresh render
    // of index 1, drawn for its new place.
    icons->refreshStale();
    PageRenderer renderer(*comic);
    EXPECT_EQ(icons->thumbnail(1), renderer.renderThumbnail(1)->image());
}

TEST_F(PageThumbnails, TheTickDrawsTheCurrentPageThenVisibleStalePagesAndNothingWhileDragging)
{
    // Records every `thumbnailChanged` emission. The first argument of each call is the page index
    // whose picture was drawn.
    QSignalSpy changed(icons.get(), &CSPageIconView::thumbnailChanged);
    const int drawn = icons->renderCount();
    EXPECT_FALSE(icons->refreshTick(4, 0, 2, false));
    EXPECT_EQ(icons->renderCount(), drawn) << "nothing stale, nothing drawn";

    comic->setBackgroundColor(0xFF102030u);
    ASSERT_EQ(icons->staleCount(), 5);
    // After the background change all five pages are stale. With the dragging flag set, the tick
    // draws nothing, emits nothing and returns false.
    EXPECT_FALSE(icons->refreshTick(4, 0, 2, true));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(icons->staleCount(), 5);

    // Traced: the tick draws page 4 first, then the stale pages from 1 to 2, giving the signal
    // order 4, 1, 2. Only indices 0 and 3 are left stale.
    EXPECT_TRUE(icons->refreshTick(4, 1, 2, false));
    std::vector<int> order;
    for (const QList<QVariant>& call : changed)
        order.push_back(call.at(0).toInt());
    EXPECT_EQ(order, (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(staleByPage(), (std::vector<bool>{true, false, false, true, false}));

    // The current page among the visible ones is drawn once; indices past
    // the end and an empty pane are harmless.
    changed.clear();
    // Index 3 is drawn first and not again within the range 0 to 99. Indices 1, 2 and 4 are
    // already fresh, and indices past the last page add nothing, so the order is 3, 0.
    EXPECT_TRUE(icons->refreshTick(3, 0, 99, false));
    order.clear();
    for (const QList<QVariant>& call : changed)
        order.push_back(call.at(0).toInt());
    EXPECT_EQ(order, (std::vector<int>{3, 0}));
    // Every page is fresh by this point, so this tick with all indices at -1 returns false.
    EXPECT_FALSE(icons->refreshTick(-1, -1, -1, false));
}

TEST_F(PageThumbnails, TheRefresherAsksTheViewAtEachTick)
{
    ThumbnailRefresher::Situation situation{2, 0, 1, false};
    // The lambda captures `situation` by reference, so changes made between ticks are seen by the
    // next tick.
    ThumbnailRefresher refresher(*icons, [&situation] { return situation; });
    EXPECT_EQ(refresher.interval(), 5000);
    refresher.start();
    EXPECT_TRUE(refresher.isActive());
    comic->setBackgroundColor(0xFF102030u);
    situation.dragging = true;
    EXPECT_FALSE(refresher.tick());
    situation.dragging = false;
    // With current page 2 and visible range 0 to 1, the tick draws indices 2, 0 and 1. Pages 4 and
    // 5 stay stale.
    EXPECT_TRUE(refresher.tick());
    EXPECT_EQ(staleByPage(), (std::vector<bool>{false, false, false, true, true}));
    refresher.stop();
    EXPECT_FALSE(refresher.isActive());
}

TEST_F(PageThumbnails, PicturesEqualTheRenderersThumbnails)
{
    PageRenderer renderer(*comic);
    for (int index = 0; index < comic->pageCount(); ++index) {
        const RefPtr<PAImage> expected = renderer.renderThumbnail(index);
        ASSERT_TRUE(expected);
        EXPECT_EQ(icons->thumbnail(index), expected->image()) << index;
    }
    // Indices outside the page range give a null image, and past-the-end pages are reported as not
    // stale.
    EXPECT_TRUE(icons->thumbnail(-1).isNull());
    EXPECT_TRUE(icons->thumbnail(5).isNull());
    EXPECT_FALSE(icons->isStale(5));
}

TEST_F(PageThumbnails, APageFormatChangeRedrawsEveryPageAtTheNewSize)
{
    // Turning the page to landscape marks every page stale. The rebuild then redraws all five.
    comic->setPortrait(false);
    EXPECT_EQ(icons->staleCount(), 5);
    icons->rebuild();
    EXPECT_EQ(icons->staleCount(), 0);
    const Size paper = comic->orientedSize();
    for (int index = 0; index < comic->pageCount(); ++index) {
        // Each thumbnail is the oriented paper size divided by 7 and truncated. For example, a
        // width of 792 gives int(113.14) = 113.
        EXPECT_EQ(icons->thumbnail(index).width(), int(paper.width / 7)) << index;
        EXPECT_EQ(icons->thumbnail(index).height(), int(paper.height / 7)) << index;
    }
}

// No undo manager is given. A picture already stored on a page counts as fresh and is returned
// unchanged without drawing. A page without one is stale until it is asked for, is then drawn
// once, and becomes fresh.
TEST(PageThumbnailsOfADocument, StoredPicturesAreKeptAndMissingOnesDrawnWhenAskedFor)
{
    ComicPtr comic(SampleComic::build(imagesFolder()));
    // A plain magenta fill of 87 by 113, which no rendered page would match.
    QImage stored(87, 113, QImage::Format_ARGB32_Premultiplied);
    stored.fill(Qt::magenta);
    comic->pageAt(0)->setThumbnail(RefPtr<PAImage>(new PAImage(stored)).get());
    CSPageIconView icons(*comic, nullptr);
    EXPECT_FALSE(icons.isStale(0));
    EXPECT_TRUE(icons.isStale(1));
    EXPECT_EQ(icons.thumbnail(0), stored);
    EXPECT_EQ(icons.renderCount(), 0);
    EXPECT_FALSE(icons.thumbnail(2).isNull());
    EXPECT_EQ(icons.renderCount(), 1);
    EXPECT_FALSE(icons.isStale(2));
}

// A refresh between two repaints of the page view, and between two exports
// of a page, changes neither, and the comic's output resolution is what it
// was.
TEST(PageThumbnailsBeside, APageViewAndAnExportDrawTheSameAfterARefresh)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ComicPtr comic(SampleComic::build(imagesFolder()));
    CSPageView view;
    RecordingPageViewDelegate delegate(*comic, view);
    delegate.currentPage = 1;
    view.resize(700, 900);
    view.setDelegate(&delegate);
    view.setPage(comic->pageAt(1));
    view.show();
    // The view must be exposed before grabbing, so that the first grab shows painted content.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    CSPageIconView icons(*comic, &delegate.undo());

    // Runs with output resolution 0 and 300. The export uses the set resolution, or 150 when it is
    // 0.
    for (const std::int32_t found : {0, 300}) {
        comic->setOutputDPI(found);
        PageRenderer exporter(*comic);
        const QImage shownBefore = view.viewport()->grab().toImage();
        const RefPtr<PAImage> exportedBefore = exporter.renderPage(1, 150.0f, true, found ? found : 150);
        ASSERT_TRUE(exportedBefore);
        // Sets the resolution again before the refresh, so the checks after `rebuild` measure only
        // what the refresh does.
        comic->setOutputDPI(found);

        icons.rebuild();
        EXPECT_EQ(comic->stylesheet()->outputDPI(), found) << "left at the thumbnail's resolution";
        // Schedules a repaint and processes events, so the next grab reflects any change the
        // refresh caused.
        view.viewport()->update();
        QCoreApplication::processEvents();
        EXPECT_EQ(view.viewport()->grab().toImage(), shownBefore) << found;
        const RefPtr<PAImage> exportedAfter = exporter.renderPage(1, 150.0f, true, found ? found : 150);
        ASSERT_TRUE(exportedAfter);
        EXPECT_EQ(exportedAfter->image(), exportedBefore->image()) << found;
        EXPECT_EQ(comic->stylesheet()->outputDPI(), found);
    }
}

// A pane of a 1,000-page comic asks only for the pictures of the cells in view.
class CountingPages : public GSIBProxy
{
public:
    // Forwards to the icon view and records every index whose picture the pane asks for.
    explicit CountingPages(CSPageIconView& icons) : m_icons(icons) {}
    int itemCount(const GSImageBrowser&) override { return m_icons.pageCount(); }
    QImage itemPicture(const GSImageBrowser&, int index) override
    {
        asked.insert(index);
        return m_icons.thumbnail(index);
    }
    QString itemLabel(const GSImageBrowser&, int index) override { return QStringLiteral("Page %1").arg(index + 1); }
    std::set<int> asked;

private:
    CSPageIconView& m_icons;
};

TEST(PageThumbnailsInAPane, OnlyTheCellsInViewAreDrawn)
{
    // A thousand blank pages in a pane 83 wide and 600 high, so only a small run of cells can be
    // in view.
    ComicPtr comic(new CSComic(Size{612, 792}));
    for (int index = 0; index < 1000; ++index)
        comic->addPage(new CSPage(comic->contentSize()));
    CSPageIconView icons(*comic, nullptr);
    CountingPages proxy(icons);
    GSImageBrowser pane;
    pane.resize(83, 600);
    pane.setProxy(&proxy);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.select(500);
    // Clears the recorded indices after selecting page 500, so that only the paint triggered by
    // the grab below is counted.
    proxy.asked.clear();
    const int drawnBefore = icons.renderCount();
    const QImage shot = pane.viewport()->grab().toImage();
    const auto [first, last] = pane.visibleItems();
    ASSERT_GE(first, 0);
    EXPECT_LE(first, 500);
    EXPECT_GE(last, 500);
    EXPECT_LT(last - first, 20);
    ASSERT_FALSE(proxy.asked.empty());
    EXPECT_GE(*proxy.asked.begin(), first);
    EXPECT_LE(*proxy.asked.rbegin(), last);
    // The number of pictures drawn equals the number of visible cells. Each cell in view is drawn
    // once, and none outside it is drawn.
    EXPECT_EQ(icons.renderCount() - drawnBefore, last - first + 1);
}

// The pane as a user sees it, written to screenshots/mainview/page-pane.png:
// each cell shows the renderer's picture of its page, scaled into the cell.
TEST(PageThumbnailsInAPane, CellsShowTheRenderersPictures)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ComicPtr comic(SampleComic::build(imagesFolder()));
    CSPageIconView icons(*comic, nullptr);
    CountingPages proxy(icons);
    GSImageBrowser pane;
    pane.resize(120, 3 * 110);
    pane.setProxy(&proxy);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.select(1);
    const QImage shot = pane.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots/mainview");
    QDir().mkpath(folder);
    shot.save(folder + QStringLiteral("/page-pane.png"));

    PageRenderer renderer(*comic);
    for (int index = 0; index < comic->pageCount(); ++index) {
        const QImage picture = renderer.renderThumbnail(index)->image();
        // Each page's cell is located at the current scroll position. The renderer's picture is
        // fitted into the cell's picture area to get the rectangle it should occupy.
        const QRect cell = pane.layout().cellRect(index, pane.scrollPosition());
        const QRect target = ImageBrowserLayout::fitPicture(picture.size(), ImageBrowserLayout::pictureArea(cell));
        ASSERT_TRUE(shot.rect().contains(target)) << index;
        // The renderer's picture is painted with smooth scaling over a copy of the shot. Only the
        // target rectangle is compared, so the surrounding pixels and any transparency in the
        // picture are judged against the same background.
        QImage expected = shot.copy();
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
        painter.end();
        EXPECT_EQ(shot.copy(target), expected.copy(target)) << index;
    }
}

} // namespace
