/*
 * Paints a QAbstractButton from art looked up by picture name at the widget's device pixel ratio.
 * It shows the down picture while the button is pressed or checked. It then overlays the text, a
 * shade when no down picture exists, and a pale wash when the button is disabled.
 */
#include "PictureButton.h"

#include "ResourceArt.h"

#include <QPainter>

PictureButton::PictureButton(PictureName normal, PictureName down, QWidget* parent)
    : QAbstractButton(parent)
    , m_normal(normal)
    , m_down(down)
{
    // With NoFocus the button still takes clicks, but Tab skips it.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

PictureButton::PictureButton(PictureName picture, QWidget* parent)
    : PictureButton(picture, PictureName(), parent)
{
}

QSize PictureButton::sizeHint() const
{
    const QPixmap picture = ResourceArt::pixmap(m_normal, devicePixelRatioF());
    // The hint follows the normal picture in device-independent pixels, so a 2× pixmap of 48×44
    // reports 24×22; missing art falls back to 24×22.
    return picture.isNull() ? QSize(24, 22) : picture.deviceIndependentSize().toSize();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Checked counts as down, so a checkable button keeps its pressed look while checked.
    const bool down = isDown() || isChecked();
    const PictureName name = down && !m_down.isEmpty() ? m_down : m_normal;
    const QPixmap picture = ResourceArt::pixmap(name, devicePixelRatioF());
    painter.drawPixmap(QPoint(0, 0), picture);
    if (!text().isEmpty()) {
        QFont font = painter.font();
        font.setBold(down);
        painter.setFont(font);
        painter.setPen(palette().buttonText().color());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    // Without a down picture, a black fill at alpha 40 is the only sign of the pressed state.
    if (down && m_down.isEmpty())
        painter.fillRect(rect(), QColor(0, 0, 0, 40));
    if (!isEnabled())
        painter.fillRect(rect(), QColor(255, 255, 255, 110));
}
