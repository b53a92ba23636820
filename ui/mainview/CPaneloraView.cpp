/*
 * Puts together the document window's content. It builds and places the toolbar, page pane, page
 * view, element well and sidebar, and routes every command number from CommandSet through
 * runCommand to page, clipboard, style, text and element actions. attach ties it to one
 * DocumentPackage, registers for comic, undo, template and stylesheet notifications, and builds
 * the thumbnails; detach undoes this and runs before each attach and in the destructor. The comic,
 * its undo manager and the current page index are the state that almost every method reads. It
 * also serves the page view as its delegate and the page pane as its proxy, and animates the
 * library tray on a timer.
 */
#include "CPaneloraView.h"

#include "CSComic.h"
#include "CSPageIconView.h"
#include "CSSFXElement.h"
#include "CSSpeechElement.h"
#include "ComicClipboard.h"
#include "ElementCommands.h"
#include "ElementFactory.h"
#include "StyleCommands.h"
#include "TextCommands.h"
#include "ThumbnailRefresher.h"
#include "CSElementWellView.h"
#include "CSPage.h"
#include "CSStylesheet.h"
#include "CommandSet.h"
#include "DocumentPackage.h"
#include "GSImageBrowser.h"
#include "GridPage.h"
#include "NotificationNames.h"
#include "NSDictionary.h"
#include "PAImage.h"
#include "PageFormatChange.h"
#include "PageTemplates.h"
#include "PageTypes.h"
#include "PictureButton.h"
#include "PlainDetailsPanel.h"
#include "PlainLibraryPanel.h"
#include "PlainToolbarStrip.h"
#include "Preferences.h"
#include "Resources.h"
#include "SoundPlayer.h"
#include "StyleClipboard.h"
#include "TemplateLibrary.h"
#include "dialogs/CGridPageDialog.h"
#include "dialogs/CGridSpacingDialog.h"
#include "dialogs/CNewLetteringDialog.h"
#include "dialogs/CPageFormatDialog.h"
#include "dialogs/CPasteStyleDialog.h"
#include "pageview/DragForms.h"
#include "editors/CElementEditor.h"
#include "editors/CPanelTagger.h"
#include "editors/CommandIds.h"
#include "pageview/CSPageView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QAction>
#include <QMessageBox>
#include <QMimeData>
#include <QResizeEvent>
#include <QStackedWidget>

#include <algorithm>

namespace {

using Kind = CommandContext::ElementKind;
using TrayState = LibraryPanel::TrayState;

// Milliseconds between tray animation steps.
constexpr int kTrayInterval = 10;
// Seconds of animation given to the first step, which has no earlier tick to measure from.
constexpr double kFirstTrayStep = 0.01;
const QString kToolbarHiddenPreference = QStringLiteral("ToolbarHidden");

// Translates the model's element kind into the command context's kind, renaming SubBalloon to
// Bubble and Image to Picture; any kind not listed becomes Other. The element must not be null.
Kind kindOf(const CSElement* element)
{
    switch (element->elementKind()) {
    case CSElementKind::Panel: return Kind::Panel;
    case CSElementKind::Caption: return Kind::Caption;
    case CSElementKind::Balloon: return Kind::Balloon;
    case CSElementKind::SubBalloon: return Kind::Bubble;
    case CSElementKind::Tail: return Kind::Tail;
    case CSElementKind::Lettering: return Kind::Lettering;
    case CSElementKind::Image: return Kind::Picture;
    case CSElementKind::Group: return Kind::Group;
    default: return Kind::Other;
    }
}

QString fileTitle(const QString& path)
{
    // Only the last path component, which is how the error messages show the file.
    return QFileInfo(path).fileName();
}

} // namespace

// The previews cache gets a generator that returns a blank, transparent square of kSide pixels for
// every style it is asked to draw.
CPaneloraView::CPaneloraView(QWidget* parent)
    : QWidget(parent)
    , m_commands(std::make_unique<CommandSet>(this))
    , m_previews([](const QString&, const QString&) {
        // The inspector draws real samples; until then a blank square.
        QImage blank(StylePreviewCache::kSide, StylePreviewCache::kSide, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    })
{
    // Command states are computed on demand from commandContext, so they reflect the selection and
    // document at the moment they are asked for.
    m_commands->setView(this);
    m_commands->setContextProvider([this] { return commandContext(); });
    // Every command the set carries out arrives at runCommand, and each newly computed set of
    // states is pushed to whichever toolbar is installed.
    connect(m_commands.get(), &CommandSet::commandRequested, this, &CPaneloraView::runCommand);
    connect(m_commands.get(), &CommandSet::statesUpdated, this, [this] { m_toolbar->updateItemStates(*m_commands); });

    // Read before buildChildren, which shows or hides the toolbar according to it.
    m_toolbarHidden = prefBool(kToolbarHiddenPreference);
    // Without a mail program the e-mail export still writes a message file.
    m_mailAvailable = true;
    m_prompts = defaultPrompts();
    m_elapsed.start();
    // Tray steps read the time through m_clock so that setTrayClock can substitute another source.
    m_clock = [this] { return m_elapsed.elapsed(); };

    m_trayTimer.setInterval(kTrayInterval);
    connect(&m_trayTimer, &QTimer::timeout, this, &CPaneloraView::stepTray);

    buildChildren();

    // There may be no clipboard. When there is one, its current contents are read once, so the
    // paste-style state is right from the start.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::dataChanged, this, &CPaneloraView::clipboardChanged);
        clipboardChanged();
    }
    // Command states depend on which widget has the focus, for example Delete in the page pane.
    connect(qApp, &QApplication::focusChanged, this, &CPaneloraView::requestUpdate);
    requestUpdate();
}

CPaneloraView::~CPaneloraView()
{
    // While the children go, focus moves and the application announces it:
    // nothing may reach this object's slots once its own part is gone.
    disconnect(qApp, nullptr, this, nullptr);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        disconnect(clipboard, nullptr, this, nullptr);
    m_trayTimer.stop();
    // The preference is also written on every toggle; the last state is stored once more here.
    setPrefBool(kToolbarHiddenPreference, m_toolbarHidden);
    // The page view asks its delegate while it goes; it must go first.
    m_pageView->setDelegate(nullptr);
    detach();
    // detach reloads the pane while this view is still its proxy, which leaves the pane empty;
    // only then is the link cut.
    m_pane->setProxy(nullptr);
}

// --- Children and layout ----------------------------------------------------------

void CPaneloraView::buildChildren()
{
    // Each child is created once here, and layoutChildren places them all. Creation order matters
    // only where one child lives inside another, such as the well inside its strip and the tabs
    // inside the sidebar.
    auto* toolbar = new PlainToolbarStrip(this);
    m_toolbar = toolbar;

    m_pane = new GSImageBrowser(this);
    m_pane->setProxy(this);
    // A click on a slot outside the page range, or on the page already shown, changes nothing.
    connect(m_pane, &GSImageBrowser::clicked, this, [this](int index) {
        if (m_comic && index >= 0 && index < m_comic->pageCount() && index != m_currentPage)
            showPage(index);
    });
    m_addButton = new PictureButton(u"PagePane-buttons-add.png"_pic, this);
    // The buttons run their commands through the command set, the same way the menus and keys do.
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { m_commands->run(ID_NEW_PAGE); });
    m_deleteButton = new PictureButton(u"PagePane-buttons-delete.png"_pic, this);
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { m_commands->run(ID_DELETE_PAGE); });
    m_menuButton = new PictureButton(u"PagePane-buttons-tool_menu.png"_pic, this);
    m_paneMenu = new QMenu(this);
    m_commands->fillPagePaneMenu(m_paneMenu);
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] {
        // The menu opens just below the button's bottom-left corner.
        m_paneMenu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    });
    // The buttons show only their pictures: pointing at one says what it does.
    m_addButton->setToolTip(m_commands->action(ID_NEW_PAGE)->iconText());
    m_deleteButton->setToolTip(m_commands->action(ID_DELETE_PAGE)->iconText());
    // A temporary QAction gives the pane menu's title the same iconText treatment that the two
    // command actions give theirs.
    m_menuButton->setToolTip(QAction(localizedString(u"MENU_PAGE"_key)).iconText());

    m_pageView = new CSPageView(this);
    m_pageView->setDelegate(this);

    m_wellStrip = new QWidget(this);
    m_wellStrip->setAutoFillBackground(true);
    // Placed relative to the strip, whose own place comes from the layout.
    m_well = new CSElementWellView(m_wellStrip);

    m_sidebar = new QWidget(this);
    m_sidebar->setAutoFillBackground(true);
    m_librariesTab = new PictureButton(u"Sidebar-Tabs-Lib"_btn.up(), u"Sidebar-Tabs-Lib"_btn.down(), m_sidebar);
    m_detailsTab = new PictureButton(u"Sidebar-Tabs-Details"_btn.up(), u"Sidebar-Tabs-Details"_btn.down(), m_sidebar);
    m_librariesTab->setCheckable(true);
    m_detailsTab->setCheckable(true);
    m_librariesTab->setText(localizedString(u"libraries"_key));
    m_detailsTab->setText(localizedString(u"details"_key));
    connect(m_librariesTab, &QAbstractButton::clicked, this, [this] { setSidebarTab(0); });
    connect(m_detailsTab, &QAbstractButton::clicked, this, [this] { setSidebarTab(1); });
    m_stack = new QStackedWidget(m_sidebar);
    // The order in the stack matters: index 0 is the library and index 1 the details, which are
    // the numbers setSidebarTab and replaceSidebarWidget use.
    auto* library = new PlainLibraryPanel;
    m_library = library;
    m_stack->addWidget(library);
    auto* details = new PlainDetailsPanel;
    m_details = details;
    m_stack->addWidget(details);
    // Starts on the library tab, which also checks the matching tab button.
    setSidebarTab(0);

    m_toolbar->widget()->setVisible(!m_toolbarHidden);
    layoutChildren();
}

MainViewLayout CPaneloraView::currentLayout() const
{
    // All rectangles follow from the view size, whether the toolbar is hidden, and the well's
    // preferred size.
    return MainViewLayout::compute(size(), m_toolbarHidden, m_well->sizeHint());
}

void CPaneloraView::layoutChildren()
{
    const MainViewLayout l = currentLayout();
    m_toolbar->widget()->setGeometry(l.toolbar);
    m_pane->setGeometry(l.paneBrowser);
    m_addButton->setGeometry(l.addButton);
    m_deleteButton->setGeometry(l.deleteButton);
    m_menuButton->setGeometry(l.menuButton);
    m_pageView->setGeometry(l.pageView);
    m_wellStrip->setGeometry(l.wellStrip);
    // The layout gives rectangles in this view's coordinates, so children of the strip and the
    // sidebar are shifted by their parent's corner; for example, a well panel at (10, 505) in a
    // strip at (0, 500) lands at (10, 5).
    m_well->setGeometry(l.wellPanel.translated(-l.wellStrip.topLeft()));
    m_sidebar->setGeometry(l.sidebar);
    m_librariesTab->setGeometry(l.librariesTab.translated(-l.sidebar.topLeft()));
    m_detailsTab->setGeometry(l.detailsTab.translated(-l.sidebar.topLeft()));
    m_stack->setGeometry(l.sidebarStack.translated(-l.sidebar.topLeft()));
}

void CPaneloraView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
    // Fitting runs only while attach has armed it, and only with a comic, a non-empty size and a
    // page to fit.
    if (m_fitOnFirstSize && m_comic && !event->size().isEmpty() && currentPageObject()) {
        // attach and each fit record the zoom in m_fittedZoom, so any other zoom means the user
        // has changed it.
        if (m_pageView->zoom() != m_fittedZoom) {
            // The user has zoomed since: that zoom stands.
            m_fitOnFirstSize = false;
        } else {
            m_pageView->zoomToFit();
            m_fittedZoom = m_pageView->zoom();
            // Sizes given before the view shows are interim (the window is
            // still being laid out, placed and maybe maximised): the first
            // size it is seen at, or changed to, is the one to fit.
            if (isVisible())
                m_fitOnFirstSize = false;
        }
    }
}

int CPaneloraView::sidebarTab() const
{
    return m_stack->currentIndex();
}

void CPaneloraView::setSidebarTab(int tab)
{
    // Any number is held to the two tabs: -1 shows the library and 5 shows the details.
    tab = std::clamp(tab, 0, 1);
    m_stack->setCurrentIndex(tab);
    m_librariesTab->setChecked(tab == 0);
    m_detailsTab->setChecked(tab == 1);
}

void CPaneloraView::replaceSidebarWidget(QWidget* old, QWidget* replacement, int index)
{
    // Inserting and removing shift the stack's indexes and can change which page is current, so
    // the index shown before is restored at the end. Example: with the details shown at 1, a new
    // library inserted at 0 moves the details to 2 until the old library is removed.
    const int shown = m_stack->currentIndex();
    m_stack->insertWidget(index, replacement);
    m_stack->removeWidget(old);
    // The old panel's widget is deleted once it is out of the stack.
    delete old;
    m_stack->setCurrentIndex(shown);
}

void CPaneloraView::setDetailsPanel(DetailsPanel* panel)
{
    // A null panel, or the panel already in use, changes nothing.
    if (!panel || panel == m_details)
        return;
    DetailsPanel* old = m_details;
    m_details = panel;
    replaceSidebarWidget(old->widget(), panel->widget(), 1);
    panel->setStylesheet(m_comic ? m_comic->stylesheet() : nullptr);
    // Fills the new panel with the current selection, the page, or the empty state.
    selectionDidChange();
}

void CPaneloraView::setLibraryPanel(LibraryPanel* panel)
{
    if (!panel || panel == m_library)
        return;
    LibraryPanel* old = m_library;
    // The template observer is tied to the panel object, so it moves with the panel. Without a
    // comic it is not added here; attach adds it later.
    NotificationCenter::defaultCenter().removeObserver(this, NotificationNames::TemplateSelected, old);
    m_library = panel;
    replaceSidebarWidget(old->widget(), panel->widget(), 0);
    if (m_comic)
        NotificationCenter::defaultCenter().addObserver(this, &CPaneloraView::templateSelected,
                                                        NotificationNames::TemplateSelected, m_library);
    m_trayTimer.stop();
    // A new panel starts with its tray closed and any running animation stopped.
    m_trayState = TrayState::Closed;
}

void CPaneloraView::setToolbar(ToolbarStrip* toolbar)
{
    if (!toolbar || toolbar == m_toolbar)
        return;
    // The old toolbar's widget is deleted. The new one is parented to this view and follows the
    // hidden setting.
    delete m_toolbar->widget();
    m_toolbar = toolbar;
    toolbar->widget()->setParent(this);
    toolbar->widget()->setVisible(!m_toolbarHidden);
    // Customize toolbar gets a working handler only on strips that support customizing; otherwise
    // an empty handler replaces any earlier one.
    if (toolbar->canCustomize()) {
        m_commands->setHandler(ID_CUSTOMIZE_TOOLBAR, [this] {
            // Customizing a hidden toolbar shows it first.
            if (m_toolbarHidden)
                setToolbarHidden(false);
            m_toolbar->openCustomization();
        });
    } else {
        m_commands->setHandler(ID_CUSTOMIZE_TOOLBAR, {});
    }
    layoutChildren();
    requestUpdate();
}

// --- Document ---------------------------------------------------------------------

CSComic* CPaneloraView::comic() const
{
    return m_comic;
}

void CPaneloraView::attach(DocumentPackage& document)
{
    // Any earlier document is let go first, so observers, thumbnails and selection never mix two
    // documents.
    detach();
    m_document = &document;
    m_comic = document.comic();
    m_undo = &document.undoManager();
    // A fresh identity for each attach. Page drags and copied styles are compared against it to
    // tell this document from others.
    m_documentId = QUuid::createUuid();
    // A package without a comic stays attached, with nothing shown.
    if (!m_comic)
        return;
    // From here on the comic records its changes in the package's undo manager.
    m_comic->setUndoManager(m_undo);
    m_details->setStylesheet(m_comic->stylesheet());
    const Rect paper = pageRect();
    m_pageView->setCentre(Point{paper.midX(), paper.midY()});
    m_thumbnails = std::make_unique<CSPageIconView>(*m_comic, m_undo);
    // Each changed thumbnail repaints the pane's viewport.
    connect(m_thumbnails.get(), &CSPageIconView::thumbnailChanged, m_pane->viewport(), qOverload<>(&QWidget::update));
    // The refresher asks for this situation each time it runs: the current page, the items the
    // pane shows, and whether a drag, a print or an export is under way.
    m_refresher = std::make_unique<ThumbnailRefresher>(*m_thumbnails, [this] {
        ThumbnailRefresher::Situation situation;
        situation.currentIndex = m_currentPage;
        std::tie(situation.firstVisible, situation.lastVisible) = m_pane->visibleItems();
        // Printing and exports draw the comic at their own resolution.
        situation.dragging = m_pageView->isDragging() || m_printing;
        return situation;
    });
    // Set to -1 first, so that showing page 0 counts as a change and runs the full page switch.
    m_currentPage = -1;
    showPage(m_comic->pageCount() > 0 ? 0 : -1);
    reloadPane();
    selectInPane(m_currentPage);
    m_refresher->start();

    NotificationCenter& centre = NotificationCenter::defaultCenter();
    centre.addObserver(this, &CPaneloraView::comicChanged, NotificationNames::CSComicChangedNotification, m_comic);
    centre.addObserver(this, &CPaneloraView::willUndoChange, NotificationNames::UndoManagerWillUndoChangeNotification,
                       m_undo);
    centre.addObserver(this, &CPaneloraView::newUndoable, NotificationNames::UndoManagerNewUndoableNotification, m_undo);
    // The library posts the templates the user picks; this is the one observer that
    // setLibraryPanel moves.
    centre.addObserver(this, &CPaneloraView::templateSelected, NotificationNames::TemplateSelected, m_library);
    centre.addObserver(this, &CPaneloraView::elementChangedStyle, NotificationNames::CSElementChangedStyleNotification,
                       m_undo);
    // From the comic's stylesheet and from its named styles, which post as
    // themselves.
    centre.addObserver(this, &CPaneloraView::stylesheetChanged, NotificationNames::StylesheetChangedNotification);
    // Hands the comic's stylesheet to the previews and the details panel.
    followStylesheet();

    // An empty comic has no page to fit; insertPage fits when the first page arrives.
    if (currentPageObject())
        m_pageView->zoomToFit();
    m_fittedZoom = m_pageView->zoom();
    // resizeEvent keeps fitting until the view is seen at its first real size.
    m_fitOnFirstSize = true;
    requestUpdate();
}

void CPaneloraView::detach()
{
    // The page view is emptied only when a comic was attached, since otherwise it shows nothing.
    if (m_comic) {
        m_pageView->deselectAll();
        m_pageView->setPage(nullptr);
    }
    // Removes every observer this view has registered, whatever object each one watches.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The refresher refers to the thumbnails, so it goes first.
    m_refresher.reset();
    m_thumbnails.reset();
    m_previews.setStylesheet(nullptr);
    m_observedStylesheet = nullptr;
    m_comic = nullptr;
    m_undo = nullptr;
    m_document = nullptr;
    m_documentId = QUuid();
    m_currentPage = -1;
    m_fitOnFirstSize = false;
    m_details->setStylesheet(nullptr);
    m_details->showEmpty();
    // With no comic, the pane reloads to no items.
    reloadPane();
    requestUpdate();
}

bool CPaneloraView::isUnused() const
{
    // A view without a comic, without pages, or with one page that has no elements counts as
    // unused.
    if (!m_comic || m_comic->pageCount() == 0)
        return true;
    return m_comic->pageCount() == 1 && m_comic->pageAt(0)->children().empty();
}

void CPaneloraView::finishEditing()
{
    // Only a text editor is ended here; other editors keep running.
    if (CElementEditor* editor = m_pageView->editor(); editor && editor->isTextEditor()) {
        m_pageView->endEditor(editor);
        // The edit window goes later; the commands go to the page now.
        if (QWidget* focus = QApplication::focusWidget(); focus && m_pageView->isAncestorOf(focus))
            m_pageView->setFocus();
    }
}

void CPaneloraView::prepareToSave()
{
    finishEditing();
    // The package stores the pictures the pages hold: none may lag behind
    // the pages, and the pane shows the same at once.
    if (m_thumbnails && !m_printing)
        m_thumbnails->refreshStale();
}

void CPaneloraView::setPrinting(bool printing)
{
    m_printing = printing;
}

void CPaneloraView::markModified()
{
    // Nothing happens without a document or when it is already marked, so modifiedChanged fires
    // only on the change from clean to modified.
    if (!m_document || m_document->isModified())
        return;
    m_document->setModified(true);
    emit modifiedChanged(true);
}

// --- The command context ----------------------------------------------------------

CommandContext CPaneloraView::commandContext() const
{
    // Fields are filled in the order of what exists. First come the settings that need no
    // document, then the undo state, then everything that needs a comic. With no comic the rest
    // keep their defaults.
    CommandContext c;
    c.handlers = m_commands->handlerIds();
    c.mailAvailable = m_mailAvailable;
    c.toolbarHidden = m_toolbarHidden;
    c.clipboardStyleKind = m_clipboardStyleKind;
    c.clipboardStyleName = m_clipboardStyleName;
    if (m_undo) {
        c.canUndo = m_undo->canUndo();
        c.canRedo = m_undo->canRedo();
    }
    if (!m_comic)
        return c;
    c.pageCount = m_comic->pageCount();
    c.showGuides = m_comic->showsAlignmentGuides();
    c.showGrid = m_comic->showsGrid();
    c.snapToGrid = m_comic->snapsToGrid();
    c.showPanelNumbers = m_showPanelNumbers;
    CElementEditor* editor = m_pageView->editor();
    // The panel tagger counts as panel numbering while it is the page view's editor.
    c.panelNumbering = dynamic_cast<CPanelTagger*>(editor) != nullptr;
    c.textEditorActive = editor && editor->isTextEditor();

    const std::vector<CSElement*> selected = m_pageView->selectedElements();
    c.selectedCount = int(selected.size());
    if (selected.size() == 1)
        c.selectedKind = kindOf(selected.front());

    // One selected element is its own style target; otherwise the current page is, even with
    // several selected. styleTarget, by contrast, gives nothing when several are selected.
    CSElement* styleTarget = selected.size() == 1 ? selected.front() : static_cast<CSElement*>(currentPageObject());
    if (styleTarget) {
        c.styleTargetHasLocalChanges = styleTarget->hasLocalAttributes();
        c.styleTargetStyleName = styleTarget->styleName();
    }
    // Each style prefix is listed once, for the selection and then for the page, giving the kinds
    // a pasted style can apply to.
    for (CSElement* element : selected)
        if (!c.pasteTargetKinds.contains(element->stylePrefix()))
            c.pasteTargetKinds << element->stylePrefix();
    if (CSPage* page = currentPageObject(); page && !c.pasteTargetKinds.contains(page->stylePrefix()))
        c.pasteTargetKinds << page->stylePrefix();
    TextCommands::describe(selected, c);
    return c;
}

void CPaneloraView::requestUpdate()
{
    m_commands->requestUpdate();
}

void CPaneloraView::clipboardChanged()
{
    // Cleared first, so a clipboard without a copied style leaves both empty.
    m_clipboardStyleKind.clear();
    m_clipboardStyleName.clear();
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        if (const QMimeData* data = clipboard->mimeData()) {
            if (const std::optional<CopiedStyle> style = StyleClipboard::readFrom(*data)) {
                m_clipboardStyleKind = style->kind;
                m_clipboardStyleName = style->name;
            }
        }
    }
    requestUpdate();
}

// --- Commands ---------------------------------------------------------------------

void CPaneloraView::runCommand(int id)
{
    // Every command is followed by requestUpdate, so the states catch up with whatever it changed.
    switch (id) {
    case ID_EDIT_UNDO: undo(); break;
    case ID_EDIT_REDO: redo(); break;
    case ID_EDIT_CLEAR:
        // The page pane takes Delete as Delete page.
        if (m_pane->hasFocus())
            deletePage();
        else
            deleteSelection();
        break;
    case ID_EDIT_SELECT_ALL: m_pageView->selectAll(); break;
    case ID_SELECT_NONE: m_pageView->deselectAll(); break;
    case ID_VIEW_TOOLBAR: toggleToolbar(); break;
    case ID_NEXT_PAGE: nextPage(1); break;
    case ID_PREVIOUS_PAGE: nextPage(-1); break;
    case ID_ZOOM_IN: m_pageView->zoomIn(); break;
    case ID_ZOOM_OUT: m_pageView->zoomOut(); break;
    case ID_ACTUAL_SIZE: m_pageView->actualSize(); break;
    case ID_ZOOM_TO_FIT: m_pageView->zoomToFit(); break;
    // Guides, grid and snapping share one toggle, which flips the matching setting of the comic.
    case ID_SHOW_GUIDES:
    case ID_SHOW_GRID:
    case ID_SNAP_TO_GRID:
        toggleSetting(id);
        break;
    case ID_GRID_SPACING: gridSpacing(); break;
    case ID_SHOW_PANEL_NUMBERS: toggleShowPanelNumbers(); break;
    case ID_NUMBER_PANELS: m_pageView->togglePanelTagger(); break;
    case ID_SHOW_LIBRARIES: setSidebarTab(0); break;
    case ID_SHOW_DETAILS: setSidebarTab(1); break;
    case ID_NEW_PAGE: newPage(); break;
    case ID_NEW_GRID_PAGE: newGridPage(); break;
    case ID_DUPLICATE_LAYOUT: duplicateLayout(); break;
    case ID_DELETE_PAGE: deletePage(); break;
    case ID_SAVE_TEMPLATE: saveTemplate(); break;
    case ID_PAGE_FORMAT: pageFormat(); break;
    case ID_OPEN_TRAY: openTray(); break;
    case ID_OPEN_STYLESHEET: openStylesheet(); break;
    case ID_SAVE_STYLESHEET: saveStylesheet(); break;
    case ID_EDIT_COPY: copy(); break;
    case ID_EDIT_CUT: cut(); break;
    case ID_EDIT_PASTE: paste(); break;
    case ID_COPY_STYLE: copyStyle(); break;
    case ID_PASTE_STYLE: pasteStyle(); break;
    case ID_DELETE_STYLE: deleteStyle(); break;
    case ID_PAGE_TEXT_BIGGER:
    case ID_PAGE_TEXT_SMALLER:
    case ID_PAGE_TEXT_CLEAR:
        pageText(id);
        break;
    default:
        // Any other number is either a text command or goes to arrange, which does nothing with a
        // number it does not know.
        if (TextCommands::isTextCommand(id))
            textCommand(id);
        else
            arrange(id);
        break;
    }
    requestUpdate();
}

void CPaneloraView::undo()
{
    // With nothing to undo, neither the document nor the modified flag changes.
    if (!m_undo || !m_undo->canUndo())
        return;
    m_undo->undo();
    markModified();
    // An undo may remove or move the shown page, or replace the stylesheet; the view follows both.
    followShownPage();
    followStylesheet();
}

void CPaneloraView::redo()
{
    // Mirrors undo, with the same follow-up for the shown page and the stylesheet.
    if (!m_undo || !m_undo->canRedo())
        return;
    // The selection may name elements the redo removes.
    m_pageView->deselectAll();
    m_undo->redo();
    markModified();
    followShownPage();
    followStylesheet();
}

void CPaneloraView::toggleToolbar()
{
    setToolbarHidden(!m_toolbarHidden);
}

void CPaneloraView::setToolbarHidden(bool hidden)
{
    // Stored at once, as well as again in the destructor.
    m_toolbarHidden = hidden;
    setPrefBool(kToolbarHiddenPreference, hidden);
    m_toolbar->widget()->setVisible(!hidden);
    layoutChildren();
    requestUpdate();
}

void CPaneloraView::toggleSetting(int id)
{
    // Needs a page: a comic with no pages offers none of these settings.
    if (!m_comic || m_comic->pageCount() == 0)
        return;
    switch (id) {
    case ID_SHOW_GUIDES: m_comic->setShowsAlignmentGuides(!m_comic->showsAlignmentGuides()); break;
    case ID_SHOW_GRID: m_comic->setShowsGrid(!m_comic->showsGrid()); break;
    case ID_SNAP_TO_GRID: m_comic->setSnapsToGrid(!m_comic->snapsToGrid()); break;
    }
    // The page view draws the guides and the grid from the comic's settings.
    m_pageView->viewport()->update();
    // Stored with the document.
    markModified();
}

void CPaneloraView::gridSpacing()
{
    if (!m_comic || m_comic->pageCount() == 0)
        return;
    // The dialog starts from the comic's current values.
    CGridSpacingDialog dialog(m_comic->gridInterval(), m_comic->snapTolerance(), window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An unchanged pair leaves the document unmodified.
    if (dialog.interval() == m_comic->gridInterval() && dialog.tolerance() == m_comic->snapTolerance())
        return;
    m_comic->setGridInterval(dialog.interval());
    m_comic->setSnapTolerance(dialog.tolerance());
    m_pageView->viewport()->update();
    markModified();
}

void CPaneloraView::toggleShowPanelNumbers()
{
    // A setting of the view only: it is not stored and does not modify the document.
    m_showPanelNumbers = !m_showPanelNumbers;
    m_pageView->viewport()->update();
}

// --- Pages ------------------------------------------------------------------------

CSPage* CPaneloraView::currentPageObject() const
{
    return m_comic ? m_comic->pageAt(m_currentPage) : nullptr;
}

void CPaneloraView::showPage(int index)
{
    // Any index out of range, including every index when no comic is attached, means no page.
    if (!m_comic || index < 0 || index >= m_comic->pageCount())
        index = -1;
    if (index != m_currentPage) {
        // The words being typed belong to the page left, and to its picture.
        finishEditing();
        refreshCurrentThumbnail();
    }
    // The same page object at a new index happens after a move: the page view keeps the page but
    // redraws its number. Example: the page shown at 2 is dragged to 0 and showPage(0) follows.
    const bool renumbered = index != m_currentPage;
    m_currentPage = index;
    CSPage* page = currentPageObject();
    if (m_pageView->page() != page)
        m_pageView->setPage(page);
    else if (renumbered)
        showPageNumberAgain();
    selectInPane(index);
    pageDidChange();
    requestUpdate();
}

void CPaneloraView::showPageNumberAgain()
{
    // The page shown moved among the pages: the view draws its new number.
    if (m_pageView->page())
        m_pageView->invalidate(pageRect());
}

void CPaneloraView::followShownPage()
{
    if (!m_comic)
        return;
    const int count = m_comic->pageCount();
    // A negative index means the page view's page is no longer in the comic.
    const int shown = m_comic->indexOfPage(m_pageView->page());
    if (shown >= 0) {
        if (shown != m_currentPage) {
            m_currentPage = shown;
            selectInPane(shown);
            showPageNumberAgain();
        }
        return;
    }
    // The shown page is gone (or none was shown): the nearest that is left.
    const int index = count == 0 ? -1 : std::clamp(m_currentPage, 0, count - 1);
    // -2 is neither a real index nor the no-page value -1, so showPage always treats the call as a
    // switch. Example: with three pages and the third shown, an undo that removes it gives
    // clamp(2, 0, 1), and the second page is shown.
    m_currentPage = -2;
    showPage(index);
}

void CPaneloraView::reloadPane()
{
    m_pane->reload();
}

void CPaneloraView::selectInPane(int index)
{
    m_pane->select(index);
}

void CPaneloraView::refreshThumbnail(int index)
{
    // Thumbnails are left alone while printing, and an index outside the thumbnails is ignored.
    if (m_thumbnails && !m_printing && index >= 0 && index < m_thumbnails->pageCount())
        m_thumbnails->refreshPage(index);
}

void CPaneloraView::refreshAllThumbnails()
{
    if (m_thumbnails && !m_printing)
        m_thumbnails->rebuild();
}

void CPaneloraView::refreshCurrentThumbnail()
{
    // Skipped while the page view is dragging, and when the current thumbnail is up to date.
    if (m_pageView->isDragging() || !m_thumbnails || !m_thumbnails->isStale(m_currentPage))
        return;
    refreshThumbnail(m_currentPage);
}

void CPaneloraView::refreshVisibleStale()
{
    if (!m_thumbnails || m_printing)
        return;
    // Both ends are inclusive, and a negative first is raised to 0.
    const auto [first, last] = m_pane->visibleItems();
    for (int i = std::max(0, first); i <= last; ++i)
        if (m_thumbnails->isStale(i))
            m_thumbnails->refreshPage(i);
}

void CPaneloraView::newPage()
{
    if (!m_comic)
        return;
    // A blank page at the comic's content size, added after the current page.
    insertPage(new CSPage(m_comic->contentSize()));
    // The tray opens so that a template can be picked for the new page.
    openTray();
    playSound(u"r new page"_snd);
}

void CPaneloraView::insertPage(CSPage* page)
{
    // The page being left gets its up-to-date picture first.
    refreshCurrentThumbnail();
    const bool first = m_comic->pageCount() == 0;
    // Example: with page 2 current among five, the new page goes to 3; with no current page (-1),
    // or an empty comic, it goes to 0.
    const int index = first ? 0 : std::clamp(m_currentPage + 1, 0, m_comic->pageCount());
    // The insertion and the grid snap of its elements form one undo step.
    m_undo->beginGroup();
    m_comic->insertPageAtIndex(page, index);
    pageDidChangeContent(page);
    m_undo->endGroup();
    // Reloaded first, so the pane has a slot for the new index before it is refreshed and
    // selected.
    reloadPane();
    refreshThumbnail(index);
    showPage(index);
    // An empty comic had nothing to fit when it was shown.
    if (first)
        m_pageView->zoomToFit();
}

void CPaneloraView::deletePage()
{
    if (!m_comic || m_comic->pageCount() == 0 || !currentPageObject())
        return;
    // The user must confirm; No leaves the page in place.
    if (!m_prompts.ask(localizedString(u"SureDeletePage"_key)))
        return;
    // The selection is cleared before the page and its elements go.
    m_pageView->deselectAll();
    const int index = m_currentPage;
    m_undo->beginGroup();
    m_comic->removePageAtIndex(index);
    m_undo->endGroup();
    const int count = m_comic->pageCount();
    reloadPane();
    m_currentPage = -2;
    // Example: deleting the last of five pages (index 4) leaves four and shows index 3; deleting
    // the only page shows none. -2 makes showPage treat the call as a switch.
    showPage(count == 0 ? -1 : std::min(index, count - 1));
}

void CPaneloraView::nextPage(int step)
{
    if (!m_comic || m_comic->pageCount() == 0)
        return;
    // Held within the pages: stepping past the last page keeps it, and then no switch happens.
    const int index = std::clamp(m_currentPage + step, 0, m_comic->pageCount() - 1);
    if (index != m_currentPage)
        showPage(index);
}

void CPaneloraView::addPageFromTemplate(const NSDictionary& pageTemplate)
{
    if (!m_comic)
        return;
    // When pageFromTemplate gives nothing, no page is added and the tray stays as it is.
    if (CSPage* page = PageTemplates::pageFromTemplate(m_comic->contentSize(), pageTemplate)) {
        insertPage(page);
        // The tray closes only after a page has been added.
        closeTray();
    }
}

void CPaneloraView::newGridPage()
{
    if (!m_comic || m_comic->pageCount() == 0)
        return;
    // The dialog proposes rows, columns and gutter for the comic's content size.
    CGridPageDialog dialog(m_comic->contentSize(), window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Values that give no page add nothing.
    CSPage* page = GridPage::gridPage(m_comic->contentSize(), dialog.rows(), dialog.columns(), dialog.gutter());
    if (!page)
        return;
    insertPage(page);
    setSidebarTab(0);
    playSound(u"r new page"_snd);
}

void CPaneloraView::duplicateLayout()
{
    CSPage* page = currentPageObject();
    if (!page)
        return;
    // The current page's layout becomes a template and is added as a new page, by the same path a
    // template picked in the library takes.
    RefPtr<NSDictionary> pageTemplate(PageTemplates::templateFromPage(*page));
    if (pageTemplate)
        addPageFromTemplate(*pageTemplate);
}

void CPaneloraView::saveTemplate()
{
    CSPage* page = currentPageObject();
    if (!page)
        return;
    const QString path = chooseSaveFile(localizedString(u"-template-filetype"_key),
                                        TemplateLibrary::userTemplateFolder(), PageTemplates::kExtension);
    // An empty path means the user cancelled, or refused to overwrite a completed name.
    if (path.isEmpty())
        return;
    // Written beside the old file and renamed over it: a failed save keeps it.
    if (!PageTemplates::savePageAsTemplate(*page, path))
        m_prompts.reportError(localizedFormat(u"$TemplateSaveFailed"_key, fileTitle(path)));
}

void CPaneloraView::pageFormat()
{
    if (!m_comic || m_comic->pageCount() == 0)
        return;
    const PageTypes types;
    CPageFormatDialog dialog(PageFormatChange::fromComic(*m_comic, &types), types, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const PageFormatChange change = dialog.change();
    // A change that reports a problem is dropped without touching the comic.
    if (!change.problem().isEmpty())
        return;
    m_undo->beginGroup();
    // The whole format change is one undo step, and only an applied change refreshes anything.
    const bool applied = change.applyTo(*m_comic);
    m_undo->endGroup();
    if (!applied)
        return;
    // Every page's picture and the pane are rebuilt, and the page is refitted after the format
    // change.
    refreshAllThumbnails();
    reloadPane();
    selectInPane(m_currentPage);
    m_pageView->zoomToFit();
}

// --- Stylesheet files ---------------------------------------------------------------

void CPaneloraView::openStylesheet()
{
    if (!m_comic || m_comic->pageCount() == 0)
        return;
    // The open dialog starts in the user stylesheet folder, with no name proposed.
    const QString path = m_prompts.chooseFile(false, localizedString(u"-stylesheet-filetype"_key),
                                              CSStylesheet::userStylesheetFolder(), QString());
    if (path.isEmpty())
        return;
    CSStylesheet* stylesheet = CSStylesheet::stylesheetFromFile(path);
    if (!stylesheet) {
        // The comic keeps the stylesheet it has.
        m_prompts.reportError(localizedFormat(u"$StylesheetOpenFailed"_key, fileTitle(path)));
        return;
    }
    // Replacing the stylesheet is one undo step.
    m_undo->beginGroup();
    m_comic->setStylesheet(stylesheet);
    m_undo->endGroup();
    // followStylesheet hands the new stylesheet to the previews and the details panel. Visible
    // stale thumbnails are redrawn now, and others when the refresher reaches them.
    followStylesheet();
    m_pageView->viewport()->update();
    refreshVisibleStale();
    markModified();
}

void CPaneloraView::saveStylesheet()
{
    // Also needs a stylesheet to write.
    if (!m_comic || m_comic->pageCount() == 0 || !m_comic->stylesheet())
        return;
    const QString path = chooseSaveFile(localizedString(u"-stylesheet-filetype"_key),
                                        CSStylesheet::userStylesheetFolder(), CSStylesheet::kFileExtension);
    if (path.isEmpty())
        return;
    // Never deleted first: the stylesheet is written beside the old file and
    // renamed over it, so a failed save keeps what was there.
    if (!m_comic->stylesheet()->saveToFile(path))
        m_prompts.reportError(localizedFormat(u"$StylesheetSaveFailed"_key, fileTitle(path)));
}

QString CPaneloraView::chooseSaveFile(const QString& filter, const QString& folder, const char* extension)
{
    // Example: the name "Panels" with extension "x" becomes "Panels.x"; a name already ending in
    // ".X" is kept, since the check ignores case.
    const QString suffix = QLatin1Char('.') + QLatin1String(extension);
    const QString path = m_prompts.chooseFile(true, filter, folder, localizedString(u"Untitled"_key) + suffix);
    // Without it the file would be missing from the lists that offer such files.
    if (path.isEmpty() || path.endsWith(suffix, Qt::CaseInsensitive))
        return path;
    // The file dialog checked only the name as typed, so a completed name that already exists
    // needs its own Yes; a No returns an empty path, like a cancel.
    const QString completed = path + suffix;
    if (QFileInfo::exists(completed)
        && !m_prompts.ask(localizedFormat(u"$ExportExists"_key, QDir::toNativeSeparators(completed))))
        return QString();
    return completed;
}

void CPaneloraView::followStylesheet()
{
    // Compared by pointer, so the previews and the details panel are reset only when the comic's
    // stylesheet object changes.
    CSStylesheet* current = m_comic ? m_comic->stylesheet() : nullptr;
    if (current == m_observedStylesheet)
        return;
    m_observedStylesheet = current;
    m_previews.setStylesheet(current);
    m_details->setStylesheet(current);
    m_details->refresh();
    m_pageView->viewport()->update();
}

// --- Notifications ----------------------------------------------------------------

void CPaneloraView::comicChanged(const Notification&)
{
    // A change to the comic may add, remove or move pages or swap the stylesheet; the pane reloads
    // and the view follows both.
    reloadPane();
    followShownPage();
    followStylesheet();
    requestUpdate();
}

void CPaneloraView::willUndoChange(const Notification&)
{
    // Clears the selection whenever the undo manager posts this notification.
    m_pageView->deselectAll();
}

void CPaneloraView::newUndoable(const Notification&)
{
    // m_suppressModified lets a change be recorded without marking the document.
    if (!m_suppressModified)
        markModified();
    requestUpdate();
}

void CPaneloraView::templateSelected(const Notification& notification)
{
    CSPage* page = currentPageObject();
    // The template arrives as the notification's information; without one, nothing happens.
    const auto* pageTemplate = static_cast<const NSDictionary*>(notification.information);
    if (!pageTemplate)
        return;
    // With no page, or a page that already has elements, the template makes a new page. An empty
    // current page takes the template itself, together with its grid snap, in one undo step.
    if (!page || !page->children().empty()) {
        addPageFromTemplate(*pageTemplate);
    } else {
        m_undo->beginGroup();
        PageTemplates::applyTemplate(*page, *pageTemplate);
        pageDidChangeContent(page);
        m_undo->endGroup();
        refreshThumbnail(m_currentPage);
        closeTray();
    }
    markModified();
}

void CPaneloraView::elementChangedStyle(const Notification&)
{
    m_details->refresh();
    markModified();
}

void CPaneloraView::stylesheetChanged(const Notification& notification)
{
    CSStylesheet* root = stylesheet();
    // Observed from every sender; only the comic's own stylesheet, or a style inside it, counts.
    if (!root || (notification.sender != root && !root->containsStyle(notification.sender)))
        return;
    // A style added, removed or changed: the style menus' pictures and
    // names are made again when next asked for.
    m_previews.clear();
    m_pageView->viewport()->update();
    m_details->refresh();
    requestUpdate();
}

// --- The tray ---------------------------------------------------------------------

void CPaneloraView::setTrayClock(Clock clock)
{
    // A null clock restores the elapsed timer that the constructor set up.
    if (clock) {
        m_clock = std::move(clock);
    } else {
        m_clock = [this] { return m_elapsed.elapsed(); };
    }
}

void CPaneloraView::startTrayTimer()
{
    // The next step then uses the fixed first step rather than the time since an earlier animation
    // ended.
    m_firstTrayTick = true;
    if (!m_trayTimer.isActive())
        m_trayTimer.start();
}

void CPaneloraView::openTray()
{
    // Already opening or open: no second sound and no second preparation.
    if (m_trayState == TrayState::Opening || m_trayState == TrayState::Open)
        return;
    m_trayState = TrayState::Opening;
    startTrayTimer();
    playSound(u"r tray open"_snd);
    m_library->prepareTray();
}

void CPaneloraView::closeTray()
{
    // The tray also stays while the library holds it open.
    if (m_trayState == TrayState::Closed || m_trayState == TrayState::Closing || m_library->isTrayHeldOpen())
        return;
    m_trayState = TrayState::Closing;
    playSound(u"r tray close"_snd);
    startTrayTimer();
}

void CPaneloraView::stepTray()
{
    const qint64 now = m_clock();
    double dt = kFirstTrayStep;
    // Example: ticks read at 1000 and 1016 ms give a dt of 0.016 s; a clock that goes back gives
    // 0.
    if (!m_firstTrayTick)
        dt = std::max<qint64>(0, now - m_lastTick) / 1000.0;
    m_firstTrayTick = false;
    m_lastTick = now;
    // A timer still running after the tray has settled stops without animating.
    if (m_trayState == TrayState::Open || m_trayState == TrayState::Closed) {
        m_trayTimer.stop();
        return;
    }
    // The library advances the animation by dt and reports the new state; the timer stops once
    // that state is settled.
    m_trayState = m_library->animateTray(dt, m_trayState);
    if (m_trayState == TrayState::Open || m_trayState == TrayState::Closed)
        m_trayTimer.stop();
}

// --- CSPageViewDelegate -------------------------------------------------------------

void CPaneloraView::pageDidChange()
{
    if (CSPage* page = m_pageView->page())
        m_details->showPage(page);
    else
        m_details->showEmpty();
    m_details->refresh();
    requestUpdate();
}

void CPaneloraView::selectionDidChange()
{
    const std::vector<CSElement*> selected = m_pageView->selectedElements();
    // Two or more, exactly one, none with a page shown, and none without: each case gets its own
    // view in the details panel.
    if (selected.size() >= 2)
        m_details->showMultipleSelection(selected);
    else if (selected.size() == 1)
        m_details->showElement(selected.front());
    else if (CSPage* page = m_pageView->page())
        m_details->showPage(page);
    else
        m_details->showEmpty();
    m_details->refresh();
    requestUpdate();
}

void CPaneloraView::adoptPictures(CSElement* element)
{
    if (!m_comic || !element)
        return;
    // Every picture the element uses is added to the comic; null entries are skipped.
    for (PAImage* picture : element->picturesInUse())
        if (picture)
            m_comic->addPicture(picture);
}

void CPaneloraView::registerPicture(PAImage* picture)
{
    if (m_comic && picture)
        m_comic->addPicture(picture);
}

bool CPaneloraView::importPictureFile(PAImage* picture)
{
    if (!m_comic || !picture)
        return false;
    QString message;
    // The comic adopts the file through the clipboard's import path. A failure with a message is
    // reported; a silent failure only returns false.
    if (ComicClipboard::importPictureFile(picture, false, clipboardDocument(), &message))
        return true;
    if (!message.isEmpty())
        m_prompts.reportError(message);
    return false;
}

void CPaneloraView::carryOut(const CreatedElements& made)
{
    // A refused creation only beeps.
    if (made.refused) {
        QApplication::beep();
        return;
    }
    // The first element replaces the selection, and the rest are added to it.
    if (!made.selection.empty()) {
        m_pageView->selectOnly(made.selection.front());
        for (std::size_t i = 1; i < made.selection.size(); ++i)
            m_pageView->addToSelection(made.selection[i]);
    }
    if (made.textEditing)
        m_pageView->beginTextEditing(made.textEditing);
    if (!made.sound.isEmpty())
        playSound(made.sound);
}

CSSpeechElement* CPaneloraView::selectedBalloon() const
{
    CSElement* selected = m_pageView->singleSelection();
    if (!selected)
        return nullptr;
    // A part of a balloon stands for its master; anything that is not a balloon, and has no
    // balloon as master, gives null.
    if (selected->elementKind() != CSElementKind::Balloon)
        selected = selected->master();
    if (!selected || selected->elementKind() != CSElementKind::Balloon)
        return nullptr;
    return static_cast<CSSpeechElement*>(selected);
}

void CPaneloraView::newPanel()
{
    // Each new element goes at the page view's insertion point, and the factory's result is
    // carried out by carryOut.
    if (CSPage* page = currentPageObject())
        carryOut(ElementFactory(*m_comic, *page, m_pageView->insertionPoint()).newPanel());
}

void CPaneloraView::newCaption()
{
    if (CSPage* page = currentPageObject())
        carryOut(ElementFactory(*m_comic, *page, m_pageView->insertionPoint()).newCaption());
}

void CPaneloraView::newBalloon(int kind)
{
    if (CSPage* page = currentPageObject())
        carryOut(ElementFactory(*m_comic, *page, m_pageView->insertionPoint()).newBalloon(kind, selectedBalloon()));
}

void CPaneloraView::newBalloonPart()
{
    if (CSPage* page = currentPageObject())
        // The page view has selected the balloon under the drop, else the
        // one selected when the drag came in.
        carryOut(ElementFactory(*m_comic, *page, m_pageView->insertionPoint()).newBalloonPart(selectedBalloon()));
    else
        QApplication::beep();
}

void CPaneloraView::newLettering()
{
    // Opened once the drop has ended, in its own undo group.
    QMetaObject::invokeMethod(this, &CPaneloraView::openLetteringDialog, Qt::QueuedConnection);
}

void CPaneloraView::openLetteringDialog()
{
    if (!currentPageObject())
        return;
    // The dialog starts from the stylesheet's lettering base font.
    std::unique_ptr<CNewLetteringDialog> dialog(
        CNewLetteringDialog::forNewLettering(ElementFactory::letteringBaseFont(stylesheet()), window()));
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The page may have gone while the dialog was open.
    if (CSPage* page = currentPageObject())
        carryOut(ElementFactory(*m_comic, *page, m_pageView->insertionPoint()).newLettering(dialog->text(), dialog->font()));
}

void CPaneloraView::editLettering(CSElement* element)
{
    if (!element || element->elementKind() != CSElementKind::Lettering || !m_comic)
        return;
    auto* lettering = static_cast<CSSFXElement*>(element);
    CNewLetteringDialog dialog(lettering->letteringText(), lettering->letteringFont(), window());
    // The element may have been removed while the dialog was open; the edit is then dropped.
    if (dialog.exec() != QDialog::Accepted || !m_comic->containsElement(lettering))
        return;
    carryOut(ElementFactory::editLettering(*lettering, dialog.text(), dialog.font(), stylesheet()));
}

Size CPaneloraView::pageSize() const
{
    return m_comic ? m_comic->orientedSize() : Size{};
}

Size CPaneloraView::contentSize() const
{
    return m_comic ? m_comic->contentSize() : Size{};
}

Size CPaneloraView::leadingMargins() const
{
    return m_comic ? Size{m_comic->leftMargin(), m_comic->topMargin()} : Size{};
}

Size CPaneloraView::trailingMargins() const
{
    return m_comic ? Size{m_comic->rightMargin(), m_comic->bottomMargin()} : Size{};
}

Rect CPaneloraView::pageRect() const
{
    return m_comic ? m_comic->paperRect() : Rect();
}

Rect CPaneloraView::viewBox() const
{
    // The union of the paper rectangle and the rotated bounds of every element on the current
    // page.
    Rect box = pageRect();
    if (CSPage* page = currentPageObject())
        for (CSElement* child : page->children())
            box = unionRect(box, child->rotatedBounds());
    return box;
}

int CPaneloraView::pageCount() const
{
    return m_comic ? m_comic->pageCount() : 0;
}

int CPaneloraView::pageNumber() const
{
    // One-based; with no page shown (-1) it is 0.
    return m_currentPage + 1;
}

PackedColor CPaneloraView::backgroundColor() const
{
    return m_comic ? m_comic->backgroundColor() : CSComic::kDefaultBackground;
}

bool CPaneloraView::showsPanelNumbers() const
{
    // Also true while the panel tagger is the editor, whatever the setting says.
    return m_showPanelNumbers || dynamic_cast<CPanelTagger*>(m_pageView->editor()) != nullptr;
}

bool CPaneloraView::showsAlignmentGuides() const
{
    return m_comic && m_comic->showsAlignmentGuides();
}

bool CPaneloraView::showsGrid() const
{
    return m_comic && m_comic->showsGrid();
}

bool CPaneloraView::snapsToGrid() const
{
    return m_comic && m_comic->snapsToGrid();
}

int CPaneloraView::gridInterval() const
{
    // These values are given when no comic is attached.
    return m_comic ? m_comic->gridInterval() : 15;
}

int CPaneloraView::snapTolerance() const
{
    return m_comic ? m_comic->snapTolerance() : 8;
}

CSStylesheet* CPaneloraView::stylesheet() const
{
    return m_comic ? m_comic->stylesheet() : nullptr;
}

void CPaneloraView::pageDidChangeContent(CSPage* page)
{
    // With snapping on, every element of the changed page is snapped.
    if (page && snapsToGrid())
        ElementCommands::snapPageToGrid(*page, m_pageView->snapping());
}

void CPaneloraView::deleteSelection()
{
    CSElement* container = m_pageView->container();
    if (!container)
        return;
    // The selection is copied before it is cleared, and cleared before its elements are deleted.
    const std::vector<CSElement*> selection = m_pageView->selectedElements();
    m_pageView->deselectAll();
    // The sound plays only when something was deleted.
    if (ElementCommands::deleteElements(*container, selection))
        playSound(u"Delete"_snd);
}

CUndoManager* CPaneloraView::undoManager() const
{
    return m_undo;
}

// --- The page pane ----------------------------------------------------------------

int CPaneloraView::itemCount(const GSImageBrowser&)
{
    return m_comic ? m_comic->pageCount() : 0;
}

QImage CPaneloraView::itemPicture(const GSImageBrowser&, int index)
{
    return m_thumbnails ? m_thumbnails->thumbnail(index) : QImage();
}

QString CPaneloraView::itemLabel(const GSImageBrowser&, int index)
{
    // Index 0 gives the localised word for "Page" followed by 1.
    return substituteArguments(u"%s %d", {localizedString(u"Page"_key), QString::number(index + 1)});
}

int CPaneloraView::dragEffects(const GSImageBrowser&, int index)
{
    // Only slots that hold a page can be dragged, and only as a move.
    return m_comic && index >= 0 && index < m_comic->pageCount() ? MoveDrag : NoDrag;
}

void CPaneloraView::writeDragData(const GSImageBrowser&, int index, QMimeData& data)
{
    // The document identity travels with the index, so a drop in another document can refuse it.
    data.setData(QString::fromLatin1(DragForms::kPageNumbersForm), DragForms::encodePageNumbers(m_documentId, {index}));
}

int CPaneloraView::dropEffect(const GSImageBrowser&, const QMimeData& data)
{
    // Only this document's pages, by its identity.
    if (!m_comic || !DragForms::pageNumbersOf(&data, m_documentId, m_comic->pageCount()))
        return NoDrag;
    return MoveDrag;
}

bool CPaneloraView::acceptDrop(const GSImageBrowser&, const QMimeData& data, int index)
{
    if (!m_comic)
        return false;
    const std::optional<QList<int>> pages = DragForms::pageNumbersOf(&data, m_documentId, m_comic->pageCount());
    if (!pages || pages->isEmpty())
        return false;
    // Only the first page number is used.
    const int from = pages->front();
    // The drop slot is held to an existing index: a drop after the last of five pages (index 5)
    // moves the page to 4.
    const int to = std::clamp(index, 0, m_comic->pageCount() - 1);
    if (from == to)
        return true;
    m_undo->beginGroup();
    // The move is one undo step.
    m_comic->movePage(from, to);
    m_undo->endGroup();
    // The moved page is shown; the pages between change their numbers.
    showPage(to);
    refreshVisibleStale();
    return true;
}

// --- Element, text and style commands -----------------------------------------------

void CPaneloraView::arrange(int id)
{
    CSPage* page = currentPageObject();
    CSElement* container = m_pageView->container();
    const std::vector<CSElement*> selection = m_pageView->selectedElements();
    if (!page || !container || selection.empty())
        return;
    ElementCommands::Order order;
    ElementCommands::Alignment alignment;
    // A command number is tried as an order, then as an alignment, then as clip, unclip, lock or
    // unlock.
    if (ElementCommands::orderForCommand(id, order)) {
        ElementCommands::order(*container, selection, order);
        // Made again with the same elements, in their new places.
        m_pageView->deselectAll();
        m_pageView->selectOnly(selection.front());
        for (std::size_t i = 1; i < selection.size(); ++i)
            m_pageView->addToSelection(selection[i]);
    } else if (ElementCommands::alignmentForCommand(id, alignment)) {
        ElementCommands::align(*page, selection, alignment);
        playSound(u"Align"_snd);
    } else if (id == ID_CLIP) {
        ElementCommands::clip(selection);
        playSound(u"r clipping"_snd);
    } else if (id == ID_UNCLIP) {
        // The elements unclip returns are removed from the selection.
        for (CSElement* element : ElementCommands::unclip(*page, *container, selection))
            m_pageView->removeFromSelection(element);
        playSound(u"r unclipping"_snd);
    } else if (id == ID_LOCK || id == ID_UNLOCK) {
        ElementCommands::setLocked(selection, id == ID_LOCK);
        playSound(id == ID_LOCK ? u"Lock"_snd : u"Unlock"_snd);
    }
}

void CPaneloraView::pageText(int id)
{
    CSPage* page = currentPageObject();
    CElementEditor* editor = m_pageView->editor();
    // Page-wide text changes wait while a text editor is active.
    if (!page || (editor && editor->isTextEditor()))
        return;
    // Any id other than bigger or smaller clears.
    TextCommands::changePageText(*page, id == ID_PAGE_TEXT_BIGGER    ? TextCommands::PageTextChange::Bigger
                                        : id == ID_PAGE_TEXT_SMALLER ? TextCommands::PageTextChange::Smaller
                                                                     : TextCommands::PageTextChange::Clear);
    m_details->refresh();
}

void CPaneloraView::textCommand(int id)
{
    // The selection is passed through TextCommands::targets, and the details panel refreshes only
    // when apply reports true.
    const std::vector<CSElement*> targets = TextCommands::targets(m_pageView->selectedElements());
    if (TextCommands::apply(id, targets))
        m_details->refresh();
}

CSElement* CPaneloraView::styleTarget() const
{
    const std::vector<CSElement*> selected = m_pageView->selectedElements();
    if (selected.size() == 1)
        return selected.front();
    // Several selected elements have no single style target; with none selected, the page is the
    // target.
    return selected.empty() ? currentPageObject() : nullptr;
}

std::vector<CSElement*> CPaneloraView::styleTargets() const
{
    std::vector<CSElement*> targets = m_pageView->selectedElements();
    if (CSPage* page = currentPageObject())
        targets.push_back(page);
    return targets;
}

void CPaneloraView::copyStyle()
{
    CSElement* target = styleTarget();
    CSStylesheet* root = stylesheet();
    // A target with local attribute changes has no plain style to copy.
    if (!target || !root || target->hasLocalAttributes())
        return;
    std::optional<CopiedStyle> copied = StyleClipboard::copyStyleOf(*root, *target);
    if (!copied)
        return;
    // The document identity and the window title travel with the style, so a paste can tell where
    // it came from.
    copied->documentId = m_documentId.toString(QUuid::WithoutBraces);
    copied->displayName = window()->windowTitle();
    auto* data = new QMimeData;
    StyleClipboard::writeTo(*data, *copied);
    // QClipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(data);
}

void CPaneloraView::pasteStyle()
{
    CSStylesheet* root = stylesheet();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!root || !data || !currentPageObject())
        return;
    const std::optional<CopiedStyle> copied = StyleClipboard::readFrom(*data);
    if (!copied)
        return;
    // Called by pasteStyle when it needs a choice; the dialog checks each candidate name against
    // the existing styles of the copied kind.
    const StyleCommands::AskPasteChoice ask = [this, root, kind = copied->kind](const QString& name,
                                                                                const QString& proposal) {
        CPasteStyleDialog dialog(
            name, proposal, [root, kind](const QString& candidate) { return root->styleExists(kind, candidate); },
            window());
        const int result = dialog.exec();
        return StyleCommands::PasteChoice{result, dialog.chosenName()};
    };
    const StyleCommands::PasteOutcome outcome = StyleCommands::pasteStyle(
        *root, *copied, m_documentId.toString(QUuid::WithoutBraces), styleTargets(), ask);
    // Refused or Cancelled changes nothing. An added style refreshes the previews of its whole
    // kind, and any other outcome refreshes the one named style.
    switch (outcome.result) {
    case StyleCommands::PasteResult::Refused:
    case StyleCommands::PasteResult::Cancelled:
        return;
    case StyleCommands::PasteResult::Added:
    case StyleCommands::PasteResult::AddedAndApplied:
        m_previews.stylesChanged(copied->kind);
        break;
    default:
        m_previews.styleChanged(copied->kind, outcome.name);
        break;
    }
    m_details->refresh();
    m_pageView->viewport()->update();
}

void CPaneloraView::deleteStyle()
{
    CSElement* target = styleTarget();
    CSStylesheet* root = stylesheet();
    if (!target || !root)
        return;
    // Read before the deletion, which may change the target's style.
    const QString kind = target->stylePrefix();
    if (StyleCommands::deleteStyle(*root, *target)) {
        m_previews.stylesChanged(kind);
        m_details->refresh();
    }
}

// --- The clipboard ----------------------------------------------------------------

ClipboardDocument CPaneloraView::clipboardDocument() const
{
    ClipboardDocument document;
    document.comic = m_comic;
    // Without a package the working folder is empty.
    document.workingFolder = m_document ? m_document->workingFolder() : QString();
    document.identity = m_documentId;
    document.displayName = window()->windowTitle();
    document.undoManager = m_undo;
    return document;
}

bool CPaneloraView::copy()
{
    const std::vector<CSElement*> selection = m_pageView->selectedElements();
    if (!m_comic || selection.empty())
        return false;
    // The copy is made at this widget's device pixel ratio.
    CopyResult result = ComicClipboard::copy(selection, clipboardDocument(), devicePixelRatioF());
    if (!result.ok()) {
        if (!result.message.isEmpty())
            m_prompts.reportError(result.message);
        return false;
    }
    // Ownership of the mime data passes to the clipboard.
    QGuiApplication::clipboard()->setMimeData(result.mime.release());
    return true;
}

void CPaneloraView::cut()
{
    if (!m_undo)
        return;
    // The copy and the delete share one undo group, so one undo brings the elements back.
    m_undo->beginGroup();
    // Deleted only when the copy was made.
    if (copy())
        deleteSelection();
    m_undo->endGroup();
    m_pageView->viewport()->update();
}

void CPaneloraView::paste()
{
    CSPage* page = currentPageObject();
    if (!page)
        return;
    // The wait cursor covers only the paste itself and is restored before any beep or message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    PasteTarget target;
    target.page = page;
    target.selection = m_pageView->selectedElements();
    PasteResult result;
    // With no clipboard data the result stays as default-constructed.
    if (data)
        result = ComicClipboard::paste(*data, target, clipboardDocument());
    QApplication::restoreOverrideCursor();

    // Nothing beeps, and Refused reports its message; elements and pictures continue.
    switch (result.outcome) {
    case PasteResult::Outcome::Nothing:
        QApplication::beep();
        return;
    case PasteResult::Outcome::Refused:
        if (!result.message.isEmpty())
            m_prompts.reportError(result.message);
        return;
    case PasteResult::Outcome::Elements:
    case PasteResult::Outcome::Picture:
        break;
    }
    if (result.picture)
        registerPicture(result.picture);
    // Elements pasted into a panel are selected inside it. Otherwise the first replaces the
    // selection and the others join it.
    if (result.panel && !result.selection.empty()) {
        m_pageView->selectInContainer(result.selection.front(), result.panel);
    } else if (!result.selection.empty()) {
        m_pageView->selectOnly(result.selection.front());
        for (std::size_t i = 1; i < result.selection.size(); ++i)
            m_pageView->addToSelection(result.selection[i]);
    }
    // The paste result can ask for the copied style to be pasted too.
    if (result.runPasteStyle)
        pasteStyle();
    if (result.sound)
        playSound(*result.sound);
    m_pageView->viewport()->update();
    // A message can come with a successful paste as well.
    if (!result.message.isEmpty())
        m_prompts.reportError(result.message);
}

// --- Prompts ----------------------------------------------------------------------

void CPaneloraView::setPrompts(Prompts prompts)
{
    // Each missing prompt falls back to its default on its own, so a partial set is accepted.
    const Prompts defaults = defaultPrompts();
    m_prompts.ask = prompts.ask ? std::move(prompts.ask) : defaults.ask;
    m_prompts.reportError = prompts.reportError ? std::move(prompts.reportError) : defaults.reportError;
    m_prompts.chooseFile = prompts.chooseFile ? std::move(prompts.chooseFile) : defaults.chooseFile;
}

CPaneloraView::Prompts CPaneloraView::defaultPrompts()
{
    Prompts prompts;
    // The question defaults to No.
    prompts.ask = [this](const QString& text) {
        return QMessageBox::question(window(), QGuiApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    prompts.reportError = [this](const QString& text) {
        QMessageBox::critical(window(), QGuiApplication::applicationDisplayName(), text);
    };
    prompts.chooseFile = [this](bool save, const QString& filter, const QString& folder, const QString& name) {
        // Saving proposes the given name inside the folder; opening starts in the folder.
        if (save)
            return QFileDialog::getSaveFileName(window(), QString(), QDir(folder).filePath(name), filter);
        return QFileDialog::getOpenFileName(window(), QString(), folder, filter);
    };
    return prompts;
}
