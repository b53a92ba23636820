/*
 * Implements the export progress interface with a QProgressDialog that is created fresh on each
 * start and destroyed on close. advance pumps the event loop and latches a Cancel into a flag.
 * That flag keeps cancelRequested true after close, until the next start clears it.
 */
#include "CExportProgressWindow.h"

#include "Resources.h"
#include "ResourceNames.h"

#include <QCoreApplication>
#include <QProgressDialog>

CExportProgressWindow::CExportProgressWindow(QWidget* parent)
    : m_parent(parent)
{
}

CExportProgressWindow::~CExportProgressWindow() = default;

void CExportProgressWindow::start(const QString& title, int steps)
{
    m_cancelled = false;
    m_window = std::make_unique<QProgressDialog>(m_parent.data());
    m_window->setWindowTitle(title);
    m_window->setLabelText(title);
    m_window->setMinimumWidth(m_window->fontMetrics().averageCharWidth() * 50);
    m_window->setCancelButtonText(localizedString(u"CProgressWindow.cancel"_key));
    m_window->setWindowModality(Qt::ApplicationModal);
    // Auto-close and auto-reset are off, so reaching the maximum neither hides the window nor
    // clears wasCanceled before close is called.
    m_window->setAutoClose(false);
    m_window->setAutoReset(false);
    m_window->setMinimumDuration(0);
    // At least one step, so that a zero-step export still has a non-empty range.
    m_window->setRange(0, std::max(1, steps));
    m_window->setValue(0);
    m_window->show();
    QCoreApplication::processEvents();
}

void CExportProgressWindow::advance(int step)
{
    if (!m_window)
        return;
    // The bar shows the steps finished before this one: step 3 shows 2, and step 0 clamps to 0.
    m_window->setValue(std::max(0, step - 1));
    QCoreApplication::processEvents();
    if (m_window->wasCanceled())
        m_cancelled = true;
}

bool CExportProgressWindow::cancelRequested() const
{
    return m_cancelled || (m_window && m_window->wasCanceled());
}

void CExportProgressWindow::close()
{
    if (m_window)
        m_window->hide();
    m_window.reset();
}
