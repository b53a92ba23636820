// Grid pages, page types and the page format change.

#include "CSCell.h"
#include "CSComic.h"
#include "CSPage.h"
#include "CUndoManager.h"
#include "GridPage.h"
#include "LocalePaper.h"
#include "NSDictionary.h"
#include "PageFormatChange.h"
#include "PageTypes.h"
#include "PreferenceDefaults.h"
#include "PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Pages here own their child elements, so they are released through CSElement::destroyTree rather
// than plain delete; PagePtr does this whenever a test returns, including on a failed ASSERT.
struct PageDeleter
{
    void operator()(CSPage* page) const { CSElement::destroyTree(page); }
};
using PagePtr = std::unique_ptr<CSPage, PageDeleter>;

// With 3 rows, 2 columns and gutter 15, a gutter sits before, between and after the panels on each
// axis. Width: (515 - 3 × 15) / 2 = 235. Height: (760 - 4 × 15) / 3 = 233.333.
TEST(GridPageLayout, ThreeByTwoWithGutter15On515x760)
{
    PagePtr page(GridPage::gridPage(Size{515, 760}, 3, 2, 15));
    ASSERT_TRUE(page);
    const std::vector<CSElement*> panels = page->panels();
    ASSERT_EQ(panels.size(), 6u);
    for (const CSElement* panel : panels) {
        EXPECT_NEAR(panel->frame().width(), 235.0f, 1e-3f);
        EXPECT_NEAR(panel->frame().height(), 233.333f, 1e-3f);
        EXPECT_FALSE(panel->isLocked());
    }
    // A 15-unit border on every side, row by row.
    EXPECT_EQ(panels[0]->frame().origin, (Point{15, 15}));
    // Panels run row by row, so panel 1 is the second column of the first row: 15 + 235 + 15 =
    // 265, at the same y.
    EXPECT_NEAR(panels[1]->frame().x(), 265.0f, 1e-3f);
    EXPECT_EQ(panels[1]->frame().y(), 15.0f);
    // The last panel ends one gutter short of the page: 515 - 15 = 500 and 760 - 15 = 745.
    EXPECT_NEAR(panels[5]->frame().maxX(), 500.0f, 1e-3f);
    EXPECT_NEAR(panels[5]->frame().maxY(), 745.0f, 1e-3f);
}

// One refused input to gridPage: a label printed on failure and the four arguments passed
// unchanged.
struct Refusal
{
    const char* name;
    Size content;
    int rows;
    int columns;
    float gutter;
};

TEST(GridPageLayout, ValuesThatWouldDivideBadlyAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last two kinds of case leave a negative panel size. A gutter of 200 across three gaps is
    // 600 > 515. 100000 rows need 100001 gutters of 15, far more than 760.
    const Refusal cases[] = {
        {"zero width", {0, 760}, 3, 2, 15},       {"negative height", {515, -1}, 3, 2, 15},
        {"nan size", {nan, 760}, 3, 2, 15},       {"no rows", {515, 760}, 0, 2, 15},
        {"negative columns", {515, 760}, 3, -2, 15}, {"too many rows", {515, 760}, 100000, 2, 15},
        {"negative gutter", {515, 760}, 3, 2, -1}, {"nan gutter", {515, 760}, 3, 2, nan},
        {"infinite gutter", {515, 760}, 3, 2, inf}, {"gutters fill the page", {515, 760}, 3, 2, 200},
    };
    for (const Refusal& c : cases) {
        // A fresh string for each case, so each refusal must fill in its own reason.
        QString why;
        PagePtr page(GridPage::gridPage(c.content, c.rows, c.columns, c.gutter, &why));
        EXPECT_FALSE(page) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
    // Pre-filled, so the check below shows that a success clears the reason rather than leaving an
    // earlier one in place.
    QString why = QStringLiteral("stale");
    PagePtr page(GridPage::gridPage(Size{100, 100}, 1, 1, 0, &why));
    ASSERT_TRUE(page);
    EXPECT_TRUE(why.isEmpty());
    // With gutter 0 and one cell, the only panel covers the whole content area.
    EXPECT_EQ(page->panels().front()->frame(), Rect(0, 0, 100, 100));
}

// --- Page types ------------------------------------------------------------

TEST(ShippedPageTypes, EveryTypeHasASizeAndTheNamedFallbacksExist)
{
    // Default-constructed, so it reads the shipped page-type list.
    const PageTypes pageTypes;
    ASSERT_GE(pageTypes.types().size(), 13);
    for (const RefPtr<NSDictionary>& type : pageTypes.types()) {
        const Size size = PageTypes::sizeOf(*type);
        EXPECT_GT(size.width, 0.0f) << type->stringForKey(QStringLiteral("Name")).toStdString();
        EXPECT_GT(size.height, 0.0f);
        for (const char* margin : {"TopMargin", "LeftMargin", "RightMargin", "BottomMargin"}) {
            const float value = type->floatForKey(QString::fromLatin1(margin));
            EXPECT_GE(value, 0.0f);
            // A margin of this size on both opposite sides must still leave room on the shorter
            // side of the paper.
            EXPECT_LT(2 * value, std::min(size.width, size.height));
        }
    }
    // Exact sizes for a few well-known papers, so that a changed entry in the shipped file is
    // caught.
    const struct { const char* name; Size size; } pinned[] = {
        {"US Letter", {612, 792}}, {"A4", {595, 842}}, {"A3", {842, 1191}}, {"US Legal", {612, 1008}}};
    for (const auto& p : pinned) {
        NSDictionary* type = pageTypes.typeNamed(QString::fromLatin1(p.name));
        ASSERT_NE(type, nullptr) << p.name;
        EXPECT_EQ(PageTypes::sizeOf(*type), p.size) << p.name;
    }
    EXPECT_EQ(pageTypes.names().front(), QStringLiteral("US Letter"));
    // typeNamedOrA4 falls back to the A4 entry when the name is unknown.
    EXPECT_EQ(pageTypes.typeNamedOrA4(QStringLiteral("No such paper"))->stringForKey(QStringLiteral("Name")),
              QStringLiteral("A4"));
}

TEST(ShippedPageTypes, EachLocalePaperFindsItsType)
{
    // The shipped file is read raw here, because pageFormatForPaper takes the property list
    // itself, not a PageTypes.
    RefPtr<NSDictionary> file(PropertyList::propertyListFromFile(PageTypes::pageTypesFile()));
    ASSERT_TRUE(file);
    const struct { int code; const char* name; } expected[] = {
        {1, "US Letter"}, {5, "US Legal"}, {8, "A3"}, {9, "A4"}, {0, "Web Comic 400 x 600"}};
    for (const auto& e : expected) {
        // Each locale paper code's size must map back to the name of a shipped entry.
        EXPECT_EQ(PreferenceDefaults::pageFormatForPaper(LocalePaper::sizeForCode(e.code), file.get()),
                  QString::fromLatin1(e.name))
            << e.code;
    }
    // The type a first run starts with must exist in the shipped list.
    EXPECT_TRUE(PageTypes().typeNamed(PageTypes::firstRunPageType()));
}

TEST(PageTypeList, EntriesWithoutANameAreLeftOut)
{
    // Three entries: one with an empty name, one that is not a dictionary at all, and one real
    // type.
    RefPtr<NSDictionary> file(PropertyList::propertyListFromText(
        "<plist><dict><key>Page Types</key><array>"
        "<dict><key>Name</key><string></string><key>Size</key><string>{1, 1}</string></dict>"
        "<string>not a type</string>"
        "<dict><key>Name</key><string>Kept</string><key>Size</key><string>{10, 20}</string></dict>"
        "</array></dict></plist>"));
    const PageTypes pageTypes(file.get());
    // Only the named dictionary survives; the other two are left out silently.
    EXPECT_EQ(pageTypes.names(), QStringList{QStringLiteral("Kept")});
    // With no A4 in the list, the fallback is an entry that does exist, here the only one.
    EXPECT_EQ(pageTypes.typeNamedOrA4(QStringLiteral("A4"))->stringForKey(QStringLiteral("Name")),
              QStringLiteral("Kept"));
    // A null file gives an empty list, so even the fallback has nothing to return.
    EXPECT_EQ(PageTypes(nullptr).typeNamedOrA4(QStringLiteral("A4")), nullptr);
}

// --- Page format change -------------------------------------------------------

struct FormatScene
{
    CUndoManager undo;
    CSComic* comic = new CSComic(Size{612, 792});

    FormatScene()
    {
        comic->setPageName(QStringLiteral("US Letter"));
        comic->addPage(new CSPage);
        comic->setUndoManager(&undo);
    }
    // Comics are released through CSComic::destroy, not delete.
    ~FormatScene() { CSComic::destroy(comic); }
};

TEST(PageFormat, ANamedTypeThenTheFieldsAreApplied)
{
    FormatScene scene;
    // fromComic seeds every field from the comic's current format, so only the fields set below
    // differ.
    PageFormatChange change = PageFormatChange::fromComic(*scene.comic);
    change.pageType = PageTypes().typeNamed(QStringLiteral("A4"));
    ASSERT_TRUE(change.pageType);
    change.portrait = false;
    change.leftMargin = 10;
    change.rightMargin = 20;
    change.topMargin = 30;
    change.bottomMargin = 40;
    change.backgroundColor = 0xFF102030u;
    ASSERT_TRUE(change.applyTo(*scene.comic));
    EXPECT_EQ(scene.comic->pageName(), QStringLiteral("A4"));
    // A4 is 595 × 842; landscape puts the longer side across.
    EXPECT_EQ(scene.comic->orientedSize(), (Size{842, 595}));
    // Content is the oriented size minus the margins: 842 - 10 - 20 = 812 and 595 - 30 - 40 = 525.
    // Existing pages take the new content size.
    EXPECT_EQ(scene.comic->contentSize(), (Size{812, 525}));
    EXPECT_EQ(scene.comic->pageAt(0)->pageSize(), (Size{812, 525}));
    EXPECT_EQ(scene.comic->backgroundColor(), 0xFF102030u);

    // The change may record several undo steps; undoing them all must bring back both the name and
    // the size.
    while (scene.undo.canUndo())
        scene.undo.undo();
    EXPECT_EQ(scene.comic->pageName(), QStringLiteral("US Letter"));
    EXPECT_EQ(scene.comic->orientedSize(), (Size{612, 792}));
}

TEST(PageFormat, TheComicsNamedTypeIsPreselectedOnlyWhenItsSizeStillMatches)
{
    FormatScene scene;
    const PageTypes types;
    // Given the list of types, fromComic preselects the entry whose name the comic carries;
    // without a list it preselects none.
    const PageFormatChange named = PageFormatChange::fromComic(*scene.comic, &types);
    ASSERT_TRUE(named.pageType);
    EXPECT_EQ(named.pageType.get(), types.typeNamed(QStringLiteral("US Letter")));
    EXPECT_FALSE(PageFormatChange::fromComic(*scene.comic).pageType);

    // Same name, other paper: applying the entry would resize the comic.
    PageFormatChange custom = PageFormatChange::fromComic(*scene.comic);
    custom.customSize = Size{500, 300};
    ASSERT_TRUE(custom.applyTo(*scene.comic));
    // The name is put back by hand, but the paper is now 500 × 300. The entry would no longer
    // match, so it is not preselected.
    scene.comic->setPageName(QStringLiteral("US Letter"));
    EXPECT_FALSE(PageFormatChange::fromComic(*scene.comic, &types).pageType);
}

TEST(PageFormat, ACustomSizeClearsThePageName)
{
    FormatScene scene;
    PageFormatChange change = PageFormatChange::fromComic(*scene.comic);
    change.customSize = Size{500, 300};
    change.portrait = true;
    ASSERT_TRUE(change.applyTo(*scene.comic));
    EXPECT_TRUE(scene.comic->pageName().isEmpty());
    // Portrait puts the shorter side across: 500 × 300 becomes 300 × 500.
    EXPECT_EQ(scene.comic->orientedSize(), (Size{300, 500}));
}

TEST(PageFormat, RefusedValuesLeaveTheComicAsItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each edit alone must be refused. The last one makes the side margins 800 wide on paper 612
    // wide.
    const std::function<void(PageFormatChange&)> edits[] = {
        [](PageFormatChange& c) { c.customSize = Size{0, 500}; },
        [](PageFormatChange& c) { c.customSize = Size{500, -3}; },
        [nan](PageFormatChange& c) { c.customSize = Size{nan, 500}; },
        [](PageFormatChange& c) { c.leftMargin = -1; },
        [nan](PageFormatChange& c) { c.topMargin = nan; },
        [](PageFormatChange& c) { c.leftMargin = 400; c.rightMargin = 400; },
    };
    for (const auto& edit : edits) {
        // A fresh scene for each edit, so a comic left changed by one case cannot hide a refusal
        // in the next.
        FormatScene scene;
        PageFormatChange change = PageFormatChange::fromComic(*scene.comic);
        edit(change);
        EXPECT_FALSE(change.problem().isEmpty());
        EXPECT_FALSE(change.applyTo(*scene.comic));
        // A refused change records no undo step and leaves the page name as set up.
        EXPECT_FALSE(scene.undo.canUndo());
        EXPECT_EQ(scene.comic->pageName(), QStringLiteral("US Letter"));
    }
}

} // namespace
