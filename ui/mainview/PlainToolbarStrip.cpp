/*
 * Paints a plain strip in the window colour, with a divider line along its bottom edge.
 */
#include "PlainToolbarStrip.h"

#include <QPainter>

PlainToolbarStrip::PlainToolbarStrip(QWidget* parent)
    : QWidget(parent)
{
}

void PlainToolbarStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().mid().color());
    // The divider sits on the last pixel row, height() − 1.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
