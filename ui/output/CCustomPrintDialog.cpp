/*
 * Builds the print dialog with one extra tab that holds a screen-quality check box. The box's
 * state lives in a file-level flag shared by every dialog instance and by the static accessors.
 * The box starts from that flag and writes each toggle straight back, so the choice carries over
 * to later dialogs in the same process.
 */
#include "CCustomPrintDialog.h"

#include "Resources.h"
#include "ResourceNames.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {
bool s_screenQuality = false;
}

bool CCustomPrintDialog::screenQuality() { return s_screenQuality; }
void CCustomPrintDialog::setScreenQuality(bool on) { s_screenQuality = on; }

CCustomPrintDialog::CCustomPrintDialog(QPrinter* printer, int pageCount, QWidget* parent)
    : QPrintDialog(printer, parent)
{
    setWindowTitle(localizedString(u"CCustomPrintDialog"_key));
    // The page range runs from 1 to the page count, raised to at least 1 so that a comic with zero
    // pages still gives a valid one-page range.
    setMinMax(1, std::max(1, pageCount));
    setOption(QAbstractPrintDialog::PrintSelection, false);
    setOption(QAbstractPrintDialog::PrintToFile, true);
    setOption(QAbstractPrintDialog::PrintPageRange, true);
    setOption(QAbstractPrintDialog::PrintCurrentPage, false);

    auto* tab = new QWidget;
    tab->setWindowTitle(localizedString(u"CCustomPrintDialog.tab"_key));
    auto* layout = new QVBoxLayout(tab);
    m_screenQuality = new QCheckBox(localizedString(u"CCustomPrintDialog.screenQuality"_key), tab);
    m_screenQuality->setChecked(s_screenQuality);
    layout->addWidget(m_screenQuality);
    layout->addStretch(1);
    // The capture-less lambda writes the flag at once, so a toggle sticks even when the dialog is
    // then cancelled.
    connect(m_screenQuality, &QCheckBox::toggled, this, [](bool on) { s_screenQuality = on; });
    setOptionTabs({tab});
}
