/*
 * Maps a selection to the text-bearing elements that the formatting commands change, reads the
 * first target's text into a TextState for the check marks, and applies a command id to every
 * target's attributed string in one undo group. targets feeds both describe and apply, so what is
 * shown and what is changed agree. pageTexts gathers a page's captions and sub-balloons without
 * duplicates for changePageText. Each text is copied, changed, and written back through setText
 * only when it differs.
 */
#include "TextCommands.h"

#include "CAttributedString.h"
#include "CSBubble.h"
#include "CSPage.h"
#include "CSSpeechElement.h"
#include "CommandContext.h"
#include "editors/CommandIds.h"
#include "PAFont.h"
#include "editors/UndoGrouping.h"

#include <algorithm>
#include <unordered_set>

namespace {

CSSpeechElement* balloonOf(CSElement* element)
{
    // A tail or another part resolves through master() to its balloon; a master that is not a
    // speech element gives null.
    if (auto* balloon = dynamic_cast<CSSpeechElement*>(element))
        return balloon;
    return element ? dynamic_cast<CSSpeechElement*>(element->master()) : nullptr;
}

void appendBubbles(std::vector<CSElement*>& list, const CSSpeechElement* balloon)
{
    for (CSBubble* bubble : balloon->subBalloons())
        list.push_back(bubble);
}

} // namespace

namespace TextCommands {

std::vector<CSElement*> targets(const std::vector<CSElement*>& selection)
{
    std::vector<CSElement*> result;
    // A selection of none or of two or more elements gives no targets, and apply then returns
    // false.
    if (selection.size() != 1)
        return result;
    CSElement* element = selection.front();
    switch (element->elementKind()) {
    case CSElementKind::SubBalloon:
    case CSElementKind::Caption: result.push_back(element); break;
    case CSElementKind::Balloon:
    case CSElementKind::Tail:
        // A balloon or tail whose balloon cannot be found adds nothing and leaves the result
        // empty.
        if (const CSSpeechElement* balloon = balloonOf(element))
            appendBubbles(result, balloon);
        break;
    default: break;
    }
    return result;
}

TextState state(const std::vector<CSElement*>& targets)
{
    TextState state;
    if (targets.empty())
        return state;
    // Only the first target is read: with two sub-balloons, the first bold and the second plain,
    // bold shows as on.
    const CAttributedString text = targets.front()->text();
    state.hasText = !text.isEmpty();
    state.bold = text.hasFontStyle(PAFont::FontStyleBold);
    state.italic = text.hasFontStyle(PAFont::FontStyleItalic);
    state.underline = text.hasFontStyle(PAFont::FontStyleUnderline);
    state.strikeout = text.hasFontStyle(PAFont::FontStyleStrikeOut);
    state.superscript = text.hasFontStyle(PAFont::FontStyleSuperscript);
    state.subscript = text.hasFontStyle(PAFont::FontStyleSubscript);
    state.alignment = text.alignment();
    return state;
}

void describe(const std::vector<CSElement*>& selection, CommandContext& context)
{
    const TextState text = state(targets(selection));
    context.targetHasText = text.hasText;
    context.textBold = text.bold;
    context.textItalic = text.italic;
    context.textUnderline = text.underline;
    context.textStrikeout = text.strikeout;
    context.textSuperscript = text.superscript;
    context.textSubscript = text.subscript;
    // Every alignment other than Center and Right is shown as Left.
    switch (text.alignment) {
    case TextAlignment::Center: context.textAlignment = CommandContext::TextAlignment::Center; break;
    case TextAlignment::Right: context.textAlignment = CommandContext::TextAlignment::Right; break;
    default: context.textAlignment = CommandContext::TextAlignment::Left; break;
    }
}

bool isTextCommand(int id)
{
    switch (id) {
    case ID_TEXT_BOLD:
    case ID_TEXT_ITALIC:
    case ID_TEXT_UNDERLINE:
    case ID_TEXT_STRIKEOUT:
    case ID_TEXT_BIGGER:
    case ID_TEXT_SMALLER:
    case ID_TEXT_SUPERSCRIPT:
    case ID_TEXT_SUBSCRIPT:
    case ID_TEXT_BASELINE:
    case ID_TEXT_ALIGN_LEFT:
    case ID_TEXT_ALIGN_CENTER:
    case ID_TEXT_ALIGN_RIGHT: return true;
    default: return false;
    }
}

bool apply(int id, const std::vector<CSElement*>& targets)
{
    if (!isTextCommand(id) || targets.empty())
        return false;
    // The toggles are decided once from the first target before the loop, so changing the first
    // target cannot alter the decision for later ones.
    const TextState first = state(targets);
    if (!first.hasText)
        return false;

    ScopedUndoGroup group(targets.front()->undoManager());
    for (CSElement* target : targets) {
        CAttributedString text = target->text();
        // An empty text has nothing to format and is left as it is, though the command still
        // counts as applied.
        if (text.isEmpty())
            continue;
        switch (id) {
        // If the first target is bold, every target gets bold off, including one that was plain,
        // so all end alike.
        case ID_TEXT_BOLD: text.setFontStyle(PAFont::FontStyleBold, !first.bold); break;
        case ID_TEXT_ITALIC: text.setFontStyle(PAFont::FontStyleItalic, !first.italic); break;
        case ID_TEXT_UNDERLINE: text.setFontStyle(PAFont::FontStyleUnderline, !first.underline); break;
        case ID_TEXT_STRIKEOUT: text.setFontStyle(PAFont::FontStyleStrikeOut, !first.strikeout); break;
        case ID_TEXT_BIGGER: text.changeFontSize(true); break;
        case ID_TEXT_SMALLER: text.changeFontSize(false); break;
        case ID_TEXT_SUPERSCRIPT:
            // Superscript and subscript exclude each other: the other one is cleared before this
            // one is set.
            text.setFontStyle(PAFont::FontStyleSubscript, false);
            text.setFontStyle(PAFont::FontStyleSuperscript, true);
            break;
        case ID_TEXT_SUBSCRIPT:
            text.setFontStyle(PAFont::FontStyleSuperscript, false);
            text.setFontStyle(PAFont::FontStyleSubscript, true);
            break;
        case ID_TEXT_BASELINE:
            text.setFontStyle(PAFont::FontStyleSuperscript, false);
            text.setFontStyle(PAFont::FontStyleSubscript, false);
            break;
        case ID_TEXT_ALIGN_LEFT: text.setAlignment(TextAlignment::Left); break;
        case ID_TEXT_ALIGN_CENTER: text.setAlignment(TextAlignment::Center); break;
        case ID_TEXT_ALIGN_RIGHT: text.setAlignment(TextAlignment::Right); break;
        default: break;
        }
        // The changed copy is compared with the current text, so a command that changes nothing
        // never calls setText.
        if (!(text == target->text()))
            target->setText(text);
    }
    return true;
}

std::vector<CSElement*> pageTexts(const CSPage& page)
{
    std::vector<CSElement*> texts;
    // The seen set keeps the first place of each element, so a sub-balloon listed on the page and
    // also reached through its balloon is returned once.
    std::unordered_set<const CSElement*> seen;
    auto add = [&](CSElement* element) {
        if (seen.insert(element).second)
            texts.push_back(element);
    };
    for (CSElement* element : page.children()) {
        switch (element->elementKind()) {
        case CSElementKind::Caption:
        case CSElementKind::SubBalloon: add(element); break;
        case CSElementKind::Balloon:
            // Its parts stand on the page too; a part read without its
            // place in the list still counts once.
            for (CSBubble* bubble : static_cast<CSSpeechElement*>(element)->subBalloons())
                add(bubble);
            break;
        default: break;
        }
    }
    return texts;
}

void changePageText(CSPage& page, PageTextChange change)
{
    // One group spans every text of the page, so a single undo reverts the whole page change.
    ScopedUndoGroup group(page.undoManager());
    for (CSElement* element : pageTexts(page)) {
        CAttributedString text = element->text();
        switch (change) {
        case PageTextChange::Bigger: text.changeFontSize(true); break;
        case PageTextChange::Smaller: text.changeFontSize(false); break;
        // Clear replaces the text with a default CAttributedString, dropping its characters and
        // formatting together.
        case PageTextChange::Clear: text = CAttributedString(); break;
        }
        if (!(text == element->text()))
            element->setText(text);
    }
}

} // namespace TextCommands
