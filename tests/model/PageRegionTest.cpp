// The page walk for a part of the page at a drawing scale, and the element
// block that copies elements through memory.

#include "CAGGraphics.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSElementBlock.h"
#include "CSPage.h"
#include "CSStylesheet.h"
#include "ScopedCurrentContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Lets unique_ptr release a page through destroyTree, taking its children with it.
struct PageDeleter
{
    void operator()(CSPage* page) const { CSElement::destroyTree(page); }
};

// A 300 x 200 page with two cells side by side, a caption clipped to the left cell, and a loose
// caption over the right. The children are handed to the page by addChild.
struct RegionPage
{
    std::unique_ptr<CSPage, PageDeleter> page{new CSPage(Size{300, 200})};
    RefPtr<CSStylesheet> stylesheet{CSStylesheet::defaultStylesheet()};
    CSCell* left = new CSCell(Rect(10, 10, 130, 180));
    CSCell* right = new CSCell(Rect(160, 10, 130, 180));
    CSCaptionElement* inLeft = new CSCaptionElement(Rect(20, 30, 60, 40));
    CSCaptionElement* loose = new CSCaptionElement(Rect(200, 150, 80, 30));

    RegionPage()
    {
        page->addChild(left);
        page->addChild(right);
        page->addChild(inLeft);
        page->addChild(loose);
        inLeft->setClipSource(left);
        // A shadow on the left cell gives the region walk more drawing to reproduce.
        left->setBoolAttribute(true, QStringLiteral("DrawShadow"));
    }

    // Runs the walk with a fresh 300 x 200 context made current for its duration. Returns the
    // pixel bytes, stride times 200 rows, for byte comparison.
    QByteArray draw(const std::function<void()>& walk) const
    {
        GraphicsParams params;
        params.width = 300;
        params.height = 200;
        auto context = CAGGraphics::create(params);
        ScopedCurrentContext current(context.get());
        walk();
        return QByteArray(reinterpret_cast<const char*>(context->pixels()), context->stride() * 200);
    }
};

TEST(PageRegionWalk, TheWholePageEqualsThePlainWalk)
{
    RegionPage f;
    const QByteArray plain = f.draw([&] { f.page->drawElements(f.stylesheet.get(), false); });
    const QByteArray region = f.draw([&] {
        // A rectangle a million units each way contains everything at scale 1, so the output must
        // match the plain walk.
        f.page->drawElements(f.stylesheet.get(), false, 1.0f, Rect(-1e6f, -1e6f, 2e6f, 2e6f), {});
    });
    EXPECT_EQ(plain, region);
}

TEST(PageRegionWalk, SkipsWhatMissesTheAreaAndNamesEachPanelAfterItsOverlay)
{
    RegionPage f;
    std::vector<CSElement*> panelsSeen;
    const QByteArray leftOnly = f.draw([&] {
        // The callback receives each panel drawn. Only the left cell meets (0,0,100,100); the
        // right cell starts at x = 160.
        f.page->drawElements(f.stylesheet.get(), false, 1.0f, Rect(0, 0, 100, 100),
                             [&](CSElement* panel) { panelsSeen.push_back(panel); });
    });
    EXPECT_EQ(panelsSeen, std::vector<CSElement*>{f.left});
    const QByteArray all = f.draw([&] { f.page->drawElements(f.stylesheet.get(), false); });
    // The right half is untouched by a walk over the left corner.
    const QByteArray blank = f.draw([] {});
    // Rows are read as 300 pixels of 4 bytes, sampling every seventh row.
    const int stride = 300 * 4;
    for (int y = 0; y < 200; y += 7) {
        // Columns 200 to 299 must match a context where nothing was drawn.
        EXPECT_EQ(leftOnly.mid(y * stride + 200 * 4, 100 * 4), blank.mid(y * stride + 200 * 4, 100 * 4)) << y;
        if (y < 100) {
            // In the top 100 rows, columns 0 to 59 must match the full walk.
            EXPECT_EQ(leftOnly.mid(y * stride, 60 * 4), all.mid(y * stride, 60 * 4)) << y;
        }
    }
}

TEST(ElementBlock, CopiesComeBackWithTheirClipSourceAmongThem)
{
    RegionPage f;
    // Writes the cell and the caption clipped to it into one block.
    const QByteArray block = CSElementBlock::write({f.left, f.inLeft});
    const std::vector<CSElement*> copies = CSElementBlock::read(block);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(copies[0]->isPanel());
    EXPECT_EQ(copies[0]->frame(), f.left->frame());
    // The copy's clip source points at the copied cell, not at the original.
    EXPECT_EQ(copies[1]->clipSource(), copies[0]);
    EXPECT_NE(copies[0], f.left);
    // The copies are not on any page and are released through the block.
    CSElementBlock::destroy(copies);
}

TEST(ElementBlock, ADamagedBlockGivesNothing)
{
    RegionPage f;
    const QByteArray block = CSElementBlock::write({f.left, f.loose});
    // Each damaged form — empty, cut short, a 4-byte all-ones value, or a raised count — must give
    // an empty result rather than a partial list.
    const QByteArray cases[] = {
        QByteArray(),
        block.left(3),
        block.left(block.size() / 2),
        block.left(block.size() - 1),
        QByteArray::fromHex("ffffffff"),
        // A count larger than what follows.
        QByteArray::fromHex("03000000") + block.mid(4),
    };
    for (const QByteArray& bad : cases)
        EXPECT_TRUE(CSElementBlock::read(bad).empty()) << bad.toHex().left(40).constData();
}

} // namespace
