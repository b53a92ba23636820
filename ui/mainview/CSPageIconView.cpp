/*
 * Decides which page thumbnails to draw again, from a map keyed by page pointer that holds a stale
 * flag and the index each page was drawn at. The decision also checks the comic's current
 * stylesheet and paper settings. Notifications set the flags: an element change marks the page
 * holding that element; a comic change marks every page when the paper differs; a style change
 * inside the comic's stylesheet marks every page. The PageRenderer stores each picture on its
 * page. After a successful draw, the page is recorded as fresh at its index and thumbnailChanged
 * is emitted, unless notify is off. Callers choose when drawing happens: on request, per timer
 * tick, for one page, for every stale page, or for all pages after rebuild.
 */
#include "CSPageIconView.h"

#include "CSComic.h"
#include "CSPage.h"
#include "CSStylesheet.h"
#include "NotificationNames.h"
#include "PAImage.h"
#include "PageRenderer.h"

#include <algorithm>

CSPageIconView::CSPageIconView(CSComic& comic, CUndoManager* undoManager, QObject* parent)
    : QObject(parent),
      m_comic(comic),
      m_renderer(std::make_unique<PageRenderer>(comic)),
      m_stylesheet(comic.stylesheet()),
      m_paper(currentPaper())
{
    for (int index = 0; index < comic.pageCount(); ++index) {
        const CSPage* page = comic.pageAt(index);
        // A page read with a picture starts fresh at its current index; a page without one starts
        // stale.
        m_pages[page] = PageState{page->thumbnail() == nullptr, index};
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Elements without an undo manager post nothing: with none there is
    // nothing to hear, and no filter would hear every document.
    if (undoManager)
        center.addObserver(this, &CSPageIconView::onElementChanged, NotificationNames::CSElementChangedNotification,
                           undoManager);
    center.addObserver(this, &CSPageIconView::onComicChanged, NotificationNames::CSComicChangedNotification, &comic);
    // Named styles post as themselves: every stylesheet is heard, the
    // handler keeps this comic's.
    center.addObserver(this, &CSPageIconView::onStylesheetChanged, NotificationNames::StylesheetChangedNotification);
}

CSPageIconView::~CSPageIconView() = default;

int CSPageIconView::pageCount() const
{
    return m_comic.pageCount();
}

CSPageIconView::Paper CSPageIconView::currentPaper() const
{
    // Compared with Paper's defaulted ==, so any change of size, a margin or the background marks
    // every page.
    return Paper{m_comic.orientedSize(),  m_comic.leftMargin(),   m_comic.rightMargin(),
                 m_comic.topMargin(),     m_comic.bottomMargin(), m_comic.backgroundColor()};
}

CSPageIconView::PageState& CSPageIconView::stateOf(const CSPage* page)
{
    const auto found = m_pages.find(page);
    if (found != m_pages.end())
        return found->second;
    // A page not seen before: drawn when first needed.
    return m_pages[page] = PageState{true, -1};
}

// --- Pictures -------------------------------------------------------------------------

QImage CSPageIconView::thumbnail(int index)
{
    const CSPage* page = m_comic.pageAt(index);
    if (!page)
        return QImage();
    // Drawn for the asker, who paints it now: no signal back.
    if (!page->thumbnail())
        draw(index, false);
    return page->thumbnail() ? page->thumbnail()->image() : QImage();
}

bool CSPageIconView::isStale(int index) const
{
    const CSPage* page = m_comic.pageAt(index);
    if (!page)
        return false;
    if (m_comic.stylesheet() != m_stylesheet)
        return true;
    const auto found = m_pages.find(page);
    // A page drawn at another place shows another page number.
    return found == m_pages.end() || found->second.stale || found->second.drawnIndex != index;
}

int CSPageIconView::staleCount() const
{
    int count = 0;
    for (int index = 0; index < m_comic.pageCount(); ++index)
        count += isStale(index) ? 1 : 0;
    return count;
}

bool CSPageIconView::draw(int index, bool notify)
{
    CSPage* page = m_comic.pageAt(index);
    // A failed render leaves the state as it was, so the page stays stale and is tried again on
    // the next pass.
    if (!page || !m_renderer->updateThumbnail(index))
        return false;
    ++m_renderCount;
    stateOf(page) = PageState{false, index};
    if (notify)
        emit thumbnailChanged(index);
    return true;
}

void CSPageIconView::refreshPage(int index)
{
    checkStylesheet();
    draw(index);
}

bool CSPageIconView::refreshTick(int currentIndex, int firstVisible, int lastVisible, bool dragging)
{
    if (dragging)
        return false;
    checkStylesheet();
    bool drew = false;
    // The current page goes first, so the page being edited is redrawn soonest.
    if (isStale(currentIndex))
        drew = draw(currentIndex) || drew;
    // A range of -1 or an empty range: only the current page is checked.
    if (firstVisible < 0 || lastVisible < firstVisible)
        return drew;
    // The end is clamped to the last page. Example: visible cells 8 to 12 in a 10-page comic scan
    // pages 8 and 9.
    const int last = std::min(lastVisible, m_comic.pageCount() - 1);
    for (int index = firstVisible; index <= last; ++index) {
        // The current page is skipped because this tick has already handled it.
        if (index != currentIndex && isStale(index))
            drew = draw(index) || drew;
    }
    return drew;
}

void CSPageIconView::refreshStale()
{
    checkStylesheet();
    for (int index = 0; index < m_comic.pageCount(); ++index) {
        if (isStale(index))
            draw(index);
    }
}

void CSPageIconView::rebuild()
{
    // The stylesheet and paper are recorded before drawing, so later checks do not mark the fresh
    // pictures stale again. The cached page is dropped.
    m_renderer = std::make_unique<PageRenderer>(m_comic);
    m_stylesheet = m_comic.stylesheet();
    m_paper = currentPaper();
    m_lastFound = nullptr;
    // Draws every page whatever its flag and emits thumbnailChanged for each success.
    for (int index = 0; index < m_comic.pageCount(); ++index)
        draw(index);
}

// --- Stale marks ----------------------------------------------------------------------

void CSPageIconView::markPageStale(const CSPage* page)
{
    if (page)
        stateOf(page).stale = true;
}

void CSPageIconView::markAllStale()
{
    for (const CSPage* page : m_comic.pages())
        stateOf(page).stale = true;
}

void CSPageIconView::checkStylesheet()
{
    if (m_comic.stylesheet() == m_stylesheet)
        return;
    m_stylesheet = m_comic.stylesheet();
    markAllStale();
}

CSPage* CSPageIconView::pageOfElement(const CSElement* element)
{
    const auto holds = [element](const CSPage* page) { return page == element || page->containsDescendant(element); };
    // The cached page is trusted only while the comic still holds it.
    if (m_lastFound && m_comic.indexOfPage(m_lastFound) >= 0 && holds(m_lastFound))
        return m_lastFound;
    for (CSPage* page : m_comic.pages()) {
        if (page != m_lastFound && holds(page))
            return m_lastFound = page;
    }
    return nullptr;
}

void CSPageIconView::onElementChanged(const Notification& notification)
{
    checkStylesheet();
    // An element taken off a page is found nowhere; its page posts as well.
    markPageStale(pageOfElement(static_cast<const CSElement*>(notification.information)));
}

void CSPageIconView::onComicChanged(const Notification&)
{
    checkStylesheet();
    const Paper paper = currentPaper();
    // Pages added, removed or moved need nothing here: pictures stay with
    // their pages, and isStale compares each page's place with the one it
    // was drawn at.
    if (paper != m_paper) {
        m_paper = paper;
        markAllStale();
    }
}

void CSPageIconView::onStylesheetChanged(const Notification& notification)
{
    const CSStylesheet* root = m_comic.stylesheet();
    // The sender is the changed style. If the comic's stylesheet holds it, every page is marked;
    // otherwise only a replaced stylesheet is checked for.
    if (root && root->containsStyle(notification.sender))
        markAllStale();
    else
        checkStylesheet();
}
