/*
 * Exercises the page-wide and selection-based text commands, and the style paste and delete
 * commands, against a CommandScene. Each fixture builds its elements in SetUp and calls s.record()
 * last. The tests then use undoOneStep to check that each command they issue comes back in one
 * step. The TextCommands tests go from targets() to state() and apply(), and from describe() into
 * evaluateCommand. The StyleCommands tests feed copied styles into pasteStyle, with a callback
 * that plays the user's answer to a name clash. A global environment registers the model archive
 * classes before the first test runs.
 */
#include "CommandScene.h"

#include "CSStylesheet.h"
#include "ModelArchiveClasses.h"
#include "Resources.h"
#include "editors/CommandIds.h"
#include "mainview/CommandContext.h"
#include "mainview/StyleCommands.h"
#include "mainview/TextCommands.h"

#include <gtest/gtest.h>

namespace {

// Registered as a gtest global environment, so registerModelArchiveClasses runs once, before the
// first fixture's SetUp, rather than in every fixture.
class ArchiveClasses : public testing::Environment
{
public:
    void SetUp() override { registerModelArchiveClasses(); }
};
// The pointer is kept only so that the registration happens during static initialisation; gtest
// owns the environment once it is added.
const auto* const kArchiveClasses = testing::AddGlobalTestEnvironment(new ArchiveClasses);

// Collects the font size of each text run in order, so one comparison covers a whole element; a
// text with a single run gives a one-element vector such as {13}.
std::vector<int> sizesOf(const CSElement* element)
{
    std::vector<int> sizes;
    const CAttributedString text = element->text();
    for (const TextRun& run : text.runs())
        sizes.push_back(run.font->size());
    return sizes;
}

// A caption (12) and a balloon of two sub-balloons (14 and 16) with a tail.
class PageText : public testing::Test
{
protected:
    // Both elements exist before s.record() is called, and the tests then rely on undoOneStep to
    // step back just the command they issue.
    void SetUp() override
    {
        caption = s.caption("A", Rect(10, 10, 100, 40), 12);
        balloon = s.balloon("L", {Rect(300, 400, 100, 60), Rect(420, 480, 100, 60)}, {Point{320, 520}});
        // The parts are cached so tests can pass them as selections and read their text directly;
        // index 0 is the first sub-balloon, whose state matters when a whole balloon is targeted.
        first = balloon->subBalloons()[0];
        second = balloon->subBalloons()[1];
        tail = balloon->tails()[0];
        s.record();
    }
    CommandScene s;
    CSCaptionElement* caption = nullptr;
    CSSpeechElement* balloon = nullptr;
    CSBubble* first = nullptr;
    CSBubble* second = nullptr;
    CSTail* tail = nullptr;
};

TEST_F(PageText, BiggerAndSmallerChangeEachTextOneSizeOnce)
{
    // pageTexts lists the caption and then each sub-balloon, never the balloon itself.
    EXPECT_EQ(TextCommands::pageTexts(*s.page), (std::vector<CSElement*>{caption, first, second}));
    // Bigger adds one point to every text: 12 becomes 13, 14 becomes 15 and 16 becomes 17.
    TextCommands::changePageText(*s.page, TextCommands::PageTextChange::Bigger);
    EXPECT_EQ(sizesOf(caption), std::vector<int>{13});
    EXPECT_EQ(sizesOf(first), std::vector<int>{15});
    EXPECT_EQ(sizesOf(second), std::vector<int>{17});
    // undoOneStep succeeding and restoring 14 shows that all three changes were recorded as a
    // single step.
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(sizesOf(first), std::vector<int>{14});

    // Smaller starts again from the original sizes after the undo, so 12 becomes 11 and 14 becomes
    // 13.
    TextCommands::changePageText(*s.page, TextCommands::PageTextChange::Smaller);
    EXPECT_EQ(sizesOf(caption), std::vector<int>{11});
    EXPECT_EQ(sizesOf(first), std::vector<int>{13});
}

TEST_F(PageText, ClearEmptiesEveryTextInOneStep)
{
    TextCommands::changePageText(*s.page, TextCommands::PageTextChange::Clear);
    EXPECT_TRUE(caption->text().isEmpty() && first->text().isEmpty() && second->text().isEmpty());
    // One undo must bring back every text at once; the second sub-balloon's original string is the
    // sample checked.
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(second->text().string(), QStringLiteral("L.b2"));
}

TEST_F(PageText, TargetsFollowWhatIsSelected)
{
    using V = std::vector<CSElement*>;
    // targets maps a selection to the texts a command acts on: a sub-balloon to itself, a balloon
    // or any of its tails to all of its sub-balloons, and a caption to itself.
    EXPECT_EQ(TextCommands::targets({second}), V{second});
    EXPECT_EQ(TextCommands::targets({balloon}), (V{first, second}));
    EXPECT_EQ(TextCommands::targets({tail}), (V{first, second}));
    EXPECT_EQ(TextCommands::targets({caption}), V{caption});
    // A caption selected together with a sub-balloon gives no targets, and so does an empty
    // selection.
    EXPECT_TRUE(TextCommands::targets({caption, second}).empty());
    EXPECT_TRUE(TextCommands::targets({}).empty());
}

TEST_F(PageText, ASelectedSecondSubBalloonIsTheOnlyOneChanged)
{
    const std::vector<CSElement*> targets = TextCommands::targets({second});
    // state is read from the targets, so the second sub-balloon reads as not bold before the
    // command.
    EXPECT_FALSE(TextCommands::state(targets).bold);
    ASSERT_TRUE(TextCommands::apply(ID_TEXT_BOLD, targets));
    EXPECT_TRUE(second->text().hasFontStyle(PAFont::FontStyleBold));
    EXPECT_FALSE(first->text().hasFontStyle(PAFont::FontStyleBold));
    EXPECT_TRUE(TextCommands::state(targets).bold);

    // The command rules see the same: Bold checked for the second, not the first.
    CommandContext context;
    // The context is given one page and one selected element before describe adds the text state,
    // so evaluateCommand judges a single selection.
    context.pageCount = 1;
    context.selectedCount = 1;
    TextCommands::describe({second}, context);
    EXPECT_TRUE(evaluateCommand(ID_TEXT_BOLD, context).checked);
    TextCommands::describe({first}, context);
    EXPECT_TRUE(evaluateCommand(ID_TEXT_BOLD, context).enabled);
    EXPECT_FALSE(evaluateCommand(ID_TEXT_BOLD, context).checked);
    // A page selection has no text to act on, so Bold is disabled.
    TextCommands::describe({s.page}, context);
    EXPECT_FALSE(evaluateCommand(ID_TEXT_BOLD, context).enabled);
}

TEST_F(PageText, ABalloonOrTailChangesEverySubBalloonFromTheFirstsState)
{
    // The first is bold, the second not: Bold reads the first and turns it
    // off everywhere.
    CAttributedString boldFirst = first->text();
    boldFirst.setFontStyle(PAFont::FontStyleBold, true);
    first->setText(boldFirst);
    // Clearing the history drops the setup edit, so the single undo below can reach only the Bold
    // command.
    s.undo.removeAllActions();
    const std::vector<CSElement*> targets = TextCommands::targets({tail});
    // The tail targets both sub-balloons, and state reports bold from the first even though the
    // second is plain.
    EXPECT_TRUE(TextCommands::state(targets).bold);
    TextCommands::apply(ID_TEXT_BOLD, targets);
    EXPECT_FALSE(first->text().hasFontStyle(PAFont::FontStyleBold));
    EXPECT_FALSE(second->text().hasFontStyle(PAFont::FontStyleBold));
    // One undo brings back the first's bold, so turning Bold off across both sub-balloons was one
    // step.
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_TRUE(first->text().hasFontStyle(PAFont::FontStyleBold));
}

TEST_F(PageText, EachTextCommandChangesWhatItNames)
{
    const struct
    {
        int id;
        // Tests whether the caption's text shows the effect of the command in its case.
        std::function<bool(const CAttributedString&)> holds;
    } cases[] = {
        {ID_TEXT_ITALIC, [](const CAttributedString& t) { return t.hasFontStyle(PAFont::FontStyleItalic); }},
        {ID_TEXT_UNDERLINE, [](const CAttributedString& t) { return t.hasFontStyle(PAFont::FontStyleUnderline); }},
        {ID_TEXT_STRIKEOUT, [](const CAttributedString& t) { return t.hasFontStyle(PAFont::FontStyleStrikeOut); }},
        {ID_TEXT_BIGGER, [](const CAttributedString& t) { return t.run(0).font->size() == 13; }},
        {ID_TEXT_SMALLER, [](const CAttributedString& t) { return t.run(0).font->size() == 11; }},
        {ID_TEXT_SUPERSCRIPT, [](const CAttributedString& t) { return t.hasFontStyle(PAFont::FontStyleSuperscript); }},
        {ID_TEXT_SUBSCRIPT, [](const CAttributedString& t) { return t.hasFontStyle(PAFont::FontStyleSubscript); }},
        {ID_TEXT_ALIGN_CENTER, [](const CAttributedString& t) { return t.alignment() == TextAlignment::Center; }},
        {ID_TEXT_ALIGN_RIGHT, [](const CAttributedString& t) { return t.alignment() == TextAlignment::Right; }},
    };
    // Each case applies its command to the caption alone, checks that the predicate holds, then
    // undoes and checks that it no longer holds. The size cases use 13 and 11 because the caption
    // starts at 12.
    for (const auto& c : cases) {
        // Failures are labelled with the numeric command id, since the cases carry no names.
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(TextCommands::apply(c.id, {caption}));
        EXPECT_TRUE(c.holds(caption->text()));
        EXPECT_TRUE(s.undoOneStep());
        // Because the predicate must fail after undo, this also shows the caption started plain,
        // at 12, and neither centred nor right-aligned.
        EXPECT_FALSE(c.holds(caption->text()));
    }
    // Superscript and subscript exclude each other; baseline clears both.
    TextCommands::apply(ID_TEXT_SUPERSCRIPT, {caption});
    // Subscript after superscript leaves only subscript set.
    TextCommands::apply(ID_TEXT_SUBSCRIPT, {caption});
    EXPECT_FALSE(caption->text().hasFontStyle(PAFont::FontStyleSuperscript));
    TextCommands::apply(ID_TEXT_BASELINE, {caption});
    EXPECT_FALSE(TextCommands::state({caption}).subscript || TextCommands::state({caption}).superscript);
    // An edit command is not one of the text commands, so apply returns false.
    EXPECT_FALSE(TextCommands::apply(ID_EDIT_COPY, {caption}));
}

// The comic's stylesheet with a caption style "Shout"; a caption of the
// default style on the page.
class PasteStyle : public testing::Test
{
protected:
    // The root stylesheet gains a caption style named Shout with its own background colour. The
    // caption is created without a style name, so it shows the default until a test applies a
    // style.
    void SetUp() override
    {
        root = s.comic->stylesheet();
        RefPtr<CSStylesheet> shout(CSStylesheet::emptyStylesheet());
        shout->setColorForKey(0xFFFF0000u, QStringLiteral("Caption.BackgroundColor"));
        root->addStyle(shout.get(), QStringLiteral("Caption"), QStringLiteral("Shout"));
        caption = s.caption("A", Rect(10, 10, 100, 40));
        s.record();
    }
    // A style as another document copied it: its "Caption" values with
    // a green fill.
    CopiedStyle copiedFromElsewhere(const QString& name)
    {
        // Builds a separate stylesheet with its own caption fill and a 30-point Verdana font, then
        // copies its Caption style under the requested name.
        RefPtr<CSStylesheet> other(CSStylesheet::newStylesheet());
        other->setColorForKey(0xFF00FF00u, QStringLiteral("Caption.BackgroundColor"));
        other->setFontForKey(PAFont::fontWithFamily(QStringLiteral("Verdana"), 30), QStringLiteral("Caption.Font"));
        std::optional<CopiedStyle> copied = StyleClipboard::copyStyle(*other, QStringLiteral("Caption"), name);
        copied->name = name;
        // The name and a document id other than "{this}" are set after copying, so pasteStyle
        // treats the style as coming from another document.
        copied->documentId = QStringLiteral("{other}");
        return *copied;
    }
    // Resolves the caption's background colour through the root stylesheet, so the result follows
    // both the caption's style name and that style's values.
    PackedColor fill() const { return caption->colorAttribute(QStringLiteral("BackgroundColor"), root); }

    CommandScene s;
    CSStylesheet* root = nullptr;
    CSCaptionElement* caption = nullptr;
    // Counts how often the clash callback ran; tests whose lambdas capture it expect 0 or 1.
    int asked = 0;
};

TEST_F(PasteStyle, ReplacingTheDefaultChangesTheLookInOneUndoStep)
{
    // Pasting a style named Default asks once, proposing the localized NewStyle name. Choosing
    // replace gives the caption the copied fill and the 30-point font.
    const PackedColor before = fill();
    const StyleCommands::PasteOutcome outcome = StyleCommands::pasteStyle(
        *root, copiedFromElsewhere(localizedString(u"Default"_key)), QStringLiteral("{this}"), {caption, s.page},
        [&](const QString&, const QString& proposal) {
            ++asked;
            EXPECT_EQ(proposal, localizedString(u"NewStyle"_key));
            return StyleCommands::PasteChoice{StyleCommands::kReplaceChoice, QString()};
        });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.result, StyleCommands::PasteResult::Replaced);
    EXPECT_EQ(fill(), 0xFF00FF00u);
    EXPECT_EQ(caption->text().run(0).font->size(), 30);
    // Afterwards no named style is called Default and the caption's style name stays empty, so the
    // replaced default is what the caption shows.
    EXPECT_EQ(root->namedStyle(QStringLiteral("Caption"), localizedString(u"Default"_key)), nullptr);
    EXPECT_TRUE(caption->styleName().isEmpty());
    // One undo restores both the fill and the 12-point font.
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(fill(), before);
    EXPECT_EQ(caption->text().run(0).font->size(), 12);
}

TEST_F(PasteStyle, ReplacingANamedStyleAppliesIt)
{
    // The pasted name matches the existing Shout, so the proposed new name is "Shout 2". Replacing
    // overwrites Shout's values and also applies Shout to the selected caption.
    const auto outcome = StyleCommands::pasteStyle(
        *root, copiedFromElsewhere(QStringLiteral("Shout")), QStringLiteral("{this}"), {caption},
        [](const QString&, const QString& proposal) {
            EXPECT_EQ(proposal, QStringLiteral("Shout 2"));
            return StyleCommands::PasteChoice{StyleCommands::kReplaceChoice, QString()};
        });
    EXPECT_EQ(outcome.result, StyleCommands::PasteResult::Replaced);
    EXPECT_EQ(caption->styleName(), QStringLiteral("Shout"));
    EXPECT_EQ(fill(), 0xFF00FF00u);
    // Undo takes back both the caption's style name and Shout's new values, leaving Shout with its
    // own colour again.
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(caption->styleName(), QString());
    EXPECT_EQ(root->namedStyle(QStringLiteral("Caption"), QStringLiteral("Shout"))->colorForKey(QStringLiteral("Caption.BackgroundColor")),
              0xFFFF0000u);
}

TEST_F(PasteStyle, AddingUnderANewNameLeavesTheSelectionsStyle)
{
    // Choosing add with the name Whisper creates a caption style under that name and reports it in
    // outcome.name. The caption keeps the default style, and undo removes the added style.
    const auto outcome = StyleCommands::pasteStyle(
        *root, copiedFromElsewhere(QStringLiteral("Shout")), QStringLiteral("{this}"), {caption},
        [](const QString&, const QString&) {
            return StyleCommands::PasteChoice{StyleCommands::kAddChoice, QStringLiteral("Whisper")};
        });
    EXPECT_EQ(outcome.result, StyleCommands::PasteResult::Added);
    EXPECT_EQ(outcome.name, QStringLiteral("Whisper"));
    EXPECT_TRUE(root->styleExists(QStringLiteral("Caption"), QStringLiteral("Whisper")));
    EXPECT_TRUE(caption->styleName().isEmpty());
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_FALSE(root->styleExists(QStringLiteral("Caption"), QStringLiteral("Whisper")));
}

TEST_F(PasteStyle, AFreeNameIsAddedAndAppliedWithoutAsking)
{
    // Calm does not exist in the root stylesheet, so there is no clash: the callback never runs,
    // and the style is added and set on the caption.
    const auto outcome = StyleCommands::pasteStyle(*root, copiedFromElsewhere(QStringLiteral("Calm")),
                                                   QStringLiteral("{this}"), {caption},
                                                   [&](const QString&, const QString&) {
                                                       ++asked;
                                                       return StyleCommands::PasteChoice{};
                                                   });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(outcome.result, StyleCommands::PasteResult::AddedAndApplied);
    EXPECT_EQ(caption->styleName(), QStringLiteral("Calm"));
    EXPECT_EQ(fill(), 0xFF00FF00u);
    EXPECT_TRUE(s.undoOneStep());
}

TEST_F(PasteStyle, TheSameDocumentAppliesAndDamagedDataChangesNothing)
{
    // A style copied from this same document (its id equals "{this}") is only applied, and an
    // empty callback is enough because no question is asked.
    CopiedStyle own = *StyleClipboard::copyStyle(*root, QStringLiteral("Caption"), QStringLiteral("Shout"));
    own.documentId = QStringLiteral("{this}");
    EXPECT_EQ(StyleCommands::pasteStyle(*root, own, QStringLiteral("{this}"), {caption}, {}).result,
              StyleCommands::PasteResult::Applied);
    EXPECT_EQ(caption->styleName(), QStringLiteral("Shout"));
    // Undoing the apply leaves nothing to undo, so the canUndo checks below reflect only the later
    // pastes.
    s.undo.undo();

    CopiedStyle damaged = copiedFromElsewhere(QStringLiteral("Calm"));
    // With three bytes cut from its data the copy is refused and no undo step is made.
    damaged.data.chop(3);
    EXPECT_EQ(StyleCommands::pasteStyle(*root, damaged, QStringLiteral("{this}"), {caption}, {}).result,
              StyleCommands::PasteResult::Refused);
    EXPECT_FALSE(s.undo.canUndo());

    const auto cancelled = StyleCommands::pasteStyle(*root, copiedFromElsewhere(QStringLiteral("Shout")),
                                                     QStringLiteral("{this}"), {caption},
                                                     [](const QString&, const QString&) { return StyleCommands::PasteChoice{}; });
    EXPECT_EQ(cancelled.result, StyleCommands::PasteResult::Cancelled);
    EXPECT_FALSE(s.undo.canUndo());
}

TEST_F(PasteStyle, DeleteStyleGivesTheDefaultInOneStep)
{
    // The caption is moved to Shout and the history is cleared, so the fill reads Shout's colour
    // and the single undo can reach only deleteStyle.
    caption->setStyleName(QStringLiteral("Shout"));
    s.undo.removeAllActions();
    EXPECT_EQ(fill(), 0xFFFF0000u);
    // Deleting removes Shout and returns the caption to the default in one step; the undo brings
    // back both the style and its use.
    ASSERT_TRUE(StyleCommands::deleteStyle(*root, *caption));
    EXPECT_FALSE(root->styleExists(QStringLiteral("Caption"), QStringLiteral("Shout")));
    EXPECT_TRUE(caption->styleName().isEmpty());
    EXPECT_TRUE(s.undoOneStep());
    EXPECT_EQ(caption->styleName(), QStringLiteral("Shout"));
    EXPECT_EQ(fill(), 0xFFFF0000u);
    caption->setStyleName(QString());
    // With no style name set there is nothing to delete, and deleteStyle returns false.
    EXPECT_FALSE(StyleCommands::deleteStyle(*root, *caption));
}

} // namespace
