#pragma once

#include "ImageBrowserLayout.h"

#include <QAbstractScrollArea>

#include <memory>

class CAGGraphics;
class GSIBProxy;

// A vertically scrolled grid of thumbnails with labels, filled from a
// GSIBProxy: the page pane's pages, the library's pictures and templates.
class GSImageBrowser : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit GSImageBrowser(QWidget* parent = nullptr);
    ~GSImageBrowser() override;

    void setProxy(GSIBProxy* proxy);
    GSIBProxy* proxy() const { return m_proxy; }

    // Asks the source again and repaints; the owner calls it when its
    // items change.
    void reload();
    void setCellFraction(double fraction);
    const ImageBrowserLayout& layout() const { return m_layout; }

    void select(int index);
    int selectedIndex() const { return m_selected; }

    void setShadows(bool on);
    bool shadows() const { return m_shadows; }

    int scrollPosition() const;
    // The first and last item with a cell in view; {-1, -1} for none.
    std::pair<int, int> visibleItems() const { return m_layout.visibleItems(scrollPosition()); }

signals:
    // A press on an item that did not become a drag, or a key move.
    void clicked(int index);
    void doubleClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateScrollRange();
    void drawShadow(QPainter& painter, const QRect& cell, const QRect& picture);
    void startDrag(int index);

    GSIBProxy* m_proxy = nullptr;
    ImageBrowserLayout m_layout;
    int m_selected = -1;
    bool m_shadows = true;
    int m_pressed = -1;
    QPoint m_pressPoint;
    // One drawing context for the shadows, the size of a cell.
    std::unique_ptr<CAGGraphics> m_shadowContext;
    QSize m_shadowContextSize;
};
