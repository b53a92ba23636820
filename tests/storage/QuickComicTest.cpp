// The quick comic: planning with a scripted random source, the exact-count
// replacement, refusals, and building pages from picture files.

#include "CSCell.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "NSArray.h"
#include "NSDictionary.h"
#include "PAImage.h"
#include "QuickComic.h"
#include "TemplateLibrary.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Hands out the numbers it was given, then zeros.
class ScriptedRandom : public QuickComicRandom
{
public:
    explicit ScriptedRandom(std::deque<int> numbers) : m_numbers(std::move(numbers)) {}
    // Each call appends its bound to bounds, so a test can check how many draws the planner made
    // and over how many choices. The scripted number is reduced modulo the bound: a script value
    // of 1 with bound 3 gives 1, and 5 with bound 3 gives 2. Once the script runs out it returns
    // 0, which is the first choice.
    int nextBelow(int bound) override
    {
        bounds.push_back(bound);
        if (m_numbers.empty())
            return 0;
        const int next = m_numbers.front();
        m_numbers.pop_front();
        return next % bound;
    }
    // The bounds of every call, in call order.
    std::vector<int> bounds;

private:
    std::deque<int> m_numbers;
};

// A template of panels side by side, tagged as given (1, 2, ... by default).
RefPtr<NSDictionary> templateOf(int panels, std::vector<int> tags = {})
{
    // The dictionary holds a "Cells" array. Each cell has a "Frame" string in {{x, y}, {width,
    // height}} form and an integer "Tag".
    RefPtr<NSDictionary> dictionary(new NSDictionary);
    auto* cells = new NSArray;
    for (int i = 0; i < panels; ++i) {
        auto* cell = new NSDictionary;
        // Panels split a width of 1000 evenly. With 3 panels each is 333.33 wide, at x = 0, 333.33
        // and 666.67, and all are 1000 high.
        const float width = 1000.0f / float(panels);
        cell->setStringForKey(QStringLiteral("{{%1, 0}, {%2, 1000}}").arg(double(i * width)).arg(double(width)),
                              QStringLiteral("Frame"));
        // A non-empty tags vector needs at least one entry per panel, because it is indexed by
        // panel position.
        cell->setIntForKey(tags.empty() ? i + 1 : tags[std::size_t(i)], QStringLiteral("Tag"));
        cells->addObject(NSObject(cell));
    }
    dictionary->setArrayForKey(cells, QStringLiteral("Cells"));
    return dictionary;
}

// The panel count goes both into the template's cells and into the panels field, so the two always
// agree here.
QuickComicTemplate choice(const char* name, int panels)
{
    return QuickComicTemplate{QString::fromLatin1(name), templateOf(panels), panels};
}

// Reduces a plan to its pages' panel counts in page order, so a whole plan can be compared in one
// expectation.
std::vector<int> panelsOf(const QuickComicPlan& plan)
{
    std::vector<int> counts;
    for (const QuickComicTemplate& page : plan.pages)
        counts.push_back(page.panels);
    return counts;
}

TEST(QuickComicPlanning, SevenPicturesCoverThenFoursThenTheTwoPanelReplacement)
{
    const QuickComicTemplate cover = choice("Cover", 1);
    const std::vector<QuickComicTemplate> group = {choice("Four A", 4), choice("Four B", 4), choice("Two", 2)};
    // The second draw picks a four-panel template for the last two pictures.
    ScriptedRandom random({1, 0});
    // Trace: the cover takes picture 1, leaving 6. The first draw gives 1 % 3 = 1, which is Four
    // B, leaving 2. The second draw gives 0, which is Four A, but exactly two pictures remain and
    // a two-panel template exists, so Two takes its place.
    const QuickComicPlan plan = QuickComic::plan(&cover, group, 7, random);
    ASSERT_TRUE(plan.isValid());
    EXPECT_EQ(panelsOf(plan), (std::vector<int>{1, 4, 2}));
    EXPECT_EQ(plan.pages[1].name, QStringLiteral("Four B"));
    EXPECT_EQ(plan.pages[2].name, QStringLiteral("Two"));
    // There are two draws, each over all three group templates, and none for the cover.
    EXPECT_EQ(random.bounds, (std::vector<int>{3, 3}));

    // Without a two-panel template the four stays.
    const std::vector<QuickComicTemplate> fours = {choice("Four A", 4), choice("Four B", 4)};
    ScriptedRandom again({0, 1});
    // The script {0, 1} picks Four A and then Four B (1 % 2). Nothing replaces the last four, so 9
    // slots hold 7 pictures.
    EXPECT_EQ(panelsOf(QuickComic::plan(&cover, fours, 7, again)), (std::vector<int>{1, 4, 4}));
}

TEST(QuickComicPlanning, AnEmptyFolderStillMakesTheCover)
{
    const QuickComicTemplate cover = choice("Cover", 1);
    ScriptedRandom random({});
    // With zero pictures only the cover is planned and no draw is made at all.
    const QuickComicPlan plan = QuickComic::plan(&cover, {choice("Four", 4)}, 0, random);
    ASSERT_TRUE(plan.isValid());
    EXPECT_EQ(panelsOf(plan), (std::vector<int>{1}));
    EXPECT_TRUE(random.bounds.empty());
}

TEST(QuickComicPlanning, TemplatesWithoutPanelsAreNeverChosen)
{
    ScriptedRandom random({0, 0, 0});
    // There is no cover and 5 pictures. Every bound is 1, so the zero-panel template is not among
    // the draw's choices. Two three-panel pages give 6 slots, which is enough for 5 pictures.
    const QuickComicPlan plan = QuickComic::plan(nullptr, {choice("Empty", 0), choice("Three", 3)}, 5, random);
    ASSERT_TRUE(plan.isValid());
    EXPECT_EQ(panelsOf(plan), (std::vector<int>{3, 3}));
    for (int bound : random.bounds)
        EXPECT_EQ(bound, 1);
}

TEST(QuickComicPlanning, AGroupWithNothingToFillIsReported)
{
    ScriptedRandom random({});
    // With no templates at all the plan is invalid and has no pages.
    const QuickComicPlan empty = QuickComic::plan(nullptr, {}, 3, random);
    EXPECT_FALSE(empty.isValid());
    EXPECT_TRUE(empty.pages.empty());
    // Templates that all have zero panels count as no templates.
    const QuickComicPlan blank = QuickComic::plan(nullptr, {choice("Empty", 0), choice("Blank", 0)}, 3, random);
    EXPECT_FALSE(blank.isValid());
    // A cover without panels and nothing else: still nothing to put pictures in.
    const QuickComicTemplate bareCover = choice("Cover", 0);
    // A cover with zero panels and an empty group is invalid even for a single picture.
    EXPECT_FALSE(QuickComic::plan(&bareCover, {}, 1, random).isValid());
}

TEST(QuickComicPlanning, TheSeededSourceRepeatsAndStaysInRange)
{
    // Two sources with the same seed must give the same sequence. The bound cycles through 1..7,
    // so the range check covers small bounds, including 1, where the only allowed value is 0.
    SeededQuickComicRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        const int bound = 1 + i % 7;
        const int value = a.nextBelow(bound);
        EXPECT_EQ(value, b.nextBelow(bound));
        EXPECT_GE(value, 0);
        EXPECT_LT(value, bound);
    }
    // The Mersenne Twister's output is fixed by the standard: the first
    // number of seed 5489 is 3499211612, so the first draw below 10 is 2.
    SeededQuickComicRandom standard(5489);
    EXPECT_EQ(standard.nextBelow(10), 2);
}

// --- Building ------------------------------------------------------------------

class QuickComicBuilding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Five PNGs of sizes 40x30 up to 80x30 go into a fresh folder, so each picture has its own
        // shape.
        folder = TestEnvironment::makeTempFolder(QStringLiteral("pictures"));
        for (int i = 0; i < 5; ++i) {
            QImage image(40 + 10 * i, 30, QImage::Format_RGB32);
            image.fill(QColor(40 * i, 100, 200));
            ASSERT_TRUE(image.save(folder + QStringLiteral("/p%1.png").arg(i)));
        }
        // p2.png is overwritten with text after it is saved. It keeps its picture name but cannot
        // be decoded, so it is listed yet cannot be placed.
        QFile broken(folder + QStringLiteral("/p2.png"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a picture");
        // An empty text file, which picturesInFolder must skip.
        QFile notes(folder + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        // A new comic for each test, released in TearDown through CSComic::destroy.
        comic = new CSComic(Size{600, 400});
    }
    void TearDown() override { CSComic::destroy(comic); }

    QString folder;
    CSComic* comic = nullptr;
};

class CountingProgress : public QuickComicProgress
{
public:
    // cancelAfter of -1 never cancels. Otherwise isCancelled turns true once advance has been
    // called more than cancelAfter times: with 1 it is true after the second advance.
    explicit CountingProgress(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    void setRange(int steps) override { range = steps; }
    void advance() override { ++advanced; }
    bool isCancelled() const override { return m_cancelAfter >= 0 && advanced > m_cancelAfter; }
    // Collects the paths that fillComic could not place, in the order they were reported.
    void pictureNotPlaced(const QString& path) override { notPlaced << path; }
    int range = -1;
    int advanced = 0;
    QStringList notPlaced;

private:
    int m_cancelAfter;
};

std::vector<CSImageElement*> picturesIn(const CSCell* panel)
{
    std::vector<CSImageElement*> found;
    // Only direct children that are CSImageElement count; other children are skipped.
    for (CSElement* child : panel->children()) {
        if (auto* image = dynamic_cast<CSImageElement*>(child))
            found.push_back(image);
    }
    return found;
}

TEST_F(QuickComicBuilding, PicturesGoIntoPanelsByOrderNumberClippedAndIntoTheTable)
{
    const QStringList pictures = QuickComic::picturesInFolder(folder);
    // p0..p4 are all listed, including the undecodable p2, and notes.txt is not.
    ASSERT_EQ(pictures.size(), 5) << "the text file is not a picture";
    QuickComicPlan plan;
    // Order numbers right to left on the first page.
    plan.pages = {{QStringLiteral("Three"), templateOf(3, {3, 2, 1}), 3}, {QStringLiteral("Three"), templateOf(3), 3}};
    CountingProgress progress;
    // Each page gets its thumbnail once it is in the comic.
    std::vector<int> thumbnailed;
    const auto makeThumbnail = [&](CSComic& of, int index) {
        EXPECT_EQ(&of, comic);
        // The index is always the newest page, so the callback runs right after each page is
        // added, not at the end.
        EXPECT_EQ(index, of.pageCount() - 1);
        thumbnailed.push_back(index);
    };
    ASSERT_TRUE(QuickComic::fillComic(*comic, plan, pictures, &progress, makeThumbnail));
    // The range and the advance count both equal the number of planned pages.
    EXPECT_EQ(progress.range, 2);
    EXPECT_EQ(progress.advanced, 2);
    EXPECT_EQ(progress.notPlaced, QStringList{pictures[2]});
    EXPECT_EQ(thumbnailed, (std::vector<int>{0, 1}));
    ASSERT_EQ(comic->pageCount(), 2);

    // panelsIn lists the panels in template order, from left to right. So first[2] is the
    // rightmost panel, which carries order number 1.
    const std::vector<CSCell*> first = CSCell::panelsIn(comic->pageAt(0)->children());
    // p0 into the panel numbered 1 (the right one), p1 into 2, p2 is broken:
    // panel 3 (the left one) stays empty.
    ASSERT_EQ(picturesIn(first[2]).size(), 1u);
    EXPECT_EQ(picturesIn(first[2])[0]->picture()->sourcePath(), pictures[0]);
    ASSERT_EQ(picturesIn(first[1]).size(), 1u);
    EXPECT_EQ(picturesIn(first[1])[0]->picture()->sourcePath(), pictures[1]);
    EXPECT_TRUE(picturesIn(first[0]).empty());

    const std::vector<CSCell*> second = CSCell::panelsIn(comic->pageAt(1)->children());
    // p3 and p4 go into panels 1 and 2 of the second page. Four usable pictures over six panels
    // leave its third panel empty.
    EXPECT_EQ(picturesIn(second[0])[0]->picture()->sourcePath(), pictures[3]);
    EXPECT_EQ(picturesIn(second[1])[0]->picture()->sourcePath(), pictures[4]);
    EXPECT_TRUE(picturesIn(second[2]).empty());

    // Named after their files, which are the same on every run.
    QStringList names;
    // The broken p2 is never decoded, so it never enters the comic's picture table.
    for (const auto& [name, picture] : comic->pictures()) {
        names << name;
        EXPECT_EQ(name, picture->cacheName());
        EXPECT_FALSE(picture->isLoaded()) << "decoded pixels are released once placed";
    }
    EXPECT_EQ(names, (QStringList{"p0.png", "p1.png", "p3.png", "p4.png"}));
    for (CSCell* panel : second) {
        for (CSImageElement* image : picturesIn(panel)) {
            // Each placed picture is clipped by the panel that holds it.
            EXPECT_EQ(image->clipSource(), panel);
            // The picture covers its panel at its own shape.
            EXPECT_LE(image->frame().minX(), panel->frame().minX() + 1e-3f);
            EXPECT_GE(image->frame().maxX(), panel->frame().maxX() - 1e-3f);
            EXPECT_LE(image->frame().minY(), panel->frame().minY() + 1e-3f);
            EXPECT_GE(image->frame().maxY(), panel->frame().maxY() - 1e-3f);
        }
    }
}

TEST_F(QuickComicBuilding, APictureNameTakenInTheComicIsMadeUnique)
{
    RefPtr<PAImage> earlier(new PAImage(QImage(4, 4, QImage::Format_RGB32)));
    earlier->setCacheName(QStringLiteral("p0.png"));
    // A picture already named p0.png sits in the comic before filling starts.
    ASSERT_TRUE(comic->addPicture(earlier.get()));
    QuickComicPlan plan;
    plan.pages = {{QStringLiteral("One"), templateOf(1), 1}};
    ASSERT_TRUE(QuickComic::fillComic(*comic, plan, QuickComic::picturesInFolder(folder)));
    const std::vector<CSImageElement*> placed = picturesIn(CSCell::panelsIn(comic->pageAt(0)->children())[0]);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->picture()->sourcePath(), QuickComic::picturesInFolder(folder)[0]);
    // The new p0.png gets "~1" before its extension, and the earlier picture keeps the plain name.
    EXPECT_EQ(placed[0]->pictureName(), QStringLiteral("p0~1.png"));
    EXPECT_EQ(comic->pictureNamed(QStringLiteral("p0.png")), earlier.get());
}

TEST_F(QuickComicBuilding, TwoPanelsOfOneNumberNeverShareAPicture)
{
    QuickComicPlan plan;
    // Both panels carry order number 1.
    plan.pages = {{QStringLiteral("Same"), templateOf(2, {1, 1}), 2}};
    const QStringList pictures = QuickComic::picturesInFolder(folder);
    ASSERT_TRUE(QuickComic::fillComic(*comic, plan, pictures));
    for (CSCell* panel : CSCell::panelsIn(comic->pageAt(0)->children()))
        EXPECT_EQ(picturesIn(panel).size(), 1u);
}

TEST_F(QuickComicBuilding, ACancelStopsBeforeTheNextPage)
{
    QuickComicPlan plan;
    plan.pages = {{QStringLiteral("One"), templateOf(1), 1}, {QStringLiteral("One"), templateOf(1), 1},
                  {QStringLiteral("One"), templateOf(1), 1}};
    // The progress cancels once more than one page has advanced. fillComic then returns false, and
    // one of the three pages is in the comic.
    CountingProgress progress(1);
    EXPECT_FALSE(QuickComic::fillComic(*comic, plan, QuickComic::picturesInFolder(folder), &progress));
    EXPECT_EQ(comic->pageCount(), 1);
}

TEST_F(QuickComicBuilding, AShippedGroupPlansAndBuildsTheWholeFolder)
{
    // The built-in templates, with an empty second folder argument.
    const TemplateLibrary library(TemplateLibrary::builtInTemplateFolder(), QString());
    const QList<TemplateGroup> groups = library.templateGroups();
    ASSERT_FALSE(groups.isEmpty());
    const QStringList pictures = QuickComic::picturesInFolder(folder);
    for (const TemplateGroup& group : groups) {
        // Each group is planned with a fresh seed of 7, so every run of this test draws the same
        // plan.
        SeededQuickComicRandom random(7);
        const QuickComicPlan plan = QuickComic::planGroup(group, int(pictures.size()), random);
        ASSERT_TRUE(plan.isValid()) << group.name.toStdString();
        EXPECT_EQ(plan.pages.front().name, QStringLiteral("Cover"));
        // Every plan's capacity covers all 5 listed pictures, the broken one included.
        EXPECT_GE(plan.pictureCapacity(), pictures.size());
    }
    SeededQuickComicRandom random(7);
    const QuickComicPlan plan = QuickComic::planGroup(groups.front(), int(pictures.size()), random);
    ASSERT_TRUE(QuickComic::fillComic(*comic, plan, pictures));
    EXPECT_EQ(comic->pageCount(), int(plan.pages.size()));
    // Four pictures, because p2 cannot be decoded.
    EXPECT_EQ(comic->pictures().size(), 4u);
}

TEST(QuickComicFolders, AnEmptyOrMissingFolderHasNoPictures)
{
    // An existing empty folder and a path that does not exist both yield an empty list.
    EXPECT_TRUE(QuickComic::picturesInFolder(TestEnvironment::makeTempFolder(QStringLiteral("none"))).isEmpty());
    EXPECT_TRUE(QuickComic::picturesInFolder(QStringLiteral("/nonexistent/folder")).isEmpty());
}

} // namespace
