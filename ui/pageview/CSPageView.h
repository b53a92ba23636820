#pragma once

#include "CShadow.h"
#include "DragForms.h"
#include "NotificationCenter.h"
#include "PageViewGeometry.h"
#include "editors/CEditorHost.h"
#include "editors/GridSnapping.h"
#include "editors/UndoGrouping.h"

#include <QAbstractScrollArea>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CAGGraphics;
class CElementEditor;
class CSPageViewDelegate;
class CSSpeechElement;
class PAImage;

// The window one page is edited in: the page at a zoom inside a grey
// surround, with its grid, corner marks, the current editor's handles,
// alignment guides and hover indicators. Mouse, keys and drops become
// selection changes and editor calls; everything that belongs to the
// document is asked of the delegate.
class CSPageView : public QAbstractScrollArea, public CEditorHost, public NotificationObserver
{
    Q_OBJECT

public:
    explicit CSPageView(QWidget* parent = nullptr);
    ~CSPageView() override;

    void setDelegate(CSPageViewDelegate* delegate);
    CSPageViewDelegate* delegate() const { return m_delegate; }

    // --- Operations for the main view --------------------------------------
    void setPage(CSPage* page);
    void selectAll();
    void deselectAll();
    // Positions into the selectable list, mapped to elements when called.
    void addPosition(int index);
    void removePosition(int index);
    std::vector<CSElement*> panels() const;
    // Selects a bubble or caption and puts a text editor on it.
    void beginTextEditing(CSElement* element);
    // Ends an editor later, from the event loop: dropped unless that editor
    // is still the current one when the request arrives.
    void postEndEditor(CElementEditor* editor);
    void zoomIn();
    void zoomOut();
    void actualSize();
    void zoomToFit();
    void setZoom(float zoom);
    void setCentre(Point centre);
    Point snapPoint(Point point) const;
    Rect snapRect(const Rect& rect) const;
    Point gridOrigin() const;
    Point pageToView(Point pagePoint) const;
    Point viewToPage(Point viewPoint) const;
    void togglePanelTagger();
    // True from the first move of a press until its release.
    bool isDragging() const { return m_dragging; }

    // --- State -------------------------------------------------------------
    float handleSize() const { return m_handleSize; }
    CElementEditor* editor() const { return m_editor.get(); }
    Point insertionPoint() const { return m_insertionPoint; }
    const PageViewGeometry::Guides& guides() const { return m_guides; }
    const std::array<bool, 4>& edgeFlags() const { return m_edges; }
    const PageViewGeometry::Mapping& mapping() const { return m_map; }
    struct HoverRecord
    {
        CSElement* element = nullptr;
        Rect bounds;
        bool hovered = false;
    };
    const std::vector<HoverRecord>& hoverRecords() const;
    // How many paints ran; for the tests and the benchmark.
    int paintCount() const { return m_paintCount; }
    // Device pixels copied to the screen by all paints, and coverage the
    // current drawing context replayed instead of rasterising again.
    long long paintedPixels() const { return m_paintedPixels; }
    long long coverageReplays() const;

    // The text editor the view puts on a bubble or caption: the in-place
    // text editor, or a stand-in a test installs; an empty one puts the
    // in-place editor back.
    using TextEditorFactory = std::function<std::unique_ptr<CElementEditor>(CEditorHost&, CSElement*)>;
    static void setTextEditorFactory(TextEditorFactory factory);

    // --- CEditorHost -------------------------------------------------------
    CSStylesheet* stylesheet() const override;
    CUndoManager* undoManager() const override;
    CSPage* page() const override { return m_page; }
    CSElement* container() const override { return m_container; }
    const GridSnapping& snapping() const override;
    int gridInterval() const override;
    float zoom() const override { return m_zoom; }
    Rect pageToView(const Rect& pageRect) const override;
    Rect viewToPage(const Rect& viewRect) const override;
    QWidget* editorParent() const override;
    void invalidate(const Rect& pageRect) override;
    std::vector<CSElement*> selectableElements() const override;
    std::vector<CSElement*> selectedElements() const override;
    CSElement* singleSelection() const override;
    std::vector<CSElement*> elementsAt(Point point) const override;
    CSElement* panelAt(Point point, const CSElement* excluding = nullptr) const override;
    void selectOnly(CSElement* element) override;
    void addToSelection(CSElement* element) override;
    void removeFromSelection(CSElement* element) override;
    void selectInContainer(CSElement* element, CSElement* container) override;
    void setContainer(CSElement* element) override;
    void endEditor(CElementEditor* editor) override;
    void panelNumberingDidEnd() override;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Layout, never re-entered.
    void layoutView();
    QSize windowSize() const;
    void updateBars(const PageViewGeometry::Layout& layout);
    void syncScroll();
    Point visibleCentre() const;
    bool endTextEditor();
    void examineViewBox();
    void examineViewBoxLater();

    // Painting.
    void ensureContext(qreal ratio);
    void paintArea(const QRect& viewRect, qreal ratio);
    void drawSheet(const Rect& area);
    void drawGrid(const Rect& area, float devicePerUnit);
    void drawCornerMarks(const Rect& area);
    void drawPanelNumber(CSElement* panel);
    void drawContainerOutline();
    void drawHoverIndicators(const Rect& area);
    void drawIndicator(int which, Point at);
    void drawGuidesAndMarkers(const Rect& area);
    Rect paintAreaOf(CSElement* element) const;
    void rememberShownAreas();
    void invalidateAll();

    // Selection and editor.
    void setSelection(std::vector<CSElement*> elements, bool notify = true);
    void revalidateSelection();
    void refreshEditor();
    void destroyEndedEditors();
    void replaceEditor(std::unique_ptr<CElementEditor> editor);
    void rebuildExtraSelectable();
    bool isSelectable(const CSElement* element) const;
    Rect selectionArea() const;
    void onElementChanged(const Notification& notification);
    void observe(CUndoManager* manager);

    // Gestures.
    EditorPointerEvent pointerEvent(const QPointF& viewPoint, Qt::KeyboardModifiers modifiers) const;
    void startDragSound();
    void stopDragSound();
    void finishGesture(bool callEditor);
    void updateGuidesAndMarkers();
    void clearGuidesAndMarkers();
    void invalidateGuideStrips();
    void duplicateSelection(const EditorPointerEvent& event);
    bool pressAddTail(Point point);
    void addTail(CSSpeechElement* balloon);
    void updateHover(Point point);
    void rebuildHoverRecords() const;
    bool insideOutline(const CSElement* element, Point point) const;

    // Drops.
    bool acceptsDrag(const QMimeData* data) const;
    void performDrop(const DragForms::Payload& payload, Point point, Qt::KeyboardModifiers modifiers);
    void dropFiles(const QList<QUrl>& urls, Point point, bool replace);
    void dropPaletteItem(const QByteArray& bytes, Point point);
    void dropTemplate(const QByteArray& bytes);
    void placePicture(PAImage* picture, CSElement* panel, Point point, bool replace);

    CSPageViewDelegate* m_delegate = nullptr;
    float m_zoom = 1.0f;
    float m_handleSize = 10.0f;
    std::unique_ptr<CElementEditor> m_editor;
    std::uint64_t m_editorSerial = 0;
    std::vector<std::unique_ptr<CElementEditor>> m_endedEditors;
    CSPage* m_page = nullptr;
    CSElement* m_container = nullptr;
    // The selected elements themselves, in order of selection.
    std::vector<CSElement*> m_selection;
    std::vector<CSElement*> m_extraSelectable;
    CShadow m_pageShadow;
    PageViewGeometry::Guides m_guides;
    std::array<bool, 4> m_edges{};
    Point m_insertionPoint;
    bool m_dragging = false;
    bool m_buttonDown = false;
    QPoint m_pressPoint;
    Point m_lastPoint;
    Point m_pressPagePoint;
    Qt::KeyboardModifiers m_lastModifiers;
    bool m_duplicated = false;
    GestureUndo m_gesture;
    bool m_loopPlaying = false;
    bool m_fastDrawing = false;
    mutable std::vector<HoverRecord> m_hoverRecords;
    mutable bool m_hoverStale = true;
    Point m_mousePoint{-1e9f, -1e9f};

    PageViewGeometry::Mapping m_map;
    PageViewGeometry::Layout m_layout;
    // The page's content box the layout was made for (empty without a page).
    Rect m_laidOutBox;
    bool m_viewBoxCheckQueued = false;
    Point m_centre;
    bool m_centreSet = false;
    bool m_inLayout = false;
    PageViewGeometry::WheelAccumulator m_wheel;

    std::unique_ptr<CAGGraphics> m_context;
    qreal m_contextRatio = 0;
    QSize m_contextSize;
    int m_paintCount = 0;
    long long m_paintedPixels = 0;
    // Where each element (a balloon with its parts, a panel with its
    // content) was last shown, so that a change repaints the old place too.
    std::unordered_map<const CSElement*, Rect> m_shownAt;
    mutable GridSnapping m_snapping;
    CUndoManager* m_observed = nullptr;

    // A drag over the view: the selection it cleared, put back if it leaves.
    std::vector<CSElement*> m_selectionBeforeDrag;
    CSElement* m_containerBeforeDrag = nullptr;
    bool m_dragInside = false;
};
