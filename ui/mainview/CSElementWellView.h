#pragma once

#include "ResourceNames.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <span>

// The element well: the palette buttons a person drags onto the page to
// make a caption, a lettering element, a balloon of a kind, or to extend the
// selected balloon. A button shows its "Down" picture while the mouse is
// over it; a drag carries the button's item number.
class CSElementWellView : public QWidget
{
    Q_OBJECT

public:
    struct Button
    {
        ButtonPrefix prefix;
        int item;
        QPoint position;
    };

    explicit CSElementWellView(QWidget* parent = nullptr);

    static std::span<const Button> buttons();

    // The button's place in the well (its picture's size at its position).
    QRect buttonRect(int index) const;
    // The index of the button under a point, or -1.
    int buttonAt(QPoint point) const;
    // The button the mouse is over, or -1.
    int hoveredButton() const { return m_hovered; }

    QSize sizeHint() const override;

    // The "drag these" hint shows only when its parent has room for all of
    // it: cut off by a narrow window, it would read as a broken picture.
    bool isHintShown() const;

signals:
    // A drag of this item has started (before the drag runs).
    void dragStarted(int item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(int index);
    void startDrag(int index);
    QRect hintRect() const;

    QSize m_buttonSizes[15];
    int m_hovered = -1;
    int m_pressed = -1;
    QPoint m_pressPoint;
};
