#pragma once

#include <QDialog>

class QSpinBox;

// The grid's interval (5 to 100 points) and the snapping distance (1 to 10
// points) of a comic.
class CGridSpacingDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMinInterval = 5;
    static constexpr int kMaxInterval = 100;
    static constexpr int kMinTolerance = 1;
    static constexpr int kMaxTolerance = 10;

    CGridSpacingDialog(int interval, int tolerance, QWidget* parent = nullptr);

    int interval() const;
    int tolerance() const;

    QSpinBox* intervalField() const { return m_interval; }
    QSpinBox* toleranceField() const { return m_tolerance; }

private:
    QSpinBox* m_interval = nullptr;
    QSpinBox* m_tolerance = nullptr;
};
