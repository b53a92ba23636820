/*
 * Edits the text of a balloon or caption in a child window placed over the element's text rect in
 * view coordinates. The constructor styles the window from the element's look, loads its text,
 * selects it and takes focus. Callbacks from the text view then drive the editor: focus changes,
 * wanted heights and end requests. These lead to placeWindow and writeBack, which commits text and
 * any grown frame in one undo group. writeBack runs on focus loss, an end request, finishChanges
 * and destruction. The editor itself only draws a glow behind the window and passes every press to
 * the host.
 */
#include "CTextEditor.h"

#include "CGraphicsInterface.h"
#include "CSBubble.h"
#include "CSCaptionElement.h"
#include "CSElement.h"
#include "CSPage.h"
#include "CSSpeechElement.h"
#include "CSStylesheet.h"
#include "CShadow.h"
#include "CTextView.h"
#include "CTextViewRoot.h"
#include "PATextRootWindow.h"
#include "UndoGrouping.h"

#include <algorithm>
#include <cmath>

namespace {

// Room the glows take around the window, in view pixels.
constexpr float kGlowRoom = 2 * CTextEditor::kGlowBlur;
// The repaint around a window that changed size, in view pixels.
constexpr float kResizeRepaint = 20.0f;

bool finiteRect(const Rect& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The element whose attributes give the look: a sub-balloon's balloon.
const CSElement& lookOf(const CSElement& element)
{
    // A sub-balloon without a balloon keeps its own look.
    if (const auto* bubble = dynamic_cast<const CSBubble*>(&element)) {
        if (const CSSpeechElement* balloon = bubble->balloon())
            return *balloon;
    }
    return element;
}

Rect outsetRect(const Rect& r, float dx, float dy)
{
    // Grows by dx on each side: a 10-wide rect with dx 2 becomes 14 wide.
    return Rect(r.x() - dx, r.y() - dy, r.width() + 2 * dx, r.height() + 2 * dy);
}

// The element's frame made tall enough for the page to draw every line of
// its text. The page lays text out with its own engine, whose lines may
// break a little differently from the window's at the view's zoom; lines
// below the text box would not be drawn. A sub-balloon grows about its
// middle, where its text sits; a caption downwards.
Rect tallEnoughForText(const CSElement& element)
{
    const Rect frame = element.frame();
    const Size margin = element.margin();
    const Rect box = insetRect(frame, margin.width, margin.height);
    // A degenerate or non-finite text box leaves the frame as it is.
    if (!finiteRect(box) || !(box.width() > 0) || !(box.height() > 0))
        return frame;
    // The shared root is reconfigured on every call, so it carries nothing between elements.
    PATextRootWindow& root = sharedTextRoot();
    root.setFrame(box, 0);
    root.setLayoutSize(box.size);
    root.setText(element.text());
    const float needed = root.usedTextRect().height();
    if (!std::isfinite(needed) || needed <= box.height())
        return frame;
    // Rounded up to whole units. Example: box 40 high, needed 47.3, so extra is 8; a sub-balloon
    // moves 4 up and grows 8, keeping its middle, while a caption grows 8 at the bottom.
    const float extra = std::ceil(needed - box.height());
    const float up = dynamic_cast<const CSBubble*>(&element) ? extra / 2 : 0.0f;
    return Rect(frame.x(), frame.y() - up, frame.width(), frame.height() + extra);
}

} // namespace

bool CTextEditor::editsTextOf(const CSElement* element)
{
    return dynamic_cast<const CSBubble*>(element) || dynamic_cast<const CSCaptionElement*>(element);
}

CTextEditor::CTextEditor(CEditorHost& host, CSElement* element)
    : CElementEditor(host, element)
{
    QWidget* parent = host.editorParent();
    // Without a suitable element, parent or page no window exists; m_root stays null, and the
    // other methods check for that.
    if (!element || !editsTextOf(element) || !parent || !host.page())
        return;
    const double zoom = this->zoom();
    m_root = new CTextViewRoot(this, zoom, parent);
    CTextView* view = m_root->textView();

    const CSElement& look = lookOf(*element);
    const CSAttributeReader attributes(look, stylesheet());
    const QString prefix = look.stylePrefix();
    const PAFont* font = stylesheet() ? stylesheet()->fontForKey(element->fontKey()) : nullptr;
    const NSObject& fontColor = attributes.value(prefix + QStringLiteral(".FontColor"));
    // Falls back to the default font and opaque black when the stylesheet or attribute gives none.
    view->setDefaultStyle(font ? font : PAFont::defaultFont(), fontColor.isEmpty() ? kOpaqueBlack : fontColor.colorValue());

    // Runs keep no background colour: the window shows the element's.
    PackedColor background = kOpaqueWhite;
    const NSObject& drawsBackground = attributes.value(prefix + QStringLiteral(".DrawBackground"));
    const NSObject& backgroundColor = attributes.value(prefix + QStringLiteral(".BackgroundColor"));
    // The element's colour is used when DrawBackground is absent or nonzero and a colour is set;
    // otherwise the background is white.
    if ((drawsBackground.isEmpty() || drawsBackground.intValue() != 0) && !backgroundColor.isEmpty())
        background = backgroundColor.colorValue();
    QPalette palette = view->palette();
    const QColor base(colorRed(background), colorGreen(background), colorBlue(background));
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Window, base);
    view->setPalette(palette);
    m_root->setAutoFillBackground(true);
    m_root->setPalette(palette);

    view->setStyledText(element->text());
    // The baseline is read back from the view, so writeBack sees a change only after the text
    // itself was edited.
    m_written = view->styledText();

    const Rect box = host.pageToView(element->textRect());
    m_initialWidth = finiteRect(box) ? std::max(1, int(std::lround(box.width()))) : 1;
    // At least one pixel each; placeWindow never makes the window shorter than this height.
    m_initialHeight = finiteRect(box) ? std::max(1, int(std::lround(box.height()))) : 1;
    placeWindow();
    m_root->show();
    view->selectAll();
    view->setFocus(Qt::OtherFocusReason);
    // Asks for the loaded text's height at once so the window fits it from the start.
    textViewWantsHeight(view->contentHeight());
    host.invalidate(insetRect(element->textRect(), -5, -5));
}

CTextEditor::~CTextEditor()
{
    if (!m_root)
        return;
    // Detached and hidden first; writeBack still needs the view, so it runs before the window is
    // deleted.
    m_root->detach();
    m_root->hide();
    writeBack();
    delete m_root.data();
}

CTextView* CTextEditor::textView() const
{
    return m_root ? m_root->textView() : nullptr;
}

QRect CTextEditor::windowRect() const
{
    return m_root ? m_root->geometry() : QRect();
}

bool CTextEditor::elementIsOnPage() const
{
    const CSPage* page = host().page();
    // An element removed from the page is not written to.
    return m_element && page && page->containsDescendant(m_element);
}

void CTextEditor::placeWindow()
{
    if (!m_root || !m_element)
        return;
    const Rect box = host().pageToView(m_element->textRect());
    if (!finiteRect(box))
        return;
    const int height = std::max(m_initialHeight, m_wantedHeight);
    const int x = int(std::lround(box.x()));
    const int width = std::max(1, int(std::lround(box.width())));
    // A sub-balloon's text sits in its middle; a caption's starts at the top.
    const int y = dynamic_cast<const CSBubble*>(m_element) ? int(std::lround(box.midY() - height / 2.0))
                                                           : int(std::lround(box.y()));
    m_root->setGeometry(x, y, width, height);
}

Rect CTextEditor::windowRectOnPage() const
{
    const QRect r = windowRect();
    // The window geometry converted back to page coordinates.
    return host().viewToPage(Rect(float(r.x()), float(r.y()), float(r.width()), float(r.height())));
}

void CTextEditor::writeBack()
{
    CTextView* view = textView();
    if (!view || !view->isEnabled() || !elementIsOnPage())
        return;
    const CAttributedString text = view->styledText();
    const Rect frame = m_element->frame();
    const Size inset = m_element->margin();
    const float dx = std::isfinite(inset.width) ? std::max(inset.width, 0.0f) : 0.0f;
    const float dy = std::isfinite(inset.height) ? std::max(inset.height, 0.0f) : 0.0f;
    const Rect window = windowRectOnPage();
    // The frame grows to hold the window with the element's text inset, and
    // never shrinks: a narrower window says nothing about the width wanted.
    Rect grown = frame;
    const Rect inner = insetRect(frame, dx, dy);
    // Grows only when the window's area exceeds the inner area, and the union never shrinks it.
    // Example: frame 100×60, margin 5, inner 90×50 = 4500; a 90×70 window (6300) gives a frame
    // 100×80.
    if (finiteRect(window) && window.width() * window.height() > inner.width() * inner.height())
        grown = unionRect(frame, outsetRect(window, dx, dy));
    const bool textChanged = !(text == m_written);
    const bool frameChanged = !(grown == frame);
    if (!textChanged && !frameChanged)
        return;
    {
        ScopedUndoGroup group(host().undoManager());
        if (textChanged)
            m_element->setText(text);
        if (frameChanged)
            m_element->setFrame(grown);
        // After the text changes, the frame is also made tall enough for the page's own layout.
        const Rect tall = tallEnoughForText(*m_element);
        if (!(tall == m_element->frame()))
            m_element->setFrame(tall);
    }
    // The committed text becomes the new baseline, so repeated calls write nothing more.
    m_written = text;
    // Repaints the new look together with the old frame.
    host().invalidate(unionRect(m_element->visualBounds(stylesheet()), frame));
}

void CTextEditor::textViewFocusChanged(bool focused)
{
    if (m_ended)
        return;
    if (!focused)
        writeBack();
    host().invalidate(bounds());
}

void CTextEditor::textViewWantsHeight(int height)
{
    if (m_ended || !m_root)
        return;
    const QRect before = windowRect();
    // Negative heights count as zero.
    m_wantedHeight = std::max(0, height);
    placeWindow();
    const QRect after = windowRect();
    if (after == before)
        return;
    const QRect both = before.united(after);
    // Repaints the old and new windows, padded by kResizeRepaint view pixels, in page coordinates.
    host().invalidate(host().viewToPage(Rect(float(both.x()) - kResizeRepaint, float(both.y()) - kResizeRepaint,
                                             float(both.width()) + 2 * kResizeRepaint,
                                             float(both.height()) + 2 * kResizeRepaint)));
}

void CTextEditor::textViewEndRequested()
{
    if (m_ended)
        return;
    // Writes the text before ending, so the edit is kept.
    writeBack();
    host().endEditor(this);
}

void CTextEditor::reposition()
{
    if (m_ended)
        return;
    placeWindow();
}

bool CTextEditor::isTextEditor() const { return true; }

void CTextEditor::finishChanges()
{
    // Commits without ending the editor.
    if (!hasEnded())
        writeBack();
}

bool CTextEditor::changesDocument() const { return false; }

bool CTextEditor::hitsHandle(Point) const { return false; }

bool CTextEditor::mouseDown(const EditorPointerEvent& event)
{
    if (m_ended)
        return false;
    // Every press outside the window is the host's; Alt changes nothing here.
    EditorPointerEvent plain = event;
    // Alt is cleared so the host treats the press as a plain one.
    plain.modifiers &= ~Qt::AltModifier;
    return declinePress(plain);
}

void CTextEditor::mouseDragged(const EditorPointerEvent&) {}

void CTextEditor::mouseUp(const EditorPointerEvent&) {}

bool CTextEditor::keyDown(const EditorKeyEvent&) { return false; }

Rect CTextEditor::bounds() const
{
    if (!m_root)
        return Rect();
    // Converts the glow room from view pixels to page units: at zoom 2 it is halved.
    const float room = kGlowRoom / zoom();
    return insetRect(windowRectOnPage(), -room, -room);
}

void CTextEditor::draw(const Rect& damaged)
{
    CGraphicsInterface* context = CurrentContext();
    if (m_ended || !m_root || !context || !rectsIntersect(bounds(), damaged))
        return;
    const CTextView* view = textView();
    const bool focused = view && view->hasFocus();
    context->Save();
    // The glow differs while the view has focus; the white fill under the window casts it, and
    // Restore removes the shadow again.
    CShadow(Size{0, 0}, kGlowBlur, focused ? kFocusedGlow : kUnfocusedGlow).applyShadow();
    context->FillRectangle(kOpaqueWhite, windowRectOnPage());
    context->Restore();
}
