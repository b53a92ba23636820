#pragma once

#include "Geometry.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// Rows, columns and gutter of a new page of equal panels. OK closes the
// dialog only for values a grid page can be made of; otherwise the reason
// shows under the fields.
class CGridPageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CGridPageDialog(Size contentSize, QWidget* parent = nullptr);

    int rows() const;
    int columns() const;
    float gutter() const;

    QSpinBox* rowsField() const { return m_rows; }
    QSpinBox* columnsField() const { return m_columns; }
    QDoubleSpinBox* gutterField() const { return m_gutter; }
    // The reason the last OK was refused (hidden when none).
    QLabel* problemLabel() const { return m_problem; }

public slots:
    void accept() override;

private:
    Size m_contentSize;
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_columns = nullptr;
    QDoubleSpinBox* m_gutter = nullptr;
    QLabel* m_problem = nullptr;
};
