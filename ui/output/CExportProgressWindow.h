#pragma once

#include "ExportProgress.h"

#include <QPointer>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress of an export in the program: an application-modal window
// with a bar and Cancel. Each step lets pending events run first, so a
// Cancel pressed during a page stops the export before the next one.
class CExportProgressWindow : public ExportProgress
{
public:
    explicit CExportProgressWindow(QWidget* parent = nullptr);
    ~CExportProgressWindow() override;

    void start(const QString& title, int steps) override;
    void advance(int step) override;
    bool cancelRequested() const override;
    void close() override;

    // The window while an export runs, else null.
    QProgressDialog* window() const { return m_window.get(); }

private:
    QPointer<QWidget> m_parent;
    std::unique_ptr<QProgressDialog> m_window;
    bool m_cancelled = false;
};
