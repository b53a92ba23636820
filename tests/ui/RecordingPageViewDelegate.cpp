#include "RecordingPageViewDelegate.h"

#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSComic.h"
#include "CSPage.h"
#include "CSPageView.h"
#include "CSSpeechElement.h"
#include "CSTail.h"
#include "PAImage.h"

RecordingPageViewDelegate::RecordingPageViewDelegate(CSComic& comic, CSPageView& view) : m_comic(comic), m_view(view)
{
    // Edits made through the comic, including the group opened in deleteSelection, go to this
    // manager and can be undone in tests. The destructor sets it back to null so the comic keeps
    // no pointer to a destroyed manager.
    m_comic.setUndoManager(&m_undo);
}

RecordingPageViewDelegate::~RecordingPageViewDelegate() { m_comic.setUndoManager(nullptr); }

CSPage* RecordingPageViewDelegate::page() const { return m_comic.pageAt(currentPage); }

void RecordingPageViewDelegate::pageDidChange() { calls << QStringLiteral("pageDidChange"); }
void RecordingPageViewDelegate::selectionDidChange() { calls << QStringLiteral("selectionDidChange"); }

void RecordingPageViewDelegate::addPageFromTemplate(const NSDictionary&)
{
    calls << QStringLiteral("addPageFromTemplate");
}

void RecordingPageViewDelegate::adoptPictures(CSElement*) { calls << QStringLiteral("adoptPictures"); }

void RecordingPageViewDelegate::registerPicture(PAImage* picture)
{
    calls << QStringLiteral("registerPicture");
    // The picture is also added to the comic, beyond being recorded.
    m_comic.addPicture(picture);
}

bool RecordingPageViewDelegate::importPictureFile(PAImage*)
{
    calls << QStringLiteral("importPictureFile");
    // `importSucceeds` lets a test choose the result that import reports.
    return importSucceeds;
}

void RecordingPageViewDelegate::newPanel()
{
    calls << QStringLiteral("newPanel");
    const Point at = m_view.insertionPoint();
    // A 100×80 panel with its origin at the insertion point: an insertion point of (20,30) gives
    // the rect (20,30,100,80).
    auto* panel = new CSCell(Rect(at.x, at.y, 100, 80));
    page()->addChild(panel);
    m_view.selectOnly(panel);
}

void RecordingPageViewDelegate::newCaption() { calls << QStringLiteral("newCaption"); }

void RecordingPageViewDelegate::newBalloon(int kind)
{
    calls << QStringLiteral("newBalloon %1").arg(kind);
    const Point at = m_view.insertionPoint();
    // Builds a balloon from three parts: a 10×10 speech element at the point, an 80×50 bubble
    // centred on the point (from x−40,y−25 to x+40,y+25), and a tail 10 to the right and 60 below.
    // All three are children of the page, and the bubble and tail are also children of the
    // balloon. The bubble is selected, not the speech element.
    auto* balloon = new CSSpeechElement(Rect(at.x, at.y, 10, 10));
    page()->addChild(balloon);
    auto* bubble = new CSBubble(Rect(at.x - 40, at.y - 25, 80, 50), balloon);
    page()->addChild(bubble);
    balloon->addChild(bubble);
    auto* tail = new CSTail(Point{at.x + 10, at.y + 60});
    page()->addChild(tail);
    balloon->addChild(tail);
    m_view.selectOnly(bubble);
}

void RecordingPageViewDelegate::newBalloonPart()
{
    calls << QStringLiteral("newBalloonPart");
    CSElement* selected = m_view.singleSelection();
    CSSpeechElement* balloon = nullptr;
    // The balloon is either the selection itself or the master of a selected part. With no single
    // selection, or with anything else selected, only the call is recorded and nothing is added.
    if (selected && selected->elementKind() == CSElementKind::Balloon)
        balloon = static_cast<CSSpeechElement*>(selected);
    else if (selected && selected->master() && selected->master()->elementKind() == CSElementKind::Balloon)
        balloon = static_cast<CSSpeechElement*>(selected->master());
    if (!balloon)
        return;
    const Rect last = balloon->subBalloons().back()->frame();
    // The new 60×40 bubble sits 10 units to the right of the last sub-balloon, with its top
    // aligned to that sub-balloon's top.
    auto* bubble = new CSBubble(Rect(last.maxX() + 10, last.y(), 60, 40), balloon);
    page()->addChild(bubble);
    balloon->addChild(bubble);
}

void RecordingPageViewDelegate::newLettering() { calls << QStringLiteral("newLettering"); }
void RecordingPageViewDelegate::editLettering(CSElement*) { calls << QStringLiteral("editLettering"); }

Size RecordingPageViewDelegate::pageSize() const { return m_comic.orientedSize(); }
Size RecordingPageViewDelegate::contentSize() const { return m_comic.contentSize(); }
Size RecordingPageViewDelegate::leadingMargins() const { return {m_comic.leftMargin(), m_comic.topMargin()}; }
Size RecordingPageViewDelegate::trailingMargins() const { return {m_comic.rightMargin(), m_comic.bottomMargin()}; }

Rect RecordingPageViewDelegate::pageRect() const
{
    // The page rect starts at minus the left and top margins, so the content origin (0,0) lies
    // inside the margins. For example, margins of 36 on a 612×792 page give (−36,−36,612,792).
    return Rect(Point{-m_comic.leftMargin(), -m_comic.topMargin()}, m_comic.orientedSize());
}

Rect RecordingPageViewDelegate::viewBox() const
{
    // Grows from the page rect to take in every child's rotated bounds on the current page, so
    // elements lying off the paper are included. With no page, the result is the page rect alone.
    Rect box = pageRect();
    if (CSPage* p = page())
        for (CSElement* child : p->children())
            box = unionRect(box, child->rotatedBounds());
    return box;
}

int RecordingPageViewDelegate::pageCount() const { return m_comic.pageCount(); }
int RecordingPageViewDelegate::pageNumber() const { return currentPage + 1; }
PackedColor RecordingPageViewDelegate::backgroundColor() const { return m_comic.backgroundColor(); }
bool RecordingPageViewDelegate::showsAlignmentGuides() const { return m_comic.showsAlignmentGuides(); }
bool RecordingPageViewDelegate::showsGrid() const { return m_comic.showsGrid(); }
bool RecordingPageViewDelegate::snapsToGrid() const { return m_comic.snapsToGrid(); }
int RecordingPageViewDelegate::gridInterval() const { return m_comic.gridInterval(); }
int RecordingPageViewDelegate::snapTolerance() const { return m_comic.snapTolerance(); }
CSStylesheet* RecordingPageViewDelegate::stylesheet() const { return m_comic.stylesheet(); }
void RecordingPageViewDelegate::closeTray() { calls << QStringLiteral("closeTray"); }

void RecordingPageViewDelegate::pageDidChangeContent(CSPage*) { calls << QStringLiteral("pageDidChangeContent"); }

void RecordingPageViewDelegate::deleteSelection()
{
    calls << QStringLiteral("deleteSelection");
    CSPage* p = page();
    // One undo group covers the whole deletion, so a single undo restores every removed element.
    // Selected elements that are not direct children of the current page are skipped.
    m_undo.beginGroup();
    for (CSElement* element : m_view.selectedElements()) {
        if (CSElement* parent = p->indexOfChild(element) >= 0 ? p : nullptr)
            parent->removeChild(element);
    }
    m_undo.endGroup();
}

CUndoManager* RecordingPageViewDelegate::undoManager() const { return &m_undo; }
