/*
 * Unit tests pin down how CSStylesheet behaves as a value store and as a tree of named styles. The
 * root built by defaultStylesheet is checked against the StyleKeys catalogue, newStylesheet copies
 * are checked for independence, and emptyStylesheet is used to check that reads insert nothing and
 * to check the forms values take when stored. The StyleLookup fixture hangs one named Cell style
 * under a default root and runs styleFor, styleValue, copyKindValues, addStyle and copy against
 * it. A last test keeps outputDPI out of the key-value store, the undo history, the XML text and
 * copies.
 */
#include "CSStylesheet.h"

#include "CUndoManager.h"
#include "PAFont.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One expected default. For a Color kind only color is compared; for every other kind only number
// is compared, as a float against floatValue.
struct DefaultCase
{
    const char* key;
    NSObject::Kind kind;
    double number;
    PackedColor color;
};

TEST(StylesheetDefaults, TheBuiltInRootHoldsEveryCatalogueKeyAndNothingElse)
{
    RefPtr<CSStylesheet> sheet(CSStylesheet::defaultStylesheet());
    // The count check and the per-key loop together show that the root holds exactly the catalogue
    // keys: a matching count alone would allow a swapped key, and the loop alone would allow extra
    // keys.
    EXPECT_EQ(sheet->values().count(), int(StyleKeys::catalogue().size()));
    for (const StyleKey& entry : StyleKeys::catalogue())
        EXPECT_TRUE(sheet->objectForKey(entry.key).isEqual(StyleKeys::defaultValue(entry))) << entry.key.toStdString();
    // A built-in root starts with no kinds of named styles and with notifications switched on.
    EXPECT_TRUE(sheet->styleKinds().isEmpty());
    EXPECT_TRUE(sheet->notificationsEnabled());
}

TEST(StylesheetDefaults, SampleValues)
{
    RefPtr<CSStylesheet> sheet(CSStylesheet::defaultStylesheet());
    const DefaultCase cases[] = {
        {"Page.BackgroundColor", NSObject::Color, 0, 0xFFFFFFFF},
        {"Page.GradientAngle", NSObject::Real, 90, 0},
        {"Page.NumberLocation", NSObject::Integer, 2, 0},
        {"Page.DrawNumber", NSObject::Integer, 0, 0},
        {"SFX.AltColor", NSObject::Color, 0, 0xFF00FFFF},
        {"SFX.MultiStroke", NSObject::Integer, 3, 0},
        {"SFX.DrawGradient", NSObject::Integer, 1, 0},
        {"Image.ColorizeColor", NSObject::Color, 0, 0xFF0000FF},
        {"Bubble.FrameWidth", NSObject::Real, 5, 0},
        {"Bubble.GradientFillColor", NSObject::Color, 0, 0xFF7FBF7F},
        {"Caption.FrameStyleRadius", NSObject::Real, 5, 0},
        {"Cell.FrameStyleRadius", NSObject::Real, 10, 0},
        {"Cell.ShadowYOffset", NSObject::Real, -0.25, 0},
    };
    for (const DefaultCase& c : cases) {
        const NSObject& value = sheet->objectForKey(QString::fromLatin1(c.key));
        EXPECT_EQ(value.kind(), c.kind) << c.key;
        if (c.kind == NSObject::Color)
            EXPECT_EQ(value.colorValue(), c.color) << c.key;
        else
            EXPECT_FLOAT_EQ(value.floatValue(), float(c.number)) << c.key;
    }
    // Text defaults are compared through localizedString rather than as literals, so the expected
    // text is whatever the loaded resources give for that key.
    EXPECT_EQ(sheet->stringForKey(QStringLiteral("Page.BackdropStyle")), localizedString(u"Default"_key));
    EXPECT_EQ(sheet->stringForKey(QStringLiteral("Image.Filter")), localizedString(u"FilterNone"_key));
    const PAFont* caption = sheet->fontForKey(QStringLiteral("Caption.Font"));
    ASSERT_NE(caption, nullptr);
    // Fonts are compared by pointer, so fontWithFamily must return the same PAFont object for the
    // family, size and flags that the default stylesheet used.
    EXPECT_EQ(caption, PAFont::fontWithFamily(QStringLiteral("DigitalStrip"), 10, true, false));
}

TEST(StylesheetDefaults, NewStylesheetIsACopyThatLeavesTheBuiltInAlone)
{
    RefPtr<CSStylesheet> first(CSStylesheet::newStylesheet());
    // Both a changed catalogue value and an added key must stay out of a second copy; 2 is the
    // built-in Cell.FrameWidth.
    first->setFloatForKey(7, QStringLiteral("Cell.FrameWidth"));
    first->setIntForKey(1, QStringLiteral("Custom.Key"));
    RefPtr<CSStylesheet> second(CSStylesheet::newStylesheet());
    EXPECT_NE(first.get(), second.get());
    EXPECT_FLOAT_EQ(second->floatForKey(QStringLiteral("Cell.FrameWidth")), 2);
    EXPECT_FALSE(second->containsKey(QStringLiteral("Custom.Key")));
}

TEST(StylesheetValues, LookupsNeverInsertEntries)
{
    RefPtr<CSStylesheet> sheet(CSStylesheet::emptyStylesheet());
    const QString missing = QStringLiteral("Cell.DrawShadow");
    EXPECT_EQ(sheet->intForKey(missing), 0);
    EXPECT_FALSE(sheet->boolForKey(missing));
    EXPECT_EQ(sheet->floatForKey(missing), 0.0f);
    EXPECT_EQ(sheet->colorForKey(missing), kOpaqueBlack);
    EXPECT_EQ(sheet->fontForKey(missing), nullptr);
    EXPECT_TRUE(sheet->stringForKey(missing).isEmpty());
    EXPECT_EQ(sheet->dictionaryForKey(missing), nullptr);
    EXPECT_EQ(sheet->styleValue(u"Cell", QStringLiteral("Nope"), missing), nullptr);
    // None of the reads above may have created an entry, even though each returned its zero form
    // (0, false, 0.0, kOpaqueBlack, nullptr or an empty string).
    EXPECT_TRUE(sheet->values().entries().empty());
}

TEST(StylesheetValues, StoredFormsAreTheOnesFilesKeep)
{
    RefPtr<CSStylesheet> sheet(CSStylesheet::emptyStylesheet());
    sheet->setBoolForKey(true, QStringLiteral("Cell.DrawShadow"));
    sheet->setObjectForKey(NSObject(false), QStringLiteral("Cell.DrawFrame"));
    sheet->setFloatForKey(std::numeric_limits<float>::infinity(), QStringLiteral("Cell.FrameWidth"));
    sheet->setFloatForKey(std::numeric_limits<float>::quiet_NaN(), QStringLiteral("Cell.GradientAngle"));
    // Booleans are stored as Integer whether they come through setBoolForKey or as an NSObject,
    // which is the form the file keeps.
    EXPECT_EQ(sheet->objectForKey(QStringLiteral("Cell.DrawShadow")).kind(), NSObject::Integer);
    EXPECT_EQ(sheet->intForKey(QStringLiteral("Cell.DrawShadow")), 1);
    EXPECT_EQ(sheet->objectForKey(QStringLiteral("Cell.DrawFrame")).kind(), NSObject::Integer);
    EXPECT_FALSE(sheet->boolForKey(QStringLiteral("Cell.DrawFrame")));
    // An infinite float reads back as float max and NaN reads back as 0, so a stored real always
    // stays finite.
    EXPECT_EQ(sheet->floatForKey(QStringLiteral("Cell.FrameWidth")), std::numeric_limits<float>::max());
    EXPECT_EQ(sheet->floatForKey(QStringLiteral("Cell.GradientAngle")), 0.0f);

    sheet->removeObjectForKey(QStringLiteral("Cell.DrawShadow"));
    EXPECT_FALSE(sheet->values().entries().count(QStringLiteral("Cell.DrawShadow")))
        << "an emptied key leaves no entry behind";
}

// A root with one named style per kind it is given, each holding only the
// cell keys' defaults without "Cell.DrawShadow".
class StyleLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RefPtr<CSStylesheet> style(CSStylesheet::emptyStylesheet());
        // The root's Cell keys are copied before the root's Cell.DrawShadow is switched on at the
        // end of SetUp, and the style's copy of that key is removed. The root's true value can
        // then be told apart from the style's missing one.
        root->copyKindValues(StyleKind::Cell, style.get());
        style->removeObjectForKey(QStringLiteral("Cell.DrawShadow"));
        style->setFloatForKey(9, QStringLiteral("Cell.FrameWidth"));
        root->addStyle(style.get(), QStringLiteral("Cell"), QStringLiteral("Heavy"));
        // heavy is a raw pointer that the tests go on using after the local RefPtr is gone, so
        // they rely on root keeping the style alive.
        heavy = style.get();
        root->setBoolForKey(true, QStringLiteral("Cell.DrawShadow"));
    }

    // Each test gets a fresh default root that holds only the Heavy style until the test adds
    // more.
    RefPtr<CSStylesheet> root{CSStylesheet::defaultStylesheet()};
    CSStylesheet* heavy = nullptr;
};

TEST_F(StyleLookup, StyleForChoosesTheRootOrTheNamedStyle)
{
    struct Case { QString kind; QString name; bool expectStyle; };
    // Only the exact, case-sensitive pair Cell/Heavy selects the style. An empty name, the
    // localized Default name, an unknown name, the wrong case, or the right name under Caption all
    // fall back to the root.
    const Case cases[] = {
        {QStringLiteral("Cell"), QString(), false},
        {QStringLiteral("Cell"), localizedString(u"Default"_key), false},
        {QStringLiteral("Cell"), QStringLiteral("Missing"), false},
        {QStringLiteral("Cell"), QStringLiteral("heavy"), false},
        {QStringLiteral("Caption"), QStringLiteral("Heavy"), false},
        {QStringLiteral("Cell"), QStringLiteral("Heavy"), true},
    };
    for (const Case& c : cases) {
        const CSStylesheet* found = root->styleFor(QStringView(c.kind), c.name);
        EXPECT_EQ(found, c.expectStyle ? heavy : root.get()) << c.kind.toStdString() << " / " << c.name.toStdString();
        // styleExists also counts the empty name and the Default name as existing, since both mean
        // the root, but it does not count an unknown or miscased name.
        EXPECT_EQ(root->styleExists(c.kind, c.name),
                  c.expectStyle || c.name.isEmpty() || c.name == localizedString(u"Default"_key));
    }
    // The StyleKind overload must resolve to the same style as the string kind.
    EXPECT_EQ(root->styleFor(StyleKind::Cell, QStringLiteral("Heavy")), heavy);
}

TEST_F(StyleLookup, AKeyMissingFromANamedStyleReadsEmptyNotTheRootsValue)
{
    EXPECT_TRUE(root->boolForKey(QStringLiteral("Cell.DrawShadow")));
    const QString drawShadow = QStringLiteral("Cell.DrawShadow");
    // Named styles do not inherit from the root: a key missing from Heavy gives nullptr from
    // styleValue and false from boolForKey, even though the root holds true.
    EXPECT_EQ(root->styleValue(u"Cell", QStringLiteral("Heavy"), drawShadow), nullptr);
    EXPECT_FALSE(root->styleFor(u"Cell", QStringLiteral("Heavy"))->boolForKey(drawShadow));
    EXPECT_EQ(root->styleFor(u"Cell", QStringLiteral("Heavy"))->intForKey(QStringLiteral("Cell.Unknown")), 0);
    ASSERT_NE(root->styleValue(u"Cell", QStringLiteral("Heavy"), QStringLiteral("Cell.FrameWidth")), nullptr);
    EXPECT_FLOAT_EQ(root->styleValue(u"Cell", QStringLiteral("Heavy"), QStringLiteral("Cell.FrameWidth"))->floatValue(), 9);
    // An empty style name reads the root, which still holds the default width 2, while Heavy holds
    // 9.
    EXPECT_FLOAT_EQ(root->styleValue(u"Cell", QString(), QStringLiteral("Cell.FrameWidth"))->floatValue(), 2);
}

TEST_F(StyleLookup, CopyKindValuesCopiesTheKindsKeysOnly)
{
    RefPtr<CSStylesheet> style(CSStylesheet::emptyStylesheet());
    root->copyKindValues(StyleKind::Bubble, style.get());
    // Only Bubble's catalogue keys are copied, so the count equals the size of keysOf(Bubble)
    // rather than the size of the catalogue.
    EXPECT_EQ(style->values().count(), int(StyleKeys::keysOf(StyleKind::Bubble).size()));
    for (const StyleKey& entry : StyleKeys::keysOf(StyleKind::Bubble))
        EXPECT_TRUE(style->objectForKey(entry.key).isEqual(root->objectForKey(entry.key)));

    // Empty values are copied too: they clear what the target had.
    RefPtr<CSStylesheet> target(CSStylesheet::emptyStylesheet());
    target->setIntForKey(1, QStringLiteral("Cell.DrawShadow"));
    heavy->copyKindValues(StyleKind::Cell, target.get());
    EXPECT_FALSE(target->containsKey(QStringLiteral("Cell.DrawShadow")));
}

TEST_F(StyleLookup, NamesKindsAndMembership)
{
    RefPtr<CSStylesheet> thin(CSStylesheet::emptyStylesheet());
    root->addStyle(thin.get(), QStringLiteral("Cell"), QStringLiteral("Alpha"));
    // Alpha is listed before Heavy even though Heavy was added first.
    EXPECT_EQ(root->styleNames(u"Cell"), QStringList({QStringLiteral("Alpha"), QStringLiteral("Heavy")}));
    EXPECT_TRUE(root->styleNames(u"Bubble").isEmpty());
    // styleKinds lists only the kinds that hold a style, so Bubble does not appear.
    EXPECT_EQ(root->styleKinds(), QStringList{QStringLiteral("Cell")});

    // containsStyle is true for the root itself and for a style attached under it, and false for
    // an unattached sheet or for nullptr.
    EXPECT_TRUE(root->containsStyle(root.get()));
    EXPECT_TRUE(root->containsStyle(heavy));
    RefPtr<CSStylesheet> stranger(CSStylesheet::emptyStylesheet());
    EXPECT_FALSE(root->containsStyle(stranger.get()));
    EXPECT_FALSE(root->containsStyle(nullptr));
}

TEST_F(StyleLookup, AddStyleRefusesCyclesAndBlankNames)
{
    // addStyle must refuse every add in this block: the root under itself, outer (which already
    // contains root) under root, which would close a cycle, a blank name, a blank kind, a kind
    // with a dot in it, and a null style.
    root->addStyle(root.get(), QStringLiteral("Cell"), QStringLiteral("Self"));
    RefPtr<CSStylesheet> outer(CSStylesheet::emptyStylesheet());
    outer->addStyle(root.get(), QStringLiteral("Cell"), QStringLiteral("Root"));
    root->addStyle(outer.get(), QStringLiteral("Cell"), QStringLiteral("Outer"));
    RefPtr<CSStylesheet> unnamed(CSStylesheet::emptyStylesheet());
    root->addStyle(unnamed.get(), QStringLiteral("Cell"), QString());
    root->addStyle(unnamed.get(), QString(), QStringLiteral("Name"));
    root->addStyle(unnamed.get(), QStringLiteral("Cell.Odd"), QStringLiteral("Name"));
    EXPECT_EQ(unnamed->retainCount(), 1) << "a refused style stays with its caller";
    root->addStyle(nullptr, QStringLiteral("Cell"), QStringLiteral("Null"));
    // After all the refused adds, Heavy is still the only style and Cell is still the only kind.
    EXPECT_EQ(root->styleNames(u"Cell"), QStringList{QStringLiteral("Heavy")});
    EXPECT_TRUE(root->styleKinds() == QStringList{QStringLiteral("Cell")});
}

TEST_F(StyleLookup, CopyDuplicatesNamedStyles)
{
    RefPtr<CSStylesheet> copy(root->copy());
    CSStylesheet* copiedHeavy = copy->namedStyle(u"Cell", QStringLiteral("Heavy"));
    ASSERT_NE(copiedHeavy, nullptr);
    // copy is deep: the copy's named style is a separate object, and editing it leaves the
    // original's 9 in place.
    EXPECT_NE(copiedHeavy, heavy);
    copiedHeavy->setFloatForKey(1, QStringLiteral("Cell.FrameWidth"));
    EXPECT_FLOAT_EQ(heavy->floatForKey(QStringLiteral("Cell.FrameWidth")), 9);
    // The width is put back to 9 before the texts are compared, which shows that the copy
    // otherwise writes exactly like the original.
    copiedHeavy->setFloatForKey(9, QStringLiteral("Cell.FrameWidth"));
    EXPECT_EQ(copy->xmlText(), root->xmlText());
}

TEST(StylesheetOutputDPI, IsNotAStyleValue)
{
    RefPtr<CSStylesheet> sheet(CSStylesheet::defaultStylesheet());
    CUndoManager manager;
    sheet->setUndoManager(&manager);
    sheet->setOutputDPI(300);
    // Writing the key OutputDPI sets the same value as setOutputDPI, so the later 96 wins and both
    // getters read 96.
    sheet->setIntForKey(96, QStringLiteral("OutputDPI"));
    EXPECT_EQ(sheet->outputDPI(), 96);
    EXPECT_EQ(sheet->intForKey(QStringLiteral("OutputDPI")), 96);
    // Neither write leaves a step in the attached undo manager.
    EXPECT_EQ(manager.undoCount(), 0);

    // The resolution is left out of the XML text, a copy starts at 0, and copying the Page keys
    // does not carry it across.
    EXPECT_FALSE(sheet->xmlText().contains("OutputDPI"));
    RefPtr<CSStylesheet> copy(sheet->copy());
    EXPECT_EQ(copy->outputDPI(), 0);
    RefPtr<CSStylesheet> style(CSStylesheet::emptyStylesheet());
    sheet->copyKindValues(StyleKind::Page, style.get());
    EXPECT_FALSE(style->containsKey(QStringLiteral("OutputDPI")));
}

} // namespace
