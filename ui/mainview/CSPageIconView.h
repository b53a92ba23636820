#pragma once

#include "Geometry.h"
#include "NotificationCenter.h"
#include "PackedColor.h"

#include <QImage>
#include <QObject>

#include <memory>
#include <unordered_map>

class CSComic;
class CSElement;
class CSPage;
class CSStylesheet;
class CUndoManager;
class PageRenderer;

// The page pane's thumbnails: one picture per page, drawn by the page
// renderer and kept on the page object itself, so that a page inserted,
// deleted, moved or brought back by undo keeps its own picture.
//
// Each page has a stale flag. A change of an element marks the page that
// holds it; a change of the stylesheet (or a new stylesheet) and of the
// paper (size, orientation, margins, background colour) marks every page;
// a page standing at another place than the one it was drawn at is stale
// too, because its page number is drawn into it. Stale pictures stay on show until they are drawn again:
// refreshTick, refreshPage, refreshStale or rebuild.
//
// Drawing a thumbnail leaves the comic's output resolution as it found it,
// so the page view and exports draw exactly as they would have.
class CSPageIconView : public QObject, public NotificationObserver
{
    Q_OBJECT

public:
    // Observes the comic's and the undo manager's change notifications until
    // destroyed. Pages that already carry a thumbnail (read with the
    // document) keep it; pages without one are drawn when first asked for.
    CSPageIconView(CSComic& comic, CUndoManager* undoManager, QObject* parent = nullptr);
    ~CSPageIconView() override;
    CSPageIconView(const CSPageIconView&) = delete;
    CSPageIconView& operator=(const CSPageIconView&) = delete;

    CSComic& comic() const { return m_comic; }
    int pageCount() const;

    // The page's picture as it stands (stale or not); a page that has none
    // yet is drawn now. Null for an index out of range or a page that cannot
    // be drawn.
    QImage thumbnail(int index);
    // Whether the page's picture no longer shows the page. False out of range.
    bool isStale(int index) const;
    int staleCount() const;

    // Draws the page's picture now (page operations: new, duplicate, page
    // moved, the current page before leaving it). Emits thumbnailChanged.
    void refreshPage(int index);
    // Timer work: the current page when stale, then the stale pages among
    // firstVisible..lastVisible (the pane's visible cells, -1 for none);
    // nothing at all while the page view drags. True when a picture was drawn.
    bool refreshTick(int currentIndex, int firstVisible, int lastVisible, bool dragging);
    // Every stale page (before the document is saved: the package stores
    // the pictures).
    void refreshStale();
    // After a page-format change: a new renderer for the new page rectangle
    // and every page drawn again.
    void rebuild();

    // How many pictures were drawn since construction.
    int renderCount() const { return m_renderCount; }

signals:
    // The page at index has a new picture; the pane repaints its cell.
    void thumbnailChanged(int index);

private:
    struct PageState
    {
        bool stale = true;
        // The position the picture was drawn at (its page number).
        int drawnIndex = -1;
    };
    // What the paper looked like when last seen.
    struct Paper
    {
        Size size;
        float left = 0, right = 0, top = 0, bottom = 0;
        PackedColor background = 0;
        bool operator==(const Paper&) const = default;
    };

    void onElementChanged(const Notification& notification);
    void onComicChanged(const Notification& notification);
    void onStylesheetChanged(const Notification& notification);
    // Marks every page when the comic's stylesheet is another than the one
    // seen last (replacing it posts nothing of its own).
    void checkStylesheet();
    void markAllStale();
    void markPageStale(const CSPage* page);
    // The page holding the element, or null; the page found last is tried first.
    CSPage* pageOfElement(const CSElement* element);
    PageState& stateOf(const CSPage* page);
    bool draw(int index, bool notify = true);
    Paper currentPaper() const;

    CSComic& m_comic;
    std::unique_ptr<PageRenderer> m_renderer;
    std::unordered_map<const CSPage*, PageState> m_pages;
    const CSStylesheet* m_stylesheet = nullptr;
    Paper m_paper;
    CSPage* m_lastFound = nullptr;
    int m_renderCount = 0;
};
