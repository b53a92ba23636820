/*
 * Holds a CTextView that always fills this widget, and passes the view's focus, height and end
 * signals on to its CTextEditor. After detach or destruction the editor pointer is null, so
 * nothing more reaches the editor.
 */
#include "CTextViewRoot.h"

#include "CTextEditor.h"
#include "CTextView.h"

CTextViewRoot::CTextViewRoot(CTextEditor* editor, double zoom, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_view(new CTextView(zoom, this))
{
    connect(m_view, &CTextView::focusChanged, this, [this](bool focused) {
        if (m_editor)
            m_editor->textViewFocusChanged(focused);
    });
    connect(m_view, &CTextView::contentHeightChanged, this, [this](int height) {
        if (m_editor)
            m_editor->textViewWantsHeight(height);
    });
    connect(m_view, &CTextView::endRequested, this, [this] {
        if (m_editor)
            m_editor->textViewEndRequested();
    });
}

CTextViewRoot::~CTextViewRoot()
{
    m_editor = nullptr;
}

void CTextViewRoot::detach()
{
    m_editor = nullptr;
    // Also cuts the view's signals from this root, so the lambdas no longer run at all.
    disconnect(m_view, nullptr, this, nullptr);
}

void CTextViewRoot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view is resized with the root on every resize.
    m_view->setGeometry(rect());
}
