/*
 * Creates a word-wrapped, dark red label that starts hidden; the caller must show it and give it
 * text.
 */
#include "ProblemLabel.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

QLabel* makeProblemLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(176, 0, 0));
    label->setPalette(palette);
    label->hide();
    return label;
}
