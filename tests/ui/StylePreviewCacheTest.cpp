/*
 * Checks that StylePreviewCache draws a kind's previews on the first keys lookup and afterwards
 * redraws only what a change touches. The fixture's drawing function records each request as
 * "kind/name". It fills a kSide square whose red is ten times the name's length and whose green is
 * generation, so a pixel shows which style and which round drew it. setStylesheet, styleChanged
 * and stylesChanged are the three calls the tests use to invalidate the cache.
 */
#include "mainview/StylePreviewCache.h"

#include "CSStylesheet.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Counts the pictures drawn; each is filled by the style's name length so
// tests can tell them apart.
class StylePreviewCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = CSStylesheet::newStylesheet();
        root->setNotificationsEnabled(false);
        addStyle(QStringLiteral("Caption"), QStringLiteral("Shout"));
        addStyle(QStringLiteral("Caption"), QStringLiteral("Calm"));
        addStyle(QStringLiteral("Cell"), QStringLiteral("Thick"));
        cache.setStylesheet(root.get());
    }

    void addStyle(const QString& kind, const QString& name)
    {
        RefPtr<CSStylesheet> style(CSStylesheet::emptyStylesheet());
        root->addStyle(style.get(), kind, name);
    }

    RefPtr<CSStylesheet> root;
    QStringList drawn;
    int generation = 0;
    // Declared after drawn and generation, so both exist when the cache is built; the lambda reads
    // them only when it is called.
    StylePreviewCache cache{[this](const QString& kind, const QString& name) {
        drawn.append(kind + QLatin1Char('/') + name);
        QImage picture(StylePreviewCache::kSide, StylePreviewCache::kSide, QImage::Format_ARGB32_Premultiplied);
        // Shout has 5 letters, which gives red 50; the default is drawn with an empty name, which
        // gives red 0.
        picture.fill(QColor(int(name.size()) * 10, generation, 0));
        return picture;
    }};
};

TEST_F(StylePreviewCacheTest, AKindIsDrawnOnceOnItsFirstLookupDefaultFirst)
{
    // The first Caption lookup draws all three pictures at once; the default is requested with an
    // empty name and listed as " Default", ahead of the rest in name order.
    EXPECT_EQ(cache.keys(QStringLiteral("Caption")),
              (QStringList{QStringLiteral(" Default"), QStringLiteral("Calm"), QStringLiteral("Shout")}));
    EXPECT_EQ(drawn, (QStringList{QStringLiteral("Caption/"), QStringLiteral("Caption/Calm"), QStringLiteral("Caption/Shout")}));

    const QImage shout = cache.preview(QStringLiteral("Caption"), QStringLiteral("Shout"));
    ASSERT_FALSE(shout.isNull());
    EXPECT_EQ(shout.size(), QSize(44, 44));
    EXPECT_EQ(QColor(shout.pixel(0, 0)).red(), 50);
    EXPECT_EQ(StylePreviewCache::previewName(QStringLiteral("Caption"), QStringLiteral("Shout")), QStringLiteral("Caption: Shout"));
    EXPECT_EQ(StylePreviewCache::previewName(QStringLiteral("Caption"), QString()), QStringLiteral("Caption: "));
    // An empty name and "Default" both read the default's picture.
    EXPECT_EQ(cache.preview(QStringLiteral("Caption"), QStringLiteral("Default")),
              cache.preview(QStringLiteral("Caption"), QString()));
    // A style the stylesheet lacks has no picture.
    EXPECT_TRUE(cache.preview(QStringLiteral("Caption"), QStringLiteral("Gone")).isNull());
    // Still only the first lookup's three drawings: reading previews, including the missing Gone,
    // draws nothing.
    EXPECT_EQ(drawn.size(), 3);
}

TEST_F(StylePreviewCacheTest, ChangesRebuildWhatTheyTouch)
{
    cache.keys(QStringLiteral("Caption"));
    cache.keys(QStringLiteral("Cell"));
    drawn.clear();

    // A changed style: only its picture.
    generation = 200;
    // generation is raised first, so the green of the redrawn picture tells it from the old one.
    cache.styleChanged(QStringLiteral("Caption"), QStringLiteral("Shout"));
    EXPECT_EQ(drawn, QStringList{QStringLiteral("Caption/Shout")});
    EXPECT_EQ(QColor(cache.preview(QStringLiteral("Caption"), QStringLiteral("Shout")).pixel(0, 0)).green(), 200);

    // An added style: its kind's list, the other kind untouched.
    drawn.clear();
    addStyle(QStringLiteral("Caption"), QStringLiteral("Angry"));
    cache.stylesChanged(QStringLiteral("Caption"));
    EXPECT_EQ(cache.keys(QStringLiteral("Caption")).value(1), QStringLiteral("Angry"));
    EXPECT_EQ(cache.keys(QStringLiteral("Cell")), (QStringList{QStringLiteral(" Default"), QStringLiteral("Thick")}));
    // Caption's list is rebuilt whole (default, Angry, Calm and Shout, four drawings), while Cell
    // keeps what it already had.
    EXPECT_EQ(drawn.size(), 4);

    // A replaced stylesheet empties everything; the old names are gone.
    RefPtr<CSStylesheet> other(CSStylesheet::newStylesheet());
    cache.setStylesheet(other.get());
    // The new sheet has no named Caption styles, so only the default is left.
    EXPECT_EQ(cache.keys(QStringLiteral("Caption")), QStringList{QStringLiteral(" Default")});
    EXPECT_TRUE(cache.preview(QStringLiteral("Caption"), QStringLiteral("Shout")).isNull());
}

} // namespace
