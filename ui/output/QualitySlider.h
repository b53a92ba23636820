#pragma once

#include <QWidget>

class QLabel;
class QSlider;

// The exporters' picture quality: a slider from 2 to 10 (the JPEG quality
// is ten times it), 8 to start, with its value shown beside it.
class QualitySlider : public QWidget
{
    Q_OBJECT

public:
    explicit QualitySlider(QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    int value() const;

private:
    QSlider* m_slider = nullptr;
    QLabel* m_value = nullptr;
};
