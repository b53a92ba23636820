/*
 * A scrolling grid of thumbnails whose items come from the GSIBProxy, asked on each paint, and
 * whose geometry comes from m_layout. reload re-reads the viewport size and item count, clears a
 * selection that is now out of range and resets the scroll bar; it runs after a proxy change, a
 * cell fraction change, a resize and a drag that ends in a move. A press selects an item and
 * remembers where it happened, a move past the drag distance starts a drag, and a release emits
 * clicked. Navigation keys move the selection and emit clicked. Drops ask the proxy through
 * dropEffect while the drag hovers and acceptDrop on the drop.
 */
#include "GSImageBrowser.h"

#include "CAGGraphics.h"
#include "CShadow.h"
#include "GSIBProxy.h"
#include "ResourceArt.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr PackedColor kShadowColor = 0x80000000u;
constexpr float kShadowBlur = 5.0f;
constexpr int kLargestDragPicture = 256;

} // namespace

GSImageBrowser::GSImageBrowser(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    // Strong focus lets key presses reach keyPressEvent; mouse tracking lets moves without a
    // button update the hand cursor.
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(ImageBrowserLayout::kLineStep);
}

GSImageBrowser::~GSImageBrowser() = default;

void GSImageBrowser::setProxy(GSIBProxy* proxy)
{
    m_proxy = proxy;
    reload();
}

void GSImageBrowser::reload()
{
    // A selected index past the new count becomes -1: with 7 selected and the count down to 5,
    // nothing stays selected.
    m_layout.setClientSize(viewport()->size());
    m_layout.setCount(m_proxy ? m_proxy->itemCount(*this) : 0);
    if (m_selected >= m_layout.count())
        m_selected = -1;
    updateScrollRange();
    viewport()->update();
}

void GSImageBrowser::setCellFraction(double fraction)
{
    m_layout.setCellFraction(fraction);
    reload();
}

void GSImageBrowser::setShadows(bool on)
{
    m_shadows = on;
    viewport()->update();
}

int GSImageBrowser::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void GSImageBrowser::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, m_layout.scrollMaximum());
    bar->setPageStep(m_layout.pageStep());
}

void GSImageBrowser::select(int index)
{
    // -1 clears the selection; any other index out of range is ignored and nothing changes. Only a
    // real item is scrolled into view.
    if (index < -1 || index >= m_layout.count())
        return;
    m_selected = index;
    if (index >= 0)
        verticalScrollBar()->setValue(m_layout.scrollToShow(index, scrollPosition()));
    viewport()->update();
}

void GSImageBrowser::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    reload();
}

void GSImageBrowser::drawShadow(QPainter& painter, const QRect& cell, const QRect& picture)
{
    // The shadow context is kept between cells and remade only when the cell size changes or an
    // earlier creation failed; without a context no shadow is drawn.
    if (m_shadowContextSize != cell.size() || !m_shadowContext) {
        GraphicsParams params;
        params.width = float(cell.width());
        params.height = float(cell.height());
        params.clearValue = 0;
        m_shadowContext = CreateGraphicsContext(params);
        m_shadowContextSize = cell.size();
    }
    if (!m_shadowContext)
        return;
    m_shadowContext->Clear();
    m_shadowContext->Save();
    // The picture's rectangle, in cell-local coordinates, is filled with a shadow 2 units down
    // (Size 0, -2) and blur 5; the whole image is then drawn at the cell's corner, under the
    // picture drawn next.
    m_shadowContext->SetShadow(CShadow(Size{0.0f, -2.0f}, kShadowBlur, kShadowColor));
    const QRect local = picture.translated(-cell.topLeft());
    m_shadowContext->FillRectangle(kShadowColor, Rect{Point{float(local.x()), float(local.y())},
                                                      Size{float(local.width()), float(local.height())}});
    m_shadowContext->Restore();
    painter.drawImage(cell.topLeft(), m_shadowContext->image());
}

void GSImageBrowser::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QPalette colours = palette();
    painter.fillRect(event->rect(), colours.color(QPalette::Base));
    if (!m_proxy)
        return;

    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setPixelSize(12);
    painter.setFont(labelFont);
    const QFontMetrics metrics(labelFont);
    const int scroll = scrollPosition();
    const qreal ratio = devicePixelRatioF();

    // Only the cells in the update area: a long comic asks for the
    // pictures of the cells on show, never for the others.
    const auto [first, last] = m_layout.itemsMeeting(event->rect().top(), event->rect().bottom(), scroll);
    // A first index of -1 ends the loop at once; cells outside the update rectangle are skipped.
    for (int i = first; i >= 0 && i <= last; ++i) {
        const QRect cell = m_layout.cellRect(i, scroll);
        if (!cell.intersects(event->rect()))
            continue;

        QColor labelColour = colours.color(QPalette::Text);
        if (i == m_selected) {
            // Without the focus the selection is a pale tint of the highlight
            // under ordinary text: still plainly selected, never greyed out.
            if (hasFocus()) {
                painter.fillRect(cell, colours.color(QPalette::Highlight));
                labelColour = colours.color(QPalette::HighlightedText);
            } else {
                const QColor highlight = colours.color(QPalette::Highlight);
                const QColor base = colours.color(QPalette::Base);
                // 30% of the way from base to highlight: a white base and highlight (0, 0.4, 0.8)
                // give (0.7, 0.82, 0.94).
                constexpr float kTint = 0.3f;
                painter.fillRect(cell, QColor::fromRgbF(base.redF() + (highlight.redF() - base.redF()) * kTint,
                                                        base.greenF() + (highlight.greenF() - base.greenF()) * kTint,
                                                        base.blueF() + (highlight.blueF() - base.blueF()) * kTint));
            }
        }

        const QRect area = ImageBrowserLayout::pictureArea(cell);
        const QImage picture = m_proxy->itemPicture(*this, i);
        if (!picture.isNull()) {
            const QRect target = ImageBrowserLayout::fitPicture(picture.size(), area);
            if (m_shadows)
                drawShadow(painter, cell, target);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, picture);
        } else {
            // The fallback is 48 on a side in cells at least 65 high, else 32, never wider or
            // higher than the picture area; with no icon from the proxy it is the question mark.
            const int largest = cell.height() >= 65 ? 48 : 32;
            const QIcon icon = m_proxy->itemIcon(*this, i);
            const QSize side(std::min(largest, area.width()), std::min(largest, area.height()));
            QPixmap fallback = icon.isNull() ? ResourceArt::pixmap(u"question_mark.png"_pic, ratio)
                                             : icon.pixmap(side, ratio);
            const QRect target = ImageBrowserLayout::fitPicture(fallback.deviceIndependentSize().toSize().boundedTo(side), area);
            painter.drawPixmap(target, fallback);
        }

        // The label is elided on the right to one line of the label area.
        const QRect labelArea = ImageBrowserLayout::labelRect(cell, metrics.height());
        painter.setPen(labelColour);
        painter.drawText(labelArea, Qt::AlignHCenter | Qt::AlignBottom,
                         metrics.elidedText(m_proxy->itemLabel(*this, i), Qt::ElideRight, labelArea.width()));
    }
}

void GSImageBrowser::mousePressEvent(QMouseEvent* event)
{
    // Any button takes the focus, so the selection shows in full highlight; only the left button
    // selects.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_pressPoint = event->position().toPoint();
    // A press on no item (a negative index) leaves the selection as it is.
    m_pressed = m_layout.indexAt(m_pressPoint, scrollPosition());
    if (m_pressed >= 0)
        select(m_pressed);
}

void GSImageBrowser::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A drag needs a press on an item, the left button still down, a proxy allowing a drag, and a
    // move of at least the start distance. m_pressed is cleared first, so the release after the
    // drag emits no clicked.
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton) && m_proxy
        && m_proxy->dragEffects(*this, m_pressed) != GSIBProxy::NoDrag
        && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        const int index = m_pressed;
        m_pressed = -1;
        startDrag(index);
        return;
    }
    // Without a drag, the cursor shows whether the item under it can be dragged.
    const int over = m_layout.indexAt(point, scrollPosition());
    const bool draggable = over >= 0 && m_proxy && m_proxy->dragEffects(*this, over) != GSIBProxy::NoDrag;
    viewport()->setCursor(draggable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GSImageBrowser::mouseReleaseEvent(QMouseEvent* event)
{
    // clicked only follows a left press that began on an item and started no drag.
    if (event->button() == Qt::LeftButton && m_pressed >= 0)
        emit clicked(m_pressed);
    m_pressed = -1;
}

void GSImageBrowser::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Emitted for whatever indexAt gives, with no check that it names an item.
    const int index = m_layout.indexAt(event->position().toPoint(), scrollPosition());
    emit doubleClicked(index);
}

void GSImageBrowser::keyPressEvent(QKeyEvent* event)
{
    const int next = m_layout.indexAfterKey(m_selected, event->key());
    const bool moves = event->key() == Qt::Key_Home || event->key() == Qt::Key_End || event->key() == Qt::Key_Left
        || event->key() == Qt::Key_Right || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    // Other keys go to the scroll area; clicked is emitted only when the selection actually moves.
    if (!moves)
        return QAbstractScrollArea::keyPressEvent(event);
    if (next != m_selected) {
        select(next);
        emit clicked(next);
    }
}

void GSImageBrowser::startDrag(int index)
{
    const int effects = m_proxy->dragEffects(*this, index);
    auto* mime = new QMimeData;
    m_proxy->writeDragData(*this, index, *mime);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QImage picture = m_proxy->itemPicture(*this, index);
    if (!picture.isNull())
        drag->setPixmap(QPixmap::fromImage(picture.size().width() > kLargestDragPicture || picture.height() > kLargestDragPicture
                                               ? picture.scaled(kLargestDragPicture, kLargestDragPicture, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation)
                                               : picture));
    // Move only when the effects are exactly MoveDrag; CopyDrag or both together allow a copy.
    const Qt::DropActions allowed = effects == GSIBProxy::MoveDrag ? Qt::MoveAction : Qt::CopyAction;
    // After a move the proxy's items may have changed, so the count and layout are read again.
    if (drag->exec(allowed) == Qt::MoveAction)
        reload();
}

void GSImageBrowser::dragEnterEvent(QDragEnterEvent* event)
{
    // Enter and move events both ask dropEffect, so acceptance is asked again while the drag
    // moves.
    if (m_proxy && event->mimeData() && m_proxy->dropEffect(*this, *event->mimeData()) != GSIBProxy::NoDrag)
        event->acceptProposedAction();
    else
        event->ignore();
}

void GSImageBrowser::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_proxy && event->mimeData() && m_proxy->dropEffect(*this, *event->mimeData()) != GSIBProxy::NoDrag)
        event->acceptProposedAction();
    else
        event->ignore();
}

void GSImageBrowser::dropEvent(QDropEvent* event)
{
    if (!m_proxy || !event->mimeData())
        return event->ignore();
    const QPoint point = event->position().toPoint();
    // The proxy gets the insertion index from dropIndexAt and decides whether the drop is
    // accepted.
    const int index = m_layout.dropIndexAt(point, scrollPosition());
    if (m_proxy->acceptDrop(*this, *event->mimeData(), index))
        event->acceptProposedAction();
    else
        event->ignore();
}
