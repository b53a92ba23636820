#pragma once

#include "Geometry.h"
#include "PackedColor.h"

class CSElement;
class CSPage;
class CSStylesheet;
class CUndoManager;
class NSDictionary;
class PAImage;

// What the page view asks of its owner: everything that belongs to the
// document. The main view implements it; the view calls nothing else of its
// owner, always synchronously on the interface thread.
class CSPageViewDelegate
{
public:
    virtual ~CSPageViewDelegate() = default;

    // The view's page or container changed.
    virtual void pageDidChange() = 0;
    // After every selection change.
    virtual void selectionDidChange() = 0;
    // Inserts a page built from the template after the current page and shows it.
    virtual void addPageFromTemplate(const NSDictionary& pageTemplate) = 0;
    // A duplicated element's pictures become the document's.
    virtual void adoptPictures(CSElement* element) = 0;
    // A dropped picture becomes one of the document's pictures.
    virtual void registerPicture(PAImage* picture) = 0;
    // Copies the dropped file into the document; false when that failed (the
    // owner has told the user).
    virtual bool importPictureFile(PAImage* picture) = 0;
    // Palette items, placed at the view's insertion point.
    virtual void newPanel() = 0;
    virtual void newCaption() = 0;
    // A balloon of the kind, or a further bubble of the selected balloon.
    virtual void newBalloon(int kind) = 0;
    // A further bubble of the selected balloon.
    virtual void newBalloonPart() = 0;
    virtual void newLettering() = 0;
    // Opens the lettering text dialog.
    virtual void editLettering(CSElement* element) = 0;

    // The page sheet, orientation applied, and the content area inside the margins.
    virtual Size pageSize() const = 0;
    virtual Size contentSize() const = 0;
    // (left, top) and (right, bottom).
    virtual Size leadingMargins() const = 0;
    virtual Size trailingMargins() const = 0;
    // The page sheet in page coordinates.
    virtual Rect pageRect() const = 0;
    // The page rectangle united with the bounds of the page's elements.
    virtual Rect viewBox() const = 0;
    virtual int pageCount() const = 0;
    // 1-based.
    virtual int pageNumber() const = 0;
    virtual PackedColor backgroundColor() const = 0;
    virtual bool showsPanelNumbers() const = 0;
    virtual bool showsAlignmentGuides() const = 0;
    virtual bool showsGrid() const = 0;
    virtual bool snapsToGrid() const = 0;
    virtual int gridInterval() const = 0;
    virtual int snapTolerance() const = 0;
    virtual CSStylesheet* stylesheet() const = 0;
    // Something was dropped on the page: the library tray slides closed.
    virtual void closeTray() = 0;
    // A page template was applied to the page.
    virtual void pageDidChangeContent(CSPage* page) = 0;
    // Delete or Backspace: removes the selected elements.
    virtual void deleteSelection() = 0;
    virtual CUndoManager* undoManager() const = 0;
};
