/*
 * Edits a comic's grid interval and snapping tolerance in two spin boxes, each bounded by the
 * class's Min and Max constants. The values come back through interval() and tolerance(), and OK
 * and Cancel close the dialog without any further check.
 */
#include "CGridSpacingDialog.h"

#include "Resources.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

CGridSpacingDialog::CGridSpacingDialog(int interval, int tolerance, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(u"CGridSpacingDialog"_key));

    m_interval = new QSpinBox(this);
    m_interval->setRange(kMinInterval, kMaxInterval);
    // QSpinBox clamps a starting value that lies outside its range, so interval() never returns
    // less than 5 or more than 100.
    m_interval->setValue(interval);
    m_tolerance = new QSpinBox(this);
    m_tolerance->setRange(kMinTolerance, kMaxTolerance);
    m_tolerance->setValue(tolerance);

    auto* form = new QFormLayout;
    form->addRow(localizedString(u"CGridSpacingDialog.interval"_key), m_interval);
    form->addRow(localizedString(u"CGridSpacingDialog.tolerance"_key), m_tolerance);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGridSpacingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGridSpacingDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_interval->setFocus();
    m_interval->selectAll();
}

int CGridSpacingDialog::interval() const
{
    return m_interval->value();
}

int CGridSpacingDialog::tolerance() const
{
    return m_tolerance->value();
}
