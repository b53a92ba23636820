#pragma once

#include "CAttributedString.h"
#include "CElementEditor.h"
#include "CTextViewRoot.h"

#include <QPointer>
#include <QRect>

class CTextView;

// Edits the words of a balloon's sub-balloon or of a caption in place: a
// text window (CTextView in a CTextViewRoot, a child of the host's editor
// parent) over the element's text box at the view's zoom. The window grows
// with its text, never below its first height (a sub-balloon's stays
// centred on its text box, a caption's keeps its top-left corner). The text
// goes back into the element when the window loses the focus and when the
// editor ends, each time as one undo step together with the frame grown to
// hold the window; nothing is written into an element that has left the
// page, or when nothing changed. Presses go back to the host.
class CTextEditor : public CElementEditor
{
public:
    // The glows drawn around the window: blue while it has the focus, grey
    // otherwise.
    static constexpr PackedColor kFocusedGlow = 0xFF0000FFu;
    static constexpr PackedColor kUnfocusedGlow = 0xFF808080u;
    static constexpr float kGlowBlur = 5.0f;

    // For CSBubble and CSCaptionElement; other kinds get no window.
    CTextEditor(CEditorHost& host, CSElement* element);
    ~CTextEditor() override;

    // Whether an element's text is edited in place (sub-balloons and captions).
    static bool editsTextOf(const CSElement* element);

    void reposition() override;
    bool isTextEditor() const override;
    void finishChanges() override;
    bool changesDocument() const override;
    bool hitsHandle(Point pagePoint) const override;
    bool mouseDown(const EditorPointerEvent& event) override;
    void mouseDragged(const EditorPointerEvent& event) override;
    void mouseUp(const EditorPointerEvent& event) override;
    bool keyDown(const EditorKeyEvent& event) override;
    Rect bounds() const override;
    void draw(const Rect& damaged) override;

    CTextView* textView() const;
    CTextViewRoot* textViewRoot() const { return m_root; }
    // The window's place in view pixels.
    QRect windowRect() const;

    // Writes the window's text (and the frame grown to hold the window)
    // into the element, as one undo step; nothing when the text and frame
    // need no change or the element is no longer on the page.
    void writeBack();

    // From the window (through CTextViewRoot).
    void textViewFocusChanged(bool focused);
    void textViewWantsHeight(int height);
    void textViewEndRequested();

private:
    // Whether the element is still somewhere in the host's page.
    bool elementIsOnPage() const;
    // Places the window for the current text box and height.
    void placeWindow();
    Rect windowRectOnPage() const;

    QPointer<CTextViewRoot> m_root;
    int m_initialWidth = 0;
    int m_initialHeight = 0;
    int m_wantedHeight = 0;
    // What the element holds as the window reads it: a read-back equal to
    // this changed nothing.
    CAttributedString m_written;
};
