#pragma once

#include <QWidget>

class CTextEditor;
class CTextView;

// The plain child window of the page view that holds the text window and
// passes its notifications (focus, wanted height, keypad Enter) on to the
// text editor. The editor detaches before the window goes, so nothing
// reaches an editor that is being destroyed.
class CTextViewRoot : public QWidget
{
    Q_OBJECT

public:
    CTextViewRoot(CTextEditor* editor, double zoom, QWidget* parent);
    ~CTextViewRoot() override;

    CTextView* textView() const { return m_view; }
    CTextEditor* editor() const { return m_editor; }
    void detach();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CTextEditor* m_editor = nullptr;
    CTextView* m_view = nullptr;
};
