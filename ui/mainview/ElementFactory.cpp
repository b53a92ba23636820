/*
 * Builds new panels, captions, balloons, sub-balloons and lettering elements around the insertion
 * point on the page, and edits an existing lettering element. Each command first computes its
 * frame and refuses before opening a ScopedUndoGroup when the frame or text is unusable, so a
 * refusal records nothing; otherwise everything it does falls in one undo group. place sets the
 * clip setting and clip source before the element joins the page. The results go back as
 * CreatedElements for the view to select, start text editing and play the sound.
 */
#include "ElementFactory.h"

#include "CAttributedString.h"
#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSPage.h"
#include "CSSFXElement.h"
#include "CSSpeechElement.h"
#include "CSStylesheet.h"
#include "CSTail.h"
#include "PAFont.h"
#include "PAFontRendering.h"
#include "Preferences.h"
#include "Resources.h"
#include "editors/UndoGrouping.h"

#include <algorithm>
#include <cmath>

namespace {

// Centre (300, 200), width 100, height 40 gives Rect(250, 180, 100, 40).
Rect centredOn(Point centre, float width, float height)
{
    return Rect(centre.x - width / 2, centre.y - height / 2, width, height);
}

// A NaN or infinite coordinate, such as one from a bad insertion point or font size, makes the
// command refuse rather than add an unusable element.
bool finite(const Rect& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

const PAFont* orDefault(const PAFont* font)
{
    return font ? font : PAFont::defaultFont();
}

CAttributedString placeholder(const QString& text, const PAFont* font, PackedColor color, TextAlignment alignment)
{
    CAttributedString string;
    string.appendString(text, font, color, alignment);
    return string;
}

} // namespace

ElementFactory::ElementFactory(CSComic& comic, CSPage& page, Point insertionPoint)
    : m_comic(comic), m_page(page), m_insertionPoint(insertionPoint), m_snapping(GridSnapping::fromComic(comic))
{
}

CSStylesheet* ElementFactory::stylesheet() const
{
    return m_comic.stylesheet();
}

// Walks the panel list from its end; each panel tests the point in its own local coordinates, and
// the first hit is returned.
CSElement* ElementFactory::frontPanelAt(const CSPage& page, Point point)
{
    const std::vector<CSElement*> panels = page.panels();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        if ((*it)->hitTest((*it)->pageToLocal(point)))
            return *it;
    }
    return nullptr;
}

CSSpeechElement* ElementFactory::selectedBalloon(const std::vector<CSElement*>& selection)
{
    // Only a selection of exactly one element counts; dynamic_cast gives null when that element is
    // not a CSSpeechElement.
    return selection.size() == 1 ? dynamic_cast<CSSpeechElement*>(selection.front()) : nullptr;
}

void ElementFactory::place(CSElement* element)
{
    // Set before the element joins the page, so that nothing of it is
    // recorded apart from its arrival: one undo takes it away whole.
    element->setClipsToFrame(prefBool(QStringLiteral("ClipElementsPreference")));
    // Panels are never clipped into another panel; the panel is looked up at the insertion point,
    // not at the element's own frame.
    if (!element->isPanel()) {
        if (CSElement* panel = frontPanelAt(m_page, m_insertionPoint))
            element->setClipSource(panel);
    }
    m_page.addChild(element);
}

CreatedElements ElementFactory::newPanel()
{
    // A 600 by 900 page gives a 200 by 300 frame centred on the insertion point, then snapped to
    // the grid.
    const Size page = m_page.pageSize();
    const Rect frame = m_snapping.snapRect(centredOn(m_insertionPoint, page.width / 3, page.height / 3));
    CreatedElements made;
    if (!finite(frame)) {
        made.refused = true;
        return made;
    }
    ScopedUndoGroup group(m_page.undoManager());
    auto* panel = new CSCell(frame);
    place(panel);
    made.selection = {panel};
    made.sound = u"r new frame"_snd;
    return made;
}

CreatedElements ElementFactory::newCaption()
{
    const CSStylesheet* sheet = stylesheet();
    const PAFont* font = orDefault(sheet ? sheet->fontForKey(QStringLiteral("Caption.Font")) : nullptr);
    const PackedColor color = sheet ? sheet->colorForKey(QStringLiteral("Caption.FontColor")) : kOpaqueBlack;
    const QString words = localizedString(u"YourWordsHere"_key);
    // Font size 12 and words 80 wide give max(100, 80 + 24 + 8) = 112 by 24; words 50 wide give
    // 100 by 24.
    const float s = float(font->size());
    const float width = std::max(100.0f, PAFontRendering::widthOfString(font, words) + 2 * s + 8);
    const Rect frame = centredOn(m_insertionPoint, width, 2 * s);
    CreatedElements made;
    if (!finite(frame)) {
        made.refused = true;
        return made;
    }
    ScopedUndoGroup group(m_page.undoManager());
    auto* caption = new CSCaptionElement(frame);
    caption->setText(placeholder(words, font, color, TextAlignment::Left));
    place(caption);
    made.selection = {caption};
    made.textEditing = caption;
    made.sound = u"r new text"_snd;
    return made;
}

CreatedElements ElementFactory::newBalloon(int kind, CSSpeechElement* selectedBalloon)
{
    // Adds to the selected balloon through addBubble, which applies its own refusals.
    if (selectedBalloon)
        return addBubble(selectedBalloon, kind);

    const CSStylesheet* sheet = stylesheet();
    const PAFont* font = orDefault(sheet ? sheet->fontForKey(QStringLiteral("Bubble.Font")) : nullptr);
    const PackedColor color = sheet ? sheet->colorForKey(QStringLiteral("Bubble.FontColor")) : kOpaqueBlack;
    const QString words = localizedString(u"YourWordsHere"_key);
    const float s = float(font->size());
    // Half the words' width, at least 100; font size 12 gives a frame 84 high.
    const float width = std::max(100.0f, PAFontRendering::widthOfString(font, words) / 2);
    const Rect frame = centredOn(m_insertionPoint, width, 7 * s);
    // The bubble starts 5 above the balloon frame and is 10 shorter, so it ends 15 above the
    // frame's bottom; its height never drops below CSBubble::kMinSide.
    const Rect bubbleFrame = m_snapping.snapRect(
        Rect(frame.x(), frame.y() - 5, frame.width(), std::max(frame.height() - 10, CSBubble::kMinSide)));
    CreatedElements made;
    if (!finite(frame) || !finite(bubbleFrame)) {
        made.refused = true;
        return made;
    }

    ScopedUndoGroup group(m_page.undoManager());
    auto* balloon = new CSSpeechElement(frame);
    balloon->setSpeechType(kind);
    // The tail's point is the frame's bottom-left corner, snapped.
    auto* tail = new CSTail(m_snapping.snapPoint(Point{frame.minX(), frame.maxY()}));
    balloon->addChild(tail);
    auto* bubble = new CSBubble(bubbleFrame, balloon);
    bubble->setBubbleType(kind);
    bubble->setText(placeholder(words, font, color, TextAlignment::Center));
    balloon->addChild(bubble);
    // Only the balloon goes through place and takes the clip setting and clip source; the bubble
    // and tail are added to the page as well as to the balloon.
    place(balloon);
    m_page.addChild(bubble);
    m_page.addChild(tail);

    // The bubble, not the balloon, is selected, so text editing starts in it.
    made.selection = {bubble};
    made.textEditing = bubble;
    made.sound = u"Inflate"_snd;
    return made;
}

CreatedElements ElementFactory::newBalloonPart(CSSpeechElement* balloon)
{
    // A null balloon gives an empty list, so it is refused like a balloon without sub-balloons;
    // otherwise the new one copies the last sub-balloon's kind.
    const std::vector<CSBubble*> bubbles = balloon ? balloon->subBalloons() : std::vector<CSBubble*>();
    if (bubbles.empty()) {
        CreatedElements refused;
        refused.refused = true;
        return refused;
    }
    return addBubble(balloon, bubbles.back()->bubbleType());
}

CreatedElements ElementFactory::addBubble(CSSpeechElement* balloon, int kind)
{
    CreatedElements made;
    const std::vector<CSBubble*> bubbles = balloon ? balloon->subBalloons() : std::vector<CSBubble*>();
    // The empty check runs first, so a null balloon is refused before isLocked dereferences it; a
    // balloon that is not on this page is refused too.
    if (bubbles.empty() || balloon->isLocked() || !m_page.containsDescendant(balloon)) {
        made.refused = true;
        return made;
    }
    const Rect last = bubbles.back()->frame();
    // Last at (100, 100, 80, 40) gives (180, 140, 80, 40) before snapping.
    const Rect frame = m_snapping.snapRect(Rect(last.x() + last.width(), last.y() + last.height(), last.width(), last.height()));
    if (!finite(frame)) {
        made.refused = true;
        return made;
    }
    // The balloon's own look: its style and local values.
    const CSStylesheet* sheet = stylesheet();
    const PAFont* font = orDefault(balloon->fontAttribute(QStringLiteral("Bubble.Font"), sheet));
    const PackedColor color = balloon->colorAttribute(QStringLiteral("Bubble.FontColor"), sheet);

    ScopedUndoGroup group(m_page.undoManager());
    // It does not go through place, so the new sub-balloon gets no clip setting or clip source
    // from the preference.
    auto* bubble = new CSBubble(frame, nullptr);
    bubble->setBubbleType(kind);
    bubble->setText(placeholder(localizedString(u"MoreWordsHere"_key), font, color, TextAlignment::Center));
    balloon->addChild(bubble);
    m_page.addChild(bubble);
    made.selection = {bubble};
    made.textEditing = bubble;
    made.sound = u"Inflate"_snd;
    return made;
}

const PAFont* ElementFactory::letteringBaseFont(const CSStylesheet* stylesheet)
{
    const PAFont* font = orDefault(stylesheet ? stylesheet->fontForKey(QStringLiteral("SFX.Font")) : nullptr);
    // Size 17 becomes 18; 18 stays as it is.
    return font->size() % 2 != 0 ? font->withSize(font->size() + 1) : font;
}

CreatedElements ElementFactory::newLettering(const QString& text, const PAFont* font)
{
    CreatedElements made;
    // trimmed() makes a whitespace-only text count as blank.
    if (text.trimmed().isEmpty()) {
        made.refused = true;
        return made;
    }
    const PAFont* base = letteringBaseFont(stylesheet());
    font = font ? font : base;

    ScopedUndoGroup group(m_page.undoManager());
    // Made with a throwaway 5 by 5 frame, then moved so that the centre of its rotated bounds sits
    // on the insertion point: centre (40, 10) and point (300, 200) move it by (260, 190).
    auto* lettering = new CSSFXElement(text, font, Rect(0, 0, 5, 5));
    const Rect bounds = lettering->rotatedBounds();
    lettering->moveBy(Size{m_insertionPoint.x - bounds.midX(), m_insertionPoint.y - bounds.midY()});
    // Compared by isEqual with the base font, so a font equal to the base stores no own attribute
    // and the element follows the stylesheet.
    if (!font->isEqual(base))
        lettering->setFontAttribute(font, QStringLiteral("SFX.Font"));
    place(lettering);
    made.selection = {lettering};
    made.sound = u"r new effect"_snd;
    return made;
}

CreatedElements ElementFactory::editLettering(CSSFXElement& element, const QString& text, const PAFont* font,
                                              const CSStylesheet* stylesheet)
{
    CreatedElements made;
    // Static, so the base font comes from the caller's stylesheet, and the undo group uses the
    // element's own undo manager.
    const PAFont* base = letteringBaseFont(stylesheet);
    font = font ? font : base;
    if (text.trimmed().isEmpty()) {
        made.refused = true;
        return made;
    }
    ScopedUndoGroup group(element.undoManager());
    element.setTextAndFont(text, font);
    // The element keeps its own font only while it differs from the base
    // font; back at the base font it follows the stylesheet again.
    if (!font->isEqual(base))
        element.setFontAttribute(font, QStringLiteral("SFX.Font"));
    else
        element.removeAttribute(QStringLiteral("SFX.Font"));
    made.selection = {&element};
    made.sound = u"r new effect"_snd;
    return made;
}
