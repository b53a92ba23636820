/*
 * Shows one comic page in a scroll area and lets the user select and edit its elements. Painting
 * goes into an offscreen CAGGraphics context sized to the viewport in device pixels: paintArea
 * redraws each damaged rectangle there (sheet, grid, marks, elements, editor, guides), and
 * paintEvent copies it to the screen. The delegate's view box, the zoom and a remembered centre
 * set the scroll bars and the page-to-view map m_map. Input goes to one current CElementEditor
 * chosen from the selection; replaced editors are parked in m_endedEditors and destroyed later.
 * Undo-manager change notifications repaint areas recorded in m_shownAt and queue a selection
 * re-check and a view-box check.
 */
#include "CSPageView.h"

#include "AffineTransform.h"
#include "CAGGraphics.h"
#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSElementBlock.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "CSPageViewDelegate.h"
#include "CSSpeechElement.h"
#include "CSTail.h"
#include "CUndoManager.h"
#include "DocumentPackage.h"
#include "GraphicsPen.h"
#include "NSBezierPath.h"
#include "NotificationNames.h"
#include "PAFont.h"
#include "PAImage.h"
#include "PATextRootWindow.h"
#include "PageTemplates.h"
#include "PageViewResources.h"
#include "Resources.h"
#include "ScopedCurrentContext.h"
#include "SoundPlayer.h"
#include "editors/CDragSelector.h"
#include "editors/CElementEditor.h"
#include "editors/CMultiEditor.h"
#include "editors/CPanelTagger.h"
#include "editors/CTextEditor.h"
#include "editors/EditorFactory.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

using namespace PageViewGeometry;

namespace {

constexpr PackedColor kSurround = 0xFF909090u;
constexpr PackedColor kPageShadow = 0xFF484848u;
constexpr PackedColor kGridColour = 0xFF808080u;
constexpr PackedColor kThinGridColour = 0x60808080u;
constexpr PackedColor kMarkColour = 0xFF808080u;
constexpr PackedColor kContainerColour = 0xFFFFA500u;
constexpr PackedColor kGuideColour = 0xFF0000FFu;
constexpr PackedColor kMarkerColour = 0xFFFF0000u;
constexpr PackedColor kNumberBackdrop = 0x800000FFu;
// The page shadow's reach beyond the sheet.
constexpr float kShadowReach = 12.0f;
// More damaged rectangles than this are painted as their bounding rectangle.
constexpr int kMaxPaintRects = 6;
// Hover records reach this far past an element's bounds.
constexpr float kHoverMargin = 8.0f;
// At most this many file names are listed in each section of a drop's warning; the rest are only
// counted.
constexpr int kMaxNamedFailures = 10;

// The default text-editor factory, used whenever no other has been set.
std::unique_ptr<CElementEditor> makeTextEditor(CEditorHost& host, CSElement* element)
{
    return std::make_unique<CTextEditor>(host, element);
}

// The in-place text editor, unless a test stands another in its place.
CSPageView::TextEditorFactory& textEditorFactory()
{
    // Starts as makeTextEditor; setTextEditorFactory puts it back whenever it is given an empty
    // function.
    static CSPageView::TextEditorFactory factory = makeTextEditor;
    return factory;
}

bool contains(const std::vector<CSElement*>& list, const CSElement* element)
{
    return std::find(list.begin(), list.end(), element) != list.end();
}

// NaN or infinite coordinates make a rectangle unusable, so invalidation, layout and hover records
// skip such rectangles.
bool finiteRect(const Rect& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Written as a negation so that a NaN width or height also counts as empty: !(NaN > 0) is true.
bool isEmptyRect(const Rect& r) { return !(r.width() > 0) || !(r.height() > 0); }

// A union that ignores empty sides. For example, unite(empty, b) is b, so an empty starting Rect
// can be grown by repeated calls.
Rect unite(const Rect& a, const Rect& b)
{
    if (isEmptyRect(a))
        return b;
    if (isEmptyRect(b))
        return a;
    return unionRect(a, b);
}

// Grows on every side by a negative inset. For example, grow((0,0,10,10), 2) gives (-2,-2,14,14).
Rect grow(const Rect& r, float by) { return insetRect(r, -by, -by); }

// Either the balloon itself or a part whose master is a balloon; any other element gives null.
CSSpeechElement* balloonOf(CSElement* element)
{
    if (!element)
        return nullptr;
    if (element->elementKind() == CSElementKind::Balloon)
        return static_cast<CSSpeechElement*>(element);
    if (element->master() && element->master()->elementKind() == CSElementKind::Balloon)
        return static_cast<CSSpeechElement*>(element->master());
    return nullptr;
}

std::vector<Point> editablePointsOf(const CSElement* element)
{
    std::vector<Point> points;
    if (!element || !element->hasEditablePoints())
        return points;
    // Only panels fill the list, so every other element with editable points returns no points
    // here.
    if (element->isPanel()) {
        points = static_cast<const CSCell*>(element)->editablePoints();
        // A damaged irregular panel of fewer than 3 points has no point hits.
        if (points.size() < 3)
            points.clear();
    }
    // Points are turned by the element's own rotation, so they line up with where the turned
    // element is drawn.
    const AffineTransform turn = element->rotationTransform(element->angle());
    for (Point& p : points)
        p = turn.transformPoint(p);
    return points;
}

} // namespace

// --- Construction ------------------------------------------------------------

CSPageView::CSPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Drops of files, palette items and page templates are checked in acceptsDrag.
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves without a pressed button, which updateHover needs for the
    // indicators.
    viewport()->setMouseTracking(true);
    // Every pixel of a damaged area is copied from the context, so Qt need not clear the
    // background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // Both bars start off; updateBars switches them on as the layout decides.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);
    m_pageShadow = CShadow(Size{0, 0}, 10.0f, kPageShadow);
}

CSPageView::~CSPageView()
{
    // The gesture ends without a mouseUp to the editor: its loop sound stops and its undo group
    // closes.
    finishGesture(false);
    // A text editor still writes its text back as it goes; the view no
    // longer listens to what that changes.
    observe(nullptr);
    // Marked as ended before it is freed, so it knows it is being torn down.
    if (m_editor)
        m_editor->setEnded();
    m_editor.reset();
    // Queued calls bound to this view are not delivered once it is destroyed, so editors parked
    // earlier are freed here rather than by the queued destroyEndedEditors.
    destroyEndedEditors();
}

void CSPageView::setDelegate(CSPageViewDelegate* delegate)
{
    m_delegate = delegate;
    // The view box and sheet come from the delegate, so a new delegate needs a new layout.
    layoutView();
}

void CSPageView::setTextEditorFactory(TextEditorFactory factory)
{
    textEditorFactory() = factory ? std::move(factory) : makeTextEditor;
}

// --- CEditorHost: the document -----------------------------------------------

CSStylesheet* CSPageView::stylesheet() const { return m_delegate ? m_delegate->stylesheet() : nullptr; }

CUndoManager* CSPageView::undoManager() const { return m_delegate ? m_delegate->undoManager() : nullptr; }

const GridSnapping& CSPageView::snapping() const
{
    // Rebuilt from the delegate on every call into the cached m_snapping; the returned reference
    // holds until the next call. Without a delegate, a default GridSnapping is used.
    if (m_delegate)
        m_snapping = GridSnapping(m_delegate->snapsToGrid(), m_delegate->gridInterval(), m_delegate->snapTolerance(),
                                  m_delegate->contentSize());
    else
        m_snapping = GridSnapping();
    return m_snapping;
}

int CSPageView::gridInterval() const { return m_delegate ? m_delegate->gridInterval() : 0; }

Point CSPageView::snapPoint(Point point) const { return snapping().snapPoint(point); }
Rect CSPageView::snapRect(const Rect& rect) const { return snapping().snapRect(rect); }
Point CSPageView::gridOrigin() const { return snapping().gridOrigin(); }

// --- Coordinates ---------------------------------------------------------------

Point CSPageView::pageToView(Point pagePoint) const { return m_map.pageToView(pagePoint); }
Point CSPageView::viewToPage(Point viewPoint) const { return m_map.viewToPage(viewPoint); }
Rect CSPageView::pageToView(const Rect& pageRect) const { return m_map.pageToView(pageRect); }
Rect CSPageView::viewToPage(const Rect& viewRect) const { return m_map.viewToPage(viewRect); }

QWidget* CSPageView::editorParent() const { return viewport(); }

void CSPageView::invalidate(const Rect& pageRect)
{
    // Non-finite or empty rectangles are dropped instead of being turned into damage.
    if (!finiteRect(pageRect) || isEmptyRect(pageRect))
        return;
    // Shadows and anti-aliasing reach a little past the bounds.
    const Rect view = m_map.pageToView(grow(pageRect, 2.0f));
    // Converted to Qt's type after the 2-unit margin and the page-to-view mapping.
    const QRectF r(view.x(), view.y(), view.width(), view.height());
    const QRect whole = viewport()->rect();
    // Clipped to the viewport; toAlignedRect then rounds outward, so a fractional edge still
    // repaints its whole pixel.
    const QRectF clipped = r.intersected(QRectF(whole));
    if (clipped.isEmpty())
        return;
    viewport()->update(clipped.toAlignedRect());
}

void CSPageView::invalidateAll() { viewport()->update(); }

// --- Page and layout ---------------------------------------------------------------

void CSPageView::setPage(CSPage* page)
{
    // The order matters: the gesture ends, then the editor writes its pending changes, while the
    // old page is still current.
    finishGesture(false);
    if (m_editor)
        m_editor->finishChanges();
    // The old editor is parked with the ended editors rather than destroyed here.
    if (m_editor) {
        m_editor->setEnded();
        m_endedEditors.push_back(std::move(m_editor));
    }
    // Selection and extra parts belong to the old page and are cleared before the new one is set.
    m_selection.clear();
    m_extraSelectable.clear();
    m_page = page;
    // A new page starts with the page itself as the container.
    m_container = page;
    // Records the painted area of each element on the new page, so later changes know what to
    // repaint.
    rememberShownAreas();
    m_hoverStale = true;
    // Change notifications are followed only while there is a page, and only from its document's
    // undo manager.
    observe(page ? undoManager() : nullptr);
    refreshEditor();
    if (m_delegate)
        m_delegate->selectionDidChange();
    // Clearing the flag makes layoutView centre the view on the new page's sheet.
    m_centreSet = false;
    layoutView();
}

void CSPageView::observe(CUndoManager* manager)
{
    // Any earlier observation is removed first, so the view is registered at most once.
    if (m_observed)
        NotificationCenter::defaultCenter().removeObserver(this, NotificationNames::CSElementChangedNotification);
    m_observed = manager;
    if (manager)
        NotificationCenter::defaultCenter().addObserver(this, &CSPageView::onElementChanged,
                                                        NotificationNames::CSElementChangedNotification, manager);
}

void CSPageView::layoutView()
{
    // Setting bar policies and values can make Qt resize or scroll the viewport and call back into
    // resizeEvent or scrollContentsBy; this flag turns those nested layouts away.
    if (m_inLayout)
        return;
    m_inLayout = true;
    m_handleSize = PageViewGeometry::handleSize(m_zoom);
    const QSize window = windowSize();
    Rect box;
    if (m_page && m_delegate)
        box = m_delegate->viewBox();
    m_laidOutBox = box;
    // Without a usable view box, the box is the window measured in page units. For example, an
    // 800x600 window at zoom 2 gives a 400x300 box.
    if (!finiteRect(box) || isEmptyRect(box))
        box = Rect(0, 0, float(window.width() / m_zoom), float(window.height() / m_zoom));
    // The centre is taken from the sheet only once per page; after that it follows scrolling and
    // zooming.
    if (!m_centreSet) {
        const Rect sheet = (m_page && m_delegate) ? m_delegate->pageRect() : box;
        m_centre = Point{sheet.midX(), sheet.midY()};
        m_centreSet = true;
    }
    // The bar sizes let the layout decide whether a bar fits and how much room it takes.
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    const Layout layout = PageViewGeometry::layout(window.width(), window.height(), box, m_zoom, barWidth, barHeight);
    m_layout = layout;
    m_map.viewBox = layout.viewBox;
    m_map.contentWidth = layout.contentWidth;
    m_map.contentHeight = layout.contentHeight;
    updateBars(layout);
    m_hoverStale = true;
    invalidateAll();
    // An editor with widgets of its own moves them to the new mapping.
    if (m_editor && !m_editor->hasEnded())
        m_editor->reposition();
    m_inLayout = false;
}

QSize CSPageView::windowSize() const
{
    // Qt's maximum viewport leaves out the bars that are switched on; the
    // layout decides about the bars itself, from the whole window.
    QSize size = maximumViewportSize();
    // Adds back the width or height of a bar that is switched on.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        size.rwidth() += verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        size.rheight() += horizontalScrollBar()->sizeHint().height();
    return size;
}

void CSPageView::updateBars(const Layout& layout)
{
    setVerticalScrollBarPolicy(layout.verticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(layout.horizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Gives the scroll values that put m_centre in the middle of the viewport at this zoom.
    const auto scroll = scrollForCentre(layout, m_centre, m_zoom);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The maximum scroll is the content size minus the viewport size, or 0 without a bar. For
    // example, content 1500 and viewport 1000 give 0..500.
    const int maxX = layout.horizontalBar ? int(std::max(0.0, layout.contentWidth - layout.viewportWidth)) : 0;
    const int maxY = layout.verticalBar ? int(std::max(0.0, layout.contentHeight - layout.viewportHeight)) : 0;
    h->setRange(0, maxX);
    v->setRange(0, maxY);
    h->setPageStep(layout.viewportWidth);
    v->setPageStep(layout.viewportHeight);
    h->setSingleStep(kLineStep);
    v->setSingleStep(kLineStep);
    // The centre's scroll value is clamped into the bar's range, so a centre near the edge scrolls
    // only as far as the content reaches.
    h->setValue(layout.horizontalBar ? std::clamp(scroll[0], 0, maxX) : 0);
    v->setValue(layout.verticalBar ? std::clamp(scroll[1], 0, maxY) : 0);
    // The map's scroll offsets are read back from the bars after they have been clamped.
    syncScroll();
}

void CSPageView::syncScroll()
{
    m_map.scrollX = horizontalScrollBar()->value();
    m_map.scrollY = verticalScrollBar()->value();
}

// The page point under the middle of the viewport, used to keep the same spot in view across zoom
// and layout changes.
Point CSPageView::visibleCentre() const
{
    const QSize size = viewport()->size();
    return m_map.viewToPage(Point{size.width() / 2.0f, size.height() / 2.0f});
}

void CSPageView::setCentre(Point centre)
{
    // A NaN or infinite centre is ignored, keeping the last good one.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
        return;
    m_centre = centre;
    m_centreSet = true;
    layoutView();
}

void CSPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutView();
}

void CSPageView::scrollContentsBy(int dx, int dy)
{
    syncScroll();
    // During layoutView the bars move as part of the layout, which repaints everything and keeps
    // its own centre, so nothing more is done here.
    if (m_inLayout)
        return;
    const qreal ratio = viewport()->devicePixelRatioF();
    // A scroll of whole device pixels can shift the pixels already shown. At a ratio of 1.5, a
    // 1-pixel scroll is 1.5 device pixels and cannot be copied exactly, so everything is
    // repainted.
    const bool whole = std::abs(dx * ratio - std::round(dx * ratio)) < 1e-6
                       && std::abs(dy * ratio - std::round(dy * ratio)) < 1e-6;
    if (whole)
        viewport()->scroll(dx, dy);
    else
        invalidateAll();
    // The centre follows the scroll, so the next layout keeps the scrolled-to spot.
    m_centre = visibleCentre();
    if (m_editor && !m_editor->hasEnded())
        m_editor->reposition();
}

void CSPageView::wheelEvent(QWheelEvent* event)
{
    // Without a vertical bar the wheel event is ignored and passes on to the parent.
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn) {
        event->ignore();
        return;
    }
    int pixels = 0;
    // Touchpads that give pixel deltas are used as they are, with the sign reversed; other wheels
    // are converted by m_wheel using the system's lines-per-step setting.
    if (!event->pixelDelta().isNull())
        pixels = -event->pixelDelta().y();
    else
        pixels = m_wheel.scrollPixels(event->angleDelta().y(), QApplication::wheelScrollLines());
    if (pixels)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + pixels);
    event->accept();
}

// Only an active text editor is ended; the result says whether one was.
bool CSPageView::endTextEditor()
{
    if (m_editor && !m_editor->hasEnded() && m_editor->isTextEditor()) {
        endEditor(m_editor.get());
        return true;
    }
    return false;
}

void CSPageView::setZoom(float zoom)
{
    if (!std::isfinite(zoom))
        return;
    endTextEditor();
    // The visible centre is read before the zoom changes m_map, so the same page point stays in
    // the middle.
    const Point centre = visibleCentre();
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_centre = centre;
    m_centreSet = true;
    layoutView();
}

void CSPageView::zoomIn()
{
    endTextEditor();
    // No further zoom step in that direction gives a beep instead of a change.
    if (const auto zoom = zoomedIn(m_zoom))
        setZoom(*zoom);
    else
        QApplication::beep();
}

void CSPageView::zoomOut()
{
    endTextEditor();
    if (const auto zoom = zoomedOut(m_zoom))
        setZoom(*zoom);
    else
        QApplication::beep();
}

void CSPageView::actualSize() { setZoom(1.0f); }

void CSPageView::zoomToFit()
{
    endTextEditor();
    if (!m_page || !m_delegate)
        return;
    const QSize window = windowSize();
    const Rect sheet = m_delegate->pageRect();
    // The zoom is fitted to the whole window and the sheet, and the view is centred on the sheet.
    m_zoom = fitZoom(window.width(), window.height(), sheet);
    m_centre = Point{sheet.midX(), sheet.midY()};
    m_centreSet = true;
    layoutView();
}

void CSPageView::examineViewBox()
{
    if (!m_page || !m_delegate)
        return;
    // A new layout runs only when needsNewLayout finds that the delegate's view box has changed
    // enough from the one laid out.
    if (PageViewGeometry::needsNewLayout(m_laidOutBox, m_map.viewBox, m_delegate->viewBox())) {
        m_centre = visibleCentre();
        layoutView();
    }
}

void CSPageView::examineViewBoxLater()
{
    // Checks are coalesced: while one is queued, further requests add nothing.
    if (m_viewBoxCheckQueued)
        return;
    m_viewBoxCheckQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_viewBoxCheckQueued = false;
            // A gesture re-examines at its release.
            if (!m_buttonDown)
                examineViewBox();
        },
        Qt::QueuedConnection);
}

void CSPageView::togglePanelTagger()
{
    if (!m_page)
        return;
    // A running panel tagger is toggled off, and the selection gets its usual editor back.
    if (m_editor && !m_editor->hasEnded() && dynamic_cast<CPanelTagger*>(m_editor.get())) {
        endEditor(m_editor.get());
        refreshEditor();
        return;
    }
    // The tagger works on the page itself with an empty selection; the delegate is told once the
    // tagger has started.
    setContainer(m_page);
    setSelection({}, false);
    replaceEditor(std::make_unique<CPanelTagger>(*this));
    m_editor->start();
    if (m_delegate)
        m_delegate->selectionDidChange();
}

void CSPageView::panelNumberingDidEnd()
{
    // Ends only a tagger; the whole view repaints in either case, for the panel numbers.
    if (m_editor && dynamic_cast<CPanelTagger*>(m_editor.get()))
        endEditor(m_editor.get());
    invalidateAll();
}

// --- Painting ---------------------------------------------------------------------

void CSPageView::ensureContext(qreal ratio)
{
    const QSize size = viewport()->size();
    // The device size is rounded up. For example, 801x601 at a ratio of 1.5 gives 1202x902.
    const QSize device(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    // The context is kept while both its device size and its ratio are unchanged.
    if (m_context && m_contextSize == device && m_contextRatio == ratio)
        return;
    m_context.reset();
    m_contextSize = device;
    m_contextRatio = ratio;
    // An empty viewport, or more pixels than CAGGraphics allows, leaves no context; paintEvent
    // then just fills the surround colour.
    if (device.isEmpty() || (long long)device.width() * device.height() > CAGGraphics::kMaxPixels)
        return;
    GraphicsParams params;
    params.width = float(device.width());
    params.height = float(device.height());
    params.deviceScaleX = params.deviceScaleY = float(ratio);
    params.clearValue = 256;
    m_context = CAGGraphics::create(params);
    // Creation can fail and leave the context null, which paintEvent handles.
    if (m_context)
        m_context->setForScreen(true);
}

void CSPageView::paintEvent(QPaintEvent* event)
{
    ++m_paintCount;
    QPainter painter(viewport());
    const qreal ratio = viewport()->devicePixelRatioF();
    // Qt sends no event when a window moves to a screen of another ratio.
    ensureContext(ratio);
    if (!m_context) {
        painter.fillRect(event->rect(), QColor::fromRgba(kSurround));
        return;
    }
    // The damaged region is split into its rectangles and measured, to decide whether they are
    // painted one by one or as one box.
    std::vector<QRect> rects(event->region().begin(), event->region().end());
    const QRect bounding = event->region().boundingRect();
    long long covered = 0;
    for (const QRect& r : rects)
        covered += (long long)r.width() * r.height();
    // More than kMaxPaintRects pieces, or pieces covering over three quarters of their bounding
    // box, are painted as that box once. For example, two 100x100 pieces in a 100x200 box cover
    // 20000, and 80000 > 60000.
    if (int(rects.size()) > kMaxPaintRects || covered * 4 > (long long)bounding.width() * bounding.height() * 3)
        rects = {bounding};

    // The image carries the device ratio, so drawImage places device pixels at logical
    // coordinates.
    QImage surface = m_context->image();
    surface.setDevicePixelRatio(ratio);
    // Source mode copies the context's pixels over what is on screen instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& r : rects) {
        const QRect view = r.intersected(viewport()->rect());
        if (view.isEmpty())
            continue;
        // Each piece is redrawn in the context first, then the same device pixels are copied out.
        paintArea(view, ratio);
        // The origin is floored and the size ceiled, which covers every device pixel the logical
        // rectangle touches.
        const QRect device(int(std::floor(view.x() * ratio)), int(std::floor(view.y() * ratio)),
                           int(std::ceil(view.width() * ratio)), int(std::ceil(view.height() * ratio)));
        // Clipped to the context, since rounding up can reach one pixel past its edge.
        const QRect source = device.intersected(QRect(QPoint(0, 0), m_contextSize));
        painter.drawImage(QPointF(source.x() / ratio, source.y() / ratio), surface, source);
        m_paintedPixels += (long long)source.width() * source.height();
    }
}

long long CSPageView::coverageReplays() const { return m_context ? m_context->coverageCache().hits() : 0; }

void CSPageView::paintArea(const QRect& viewRect, qreal ratio)
{
    CAGGraphics& context = *m_context;
    ScopedCurrentContext current(&context);
    // The token ties this Save to the Restore at the end, which undoes every transform, clip and
    // mode set below.
    const int token = context.Save();
    context.ResetTransform();
    context.SetClip(nullptr);
    const Rect device(float(std::floor(viewRect.x() * ratio)), float(std::floor(viewRect.y() * ratio)),
                      float(std::ceil(viewRect.width() * ratio)), float(std::ceil(viewRect.height() * ratio)));
    // Nothing outside the damaged rectangle is written, so nothing there
    // need be resampled or blurred.
    context.setDeviceClip(QRect(int(device.x()), int(device.y()), int(device.width()), int(device.height())));
    // The surround fill uses device pixels, before any page transform is set.
    context.FillRectangle(kSurround, device);
    // Without a page or delegate only the surround is painted, and the state is restored on this
    // early return.
    if (!m_page || !m_delegate) {
        context.clearDeviceClip();
        context.Restore(token);
        return;
    }
    // Page units to device pixels: the zoom and the ratio, then the visible
    // origin in device space.
    const double sx = m_map.contentWidth / m_map.viewBox.width() * ratio;
    const double sy = m_map.contentHeight / m_map.viewBox.height() * ratio;
    context.ScaleTransform(float(sx), float(sy));
    // Shifts so that the view box origin, minus the scroll offset, lands at device pixel 0.
    context.TranslateTransform(float(-(m_map.viewBox.x() * sx + m_map.scrollX * ratio)),
                               float(-(m_map.viewBox.y() * sy + m_map.scrollY * ratio)));
    const Rect area = m_map.viewToPage(Rect(float(viewRect.x()), float(viewRect.y()), float(viewRect.width()),
                                            float(viewRect.height())));
    context.SetSmoothingMode(4);
    context.SetInterpolationMode(7);

    drawSheet(area);
    const CSStylesheet* sheet = stylesheet();
    if (m_delegate->showsGrid())
        drawGrid(area, float(sx));
    drawCornerMarks(area);

    // The element area reaches 1.5 handle sizes further, so handles just outside the damage are
    // drawn along with it.
    const Rect elementsArea = grow(area, m_handleSize * 1.5f / m_zoom);
    const bool numbers = m_delegate->showsPanelNumbers();
    // The callback runs once for each panel drawn, so numbers sit above their panel's content.
    m_page->drawElements(sheet, false, m_zoom, elementsArea, [&](CSElement* panel) {
        if (numbers)
            drawPanelNumber(panel);
    });
    // Parts of selected balloons that are not direct children of the page are drawn here, at page
    // level only.
    if (m_container == m_page) {
        for (CSElement* part : m_extraSelectable) {
            if (m_page->indexOfChild(part) < 0 && rectsIntersect(part->visualBounds(sheet), elementsArea))
                part->draw(sheet, false, m_zoom);
        }
    }
    if (m_container && m_container != m_page)
        drawContainerOutline();
    // The page's own rule, as exports and prints number it: never page 1.
    if (m_delegate->pageCount() > 1 && m_delegate->pageNumber() > 1)
        m_page->drawPageNumber(sheet, m_delegate->pageNumber());
    // Hover indicators show only while the page itself is the container.
    if (m_container == m_page)
        drawHoverIndicators(area);
    if (m_editor && !m_editor->hasEnded())
        m_editor->draw(area);
    drawGuidesAndMarkers(area);
    context.clearDeviceClip();
    context.Restore(token);
}

void CSPageView::drawSheet(const Rect& area)
{
    CAGGraphics& context = *m_context;
    const Rect content(Point{0, 0}, m_delegate->contentSize());
    const PackedColor paper = m_delegate->backgroundColor();
    // An area wholly inside the content needs only the paper fill and the page background, with no
    // sheet shadow.
    if (rectContainsRect(content, area)) {
        context.FillRectangle(paper, area);
        m_page->drawBackground(stylesheet());
        return;
    }
    const Rect sheet = m_delegate->pageRect();
    // The shadowed sheet is drawn only when the area comes within the shadow's reach of the sheet.
    if (rectsIntersect(grow(sheet, kShadowReach), area)) {
        CShadow shadow = m_pageShadow;
        shadow.setColor(kPageShadow);
        // A shadow stays on until the state is restored.
        const int token = context.Save();
        context.SetShadow(shadow);
        context.FillRectangle(paper, sheet);
        context.Restore(token);
    }
    if (rectsIntersect(content, area))
        m_page->drawBackground(stylesheet());
}

void CSPageView::drawGrid(const Rect& area, float devicePerUnit)
{
    const int g = m_delegate->gridInterval();
    // An interval below 1 draws no grid.
    if (g < 1)
        return;
    const Size content = m_delegate->contentSize();
    const Point origin = gridOrigin();
    // The pen width is divided by the zoom, so lines stay one view unit thick at any zoom.
    GraphicsPen pen(kGridColour, 1.0f / m_zoom);
    // A dash period under 3 device pixels would not show as dashes.
    const bool dashed = 3.0f / m_zoom * devicePerUnit >= 3.0f;
    if (dashed)
        pen.setDash(1.0f / m_zoom, 2.0f / m_zoom);
    else
        pen.setColor(kThinGridColour);
    // The dash period is one 1-unit dash and a 2-unit gap, in page units at this zoom.
    const float period = 3.0f / m_zoom;
    auto span = [&](float from, float to, float low, float high) {
        // Cut to the area, keeping the dash phase of the whole line.
        float a = std::max(from, low);
        // Example: from 0.5, period 3 and area starting at 10 give a = 0.5 + floor(9.5 / 3) * 3 =
        // 9.5, so the cut line starts on a period boundary.
        if (dashed)
            a = from + std::floor((a - from) / period) * period;
        return std::pair<float, float>{a, std::min(to, high)};
    };
    // Lines run from 0.5 to the rounded content size plus 0.5, in both directions.
    const float bottom = std::round(content.height) + 0.5f;
    const float right = std::round(content.width) + 0.5f;
    std::vector<Point> segments;
    // gridLines yields only the positions within the area plus one unit on each side.
    for (float x : gridLines(content.width, g, origin.x, area.minX() - 1, area.maxX() + 1, devicePerUnit)) {
        const auto [a, b] = span(0.5f, bottom, area.minY(), area.maxY());
        if (a < b) {
            segments.push_back(Point{x, a});
            segments.push_back(Point{x, b});
        }
    }
    for (float y : gridLines(content.height, g, origin.y, area.minY() - 1, area.maxY() + 1, devicePerUnit)) {
        const auto [a, b] = span(0.5f, right, area.minX(), area.maxX());
        if (a < b) {
            segments.push_back(Point{a, y});
            segments.push_back(Point{b, y});
        }
    }
    if (!segments.empty())
        m_context->DrawLineSegments(pen, segments.data(), int(segments.size()));
}

void CSPageView::drawCornerMarks(const Rect& area)
{
    const GraphicsPen pen(kMarkColour, 1.0f / m_zoom);
    for (const CornerMark& mark :
         cornerMarks(m_delegate->contentSize(), m_delegate->leadingMargins(), m_delegate->trailingMargins())) {
        // The mark's first and third points span its box; standardizing gives it a positive size
        // for the intersection test.
        const Rect box = standardizedRect(Rect(mark[0].x, mark[2].y, mark[2].x - mark[0].x, mark[0].y - mark[2].y));
        if (rectsIntersect(grow(box, 1.0f), area))
            m_context->DrawLines(pen, mark.data(), 3);
    }
}

void CSPageView::drawPanelNumber(CSElement* panel)
{
    // drawElements calls this only for panels, which is why the cast to CSCell is made.
    const auto tag = static_cast<CSCell*>(panel)->tag();
    const Rect bounds = panel->rotatedBounds();
    PATextRootWindow& root = sharedTextRoot();
    const PAFont* base = PAFont::defaultFont();
    // The label uses the default font's family at size 18, or an empty family when there is no
    // default font.
    const PAFont* font = PAFont::fontWithFamily(base ? base->family() : QString(), 18);
    root.setFrame(bounds, 0.0f);
    root.prepareLabel(QString::asprintf("%d", int(tag)), font, kOpaqueWhite);
    const Size label{float(root.layoutWidth()), float(root.layoutHeight())};
    const Rect text(bounds.midX() - label.width / 2, bounds.midY() - label.height / 2, label.width, label.height);
    // The backdrop reaches 3 units past the text on the left and right and 9 above and below, with
    // corners of radius 12.
    NSBezierPath backdrop = NSBezierPath::pathWithRoundedCorners(insetRect(text, -3.0f, -9.0f), 12.0f);
    backdrop.setColor(kNumberBackdrop);
    backdrop.fill();
    root.drawInRect(text);
}

void CSPageView::drawContainerOutline()
{
    CAGGraphics& context = *m_context;
    context.Save();
    // The outline is stroked in the container's turned frame, so it follows a rotated panel.
    context.MultiplyTransform(m_container->rotationTransform(m_container->angle()));
    NSBezierPath outline = m_container->outlinePath();
    outline.setColor(kContainerColour);
    // Dividing by the zoom keeps the outline 5 view units wide at every zoom.
    outline.setLineWidth(5.0f / m_zoom);
    outline.stroke();
    context.Restore();
}

void CSPageView::drawIndicator(int which, Point at)
{
    // The "@2x" picture on a screen of ratio 2, drawn at its 1x size.
    const int scale = viewport()->devicePixelRatioF() > 1.0 ? 2 : 1;
    const PAImage* picture = PAImage::resourcePicture(PageViewResources::indicatorName(which), scale);
    if (!picture || !std::isfinite(at.x) || !std::isfinite(at.y))
        return;
    // The size is divided by the picture's scale and the zoom, so the indicator keeps its 1x size
    // on screen. For example, 40 pixels at @2x and zoom 2 give 10 page units, which is 20 view
    // pixels.
    const float shrink = float(picture->resourceScale()) * m_zoom;
    const Size size{picture->size().width / shrink, picture->size().height / shrink};
    m_context->DrawImage(*picture, Rect(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height));
}

void CSPageView::drawHoverIndicators(const Rect& area)
{
    const std::vector<CSElement*> selected = selectedElements();
    for (const HoverRecord& record : hoverRecords()) {
        // Selected elements are skipped; only hovered ones inside the area get indicators.
        if (!record.hovered || !rectsIntersect(record.bounds, area) || contains(selected, record.element))
            continue;
        CSElement* element = record.element;
        if (element->elementKind() == CSElementKind::Balloon) {
            auto* balloon = static_cast<CSSpeechElement*>(element);
            const auto bubbles = balloon->subBalloons();
            const auto tails = balloon->tails();
            // The move indicator appears only when the balloon has more than one part.
            if (bubbles.size() + tails.size() > 1) {
                const Rect b = balloon->frame();
                drawIndicator(PageViewResources::Move, Point{b.midX(), b.midY()});
            }
            for (CSTail* tail : tails)
                drawIndicator(PageViewResources::NodeMove, tail->rotatedBounds().origin);
            // The add-tail indicator needs a first sub-balloon and at least one tail, which gives
            // the direction it is placed in.
            if (!bubbles.empty() && !tails.empty()) {
                const Rect first = bubbles.front()->frame();
                drawIndicator(PageViewResources::AddTail,
                              addTailPoint(Point{first.midX(), first.midY()}, first.width(),
                                           tails.front()->rotatedBounds().origin));
            }
        } else {
            for (Point p : editablePointsOf(element))
                drawIndicator(PageViewResources::NodeMove, p);
        }
    }
}

void CSPageView::drawGuidesAndMarkers(const Rect& area)
{
    // Guides and edge markers show only during a drag.
    if (!m_dragging)
        return;
    const Rect box = m_map.viewBox;
    std::vector<Point> guideLines;
    // Guides 0–2 are vertical lines at x coordinates and 3–5 are horizontal lines at y
    // coordinates; a raised guide repeating an earlier one's coordinate on the same axis is drawn
    // once.
    for (int i = 0; i < 6; ++i) {
        if (!m_guides.raised[i])
            continue;
        bool repeated = false;
        const int axisStart = i < 3 ? 0 : 3;
        for (int j = axisStart; j < i; ++j)
            repeated = repeated || (m_guides.raised[j] && m_guides.coordinate[j] == m_guides.coordinate[i]);
        if (repeated)
            continue;
        const float c = m_guides.coordinate[i];
        if (i < 3 && c >= area.minX() - 1 && c <= area.maxX() + 1) {
            // Each guide line is cut to both the view box and the damaged area.
            guideLines.push_back(Point{c, std::max(box.minY(), area.minY())});
            guideLines.push_back(Point{c, std::min(box.maxY(), area.maxY())});
        } else if (i >= 3 && c >= area.minY() - 1 && c <= area.maxY() + 1) {
            guideLines.push_back(Point{std::max(box.minX(), area.minX()), c});
            guideLines.push_back(Point{std::min(box.maxX(), area.maxX()), c});
        }
    }
    if (!guideLines.empty()) {
        GraphicsPen pen(kGuideColour, 1.0f / m_zoom);
        pen.setDash(5.0f / m_zoom, 5.0f / m_zoom);
        m_context->DrawLineSegments(pen, guideLines.data(), int(guideLines.size()));
    }
    const Size content = m_delegate->contentSize();
    std::vector<Point> edges;
    // Edge 0 is the line x = 0, edge 1 is x = width, edge 2 is y = 0 and edge 3 is y = height, all
    // across the content.
    if (m_edges[0])
        edges.insert(edges.end(), {Point{0, 0}, Point{0, content.height}});
    if (m_edges[1])
        edges.insert(edges.end(), {Point{content.width, 0}, Point{content.width, content.height}});
    if (m_edges[2])
        edges.insert(edges.end(), {Point{0, 0}, Point{content.width, 0}});
    if (m_edges[3])
        edges.insert(edges.end(), {Point{0, content.height}, Point{content.width, content.height}});
    if (!edges.empty()) {
        GraphicsPen pen(kMarkerColour, 1.0f / m_zoom);
        pen.setDash(3.0f / m_zoom, 5.0f / m_zoom);
        m_context->DrawLineSegments(pen, edges.data(), int(edges.size()));
    }
}

// Where an element shows: a balloon part by its balloon, a panel with what
// it clips.
Rect CSPageView::paintAreaOf(CSElement* element) const
{
    const CSStylesheet* sheet = stylesheet();
    Rect area = element->visualBounds(sheet);
    // A panel's area includes the page's elements it clips and its own children, so they repaint
    // with it.
    if (element->isPanel() && m_page) {
        for (CSElement* child : m_page->children())
            if (child->isClipped() && child->clipSource() == element)
                area = unite(area, child->visualBounds(sheet));
        for (CSElement* child : element->children())
            area = unite(area, child->visualBounds(sheet));
    }
    // A balloon part repaints its whole balloon.
    if (CSSpeechElement* balloon = balloonOf(element); balloon && balloon != element)
        area = unite(area, balloon->visualBounds(sheet));
    // The margin matches paintArea's, so handles repaint with their element.
    return grow(area, m_handleSize * 1.5f / m_zoom);
}

// --- Selection ------------------------------------------------------------------------

std::vector<CSElement*> CSPageView::selectableElements() const
{
    std::vector<CSElement*> list;
    if (!m_container)
        return list;
    // The container's children first, then the extra parts of selected balloons, without
    // duplicates.
    list = m_container->children();
    for (CSElement* part : m_extraSelectable)
        if (!contains(list, part))
            list.push_back(part);
    return list;
}

bool CSPageView::isSelectable(const CSElement* element) const
{
    return element && contains(selectableElements(), element);
}

std::vector<CSElement*> CSPageView::selectedElements() const
{
    // Elements a change took off the list since are no longer selected,
    // even before the view has heard of the change.
    const std::vector<CSElement*> selectable = selectableElements();
    std::vector<CSElement*> out;
    for (CSElement* element : m_selection)
        if (contains(selectable, element))
            out.push_back(element);
    return out;
}

CSElement* CSPageView::singleSelection() const
{
    const std::vector<CSElement*> selected = selectedElements();
    return selected.size() == 1 ? selected.front() : nullptr;
}

// Rebuilt from the raw selection: every direct part of each selected balloon, each listed once.
void CSPageView::rebuildExtraSelectable()
{
    m_extraSelectable.clear();
    for (CSElement* element : m_selection) {
        if (element->elementKind() != CSElementKind::Balloon)
            continue;
        for (CSElement* part : element->children())
            if (!contains(m_extraSelectable, part))
                m_extraSelectable.push_back(part);
    }
}

Rect CSPageView::selectionArea() const
{
    Rect area;
    for (CSElement* element : selectedElements())
        area = unite(area, paintAreaOf(element));
    if (m_editor && !m_editor->hasEnded())
        area = unite(area, m_editor->bounds());
    return area;
}

void CSPageView::setSelection(std::vector<CSElement*> elements, bool notify)
{
    // The old area is captured before the change, and both the old and the new areas are
    // repainted.
    const Rect before = selectionArea();
    std::vector<CSElement*> unique;
    // Nulls and repeats are dropped, keeping the first occurrence's order.
    for (CSElement* element : elements)
        if (element && !contains(unique, element))
            unique.push_back(element);
    m_selection = std::move(unique);
    rebuildExtraSelectable();
    refreshEditor();
    invalidate(before);
    invalidate(selectionArea());
    if (notify && m_delegate)
        m_delegate->selectionDidChange();
}

void CSPageView::revalidateSelection()
{
    const std::vector<CSElement*> still = selectedElements();
    // selectedElements filters m_selection, so an equal size means nothing dropped out.
    if (still.size() != m_selection.size()) {
        m_selection = still;
        rebuildExtraSelectable();
        refreshEditor();
        invalidateAll();
    } else if (m_editor && !m_editor->hasEnded() && !m_editor->fitsSelection()) {
        // The selection is unchanged but the editor no longer fits it, so another is chosen.
        refreshEditor();
    }
    m_hoverStale = true;
}

void CSPageView::selectOnly(CSElement* element)
{
    if (!element) {
        setSelection({});
        return;
    }
    // An element outside the container: back to the page first.
    if (m_page && m_container != m_page && !isSelectable(element) && m_page->indexOfChild(element) >= 0)
        setContainer(m_page);
    setSelection({element});
}

void CSPageView::addToSelection(CSElement* element)
{
    // The raw selection is checked, so an element already in it is not added twice.
    if (!element || contains(m_selection, element))
        return;
    std::vector<CSElement*> next = selectedElements();
    next.push_back(element);
    setSelection(next);
}

void CSPageView::removeFromSelection(CSElement* element)
{
    std::vector<CSElement*> next = selectedElements();
    // Every occurrence of the element is removed; one that was not selected leaves the selection
    // unchanged but still goes through setSelection.
    next.erase(std::remove(next.begin(), next.end(), element), next.end());
    setSelection(next);
}

void CSPageView::addPosition(int index)
{
    const std::vector<CSElement*> list = selectableElements();
    if (index >= 0 && index < int(list.size()))
        addToSelection(list[index]);
}

void CSPageView::removePosition(int index)
{
    const std::vector<CSElement*> list = selectableElements();
    if (index >= 0 && index < int(list.size()))
        removeFromSelection(list[index]);
}

void CSPageView::selectAll()
{
    // Selects the container's children only, not the extra balloon parts.
    if (m_container)
        setSelection(m_container->children());
}

void CSPageView::deselectAll() { setSelection({}); }

void CSPageView::selectInContainer(CSElement* element, CSElement* container)
{
    // A new container changes m_container without clearing the selection or ending the editor;
    // setSelection below replaces both.
    if (container && container != m_container) {
        const Rect before = m_container ? paintAreaOf(m_container) : Rect();
        m_container = container;
        m_hoverStale = true;
        invalidate(before);
        invalidate(paintAreaOf(container));
        if (m_delegate)
            m_delegate->pageDidChange();
    }
    setSelection(element ? std::vector<CSElement*>{element} : std::vector<CSElement*>{});
}

void CSPageView::setContainer(CSElement* element)
{
    // A null or unchanged container is ignored. The editor is ended first, so its changes are
    // written before the selection is cleared.
    if (!element || element == m_container)
        return;
    if (m_editor && !m_editor->hasEnded())
        endEditor(m_editor.get());
    const Rect before = m_container ? paintAreaOf(m_container) : Rect();
    m_selection.clear();
    m_extraSelectable.clear();
    m_container = element;
    m_hoverStale = true;
    invalidate(before);
    invalidate(paintAreaOf(element));
    refreshEditor();
    if (m_delegate) {
        m_delegate->pageDidChange();
        m_delegate->selectionDidChange();
    }
}

std::vector<CSElement*> CSPageView::panels() const { return m_page ? m_page->panels() : std::vector<CSElement*>{}; }

CSElement* CSPageView::panelAt(Point point, const CSElement* excluding) const
{
    if (!m_page)
        return nullptr;
    const std::vector<CSElement*> all = m_page->panels();
    // Searched from the last panel back, so where panels overlap the later one wins.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        CSElement* panel = *it;
        if (panel != excluding && panel->hitTest(panel->pageToLocal(point)))
            return panel;
    }
    return nullptr;
}

bool CSPageView::insideOutline(const CSElement* element, Point point) const
{
    return element && element->outlinePath().containsPoint(element->pageToLocal(point));
}

std::vector<CSElement*> CSPageView::elementsAt(Point point) const
{
    std::vector<CSElement*> hits;
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return hits;
    // The reach is 1.5 handle sizes in page units. For example, handles of 8 at zoom 2 give 6
    // units.
    const float reach = m_handleSize * 1.5f / m_zoom;
    const auto& records = hoverRecords();
    for (CSElement* element : selectableElements()) {
        bool hit = false;
        // Point hits count only for elements that have a hover record; others are tested by
        // hitTest alone.
        const bool recorded = std::any_of(records.begin(), records.end(),
                                          [&](const HoverRecord& r) { return r.element == element; });
        const std::vector<Point> points = recorded ? editablePointsOf(element) : std::vector<Point>{};
        for (Point p : points)
            hit = hit || (std::abs(p.x - point.x) <= reach && std::abs(p.y - point.y) <= reach);
        if (!hit)
            hit = element->hitTest(element->pageToLocal(point));
        // A clipped element counts only where its panel also takes the point.
        if (hit && element->isClipped()) {
            const CSElement* panel = element->clipSource();
            if (panel && panel->isPanel())
                hit = panel->hitTest(panel->pageToLocal(point));
        }
        // Hits keep the selectable order, and callers take the last one as the topmost.
        if (hit)
            hits.push_back(element);
    }
    return hits;
}

// --- The editor -----------------------------------------------------------------------

void CSPageView::replaceEditor(std::unique_ptr<CElementEditor> editor)
{
    // The old editor's area is repainted and the editor is parked; the queued call frees it once
    // the current event is done.
    if (m_editor) {
        invalidate(m_editor->bounds());
        m_editor->setEnded();
        m_endedEditors.push_back(std::move(m_editor));
        QMetaObject::invokeMethod(this, [this] { destroyEndedEditors(); }, Qt::QueuedConnection);
    }
    m_editor = std::move(editor);
    // The serial changes with each replacement, which lets postEndEditor recognise that the editor
    // is still the same one.
    ++m_editorSerial;
    if (m_editor)
        invalidate(m_editor->bounds());
}

// An editor may change the page as it goes (a text editor writes its text
// back), and the change may end the current editor meanwhile: the list is
// taken before anything in it is destroyed.
void CSPageView::destroyEndedEditors()
{
    // Repeated because destroying an editor can park further ones.
    while (!m_endedEditors.empty()) {
        std::vector<std::unique_ptr<CElementEditor>> ended;
        ended.swap(m_endedEditors);
        ended.clear();
    }
}

void CSPageView::refreshEditor()
{
    // A running editor that still fits the selection is kept.
    if (m_editor && !m_editor->hasEnded() && m_editor->fitsSelection())
        return;
    std::unique_ptr<CElementEditor> next = editorForSelection(*this);
    // A new editor is started only when exactly one element is selected.
    const bool single = next && selectedElements().size() == 1;
    replaceEditor(std::move(next));
    if (single)
        m_editor->start();
}

void CSPageView::endEditor(CElementEditor* editor)
{
    if (!editor || editor != m_editor.get())
        return;
    // finishChanges can replace the current editor itself, so the pointer is compared again before
    // replacing it.
    editor->finishChanges();
    if (editor != m_editor.get())
        return;
    replaceEditor(nullptr);
}

void CSPageView::postEndEditor(CElementEditor* editor)
{
    if (!editor || editor != m_editor.get())
        return;
    const std::uint64_t serial = m_editorSerial;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            // The editor named may be gone, and its address reused since.
            if (m_editor && m_editorSerial == serial)
                endEditor(m_editor.get());
        },
        Qt::QueuedConnection);
}

void CSPageView::beginTextEditing(CSElement* element)
{
    if (!element || !m_page)
        return;
    selectOnly(element);
    const CSElementKind kind = element->elementKind();
    // Only sub-balloons and captions get a text editor; any other element is just selected.
    if (kind != CSElementKind::SubBalloon && kind != CSElementKind::Caption)
        return;
    // The factory may return null, in which case the editor is left as selectOnly made it.
    if (const TextEditorFactory& factory = textEditorFactory()) {
        if (std::unique_ptr<CElementEditor> text = factory(*this, element)) {
            replaceEditor(std::move(text));
            m_editor->start();
        }
    }
}

// --- Change notifications ----------------------------------------------------------------

void CSPageView::onElementChanged(const Notification& notification)
{
    // The notification's information is the changed element, which may be null.
    auto* element = static_cast<CSElement*>(notification.information);
    m_hoverStale = true;
    // Positions may have moved under the selection: re-checked once the
    // change is over, never in the middle of an editor's own change.
    QMetaObject::invokeMethod(this, [this] { revalidateSelection(); }, Qt::QueuedConnection);
    // Undo, redo and the inspector move elements too: the scroll range
    // follows what the page's content then needs.
    examineViewBoxLater();
    // A null element, the page itself, or no page at all leads to a full repaint and a new record
    // of every area.
    if (!element || element == m_page || !m_page) {
        rememberShownAreas();
        invalidateAll();
        return;
    }
    CSElement* subject = element;
    // Changes to a balloon part are handled as changes to its balloon.
    if (CSSpeechElement* balloon = balloonOf(element))
        subject = balloon;
    // An element no longer on the page has its old area repainted and its record dropped.
    const bool onPage = m_page->containsDescendant(subject);
    const auto it = m_shownAt.find(subject);
    Rect area = onPage ? paintAreaOf(subject) : Rect();
    if (it != m_shownAt.end()) {
        invalidate(it->second);
        if (!onPage)
            m_shownAt.erase(it);
    }
    // The new area is recorded; while dragging, only the old area is repainted from here.
    if (onPage) {
        m_shownAt[subject] = area;
        if (!m_dragging)
            invalidate(area);
    }
    // A clipped element's panel has its recorded area refreshed, since that area includes what it
    // clips.
    if (element->isClipped() && element->clipSource() && onPage) {
        CSElement* panel = element->clipSource();
        m_shownAt[panel] = paintAreaOf(panel);
    }
}

void CSPageView::rememberShownAreas()
{
    m_shownAt.clear();
    if (!m_page)
        return;
    for (CSElement* child : m_page->children()) {
        // A part stands for its balloon, and the first element met for a subject sets its area.
        CSElement* subject = balloonOf(child) ? balloonOf(child) : child;
        if (!m_shownAt.count(subject))
            m_shownAt[subject] = paintAreaOf(subject);
    }
}

// --- Hover records -------------------------------------------------------------------------

const std::vector<CSPageView::HoverRecord>& CSPageView::hoverRecords() const
{
    // Rebuilt lazily, only when something marked the records stale.
    if (m_hoverStale)
        rebuildHoverRecords();
    return m_hoverRecords;
}

// Every balloon and every element with editable points on the page, whether
// painted yet or not.
void CSPageView::rebuildHoverRecords() const
{
    // The old records are swapped out, so they can be compared with the new ones below.
    m_hoverStale = false;
    std::vector<HoverRecord> previous;
    previous.swap(m_hoverRecords);
    if (m_page) {
        for (CSElement* child : m_page->children()) {
            const bool balloon = child->elementKind() == CSElementKind::Balloon;
            if (!balloon && !child->hasEditablePoints())
                continue;
            const Rect bounds = child->rotatedBounds();
            if (!finiteRect(bounds))
                continue;
            const Rect area = grow(bounds, kHoverMargin);
            // Whether each new record is hovered comes from the last known mouse point.
            m_hoverRecords.push_back({child, area, rectContainsPoint(area, m_mousePoint)});
        }
    }
    // Indicators that come, go or move with the rebuild are repainted.
    auto* self = const_cast<CSPageView*>(this);
    // The 20 / zoom margin covers the indicators, which reach past the bounds by half their size.
    auto repaint = [&](const HoverRecord& r) { self->invalidate(grow(r.bounds, 20.0f / m_zoom)); };
    // Hovered records that vanished or changed are repainted first, then every new hovered record
    // that differs from its old one.
    for (const HoverRecord& old : previous) {
        const auto now = std::find_if(m_hoverRecords.begin(), m_hoverRecords.end(),
                                      [&](const HoverRecord& r) { return r.element == old.element; });
        const bool same = now != m_hoverRecords.end() && now->hovered == old.hovered && now->bounds == old.bounds;
        if (old.hovered && !same)
            repaint(old);
    }
    for (const HoverRecord& record : m_hoverRecords) {
        const auto before = std::find_if(previous.begin(), previous.end(),
                                         [&](const HoverRecord& r) { return r.element == record.element; });
        const bool same =
            before != previous.end() && before->hovered == record.hovered && before->bounds == record.bounds;
        if (record.hovered && !same)
            repaint(record);
    }
}

void CSPageView::updateHover(Point point)
{
    m_mousePoint = point;
    // After a rebuild, records that are hovered are repainted again even when their flag did not
    // change.
    const bool wasStale = m_hoverStale;
    hoverRecords();
    for (HoverRecord& record : m_hoverRecords) {
        const bool hovered = rectContainsPoint(record.bounds, point);
        // A record is repainted when its hovered state changes, or on the first update after a
        // rebuild while it is hovered.
        if (hovered != record.hovered || (wasStale && hovered)) {
            record.hovered = hovered;
            // The indicators reach past the bounds by half their size.
            invalidate(grow(record.bounds, 20.0f / m_zoom));
        }
    }
}

// --- Gestures --------------------------------------------------------------------------

EditorPointerEvent CSPageView::pointerEvent(const QPointF& viewPoint, Qt::KeyboardModifiers modifiers) const
{
    EditorPointerEvent event;
    event.point = m_map.viewToPage(Point{float(viewPoint.x()), float(viewPoint.y())});
    event.modifiers = modifiers;
    return event;
}

void CSPageView::startDragSound()
{
    stopDragSound();
    if (!m_editor || m_editor->hasEnded())
        return;
    const int kind = m_editor->dragKind();
    SoundName name;
    // Each drag kind has its own loop; other kinds play nothing.
    if (kind == DragMove)
        name = PageViewResources::dragSound;
    else if (kind == DragRotate)
        name = PageViewResources::rotateSound;
    else if (kind == DragPoint || isResizeKind(kind))
        name = PageViewResources::resizeSound;
    if (name.isEmpty())
        return;
    // The sound loops until stopDragSound is called.
    Sound(name, true).play();
    m_loopPlaying = true;
}

void CSPageView::stopDragSound()
{
    if (m_loopPlaying)
        stopSounds();
    m_loopPlaying = false;
}

// The end of a gesture, by release or otherwise: the loop stops, the undo
// group closes, the flags clear.
void CSPageView::finishGesture(bool callEditor)
{
    // With no button, gesture, loop or fast drawing active, there is nothing to end, so repeated
    // calls cost nothing.
    if (!m_buttonDown && !m_gesture.isRunning() && !m_loopPlaying && !m_fastDrawing)
        return;
    const bool wasDragging = m_dragging;
    m_dragging = false;
    m_buttonDown = false;
    stopDragSound();
    // The editor gets a release at the last known point and modifiers only when asked.
    if (callEditor && m_editor && !m_editor->hasEnded()) {
        EditorPointerEvent event;
        event.point = m_lastPoint;
        event.modifiers = m_lastModifiers;
        // An editor that changes the document marks the undo group before its release.
        if (m_editor->changesDocument())
            m_gesture.willChange();
        const Rect before = m_editor->bounds();
        m_editor->mouseUp(event);
        // Handles may change their look at the release.
        invalidate(before);
        if (m_editor && !m_editor->hasEnded())
            invalidate(m_editor->bounds());
        // An editor that ended at the release (a rubber band) leaves what it
        // selected to an editor of its own, so that its handles show.
        else if (!selectedElements().empty())
            refreshEditor();
    }
    // Closes the undo group begun at the press.
    m_gesture.finish();
    m_duplicated = false;
    // Fast drawing ends and the selected elements repaint, so pictures are drawn normally again.
    if (m_fastDrawing) {
        m_fastDrawing = false;
        CSImageElement::setFastDrawing(false);
        for (CSElement* element : selectedElements())
            invalidate(paintAreaOf(element));
    }
    if (wasDragging)
        clearGuidesAndMarkers();
}

void CSPageView::clearGuidesAndMarkers()
{
    // The old strips are repainted before the guides and markers are reset.
    invalidateGuideStrips();
    m_guides = Guides();
    m_edges = {};
}

void CSPageView::updateGuidesAndMarkers()
{
    if (!m_delegate)
        return;
    const std::vector<CSElement*> selected = selectedElements();
    std::vector<Rect> selectedBounds;
    std::vector<Rect> edgeBounds;
    for (CSElement* element : selected) {
        selectedBounds.push_back(element->rotatedBounds());
        // For a clipped element, the edge markers follow its panel's bounds instead of its own.
        const CSElement* source = element->isClipped() ? element->clipSource() : nullptr;
        edgeBounds.push_back(source && source->isPanel() ? source->rotatedBounds() : element->rotatedBounds());
    }
    Guides guides;
    // Alignment guides are computed only when the delegate shows them; otherwise none are raised.
    if (m_delegate->showsAlignmentGuides()) {
        std::vector<Rect> others;
        for (CSElement* other : selectableElements()) {
            if (contains(selected, other))
                continue;
            // Tied elements (a part and its balloon, a clipped element and
            // its panel) do not guide each other.
            const bool tied = std::any_of(selected.begin(), selected.end(), [&](CSElement* s) {
                return s->master() == other || other->master() == s || s->clipSource() == other
                       || other->clipSource() == s || (s->master() && s->master() == other->master());
            });
            if (!tied)
                others.push_back(other->rotatedBounds());
        }
        guides = guidesFor(others, selectedBounds);
    }
    const auto edges = PageViewGeometry::edgeFlags(edgeBounds, m_delegate->contentSize());
    // Only a change repaints, first over the old strips and then over the new ones.
    if (!(guides == m_guides) || edges != m_edges) {
        invalidateGuideStrips();
        m_guides = guides;
        m_edges = edges;
        invalidateGuideStrips();
    }
}

// The strips the guides and the edge markers are drawn in, 2 units wide.
void CSPageView::invalidateGuideStrips()
{
    const Rect box = m_map.viewBox;
    // The strip reaches 1 + 1/zoom units on each side of the line. For example, at zoom 2 that is
    // 1.5 units.
    const float half = 1.0f + 1.0f / m_zoom;
    for (int i = 0; i < 6; ++i) {
        if (!m_guides.raised[i])
            continue;
        const float c = m_guides.coordinate[i];
        // A vertical guide's strip spans the view box's height, and a horizontal guide's strip
        // spans its width.
        invalidate(i < 3 ? Rect(c - half, box.y(), 2 * half, box.height())
                         : Rect(box.x(), c - half, box.width(), 2 * half));
    }
    if (!m_delegate)
        return;
    const Size content = m_delegate->contentSize();
    if (m_edges[0])
        invalidate(Rect(-half, -half, 2 * half, content.height + 2 * half));
    if (m_edges[1])
        invalidate(Rect(content.width - half, -half, 2 * half, content.height + 2 * half));
    if (m_edges[2])
        invalidate(Rect(-half, -half, content.width + 2 * half, 2 * half));
    if (m_edges[3])
        invalidate(Rect(-half, content.height - half, content.width + 2 * half, 2 * half));
}

void CSPageView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are left to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The view takes focus even with no page, so keys come here.
    setFocus(Qt::MouseFocusReason);
    if (!m_page)
        return;
    // The selection is re-checked first, and a gesture left open, for example by a missed release,
    // is ended with a release to its editor.
    revalidateSelection();
    finishGesture(true);
    m_pressPoint = event->position().toPoint();
    m_dragging = false;
    m_buttonDown = true;
    const EditorPointerEvent press = pointerEvent(event->position(), event->modifiers());
    m_lastPoint = press.point;
    m_lastModifiers = press.modifiers;
    m_pressPagePoint = press.point;
    // The undo group that the whole gesture's changes go into starts here.
    m_gesture.begin(undoManager());

    // 1. A press outside the container's outline returns to the page.
    if (m_container != m_page && !insideOutline(m_container, press.point)
        && !(m_editor && !m_editor->hasEnded() && m_editor->hitsHandle(press.point)))
        setContainer(m_page);

    // 2. The add-tail indicator of a hovered balloon.
    if (pressAddTail(press.point))
        return;

    // 3. The editor takes the press when it can.
    if (m_editor && !m_editor->hasEnded()) {
        // The press counts as the editor's only if the same editor is still running after it.
        CElementEditor* before = m_editor.get();
        const bool handled = m_editor->mouseDown(press);
        if (handled && m_editor.get() == before && !m_editor->hasEnded()) {
            startDragSound();
            return;
        }
        // An editor that no longer fits after the press is replaced before the hit test.
        if (m_editor && !m_editor->hasEnded() && !m_editor->fitsSelection())
            refreshEditor();
    }

    // 4. Select what lies under the press.
    const std::vector<CSElement*> hits = elementsAt(press.point);
    // The last hit is the topmost element.
    CSElement* hit = hits.empty() ? nullptr : hits.back();
    // Alt with a single selection switches to a multi editor and keeps the selection.
    if ((event->modifiers() & Qt::AltModifier) && selectedElements().size() == 1) {
        replaceEditor(std::make_unique<CMultiEditor>(*this));
    } else {
        selectOnly(hit);
    }
    // A new editor gets the same press flagged as coming from its own creation.
    if (m_editor && !m_editor->hasEnded()) {
        EditorPointerEvent selecting = press;
        selecting.createdEditor = true;
        m_editor->mouseDown(selecting);
    }
    if (m_delegate)
        m_delegate->selectionDidChange();
    startDragSound();
}

bool CSPageView::pressAddTail(Point point)
{
    // Tails are added only at page level.
    if (m_container != m_page)
        return false;
    for (const HoverRecord& record : hoverRecords()) {
        if (!record.hovered || record.element->elementKind() != CSElementKind::Balloon)
            continue;
        auto* balloon = static_cast<CSSpeechElement*>(record.element);
        const auto bubbles = balloon->subBalloons();
        if (bubbles.empty())
            continue;
        const auto tails = balloon->tails();
        const Rect first = bubbles.front()->frame();
        const Point p = addTailPoint(Point{first.midX(), first.midY()}, first.width(),
                                     tails.empty() ? std::nullopt
                                                   : std::optional<Point>(tails.front()->rotatedBounds().origin));
        // The indicator's hit box depends on the handle size and the zoom.
        if (rectContainsPoint(addTailBox(p, m_handleSize, m_zoom), point)) {
            // The undo group is marked before the tail is added.
            m_gesture.willChange();
            addTail(balloon);
            return true;
        }
    }
    return false;
}

void CSPageView::addTail(CSSpeechElement* balloon)
{
    const auto bubbles = balloon->subBalloons();
    const auto tails = balloon->tails();
    if (bubbles.empty() || !m_page)
        return;
    const Rect first = bubbles.front()->frame();
    const Point centre{first.midX(), first.midY()};
    const Point p = addTailPoint(centre, first.width(),
                                 tails.empty() ? std::nullopt
                                               : std::optional<Point>(tails.front()->rotatedBounds().origin));
    // The tip depends on how many tails the balloon already has.
    const Point tip = newTailTip(p, centre, int(tails.size()));
    if (!std::isfinite(tip.x) || !std::isfinite(tip.y))
        return;
    // The tail is added to the page and then made a part of the balloon.
    auto* tail = new CSTail(tip);
    m_page->addChild(tail);
    balloon->addChild(tail);
    selectOnly(tail);
}

void CSPageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_page)
        return;
    const EditorPointerEvent move = pointerEvent(event->position(), event->modifiers());
    // Hovering covers no button, a button released elsewhere, or a pointer still at the press
    // position.
    if (!m_buttonDown || !(event->buttons() & Qt::LeftButton) || event->position().toPoint() == m_pressPoint) {
        // A release that was missed is taken here, when the button is no longer down.
        if (m_buttonDown && !(event->buttons() & Qt::LeftButton))
            finishGesture(true);
        updateHover(move.point);
        return;
    }
    m_lastPoint = move.point;
    m_lastModifiers = move.modifiers;
    if (!m_dragging) {
        // Once the drag starts, the press position is moved far away, so returning to that spot no
        // longer counts as standing still.
        m_pressPoint = QPoint(-32000, -32000);
        m_dragging = true;
        // Ctrl duplicates the selection once per gesture, at the first drag move.
        if ((event->modifiers() & Qt::ControlModifier) && !m_duplicated && !selectedElements().empty()) {
            m_gesture.willChange();
            duplicateSelection(move);
            // The copy's editor was pressed where the drag began; this move,
            // however far it went, drags it on.
            if (!m_editor || m_editor->hasEnded())
                return;
        }
    }
    // With no editor, a rubber band starts at the press point rather than at this move.
    if (!m_editor || m_editor->hasEnded()) {
        // The band reaches back to the press, however far this first move went.
        replaceEditor(std::make_unique<CDragSelector>(*this));
        EditorPointerEvent press = move;
        press.point = m_pressPagePoint;
        m_editor->mouseDown(press);
    }
    // An editor that changes the document marks the undo group before each drag step.
    if (m_editor->changesDocument())
        m_gesture.willChange();
    // A picture being resized or turned is drawn from what it has until
    // the release.
    if (!m_fastDrawing && (isResizeKind(m_editor->dragKind()) || m_editor->dragKind() == DragRotate)) {
        // Fast drawing is switched on when any edited element is an image.
        for (CSElement* element : m_editor->editedElements())
            if (element->elementKind() == CSElementKind::Image)
                m_fastDrawing = true;
        if (m_fastDrawing)
            CSImageElement::setFastDrawing(true);
    }
    // Guides and edge markers are updated after the editor has moved things.
    m_editor->mouseDragged(move);
    updateGuidesAndMarkers();
}

void CSPageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_page || !m_buttonDown)
        return;
    const EditorPointerEvent release = pointerEvent(event->position(), event->modifiers());
    m_lastPoint = release.point;
    m_lastModifiers = release.modifiers;
    // The release ends the gesture, the view box may grow to what was dragged, and hover follows
    // the release point.
    finishGesture(true);
    examineViewBox();
    updateHover(release.point);
}

void CSPageView::duplicateSelection(const EditorPointerEvent& event)
{
    m_duplicated = true;
    const std::vector<CSElement*> selected = selectedElements();
    std::vector<const CSElement*> originals(selected.begin(), selected.end());
    // A panel carries what it clips.
    for (CSElement* element : selected) {
        if (!element->isPanel())
            continue;
        for (CSElement* child : m_container->children())
            if (child->isClipped() && child->clipSource() == element && !contains(selected, child))
                originals.push_back(child);
    }
    // The copies come from a write and read round trip of the originals.
    std::vector<CSElement*> copies = CSElementBlock::read(CSElementBlock::write(originals));
    // The selection is cleared without notifying; the delegate is told once the copies are chosen.
    setSelection({}, false);
    if (copies.empty())
        return;
    std::vector<CSElement*> chosen;
    const CSElementKind kind = copies.front()->elementKind();
    CSSpeechElement* target = nullptr;
    // A lone sub-balloon or tail copy joins a balloon: the last one hit under the press, or else
    // the original's balloon.
    if (copies.size() == 1 && (kind == CSElementKind::SubBalloon || kind == CSElementKind::Tail)) {
        for (CSElement* hit : elementsAt(m_pressPagePoint))
            if (CSSpeechElement* balloon = balloonOf(hit))
                target = balloon;
        if (!target)
            target = balloonOf(selected.front());
    }
    if (target) {
        m_page->addChild(copies.front());
        target->addChild(copies.front());
        chosen.push_back(copies.front());
    } else {
        for (CSElement* copy : copies) {
            m_page->addChild(copy);
            // Dependants of a copy that adopts them are added to the page too.
            if (copy->adoptsDependants())
                for (CSElement* part : copy->dependants())
                    m_page->addChild(part);
            if (m_delegate)
                m_delegate->adoptPictures(copy);
        }
        // The first copies, as many as there were selected elements, are selected. For example, a
        // lone panel clipping two pictures gives 3 copies and selects 1.
        chosen.assign(copies.begin(), copies.begin() + std::min(copies.size(), selected.size()));
    }
    setSelection(chosen, false);
    if (m_delegate)
        m_delegate->selectionDidChange();
    playSound(PageViewResources::duplicateSound);
    // The new editor is pressed at the original press point and then dragged on.
    if (m_editor && !m_editor->hasEnded()) {
        EditorPointerEvent press = event;
        press.point = m_pressPagePoint;
        m_editor->mouseDown(press);
        startDragSound();
    }
}

void CSPageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_page || event->button() != Qt::LeftButton)
        return;
    revalidateSelection();
    const Point point = pointerEvent(event->position(), event->modifiers()).point;
    const std::vector<CSElement*> hits = elementsAt(point);
    // The selection is cleared without notifying; every branch below ends by notifying, directly
    // or through selection.
    setSelection({}, false);
    if (hits.empty()) {
        if (m_delegate)
            m_delegate->selectionDidChange();
        return;
    }
    // The topmost element under the point decides what the double-click does.
    CSElement* element = hits.back();
    switch (element->elementKind()) {
    case CSElementKind::Lettering:
        selectOnly(element);
        if (m_delegate)
            m_delegate->editLettering(element);
        return;
    case CSElementKind::SubBalloon:
    case CSElementKind::Caption:
        beginTextEditing(element);
        return;
    case CSElementKind::Balloon: {
        const auto bubbles = static_cast<CSSpeechElement*>(element)->subBalloons();
        if (!bubbles.empty())
            beginTextEditing(bubbles.front());
        return;
    }
    // A panel becomes the container, and the topmost element under the point inside it is
    // selected.
    case CSElementKind::Panel: {
        setContainer(element);
        const std::vector<CSElement*> inside = elementsAt(point);
        if (!inside.empty())
            selectOnly(inside.back());
        return;
    }
    default:
        if (m_delegate)
            m_delegate->selectionDidChange();
        return;
    }
}

// --- Keys and focus ----------------------------------------------------------------------

namespace {

// Keys that the page view keeps from the window's shortcuts while a page is shown.
bool isViewKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

void CSPageView::keyPressEvent(QKeyEvent* event)
{
    if (!m_page) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    revalidateSelection();
    // The editor sees the key first; a key it takes repaints, updates guides and re-checks the
    // view box.
    if (m_editor && !m_editor->hasEnded()) {
        EditorKeyEvent key;
        key.key = event->key();
        key.modifiers = event->modifiers();
        const Rect before = m_editor->bounds();
        if (m_editor->keyDown(key)) {
            invalidate(before);
            if (m_editor && !m_editor->hasEnded())
                invalidate(m_editor->bounds());
            updateGuidesAndMarkers();
            examineViewBox();
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (m_delegate)
            m_delegate->deleteSelection();
        revalidateSelection();
        return;
    case Qt::Key_Enter:
        // Keypad Enter leaves the container and selects the container that was left.
        if (event->modifiers() & Qt::KeypadModifier) {
            if (m_container != m_page) {
                CSElement* former = m_container;
                setContainer(m_page);
                selectOnly(former);
            }
            return;
        }
        // Main-keyboard Enter goes on to the base class.
        break;
    case Qt::Key_Return:
        // Return starts text editing only for a single selection.
        if (CSElement* single = singleSelection())
            beginTextEditing(single);
        return;
    case Qt::Key_Escape:
        // Escape clears the selection and notifies the delegate.
        setSelection({});
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool CSPageView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // These keys are the view's, not the window's shortcuts'.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override keeps these keys from firing window shortcuts, so the key press
        // reaches the view.
        if (m_page && isViewKey(key->key())) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::WindowDeactivate:
        // Deactivation ends a gesture, with a release to the editor.
        finishGesture(true);
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

bool CSPageView::viewportEvent(QEvent* event)
{
    // Losing the mouse grab ends the gesture.
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::Leave) {
        if (event->type() == QEvent::UngrabMouse)
            finishGesture(true);
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CSPageView::focusOutEvent(QFocusEvent* event)
{
    // Losing focus ends a gesture, with a release to the editor.
    finishGesture(true);
    QAbstractScrollArea::focusOutEvent(event);
}

void CSPageView::hideEvent(QHideEvent* event)
{
    finishGesture(true);
    QAbstractScrollArea::hideEvent(event);
}

// --- Drops ------------------------------------------------------------------------------------

bool CSPageView::acceptsDrag(const QMimeData* data) const
{
    if (!data || !m_delegate || !m_page)
        return false;
    // No drops are accepted while a text editor is running.
    if (m_editor && !m_editor->hasEnded() && m_editor->isTextEditor())
        return false;
    return DragForms::kindOf(*data) != DragForms::Kind::None;
}

void CSPageView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    if (!m_dragInside) {
        // Kept for a drop that extends the selected balloon, and put back
        // when the drag leaves.
        m_selectionBeforeDrag = selectedElements();
        // The selection and container are saved only on the first enter of a drag.
        m_containerBeforeDrag = m_container;
        m_dragInside = true;
        setSelection({});
    }
    event->acceptProposedAction();
}

void CSPageView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void CSPageView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_dragInside) {
        m_dragInside = false;
        // The old container is restored only if it is still the page or somewhere inside it.
        if (m_containerBeforeDrag && m_page
            && (m_containerBeforeDrag == m_page || m_page->containsDescendant(m_containerBeforeDrag)))
            selectInContainer(nullptr, m_containerBeforeDrag);
        // Only saved elements that are still selectable return to the selection.
        std::vector<CSElement*> back;
        const std::vector<CSElement*> selectable = selectableElements();
        for (CSElement* element : m_selectionBeforeDrag)
            if (contains(selectable, element))
                back.push_back(element);
        setSelection(back);
    }
    m_selectionBeforeDrag.clear();
    event->accept();
}

void CSPageView::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The drag is over for the view even before the queued work runs.
    m_dragInside = false;
    // Never Move: the source would delete the user's file.
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else
        event->setDropAction(Qt::LinkAction);
    // The data dies with the drag; the work runs once the drag is over, as
    // a message box inside the drop would freeze the drag source.
    DragForms::Payload payload = DragForms::copyPayload(*event->mimeData());
    // The page point and modifiers are captured now, while the event still exists.
    const Point point = pointerEvent(event->position(), event->modifiers()).point;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    event->accept();
    // The copied payload moves into the queued call, so the drop does its work after the drag has
    // ended.
    QMetaObject::invokeMethod(
        this, [this, payload = std::move(payload), point, modifiers] { performDrop(payload, point, modifiers); },
        Qt::QueuedConnection);
}

void CSPageView::performDrop(const DragForms::Payload& payload, Point point, Qt::KeyboardModifiers modifiers)
{
    if (!m_page || !m_delegate)
        return;
    {
        // The whole drop goes into a single undo group, closed at the end of this block.
        ScopedUndoGroup group(m_page->undoManager());
        switch (payload.kind) {
        // Dropped files replace a panel's picture unless Alt is held.
        case DragForms::Kind::Files: dropFiles(payload.urls, point, !(modifiers & Qt::AltModifier)); break;
        case DragForms::Kind::PaletteItem: dropPaletteItem(payload.bytes, point); break;
        case DragForms::Kind::PageTemplate: dropTemplate(payload.bytes); break;
        case DragForms::Kind::None: break;
        }
    }
    m_selectionBeforeDrag.clear();
    examineViewBox();
}

void CSPageView::dropFiles(const QList<QUrl>& urls, Point point, bool replace)
{
    // The panel under the drop point, or null for the page.
    CSElement* panel = panelAt(point);
    QStringList failed;
    // Files dropped beside pictures that the page cannot take: the window
    // sees nothing of this drop, so they are named here.
    QStringList others;
    for (const QString& path : DragForms::localRegularFiles(urls)) {
        // A file that is not a supported picture is named with a message for comics or for other
        // files.
        if (!PAImage::isSupportedPictureFile(path)) {
            const QString name = QDir::toNativeSeparators(path);
            others.append(DocumentPackage::isDocumentPath(path)
                              ? localizedFormat(u"$DroppedComicWithPictures"_key, name)
                              : localizedFormat(u"$DroppedNotAComicOrPicture"_key, name));
            continue;
        }
        RefPtr<PAImage> picture(new PAImage(path, true));
        // A picture that fails to load is named by its file name alone.
        if (!PAImage::ok(picture->loadFromFile(path))) {
            failed.append(QFileInfo(path).fileName());
            continue;
        }
        // A file the delegate declines to import is skipped without a message.
        if (!m_delegate->importPictureFile(picture.get()))
            continue;
        placePicture(picture.get(), panel, point, replace);
        playSound(PageViewResources::newPhotoSound);
        m_delegate->registerPicture(picture.get());
        // The second picture into the same panel is added beside the first.
        replace = false;
    }
    m_delegate->closeTray();
    QStringList sections;
    if (!failed.isEmpty()) {
        // The list is capped. For example, 13 failures name 10 and add a line counting the other
        // 3.
        QStringList named = failed.mid(0, kMaxNamedFailures);
        QString text = localizedString(u"$PicturesNotOpened"_key) + QLatin1Char('\n') + named.join(QLatin1Char('\n'));
        if (failed.size() > kMaxNamedFailures)
            text += QLatin1Char('\n') + localizedFormat(u"$PicturesNotOpenedMore"_key, failed.size() - kMaxNamedFailures);
        sections.append(text);
    }
    if (!others.isEmpty()) {
        // The other files follow the same cap of kMaxNamedFailures names and a count.
        QString text = others.mid(0, kMaxNamedFailures).join(QLatin1Char('\n'));
        if (others.size() > kMaxNamedFailures)
            text += QLatin1Char('\n') + localizedFormat(u"$PicturesNotOpenedMore"_key, others.size() - kMaxNamedFailures);
        sections.append(text);
    }
    // The sections are separated by a blank line; the message box shows only when some text
    // exists.
    const QString message = sections.join(QStringLiteral("\n\n"));
    if (!message.isEmpty())
        QMessageBox::warning(this, localizedString(u"$PicturesNotAdded"_key), message);
}

void CSPageView::placePicture(PAImage* picture, CSElement* panel, Point point, bool replace)
{
    const Size pixels = picture->size();
    if (panel) {
        const std::vector<CSElement*> held = panel->children();
        // The frame depends on how many elements the panel already holds and on whether one is
        // being replaced.
        const Rect frame = pictureFrameInPanel(panel->rotatedBounds(), int(held.size()), replace, pixels, point);
        if (!finiteRect(frame))
            return;
        // Replacing removes what the panel clips before the new picture is added.
        if (replace)
            for (CSElement* old : panel->elementsClippedBy(panel))
                panel->removeChild(old);
        auto* image = new CSImageElement(frame);
        // The clip source is set before the image joins the panel.
        image->setClipSource(panel);
        panel->addChild(image);
        selectInContainer(image, panel);
        image->setPicture(picture);
    } else {
        // Off panels, the frame comes from the picture's pixel size, the page height and the drop
        // point.
        const Rect frame = pictureFrameOnPage(pixels, m_delegate->pageSize().height, point);
        if (!finiteRect(frame) || isEmptyRect(frame))
            return;
        auto* image = new CSImageElement(frame);
        m_page->addChild(image);
        selectInContainer(image, m_page);
        image->setPicture(picture);
    }
}

void CSPageView::dropPaletteItem(const QByteArray& bytes, Point point)
{
    const auto item = DragForms::decodePaletteItem(bytes);
    if (!item)
        return;
    // The snapped drop point is stored before the delegate's new-element calls run.
    m_insertionPoint = snapPoint(point);
    // Items: 0 is a panel, 1 a caption, 2 lettering, 3 a balloon part, and 10 and above a balloon
    // of kind item − 10; 4 to 9 do nothing.
    switch (*item) {
    case 0:
        m_delegate->newPanel();
        m_delegate->closeTray();
        break;
    case 1: m_delegate->newCaption(); break;
    case 2: m_delegate->newLettering(); break;
    case 3: {
        // The balloon under the drop, else the one selected when the drag came in.
        CSSpeechElement* balloon = nullptr;
        for (CSElement* hit : elementsAt(point))
            if (CSSpeechElement* b = balloonOf(hit))
                balloon = b;
        // The saved selection is searched from its end, so its last element on the page decides.
        for (auto it = m_selectionBeforeDrag.rbegin(); !balloon && it != m_selectionBeforeDrag.rend(); ++it)
            if (m_page->containsDescendant(*it))
                balloon = balloonOf(*it);
        if (!balloon) {
            QApplication::beep();
            break;
        }
        selectOnly(balloon);
        m_delegate->newBalloonPart();
        break;
    }
    default:
        if (*item >= 10)
            m_delegate->newBalloon(*item - 10);
        break;
    }
}

void CSPageView::dropTemplate(const QByteArray& bytes)
{
    const RefPtr<NSDictionary> pageTemplate = DragForms::decodePageTemplate(bytes);
    if (!pageTemplate) {
        QApplication::beep();
        return;
    }
    // An empty page takes the template in place; otherwise the template becomes a new page.
    if (m_page->children().empty()) {
        PageTemplates::applyTemplate(*m_page, *pageTemplate);
        m_delegate->pageDidChangeContent(m_page);
        setContainer(m_page);
    } else {
        // The template is added as a new page, leaving the current page unchanged.
        m_delegate->addPageFromTemplate(*pageTemplate);
    }
    m_delegate->closeTray();
}

#include "moc_CSPageView.cpp"
