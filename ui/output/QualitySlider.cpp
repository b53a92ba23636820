/*
 * A horizontal slider limited by the image exporter's quality constants, with a right-aligned
 * label beside it that follows the value through valueChanged. The focus given to the whole row
 * goes to the slider.
 */
#include "QualitySlider.h"

#include "CImageFile_Exporter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

QualitySlider::QualitySlider(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(CImageFile_Exporter::kMinQualitySlider, CImageFile_Exporter::kMaxQualitySlider);
    m_slider->setValue(CImageFile_Exporter::kDefaultQualitySlider);
    // A page step of 1 makes a click on the track move the value by a single step.
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_value = new QLabel(this);
    // Room for "10", so the slider does not move as the value changes.
    m_value->setMinimumWidth(m_value->fontMetrics().horizontalAdvance(QStringLiteral("10")) + 2);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setNum(m_slider->value());
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_value);
    // Focusing the row, for example from a form label's buddy, puts the keyboard focus on the
    // slider.
    setFocusProxy(m_slider);
    // qOverload picks QLabel::setNum(int) from its int and double overloads so the signal can
    // connect to it.
    connect(m_slider, &QSlider::valueChanged, m_value, qOverload<int>(&QLabel::setNum));
}

int QualitySlider::value() const { return m_slider->value(); }
