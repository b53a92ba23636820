/*
 * Implements a comic page whose panels sit together at the start of its child list (indexes 0 to
 * lastPanelIndex), with every other element after them. The constructor and setPageSize sanitise
 * the size and keep the frame at (0, 0, size). Templates turn panels into geometry normalised to
 * 1000 x 1000 and back. Each stacking override redirects a part to its master, records an undo of
 * the opposite move, moves quietly, carries following children along and posts one change. Drawing
 * paints the paper, the background, each panel with what it clips and its overlay, the other
 * elements, then the page number.
 */
#include "CSPage.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "CGraphicsInterface.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSStylesheet.h"
#include "CSUndoBringElementForward.h"
#include "CSUndoBringElementToFront.h"
#include "CSUndoSendElementBackward.h"
#include "CSUndoSendElementToBack.h"
#include "LinearGradientBrush.h"
#include "NSArray.h"
#include "NSDictionary.h"
#include "NSBezierPath.h"
#include "PAImage.h"
#include "PATextRootWindow.h"
#include "PathGeometry.h"
#include "StyleKeys.h"
#include "TextCodecs.h"
#include "XmlSupport.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

// The qualified keys a page draws with, made once.
struct PageKeys
{
    QString backgroundColor = QStringLiteral("Page.BackgroundColor");
    QString drawGradient = QStringLiteral("Page.DrawGradient");
    QString gradientFillColor = QStringLiteral("Page.GradientFillColor");
    QString gradientAngle = QStringLiteral("Page.GradientAngle");
    QString drawNumber = QStringLiteral("Page.DrawNumber");
    QString numberLocation = QStringLiteral("Page.NumberLocation");
    QString numberJustification = QStringLiteral("Page.NumberJustification");
    QString numberInset = QStringLiteral("Page.NumberInset");
    QString backdropWidth = QStringLiteral("Page.BackdropWidth");
    QString backdropHeight = QStringLiteral("Page.BackdropHeight");
    QString drawBackdrop = QStringLiteral("Page.DrawBackdrop");
    QString backdropStyle = QStringLiteral("Page.BackdropStyle");
    QString backdropAngle = QStringLiteral("Page.BackdropAngle");
    QString font = QStringLiteral("Page.Font");
    QString fontColor = QStringLiteral("Page.FontColor");
};

// The table is a function-local static, built on the first call and shared by every later caller,
// so the key strings are not rebuilt on each draw.
const PageKeys& keys()
{
    static const PageKeys table;
    return table;
}

// Fills the rectangle with one solid colour through a temporary path; the page background and the
// paper colour use it.
void fillRect(const Rect& rect, PackedColor color)
{
    NSBezierPath path = NSBezierPath::pathWithRect(rect);
    path.setColor(color);
    path.fill();
}

// Number boxes larger than this are not drawn: a hostile stylesheet could
// otherwise ask for a text layout the size of a city.
constexpr float kMaxNumberBoxSide = 100000.0f;

} // namespace

CSPage::CSPage() = default;

CSPage::CSPage(Size pageSize)
{
    setPageSize(pageSize);
}

// The thumbnail is read through thumbnail(), so one that no longer reloads is not copied; a live
// one is duplicated with copy() rather than shared with the original.
CSPage::CSPage(const CSPage& other) : CSElement(other), m_pageSize(other.m_pageSize)
{
    if (PAImage* thumbnail = other.thumbnail())
        m_thumbnail = thumbnail->copy();
}

CSPage::~CSPage() = default;

CSElement* CSPage::clone() const
{
    return new CSPage(*this);
}

const QString& CSPage::stylePrefix() const
{
    return StyleKeys::prefix(StyleKind::Page);
}

void CSPage::setPageSize(Size size)
{
    // Negative sides are raised to zero before sanitising, so {-5, 300} becomes {0, 300}; the
    // frame is then set at the origin, so content coordinates and page coordinates are the same.
    m_pageSize = sanitized(Size{std::max(size.width, 0.0f), std::max(size.height, 0.0f)});
    storeFrame(Rect(Point{0.0f, 0.0f}, m_pageSize));
}

PAImage* CSPage::thumbnail() const
{
    // Reload is checked on each access; a failed reload drops the reference, so later calls return
    // null without trying again.
    if (m_thumbnail && !PAImage::ok(m_thumbnail->reload()))
        m_thumbnail = nullptr;
    return m_thumbnail.get();
}

void CSPage::setThumbnail(PAImage* thumbnail)
{
    m_thumbnail = thumbnail;
}

// --- Panels and stacking -----------------------------------------------------------

std::vector<CSElement*> CSPage::panels() const
{
    std::vector<CSElement*> found;
    for (CSElement* child : children()) {
        if (child->isPanel())
            found.push_back(child);
    }
    return found;
}

int CSPage::lastPanelIndex() const
{
    // Scans from the end, so the first panel found is the last one: children [panel, panel,
    // caption] give 1. The -1 for no panels makes lastPanelIndex() + 1 equal 0, which is where
    // callers insert or stop.
    for (int index = childCount() - 1; index >= 0; --index) {
        if (childAt(index)->isPanel())
            return index;
    }
    return -1;
}

CSCell* CSPage::panelWithTag(std::int32_t tag) const
{
    // Only the first match in child order is returned; a later panel with the same tag is never
    // found here.
    for (CSCell* panel : CSCell::panelsIn(children())) {
        if (panel->tag() == tag)
            return panel;
    }
    return nullptr;
}

CSPage* CSPage::pageWithGrid(Size contentSize, int rows, int columns, float gap)
{
    auto* page = new CSPage(contentSize);
    // Zero, negative or oversized counts still return the new page, just with no panels; the
    // caller owns it either way.
    if (rows <= 0 || columns <= 0 || rows > kMaxGridLines || columns > kMaxGridLines)
        return page;
    const Size size = page->pageSize();
    // There are columns + 1 gaps across the width: width 1000, 3 columns and gap 10 give (1000 -
    // 40) / 3 = 320, so column 1 starts at 10 * 2 + 320 = 340.
    const float columnWidth = (size.width - float(columns + 1) * gap) / float(columns);
    const float rowHeight = (size.height - float(rows + 1) * gap) / float(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Rect frame(gap * float(column + 1) + columnWidth * float(column),
                             gap * float(row + 1) + rowHeight * float(row), columnWidth, rowHeight);
            // The addChild override appends each panel after the last panel, so the grid's cells
            // end up in row-major child order.
            page->addChild(new CSCell(frame));
        }
    }
    return page;
}

NSDictionary* CSPage::templateDictionary() const
{
    auto* dictionary = new NSDictionary;
    auto* cells = new NSArray;
    // The maximum with 1 keeps a zero-size page from dividing by zero; a page 500 wide gives sx =
    // 2, so a cell at x 100 is stored at 200.
    const float sx = 1000.0f / std::max(m_pageSize.width, 1.0f);
    const float sy = 1000.0f / std::max(m_pageSize.height, 1.0f);
    for (CSCell* panel : CSCell::panelsIn(children())) {
        CSCopyScope scope;
        CSElement* copy = panel->clone();
        // Each panel is cloned and unlocked so the scale applies to the copy, leaving the page's
        // own panel and its lock untouched.
        copy->setLocked(false);
        copy->applyTransform(AffineTransform::scaling(sx, sy));
        cells->addObject(NSObject(static_cast<CSCell*>(copy)->templateDictionary()));
        // The scaled copy only serves to produce its dictionary and is destroyed with its subtree
        // straight after.
        destroyTree(copy);
    }
    dictionary->setArrayForKey(cells, QStringLiteral("Cells"));
    dictionary->setStringForKey(QStringLiteral("{1000, 1000}"), QStringLiteral("Normalized To"));
    // The original page size is stored as text beside the fixed 1000 x 1000 target, so the scale
    // used can be read back later.
    dictionary->setStringForKey(stringFromSize(m_pageSize), QStringLiteral("Normalized From"));
    if (!styleName().isEmpty())
        dictionary->setStringForKey(styleName(), QStringLiteral("Style"));
    return dictionary;
}

void CSPage::applyTemplate(const NSDictionary& dictionary)
{
    // The geometry is taken as normalised to 1000 whatever "Normalized To"
    // says: that is how every template is written.
    const AffineTransform scale = AffineTransform::scaling(m_pageSize.width * 0.001f, m_pageSize.height * 0.001f);
    const NSObject* cells = dictionary.valueForKey(QStringLiteral("Cells"));
    // A missing "Cells" key, or one that is not an array, adds no panels; otherwise at most
    // kMaxTemplatePanels entries are read.
    if (const NSArray* list = cells ? cells->arrayValue() : nullptr) {
        const int count = std::min(list->count(), kMaxTemplatePanels);
        for (int index = 0; index < count; ++index) {
            CSCell* panel = CSCell::fromTemplateDictionary(list->dictionaryAtIndex(index));
            // An entry that yields no panel is skipped, and the rest are still added.
            if (!panel)
                continue;
            // Scales by a thousandth of each side: on a 600 x 900 page, a template cell at x 500
            // lands at x 300.
            panel->applyTransform(scale);
            addChild(panel);
        }
    }
    // A missing or empty "Style" leaves the page's current style name unchanged.
    if (const NSObject* style = dictionary.valueForKey(QStringLiteral("Style")); style && !style->stringValue().isEmpty())
        setStyleName(style->stringValue());
}

CSPage* CSPage::pageFromTemplate(const NSDictionary& dictionary, Size contentSize)
{
    auto* page = new CSPage(contentSize);
    page->applyTemplate(dictionary);
    return page;
}

void CSPage::addChild(CSElement* element)
{
    // Only a panel that is not yet a child goes into the band; with [P0, P1, caption], a new panel
    // is inserted at 2 and the caption moves to 3. An existing child or a non-panel goes to the
    // base addChild.
    if (element && element->isPanel() && indexOfChild(element) < 0)
        insertChild(element, lastPanelIndex() + 1);
    else
        CSElement::addChild(element);
}

CSElement* CSPage::stackingSubject(CSElement* element) const
{
    // A part moves with its balloon; the master chain cannot loop.
    CSElement* subject = element;
    // Follows master links to the topmost master, or returns the element itself when it has none;
    // the 64-step cap bounds the walk.
    for (int step = 0; subject && subject->master() && step < 64; ++step)
        subject = subject->master();
    return subject;
}

int CSPage::nextStackingUnit(int from, int step) const
{
    // Starts one step past `from` and skips children that have a master. With [P, A, a1 (master
    // A), B], from 1 and step 1, index 2 is skipped and 3 is returned.
    for (int i = from + step; i >= 0 && i < childCount(); i += step) {
        if (!childAt(i)->master())
            return i;
    }
    return -1;
}

void CSPage::bringChildrenToFront(const CSElement* element)
{
    // Children move only when the element says they follow its stacking.
    if (!element->childrenFollowStacking())
        return;
    // The base move is used so each child is neither redirected to its master nor held in the
    // panel band.
    for (CSElement* child : element->children())
        CSElement::bringChildToFront(child);
}

void CSPage::placeChildrenAfter(const CSElement* element)
{
    if (!element->childrenFollowStacking())
        return;
    const int index = indexOfChild(element);
    for (CSElement* child : element->children()) {
        // Children that are not children of this page are skipped.
        if (indexOfChild(child) >= 0)
            moveChildToIndex(child, index + 2);
    }
}

void CSPage::bringChildToFront(CSElement* element)
{
    // Restacking always acts on the topmost master, so a part and its balloon move as one.
    element = stackingSubject(element);
    const int from = indexOfChild(element);
    if (from < 0)
        return;
    if (element->isPanel()) {
        const int last = lastPanelIndex();
        // A panel already last in the band stays where it is, and no undo is recorded.
        if (from == last)
            return;
        // The undo records the opposite move with the old index; the panel then goes to the band's
        // end, not the list's end, so it stays behind every non-panel.
        registerUndo(new CSUndoSendElementToBack(this, element, from));
        moveChildQuietly(from, last);
    } else {
        CSElement::bringChildToFront(element);
    }
    // Children follow after the move so they stay in front of the element.
    bringChildrenToFront(element);
    postChanged();
}

void CSPage::bringChildForward(CSElement* element)
{
    element = stackingSubject(element);
    const int from = indexOfChild(element);
    if (from < 0)
        return;
    if (element->isPanel()) {
        // A panel may step forward only inside the band; the last panel would otherwise cross into
        // the other elements.
        if (from == lastPanelIndex())
            return;
        CSElement::bringChildForward(element);
        postChanged();
        return;
    }
    // One place is one stacking unit: the parts of a balloon (its own or
    // another's) are drawn by their balloon and are no step of their own.
    const int to = nextStackingUnit(from, 1);
    // With nothing in front that belongs to no balloon, nothing moves and no undo is recorded.
    if (to < 0)
        return;
    registerUndo(new CSUndoSendElementBackward(this, element, from));
    moveChildQuietly(from, to);
    bringChildrenToFront(element);
    postChanged();
}

void CSPage::sendChildToBack(CSElement* element)
{
    element = stackingSubject(element);
    const int from = indexOfChild(element);
    if (from < 0)
        return;
    // A panel goes to index 0; one already there does not move.
    int to = 0;
    if (element->isPanel()) {
        if (from == 0)
            return;
    } else {
        // Directly after the panel band (and after its clip source), never
        // into the band itself.
        to = lastPanelIndex() + 1;
        // A clipped element must stay after its clip source: band ending at 2 and source at 5 give
        // to = 6.
        if (element->isClipped())
            to = std::max(to, indexOfChild(element->clipSource()) + 1);
        // Already at or behind the target place: nothing to do and no undo.
        if (to >= from)
            return;
    }
    registerUndo(new CSUndoBringElementToFront(this, element, from));
    moveChildQuietly(from, to);
    placeChildrenAfter(element);
    postChanged();
}

void CSPage::sendChildBackward(CSElement* element)
{
    element = stackingSubject(element);
    const int from = indexOfChild(element);
    // Catches both a child that is not found (-1) and one already first.
    if (from <= 0)
        return;
    int to = from - 1;
    if (!element->isPanel()) {
        to = nextStackingUnit(from, -1);
        // Because lastPanelIndex() is at least -1, a -1 from nextStackingUnit also stops here, as
        // does any target inside the band.
        if (to <= lastPanelIndex())
            return;
        // A clipped element may not move to or behind its clip source.
        if (element->isClipped() && to <= indexOfChild(element->clipSource()))
            return;
    }
    registerUndo(new CSUndoBringElementForward(this, element, from));
    moveChildQuietly(from, to);
    placeChildrenAfter(element);
    postChanged();
}

// --- Drawing -------------------------------------------------------------------------

void CSPage::drawPage(const CSComic& comic)
{
    const CSStylesheet* stylesheet = comic.stylesheet();
    // Without a stylesheet the page draws at normal resolution.
    const bool highResolution = stylesheet && stylesheet->drawsAtHighResolution();
    fillRect(frame(), comic.backgroundColor());
    drawBackground(stylesheet);
    drawElements(stylesheet, highResolution);
    const int index = comic.indexOfPage(this);
    // indexOfPage is zero-based, so the first page (index 0) has no number and the page at index 1
    // shows 2.
    if (index > 0)
        drawPageNumber(stylesheet, index + 1);
}

void CSPage::drawBackground(const CSStylesheet* stylesheet)
{
    const CSAttributeReader attributes(*this, stylesheet);
    const PageKeys& k = keys();
    const Rect content(Point{0.0f, 0.0f}, m_pageSize);
    const PackedColor background = attributes.colorValue(k.backgroundColor);
    // The solid fill comes first, so the gradient, which runs from the background colour to the
    // fill colour, paints over it when enabled.
    fillRect(content, background);
    if (attributes.boolValue(k.drawGradient)) {
        NSBezierPath path = NSBezierPath::pathWithRect(content);
        const LinearGradientBrush brush(content, background, attributes.colorValue(k.gradientFillColor),
                                        flipAngle(attributes.floatValue(k.gradientAngle)));
        path.fillWithGradient(brush);
    }
}

void CSPage::drawElements(const CSStylesheet* stylesheet, bool highResolution)
{
    drawElementsIn(stylesheet, highResolution, 1.0f, nullptr, {});
}

void CSPage::drawElements(const CSStylesheet* stylesheet, bool highResolution, float scale, const Rect& area,
                          const std::function<void(CSElement*)>& afterPanel)
{
    drawElementsIn(stylesheet, highResolution, scale, &area, afterPanel);
}

void CSPage::drawElementsIn(const CSStylesheet* stylesheet, bool highResolution, float scale, const Rect* area,
                            const std::function<void(CSElement*)>& afterPanel)
{
    // Panels are drawn before anything else, so all other elements lie over them.
    for (CSElement* panel : panels())
        drawPanelAndContents(panel, stylesheet, highResolution, scale, area, afterPanel);
    for (CSElement* child : children()) {
        // Skips panels and elements clipped by one of this page's panels, both drawn in the panel
        // pass, and skips elements the page does not draw; with an area, only elements whose
        // visual bounds meet it are drawn.
        if (!child->isPanel() && !isClippedByOwnPanel(child) && child->isDrawnByPage()
            && (!area || rectsIntersect(child->visualBounds(stylesheet), *area)))
            child->draw(stylesheet, highResolution, scale);
    }
}

void CSPage::drawPanelAndContents(CSElement* panel, const CSStylesheet* stylesheet, bool highResolution, float scale,
                                  const Rect* area, const std::function<void(CSElement*)>& afterPanel)
{
    // A panel outside the area also skips its clipped contents and its afterPanel call.
    if (area && !rectsIntersect(panel->visualBounds(stylesheet), *area))
        return;
    panel->draw(stylesheet, highResolution, scale);
    for (CSElement* child : children()) {
        // The elements this panel clips are drawn after the panel and before its overlay, so the
        // overlay lies on top of them.
        if (child->isClipped() && child->clipSource() == panel && child->isDrawnByPage()
            && (!area || rectsIntersect(child->visualBounds(stylesheet), *area)))
            child->draw(stylesheet, highResolution, scale);
    }
    panel->drawOverlay(stylesheet, highResolution, scale);
    if (afterPanel)
        afterPanel(panel);
}

bool CSPage::isClippedByOwnPanel(const CSElement* element) const
{
    // Only a clip source that is a panel and a child of this page counts; elements clipped by
    // anything else are drawn in the second loop.
    const CSElement* source = element->isClipped() ? element->clipSource() : nullptr;
    return source && source->isPanel() && indexOfChild(source) >= 0;
}

Rect CSPage::pageNumberBox(const CSStylesheet* stylesheet, int number) const
{
    const CSAttributeReader attributes(*this, stylesheet);
    const PageKeys& k = keys();
    if (!attributes.boolValue(k.drawNumber))
        return Rect();
    const Size size{std::clamp(sanitized(attributes.floatValue(k.backdropWidth)), 0.0f, kMaxNumberBoxSide),
                    std::clamp(sanitized(attributes.floatValue(k.backdropHeight)), 0.0f, kMaxNumberBoxSide)};
    const float inset = sanitized(attributes.floatValue(k.numberInset));
    // The inset shrinks the frame on every side: inset 20 on a 600-wide page gives a reference 560
    // wide starting at 20.
    const Rect reference = insetRect(frame(), inset, inset);

    Point origin;
    // Location 0 puts the box at the reference's min y, 1 centres it vertically, and any other
    // value puts it against max y.
    switch (attributes.intValue(k.numberLocation)) {
    case 0: origin.y = reference.minY(); break;
    case 1: origin.y = reference.midY() - size.height * 0.5f; break;
    default: origin.y = reference.maxY() - size.height; break;
    }
    int justification = attributes.intValue(k.numberJustification);
    // Justification 3 alternates by page number: odd numbers take case 2 (against max x) and even
    // numbers take case 0 (min x), so page 3 is placed against max x.
    if (justification == 3)
        justification = number % 2 == 1 ? 2 : 0;
    switch (justification) {
    case 0: origin.x = reference.minX(); break;
    case 1: origin.x = reference.midX() - size.width * 0.5f; break;
    default: origin.x = reference.maxX() - size.width; break;
    }
    const Rect box(origin, size);
    // A box that lies wholly off the page is returned empty, so nothing is drawn.
    if (!rectsIntersect(box, Rect(Point{0.0f, 0.0f}, m_pageSize)))
        return Rect();
    return box;
}

void CSPage::drawPageNumber(const CSStylesheet* stylesheet, int number)
{
    const Rect box = pageNumberBox(stylesheet, number);
    // An empty box or no current drawing context means no number.
    if (box.width() <= 0.0f || box.height() <= 0.0f || !CurrentContext())
        return;
    const CSAttributeReader attributes(*this, stylesheet);
    const PageKeys& k = keys();
    if (attributes.boolValue(k.drawBackdrop)) {
        // The backdrop is a caption of the chosen style without text.
        CSCaptionElement backdrop(box);
        backdrop.setStyleName(attributes.value(k.backdropStyle).stringValue());
        backdrop.setAngle(sanitized(attributes.floatValue(k.backdropAngle)));
        // The backdrop is drawn at normal resolution and scale 1, whatever the page draw used.
        backdrop.draw(stylesheet, false, 1.0f);
    }
    // The shared text root is set to the box, given the label, measured, then drawn; each step
    // needs the previous one.
    PATextRootWindow& root = sharedTextRoot();
    root.setFrame(box, 0.0f);
    root.prepareLabel(QString::number(number), attributes.value(k.font).fontValue(),
                      attributes.colorValue(k.fontColor));
    const Size label{float(root.layoutWidth()), float(root.layoutHeight())};
    // Centres the laid-out label in the box: a box 100 wide at x 0 with a label 30 wide draws at x
    // 35.
    root.drawInRect(Rect(Point{box.midX() - label.width * 0.5f, box.midY() - label.height * 0.5f}, label));
}

// --- Stored forms ----------------------------------------------------------------

void CSPage::writeToArchive(ArchiveWriter& archive) const
{
    CSElement::writeToArchive(archive);
    // The width and then the height follow the base fields; readFromArchive reads them back in the
    // same order.
    archive.writeFloat(m_pageSize.width);
    archive.writeFloat(m_pageSize.height);
}

void CSPage::readFromArchive(ArchiveReader& archive)
{
    CSElement::readFromArchive(archive);
    const float width = archive.readFloat();
    const float height = archive.readFloat();
    // The stored values go through setPageSize, so they are clamped and sanitised again and the
    // frame is reset from them.
    setPageSize(Size{width, height});
}

TiXmlElement* CSPage::toXml(TiXmlNode* parent) const
{
    // Only the common fields are written; fromXml recovers the page size from the stored frame.
    return writeCommonXml(parent);
}

CSPage* CSPage::fromXml(const TiXmlElement* node, int depth)
{
    const Rect stored = frameFromXml(node);
    auto* page = new CSPage(stored.size);
    page->readCommonXml(node);
    page->readChildrenXml(node, depth);
    // References are resolved only after every child is read, so an element can point to one
    // stored after it.
    const CSElementIndex index(page->children());
    for (CSElement* child : page->children())
        child->resolveReferences(index);
    return page;
}
