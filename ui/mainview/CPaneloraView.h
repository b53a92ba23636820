#pragma once

#include "CommandContext.h"
#include "GSIBProxy.h"
#include "LibraryPanel.h"
#include "MainViewLayout.h"
#include "NotificationCenter.h"
#include "StylePreviewCache.h"
#include "pageview/CSPageViewDelegate.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class CommandSet;
class CSComic;
class CSPageView;
class CSElementWellView;
class DetailsPanel;
class DocumentPackage;
class GSImageBrowser;
class CSPageIconView;
class CSSpeechElement;
class ThumbnailRefresher;
struct ClipboardDocument;
struct CreatedElements;
class PictureButton;
class QMenu;
class QStackedWidget;
class ToolbarStrip;

// The document view of a document window: toolbar, page pane, page view,
// element well and sidebar, and the editing commands. The window gives it
// one document at a time.
class CPaneloraView : public QWidget,
                      public NotificationObserver,
                      public CSPageViewDelegate,
                      public GSIBProxy
{
    Q_OBJECT

public:
    explicit CPaneloraView(QWidget* parent = nullptr);
    ~CPaneloraView() override;

    // Shows the document's comic; the previous one is detached first.
    void attach(DocumentPackage& document);
    void detach();

    DocumentPackage* document() const { return m_document; }
    CSComic* comic() const;
    // One identity per attached document, for the clipboard and drags: a
    // paste or a drop can tell its own document from another with the same
    // title.
    QUuid documentId() const { return m_documentId; }

    // No comic, no pages, or one page without elements: a document that
    // may be replaced by one being opened.
    bool isUnused() const;

    // The view's commands; the window puts them in its menu bar, and other
    // parts of the program register handlers for the commands they carry out.
    CommandSet& commands() const { return *m_commands; }
    // What the command rules read now.
    CommandContext commandContext() const;

    // Ends any edit in progress (an in-place text edit), writing it back.
    void finishEditing();
    // Before the document is written: finishes editing and draws every page
    // thumbnail that no longer shows its page.
    void prepareToSave();

    // While set, new undoable actions leave the document's modified flag
    // alone: changes the program makes on its own, not the person.
    void setSuppressModified(bool suppress) { m_suppressModified = suppress; }

    // While set, page thumbnails are left alone: printing or an export
    // draws the comic at its own resolution.
    void setPrinting(bool printing);
    bool isPrinting() const { return m_printing; }

    // The page thumbnails (null without a comic).
    CSPageIconView* thumbnails() const { return m_thumbnails.get(); }
    ThumbnailRefresher* thumbnailRefresher() const { return m_refresher.get(); }

    // --- Pages --------------------------------------------------------------
    // The index of the page shown, -1 for none.
    int currentPage() const { return m_currentPage; }
    // Shows the page (refreshing the one left's thumbnail) and selects it in
    // the pane; out of range shows none.
    void showPage(int index);

    // --- Children -----------------------------------------------------------
    CSPageView* pageView() const { return m_pageView; }
    GSImageBrowser* pagePane() const { return m_pane; }
    CSElementWellView* elementWell() const { return m_well; }
    QMenu* pagePaneMenu() const { return m_paneMenu; }
    PictureButton* addPageButton() const { return m_addButton; }
    PictureButton* deletePageButton() const { return m_deleteButton; }
    PictureButton* paneMenuButton() const { return m_menuButton; }
    // 0 the libraries, 1 the details.
    int sidebarTab() const;
    void setSidebarTab(int tab);
    MainViewLayout currentLayout() const;

    // The sidebar and toolbar parts; the view takes each widget (the one it
    // replaces is deleted). Until a part is given, a plain stand-in serves.
    DetailsPanel* detailsPanel() const { return m_details; }
    LibraryPanel* libraryPanel() const { return m_library; }
    ToolbarStrip* toolbar() const { return m_toolbar; }
    void setDetailsPanel(DetailsPanel* panel);
    void setLibraryPanel(LibraryPanel* panel);
    void setToolbar(ToolbarStrip* toolbar);
    bool isToolbarHidden() const { return m_toolbarHidden; }

    StylePreviewCache& stylePreviews() { return m_previews; }

    // --- The tray -----------------------------------------------------------
    LibraryPanel::TrayState trayState() const { return m_trayState; }
    void openTray();
    bool isTrayTimerRunning() const { return m_trayTimer.isActive(); }
    // One step of timer 101 (the timer calls it; tests may too).
    void stepTray();
    // Milliseconds of a monotonic clock; a test may give its own.
    using Clock = std::function<qint64()>;
    void setTrayClock(Clock clock);

    // --- Questions to the person --------------------------------------------
    // Message boxes and file dialogs go through these, so that tests can
    // answer them. By default they are QMessageBox and QFileDialog on the
    // view's window.
    struct Prompts
    {
        // A Yes/No question; true for Yes.
        std::function<bool(const QString& text)> ask;
        // An error message.
        std::function<void(const QString& text)> reportError;
        // A file to open (save false) or to save; empty when cancelled.
        std::function<QString(bool save, const QString& filter, const QString& folder, const QString& name)> chooseFile;
    };
    void setPrompts(Prompts prompts);

    // --- CSPageViewDelegate -------------------------------------------------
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
    bool showsPanelNumbers() const override;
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

    // --- GSIBProxy (the page pane) ------------------------------------------
    int itemCount(const GSImageBrowser& browser) override;
    QImage itemPicture(const GSImageBrowser& browser, int index) override;
    QString itemLabel(const GSImageBrowser& browser, int index) override;
    int dragEffects(const GSImageBrowser& browser, int index) override;
    void writeDragData(const GSImageBrowser& browser, int index, QMimeData& data) override;
    int dropEffect(const GSImageBrowser& browser, const QMimeData& data) override;
    bool acceptDrop(const GSImageBrowser& browser, const QMimeData& data, int index) override;

signals:
    // The document's modified flag changed.
    void modifiedChanged(bool modified);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Layout and children.
    void buildChildren();
    void layoutChildren();
    void replaceSidebarWidget(QWidget* old, QWidget* replacement, int index);

    // Commands.
    void runCommand(int id);
    void requestUpdate();
    void markModified();
    void undo();
    void redo();
    void toggleToolbar();
    void setToolbarHidden(bool hidden);
    void toggleSetting(int id);
    void gridSpacing();
    void toggleShowPanelNumbers();
    void newPage();
    // Inserts the page after the current one (first in an empty comic) as
    // one undo step, draws its thumbnail and shows it.
    void insertPage(CSPage* page);
    void deletePage();
    void nextPage(int step);
    void newGridPage();
    void duplicateLayout();
    void saveTemplate();
    void pageFormat();
    void openStylesheet();
    void saveStylesheet();
    // The file to save as: the chosen name with the file type's extension
    // added when it has none (asking before replacing the file of that
    // name); empty when cancelled.
    QString chooseSaveFile(const QString& filter, const QString& folder, const char* extension);
    void openLetteringDialog();
    // Element, clipboard, text and style commands.
    void carryOut(const CreatedElements& made);
    CSSpeechElement* selectedBalloon() const;
    void arrange(int id);
    void pageText(int id);
    void textCommand(int id);
    ClipboardDocument clipboardDocument() const;
    bool copy();
    void cut();
    void paste();
    void copyStyle();
    void pasteStyle();
    void deleteStyle();
    std::vector<CSElement*> styleTargets() const;
    CSElement* styleTarget() const;

    // Pages and thumbnails.
    CSPage* currentPageObject() const;
    void followShownPage();
    void showPageNumberAgain();
    void refreshThumbnail(int index);
    void refreshAllThumbnails();
    void refreshCurrentThumbnail();
    void refreshVisibleStale();
    void reloadPane();
    void selectInPane(int index);

    // The tray.
    void startTrayTimer();

    // Observed notifications.
    void comicChanged(const Notification& notification);
    void willUndoChange(const Notification& notification);
    void newUndoable(const Notification& notification);
    void templateSelected(const Notification& notification);
    void elementChangedStyle(const Notification& notification);
    void stylesheetChanged(const Notification& notification);
    void followStylesheet();
    void clipboardChanged();

    // Default prompts.
    Prompts defaultPrompts();

    DocumentPackage* m_document = nullptr;
    std::unique_ptr<CommandSet> m_commands;
    bool m_printing = false;

    // The Part's state.
    CSComic* m_comic = nullptr;
    int m_currentPage = -1;
    CUndoManager* m_undo = nullptr;
    // The page renderer of the thumbnails, and timer 100.
    std::unique_ptr<CSPageIconView> m_thumbnails;
    std::unique_ptr<ThumbnailRefresher> m_refresher;
    bool m_showPanelNumbers = false;
    bool m_suppressModified = false;
    LibraryPanel::TrayState m_trayState = LibraryPanel::TrayState::Closed;
    QTimer m_trayTimer;
    bool m_firstTrayTick = true;
    qint64 m_lastTick = 0;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    bool m_fitOnFirstSize = false;
    float m_fittedZoom = 0;
    QUuid m_documentId;
    CSStylesheet* m_observedStylesheet = nullptr;
    bool m_toolbarHidden = false;

    // Children.
    ToolbarStrip* m_toolbar = nullptr;
    GSImageBrowser* m_pane = nullptr;
    PictureButton* m_addButton = nullptr;
    PictureButton* m_deleteButton = nullptr;
    PictureButton* m_menuButton = nullptr;
    QMenu* m_paneMenu = nullptr;
    CSPageView* m_pageView = nullptr;
    QWidget* m_wellStrip = nullptr;
    CSElementWellView* m_well = nullptr;
    QWidget* m_sidebar = nullptr;
    PictureButton* m_librariesTab = nullptr;
    PictureButton* m_detailsTab = nullptr;
    QStackedWidget* m_stack = nullptr;
    LibraryPanel* m_library = nullptr;
    DetailsPanel* m_details = nullptr;

    StylePreviewCache m_previews;
    // The clipboard as the command rules see it, read when it changes.
    QString m_clipboardStyleKind;
    QString m_clipboardStyleName;
    bool m_mailAvailable = false;

    Prompts m_prompts;
};
