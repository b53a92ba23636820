#pragma once

#include "Geometry.h"
#include "ResourceNames.h"
#include "editors/GridSnapping.h"

#include <QString>

#include <vector>

class CSComic;
class CSElement;
class CSPage;
class CSSFXElement;
class CSSpeechElement;
class CSStylesheet;
class PAFont;

// What a creation command made, for the view to carry out: the elements
// that become the only selection, the element whose in-place text editing
// starts (with its placeholder selected), and the sound to play. Refused:
// nothing was made and the view beeps.
struct CreatedElements
{
    std::vector<CSElement*> selection;
    CSElement* textEditing = nullptr;
    SoundName sound;
    bool refused = false;
};

// Makes the elements the element well and the lettering dialog ask for,
// around the page view's insertion point, on the current page. Every new
// element takes the "clip" setting from "ClipElementsPreference" and is
// clipped into the front-most panel under the insertion point when there is
// one. Each command is one undo step.
class ElementFactory
{
public:
    // The insertion point is already snapped (the view snaps the drop point).
    ElementFactory(CSComic& comic, CSPage& page, Point insertionPoint);

    // A panel a third of the page's width and height, centred and snapped.
    CreatedElements newPanel();
    // A caption holding the localised "YourWordsHere" in "Caption.Font".
    CreatedElements newCaption();
    // A balloon of the kind with one tail and one sub-balloon; with a
    // balloon selected (selectedBalloon), a further sub-balloon of that kind
    // is added to it instead.
    CreatedElements newBalloon(int kind, CSSpeechElement* selectedBalloon);
    // "Extend": a further sub-balloon of the kind of the balloon's last one.
    // The caller names the balloon: the one under the drop point, else the
    // one selected when the drag came in. Refused without one.
    CreatedElements newBalloonPart(CSSpeechElement* balloon);
    // A sub-balloon of the kind holding "MoreWordsHere", placed below and to
    // the right of the balloon's last one. Refused for a locked balloon.
    CreatedElements addBubble(CSSpeechElement* balloon, int kind);
    // A lettering element of the text in the font, centred on the insertion
    // point; it keeps the font as its own "SFX.Font" when that differs from
    // the lettering base font. Refused for a blank text.
    CreatedElements newLettering(const QString& text, const PAFont* font);

    // The lettering dialog's answer for an existing element: its text and
    // font (one undo step); the font is kept as the element's own "SFX.Font"
    // exactly when it differs from the base font.
    static CreatedElements editLettering(CSSFXElement& element, const QString& text, const PAFont* font,
                                         const CSStylesheet* stylesheet);

    // "SFX.Font" of the stylesheet, one size larger when its size is odd.
    static const PAFont* letteringBaseFont(const CSStylesheet* stylesheet);

    // The balloon a balloon kind dropped on the page extends: the single
    // selected element when it is a balloon; null otherwise.
    static CSSpeechElement* selectedBalloon(const std::vector<CSElement*>& selection);

    // The front-most panel of the page whose shape contains the point.
    static CSElement* frontPanelAt(const CSPage& page, Point point);

private:
    // Clip setting, the page, and the panel under the insertion point.
    void place(CSElement* element);
    CSStylesheet* stylesheet() const;

    CSComic& m_comic;
    CSPage& m_page;
    Point m_insertionPoint;
    GridSnapping m_snapping;
};
