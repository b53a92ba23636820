#pragma once

#include "CSPageViewDelegate.h"
#include "CUndoManager.h"

#include <QString>
#include <QStringList>

class CSComic;
class CSPageView;

// The page view's owner for the tests, over a real comic: records every
// call by name and does what the main view will do in the simplest way.
class RecordingPageViewDelegate : public CSPageViewDelegate
{
public:
    // The comic stays the caller's; its undo manager becomes this one's.
    RecordingPageViewDelegate(CSComic& comic, CSPageView& view);
    ~RecordingPageViewDelegate() override;

    CSComic& comic() const { return m_comic; }
    CUndoManager& undo() { return m_undo; }
    // Names of the calls that change or notify, in order.
    QStringList calls;
    int count(const QString& name) const { return int(calls.count(name)); }
    void clearCalls() { calls.clear(); }
    bool importSucceeds = true;
    int currentPage = 0;
    bool panelNumbers = false;

    void pageDidChange() override;
    void selectionDidChange() override;
    void addPageFromTemplate(const NSDictionary& pageTemplate) override;
    void adoptPictures(CSElement* element) override;
    void registerPicture(PAImage* picture) override;
    bool importPictureFile(PAImage* picture) override;
    void newPanel() override;
    void newCaption() override;
    void newBalloon(int kind) override;
    void newBalloonPart() override;
    void newLettering() override;
    void editLettering(CSElement* element) override;
    Size pageSize() const override;
    Size contentSize() const override;
    Size leadingMargins() const override;
    Size trailingMargins() const override;
    Rect pageRect() const override;
    Rect viewBox() const override;
    int pageCount() const override;
    int pageNumber() const override;
    PackedColor backgroundColor() const override;
    bool showsPanelNumbers() const override { return panelNumbers; }
    bool showsAlignmentGuides() const override;
    bool showsGrid() const override;
    bool snapsToGrid() const override;
    int gridInterval() const override;
    int snapTolerance() const override;
    CSStylesheet* stylesheet() const override;
    void closeTray() override;
    void pageDidChangeContent(CSPage* page) override;
    void deleteSelection() override;
    CUndoManager* undoManager() const override;

private:
    CSPage* page() const;

    CSComic& m_comic;
    CSPageView& m_view;
    mutable CUndoManager m_undo;
};
