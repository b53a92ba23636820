#pragma once

#include <QPrintDialog>

class QCheckBox;

// The print dialog with the program's own option tab: print at screen
// quality, a choice that holds for the rest of the process.
class CCustomPrintDialog : public QPrintDialog
{
    Q_OBJECT

public:
    CCustomPrintDialog(QPrinter* printer, int pageCount, QWidget* parent = nullptr);

    static bool screenQuality();
    static void setScreenQuality(bool on);

    QCheckBox* screenQualityBox() const { return m_screenQuality; }

private:
    QCheckBox* m_screenQuality = nullptr;
};
