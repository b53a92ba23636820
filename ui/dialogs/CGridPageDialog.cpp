/*
 * Collects the rows, columns and gutter of a new grid page and keeps the dialog open until
 * GridPage::problem has nothing to say about them for the content size given at construction. The
 * spin boxes keep rows and columns within 1 to CSPage::kMaxGridLines and the gutter within 0 to
 * 1000 with one decimal. Whether the grid fits the content area is left to GridPage::problem, and
 * its message appears in the problem label.
 */
#include "CGridPageDialog.h"


#include "CSPage.h"
#include "GridPage.h"
#include "ProblemLabel.h"
#include "Resources.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

CGridPageDialog::CGridPageDialog(Size contentSize, QWidget* parent)
    : QDialog(parent)
    , m_contentSize(contentSize)
{
    setWindowTitle(localizedString(u"CGridPageDialog"_key));

    m_rows = new QSpinBox(this);
    m_rows->setRange(1, CSPage::kMaxGridLines);
    m_rows->setValue(GridPage::kDefaultRows);
    m_columns = new QSpinBox(this);
    m_columns->setRange(1, CSPage::kMaxGridLines);
    m_columns->setValue(GridPage::kDefaultColumns);
    m_gutter = new QDoubleSpinBox(this);
    m_gutter->setRange(0.0, 1000.0);
    m_gutter->setDecimals(1);
    m_gutter->setValue(GridPage::kDefaultGutter);

    auto* form = new QFormLayout;
    form->addRow(localizedString(u"CGridPageDialog.rows"_key), m_rows);
    form->addRow(localizedString(u"CGridPageDialog.columns"_key), m_columns);
    form->addRow(localizedString(u"CGridPageDialog.gutter"_key), m_gutter);

    m_problem = makeProblemLabel(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGridPageDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGridPageDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // Focus plus a selected value lets the user type straight over the default rows.
    m_rows->setFocus();
    m_rows->selectAll();
}

int CGridPageDialog::rows() const
{
    return m_rows->value();
}

int CGridPageDialog::columns() const
{
    return m_columns->value();
}

float CGridPageDialog::gutter() const
{
    return float(m_gutter->value());
}

void CGridPageDialog::accept()
{
    // A non-empty message keeps the dialog open with the reason shown. An empty one hides any
    // earlier reason and closes with Accepted.
    const QString why = GridPage::problem(m_contentSize, rows(), columns(), gutter());
    if (!why.isEmpty()) {
        m_problem->setText(why);
        m_problem->show();
        return;
    }
    m_problem->hide();
    QDialog::accept();
}
