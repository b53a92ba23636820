/*
 * Draws fifteen palette buttons at fixed places, with an "extend" label under the last one and a
 * drag hint on the right, and turns a left-button drag from a button into a copy drag of that
 * button's item. Each button's size is read from its up picture at construction, and all
 * hit-testing and partial repaints use those sizes. Mouse moves set the hovered button, which
 * shows its down picture. A left press records the button and the point. Moving past the
 * platform's drag distance then runs the drag, with mime data from DragForms.
 */
#include "CSElementWellView.h"

#include "pageview/DragForms.h"
#include "ResourceArt.h"
#include "Resources.h"
#include "SoundPlayer.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Order matters: paintEvent treats the last entry as the extend button for its label, and buttonAt
// searches from the end. Positions are widget coordinates of each picture's top-left corner.
constexpr CSElementWellView::Button kButtons[] = {
    {u"Well-Balloon-Caption-"_btn, 1, {40, 29}},
    {u"Well-Balloon-Lettering-"_btn, 2, {20, 59}},
    {u"Well-Balloon-Speech-"_btn, 10, {156, 8}},
    {u"Well-Balloon-Space-"_btn, 20, {156, 59}},
    {u"Well-Balloon-Whisper-"_btn, 14, {215, 8}},
    {u"Well-Balloon-BuzzBubble-"_btn, 19, {215, 59}},
    {u"Well-Balloon-Thought-"_btn, 11, {273, 8}},
    {u"Well-Balloon-TV-"_btn, 21, {273, 59}},
    {u"Well-Balloon-Rough-"_btn, 15, {333, 8}},
    {u"Well-Balloon-Rough2-"_btn, 16, {333, 59}},
    {u"Well-Balloon-Exclaim-"_btn, 12, {392, 8}},
    {u"Well-Balloon-Exclaim2-"_btn, 13, {392, 59}},
    {u"Well-Balloon-Square-"_btn, 18, {448, 8}},
    {u"Well-Balloon-RoundedSquare-"_btn, 17, {448, 59}},
    {u"Well-Balloon-Extend-"_btn, 3, {512, 25}},
};
// m_buttonSizes is a fixed array of 15, so the table must keep exactly that many entries.
static_assert(std::size(kButtons) == 15);

// The hint sits right of the buttons: its picture, the text under it.
constexpr int kHintLeft = 590;
constexpr int kHintWidth = 160;
// 590 + 160 + 8 = 758 pixels wide, leaving an 8-pixel margin after the hint.
constexpr int kPanelWidth = kHintLeft + kHintWidth + 8;
constexpr int kPanelHeight = 120;

} // namespace

CSElementWellView::CSElementWellView(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const QPixmap up = ResourceArt::pixmap(kButtons[i].prefix.up(), 1.0);
        // A missing picture falls back to 48×48, so the button keeps a hit area.
        // Device-independent size keeps rectangles in logical pixels on high-density screens.
        m_buttonSizes[i] = up.isNull() ? QSize(48, 48) : up.deviceIndependentSize().toSize();
    }
}

std::span<const CSElementWellView::Button> CSElementWellView::buttons()
{
    return kButtons;
}

QSize CSElementWellView::sizeHint() const
{
    return QSize(kPanelWidth, kPanelHeight);
}

QRect CSElementWellView::buttonRect(int index) const
{
    // Any index outside the table, including -1 for no hover, gives an empty rectangle, so
    // setHovered can pass -1 for the old or new button.
    if (index < 0 || index >= int(std::size(kButtons)))
        return QRect();
    return QRect(kButtons[index].position, m_buttonSizes[index]);
}

int CSElementWellView::buttonAt(QPoint point) const
{
    // Searched from the last entry so that, where rectangles overlap, the button painted on top
    // wins.
    for (int i = int(std::size(kButtons)) - 1; i >= 0; --i) {
        if (buttonRect(i).contains(point))
            return i;
    }
    return -1;
}

QRect CSElementWellView::hintRect() const
{
    // Top 16 and height 120 − 24 = 96, so the hint spans y 16 to 111 inside the 120-pixel panel.
    return QRect(kHintLeft, 16, kHintWidth, kPanelHeight - 24);
}

bool CSElementWellView::isHintShown() const
{
    const QWidget* parent = parentWidget();
    // Without a parent, or as a window, only the widget's own rectangle limits the hint.
    if (!parent || isWindow())
        return rect().contains(hintRect());
    // Otherwise the hint, moved into parent coordinates, must fit the parent too. Example: a
    // parent 700 wide with the well at x 0 cuts off the hint's span of 590 to 749, so it is
    // hidden.
    return parent->rect().contains(hintRect().translated(pos())) && rect().contains(hintRect());
}

void CSElementWellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < int(std::size(kButtons)); ++i) {
        const ButtonPrefix prefix = kButtons[i].prefix;
        painter.drawPixmap(kButtons[i].position, ResourceArt::pixmap(i == m_hovered ? prefix.down() : prefix.up(), ratio));
    }

    const int extend = int(std::size(kButtons)) - 1;
    const QRect extendRect = buttonRect(extend);
    painter.setPen(palette().color(QPalette::WindowText));
    QFont small = font();
    // One point smaller than the widget's font, but never below 7 points.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.0));
    painter.setFont(small);
    // The label box is 40 pixels wider than the extend button, centred under it and starting 2
    // pixels below it.
    painter.drawText(QRect(extendRect.left() - 20, extendRect.bottom() + 2, extendRect.width() + 40, 18),
                     Qt::AlignHCenter | Qt::AlignTop, localizedString(u"extend"_key));

    if (!isHintShown())
        return;
    const QPixmap hint = ResourceArt::pixmap(u"Well-Hint-DragThese.png"_pic, ratio);
    const QRect hintArea = hintRect();
    painter.drawPixmap(hintArea.topLeft(), hint);
    const int textTop = hintArea.top() + int(hint.deviceIndependentSize().height()) + 4;
    painter.drawText(QRect(hintArea.left(), textTop, hintArea.width(), hintArea.bottom() - textTop),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, localizedString(u"drag these to your comic"_key));
}

void CSElementWellView::setHovered(int index)
{
    // An unchanged index returns early, so moving within one button plays the sound only once.
    if (index == m_hovered)
        return;
    const int old = m_hovered;
    m_hovered = index;
    // Both rectangles repaint: the old button goes back to its up picture and the new one shows
    // down.
    update(buttonRect(old));
    update(buttonRect(index));
    if (index >= 0) {
        setCursor(Qt::PointingHandCursor);
        playSound(u"Well"_snd);
    } else {
        unsetCursor();
    }
}

void CSElementWellView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press on empty space stores -1, so no drag can follow from it.
    m_pressed = buttonAt(event->position().toPoint());
    m_pressPoint = event->position().toPoint();
}

void CSElementWellView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // While a press on a button is held, the hover is not updated. The drag starts once the
    // Manhattan distance from the press point reaches the platform threshold.
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton)) {
        if ((point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            const int index = m_pressed;
            // Cleared before the drag, so later moves from the same press cannot start a second
            // drag.
            m_pressed = -1;
            startDrag(index);
        }
        return;
    }
    setHovered(buttonAt(point));
}

void CSElementWellView::mouseReleaseEvent(QMouseEvent* event)
{
    // Release ends any press and takes the hover from the release point.
    m_pressed = -1;
    setHovered(buttonAt(event->position().toPoint()));
}

void CSElementWellView::leaveEvent(QEvent* event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void CSElementWellView::startDrag(int index)
{
    const Button& button = kButtons[index];
    // Emitted before exec, which blocks until the drop or cancel.
    emit dragStarted(button.item);
    auto* drag = new QDrag(this);
    drag->setMimeData(DragForms::paletteItemMimeData(button.item));
    const QPixmap picture = ResourceArt::pixmap(button.prefix.up(), devicePixelRatioF());
    drag->setPixmap(picture);
    // Keeps the picture under the cursor at the offset where the button was grabbed.
    drag->setHotSpot(m_pressPoint - button.position);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // The cursor may have moved anywhere during the drag, so the hover is taken again from its
    // current position.
    setHovered(buttonAt(mapFromGlobal(QCursor::pos())));
}
