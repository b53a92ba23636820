/*
 * Tests how ElementFactory adds balloons, balloon parts, panels, captions and lettering to a page
 * of a CommandScene. Each test checks the element's frame, text, style and clipping, the
 * selection, text-editing target and sound the factory hands back, and that one undo step takes
 * the creation away. The Creation fixture gives each test a page with one panel at the top left,
 * stylesheet fonts and a colour for bubbles and captions, and the clipping preference turned on,
 * so factories built at the default point drop their elements inside that panel. Each call to
 * factory() builds a fresh ElementFactory for the scene's comic and page at the given point. The
 * last test renders the page after several creations and saves it as an image.
 */
#include "CommandScene.h"

#include "CSSFXElement.h"
#include "CSStylesheet.h"
#include "PAFontRendering.h"
#include "Preferences.h"
#include "Resources.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "mainview/ElementFactory.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const PAFont* font(int size)
{
    // Every size asks for the same family, so two calls with equal sizes can be compared with
    // EXPECT_EQ as the factory's results are.
    return PAFont::fontWithFamily(QStringLiteral("Verdana"), size);
}

// A page with a panel at the top left; new elements go to (150, 100) inside
// it unless a test moves the insertion point.
class Creation : public testing::Test
{
protected:
    void SetUp() override
    {
        // The preference is global, so TearDown turns it off again for the tests that follow.
        setPrefBool(QStringLiteral("ClipElementsPreference"), true);
        // The panel at index 0 of the page covers (0,0)-(300,300), which contains the default
        // insertion point (150, 100) but not (400, 500) or (500, 700).
        panel = s.panel("P", Rect(0, 0, 300, 300));
        // Bubble text is expected to take this font and colour unless a balloon carries a colour
        // of its own.
        s.comic->stylesheet()->setFontForKey(font(14), QStringLiteral("Bubble.Font"));
        s.comic->stylesheet()->setColorForKey(0xFF112233u, QStringLiteral("Bubble.FontColor"));
        s.comic->stylesheet()->setFontForKey(font(16), QStringLiteral("Caption.Font"));
        s.record();
    }
    void TearDown() override { setPrefBool(QStringLiteral("ClipElementsPreference"), false); }
    // A new factory is built on each call, so a test can create at several points without keeping
    // one around.
    ElementFactory factory(Point at = Point{150, 100}) { return ElementFactory(*s.comic, *s.page, at); }

    CommandScene s;
    CSCell* panel = nullptr;
};

TEST_F(Creation, ABalloonComesWithTailAndSubBalloonAndOneUndoRemovesAll)
{
    // Kind 4 with no balloon selected creates a whole new balloon rather than extending one.
    const CreatedElements made = factory().newBalloon(4, nullptr);
    ASSERT_FALSE(made.refused);
    // The panel plus the balloon, its sub-balloon and its tail.
    ASSERT_EQ(s.page->childCount(), 4);
    // Index 0 is the fixture's panel, so the new balloon is the first child after it.
    auto* balloon = dynamic_cast<CSSpeechElement*>(s.page->childAt(1));
    ASSERT_NE(balloon, nullptr);
    ASSERT_EQ(balloon->subBalloons().size(), 1u);
    ASSERT_EQ(balloon->tails().size(), 1u);
    CSBubble* bubble = balloon->subBalloons().front();
    // The sub-balloon and the tail are children of the page in their own right, not only held by
    // the balloon.
    EXPECT_TRUE(s.page->indexOfChild(bubble) > 0 && s.page->indexOfChild(balloon->tails().front()) > 0);
    EXPECT_EQ(balloon->speechType(), 4);
    EXPECT_EQ(bubble->bubbleType(), 4);
    EXPECT_EQ(bubble->text().string(), localizedString(u"YourWordsHere"_key));
    EXPECT_EQ(bubble->text().run(0).font, font(14));
    EXPECT_EQ(bubble->text().run(0).color, 0xFF112233u);
    EXPECT_EQ(bubble->text().alignment(), TextAlignment::Center);
    // 7 x 14 high, centred on the insertion point; the sub-balloon 5 higher
    // and 10 lower; the tail at the bottom-left corner.
    const float width = std::max(100.0f, PAFontRendering::widthOfString(font(14), localizedString(u"YourWordsHere"_key)) / 2);
    // Worked through: the top is 100 - 49 - 5 = 46 and the bottom 46 + 88 = 134; the width is the
    // larger of 100 and half the placeholder's width, centred on x = 150.
    EXPECT_EQ(bubble->frame(), Rect(150 - width / 2, 100 - 49 - 5, width, 88));
    // The tip sits at the bubble's left edge, 15 below the bubble's bottom at 134.
    EXPECT_EQ(balloon->tails().front()->tip(), (Point{150 - width / 2, 149}));
    // Only the sub-balloon is selected, not the balloon that owns it, and text editing starts in
    // it.
    EXPECT_EQ(made.selection, std::vector<CSElement*>{bubble});
    EXPECT_EQ(made.textEditing, bubble);
    EXPECT_TRUE(made.sound == u"Inflate"_snd);
    // The insertion point lies inside the panel and the preference is on, so the balloon is
    // clipped to that panel.
    EXPECT_EQ(balloon->clipSource(), panel);
    EXPECT_TRUE(balloon->isClipped());

    // Balloon, sub-balloon and tail came from one step, so a single undo leaves only the panel.
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(s.page->childCount(), 1);
}

TEST_F(Creation, ExtendAddsABubbleToTheBalloonAndRefusesWithoutOne)
{
    const CreatedElements first = factory().newBalloon(2, nullptr);
    // The bubble being edited belongs to the balloon, and master() reaches that balloon.
    auto* balloon = static_cast<CSSpeechElement*>(first.textEditing->master());
    // A colour set on the balloon itself, which the next sub-balloon has to pick up instead of the
    // stylesheet's.
    balloon->setColorAttribute(0xFF00AA00u, QStringLiteral("Bubble.FontColor"));
    // Clearing the history means the undo checks below count only the extensions.
    s.undo.removeAllActions();
    const Rect last = balloon->subBalloons().back()->frame();

    // The insertion point (500, 700) is ignored: the new bubble is placed from the last one.
    const CreatedElements extended = factory(Point{500, 700}).newBalloonPart(balloon);
    ASSERT_FALSE(extended.refused);
    ASSERT_EQ(balloon->subBalloons().size(), 2u);
    CSBubble* added = balloon->subBalloons().back();
    // The new bubble has the same size as the last one and starts at its bottom-right corner, so
    // each part steps diagonally down and right.
    EXPECT_EQ(added->frame(), Rect(last.maxX(), last.maxY(), last.width(), last.height()));
    EXPECT_EQ(added->bubbleType(), 2);
    EXPECT_EQ(added->text().string(), localizedString(u"MoreWordsHere"_key));
    EXPECT_EQ(added->text().run(0).color, 0xFF00AA00u);
    EXPECT_GE(s.page->indexOfChild(added), 0);
    EXPECT_EQ(extended.textEditing, added);
    EXPECT_TRUE(extended.sound == u"Inflate"_snd);
    // A balloon kind dropped with a balloon selected extends it too.
    factory().newBalloon(7, balloon);
    EXPECT_EQ(balloon->subBalloons().back()->bubbleType(), 7);
    // Two undos take back both extensions, leaving the single original sub-balloon.
    s.undo.undo();
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(balloon->subBalloons().size(), 1u);

    const int children = s.page->childCount();
    // With no balloon to extend, the factory refuses, adds no child and records nothing to undo.
    EXPECT_TRUE(factory().newBalloonPart(nullptr).refused);
    EXPECT_EQ(s.page->childCount(), children);
    EXPECT_FALSE(s.undo.canUndo());
}

TEST_F(Creation, APanelIsAThirdOfThePageAndNeverClippedIntoAnother)
{
    const CreatedElements made = factory().newPanel();
    ASSERT_EQ(made.selection.size(), 1u);
    CSElement* made_panel = made.selection.front();
    // Centred on the insertion point: x = 150 - 102 = 48 and y = 100 - 132 = -32, so the new panel
    // may reach above the page's top edge.
    EXPECT_EQ(made_panel->frame(), Rect(150 - 204 / 2.0f, 100 - 264 / 2.0f, 204, 264));
    // Although created inside panel P with clipping on, a panel gets no clip source.
    EXPECT_EQ(made_panel->clipSource(), nullptr);
    EXPECT_EQ(s.page->panels().size(), 2u);
    EXPECT_TRUE(made.sound == u"r new frame"_snd);
    // A panel has no text, so no editing starts.
    EXPECT_EQ(made.textEditing, nullptr);
}

TEST_F(Creation, ACaptionHoldsThePlaceholderLeftAlignedOutsideAnyPanel)
{
    // (400, 500) lies outside the fixture's panel, so the caption has no panel to clip to.
    const CreatedElements made = factory(Point{400, 500}).newCaption();
    ASSERT_EQ(made.selection.size(), 1u);
    CSElement* caption = made.selection.front();
    const QString words = localizedString(u"YourWordsHere"_key);
    // The width is the placeholder's width in the caption font plus 2 x 16 + 8 = 40, but never
    // under 100.
    const float width = std::max(100.0f, PAFontRendering::widthOfString(font(16), words) + 2 * 16 + 8);
    // Top 500 - 16 = 484 and height 32, so the caption is centred on the insertion point both
    // ways.
    EXPECT_EQ(caption->frame(), Rect(400 - width / 2, 500 - 16, width, 32));
    EXPECT_EQ(caption->text().string(), words);
    EXPECT_EQ(caption->text().alignment(), TextAlignment::Left);
    EXPECT_EQ(caption->clipSource(), nullptr);
    // Clipping to its own frame follows the preference, which the fixture turns on.
    EXPECT_TRUE(caption->clipsToFrame());
    EXPECT_EQ(made.textEditing, caption);
    EXPECT_TRUE(made.sound == u"r new text"_snd);
}

TEST_F(Creation, TheClipSettingFollowsThePreference)
{
    setPrefBool(QStringLiteral("ClipElementsPreference"), false);
    CSElement* caption = factory().newCaption().selection.front();
    EXPECT_FALSE(caption->clipsToFrame());
    EXPECT_FALSE(caption->isClipped());
    // With the preference off, the panel under the point is still recorded as the clip source, but
    // neither clipping applies.
    EXPECT_EQ(caption->clipSource(), panel);
}

TEST(LetteringFont, TheBaseFontIsTheStylesheetsMadeEven)
{
    CommandScene s;
    CSStylesheet* sheet = s.comic->stylesheet();
    sheet->setFontForKey(font(35), QStringLiteral("SFX.Font"));
    // An odd stylesheet size of 35 is raised to 36, while an even 40 is kept as it is.
    EXPECT_EQ(ElementFactory::letteringBaseFont(sheet), font(36));
    sheet->setFontForKey(font(40), QStringLiteral("SFX.Font"));
    EXPECT_EQ(ElementFactory::letteringBaseFont(sheet), font(40));
}

TEST_F(Creation, LetteringIsCentredAndKeepsOnlyAFontOfItsOwn)
{
    s.comic->stylesheet()->setFontForKey(font(40), QStringLiteral("SFX.Font"));
    // Cleared so that the single undo below removes only the lettering.
    s.undo.removeAllActions();
    const CreatedElements plain = factory(Point{400, 500}).newLettering(QStringLiteral("BAM"), font(40));
    ASSERT_EQ(plain.selection.size(), 1u);
    auto* lettering = static_cast<CSSFXElement*>(plain.selection.front());
    const Rect bounds = lettering->rotatedBounds();
    // The bounds after rotation are centred on the insertion point, to within 0.01.
    EXPECT_NEAR(bounds.midX(), 400, 0.01);
    EXPECT_NEAR(bounds.midY(), 500, 0.01);
    // The font given matches the base font from the stylesheet, so no local copy is stored.
    EXPECT_FALSE(lettering->hasLocalAttribute(QStringLiteral("SFX.Font")));
    EXPECT_TRUE(plain.sound == u"r new effect"_snd);
    EXPECT_TRUE(s.undoOneStep());
    // One step removes the lettering, leaving the panel alone on the page.
    EXPECT_EQ(s.page->childCount(), 1);

    CSElement* own = factory().newLettering(QStringLiteral("POW"), font(20)).selection.front();
    // A font that differs from the base font is stored on the element itself.
    EXPECT_TRUE(own->hasLocalAttribute(QStringLiteral("SFX.Font")));
    EXPECT_EQ(own->clipSource(), panel);
    // Text made only of spaces creates nothing.
    EXPECT_TRUE(factory().newLettering(QStringLiteral("  "), font(20)).refused);
}

TEST_F(Creation, EditingLetteringIsOneStepAndTheBaseFontDropsTheOwnOne)
{
    CSStylesheet* sheet = s.comic->stylesheet();
    sheet->setFontForKey(font(40), QStringLiteral("SFX.Font"));
    // Created with 20 while the stylesheet says 40, so the lettering starts out with a font of its
    // own.
    auto* lettering = static_cast<CSSFXElement*>(factory().newLettering(QStringLiteral("POW"), font(20)).selection.front());
    s.undo.removeAllActions();

    // Editing to the base font drops the local attribute instead of storing 40 on the element.
    ElementFactory::editLettering(*lettering, QStringLiteral("ZAP"), font(40), sheet);
    EXPECT_EQ(lettering->letteringText(), QStringLiteral("ZAP"));
    EXPECT_EQ(lettering->letteringFont(), font(40));
    EXPECT_FALSE(lettering->hasLocalAttribute(QStringLiteral("SFX.Font")));
    // Text, font and the local attribute all come back with one undo, so the edit is a single
    // step.
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(lettering->letteringText(), QStringLiteral("POW"));
    EXPECT_TRUE(lettering->hasLocalAttribute(QStringLiteral("SFX.Font")));
}

} // namespace

namespace {

// What the commands make, drawn as the page draws it, for a person to look
// at: build/screenshots/mainview/created-elements.png.
TEST_F(Creation, PictureOfTheCreatedElements)
{
    // Kind 0 at (150, 120), inside the panel, followed by a second part added to the same balloon.
    factory(Point{150, 120}).newBalloon(0, nullptr);
    auto* balloon = dynamic_cast<CSSpeechElement*>(s.page->childAt(1));
    ASSERT_NE(balloon, nullptr);
    factory().newBalloonPart(balloon);
    factory(Point{450, 120}).newBalloon(1, nullptr);
    factory(Point{300, 420}).newCaption();
    factory(Point{300, 600}).newLettering(QStringLiteral("KABOOM"), font(60));
    factory(Point{450, 600}).newPanel();

    PageRenderer renderer(*s.comic);
    // Page 0 of the comic; the test only checks that an image comes back.
    const RefPtr<PAImage> picture = renderer.renderPage(0, 72, false);
    ASSERT_TRUE(picture);
    const QString folder = QStringLiteral(PANELORA_SCREENSHOT_DIR);
    // mkpath creates the folder and any missing parents, and succeeds when the folder already
    // exists.
    QDir().mkpath(folder);
    EXPECT_TRUE(PAImage::ok(picture->save(folder + QStringLiteral("/created-elements.png"))));
}

} // namespace
