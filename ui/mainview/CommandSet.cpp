/*
 * Owns one QAction per main-view command and keeps its enabled state, check mark and text in step
 * with the rules. The constructor builds the actions from kCommands. update takes each state from
 * stateOf, which lets the focused command target inside the view answer first and falls back to
 * evaluateCommand. requestUpdate folds any number of requests into one updateNow on the next
 * event-loop turn, and every filled menu updates right before it opens. run follows the same
 * order: the focus target, then the rules, then a registered handler or the commandRequested
 * signal.
 */
#include "CommandSet.h"

#include "MenuLayout.h"
#include "Resources.h"
#include "editors/CommandIds.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// Every id an action is made for; commandIds returns this array. An id here needs a rule in
// evaluateCommand, or its action stays disabled.
constexpr int kCommands[] = {
    ID_ACTUAL_SIZE, ID_ALIGN_BOTTOM, ID_ALIGN_CENTER, ID_ALIGN_LEFT, ID_ALIGN_MIDDLE, ID_ALIGN_RIGHT,
    ID_ALIGN_TOP, ID_BRING_FORWARD, ID_BRING_TO_FRONT, ID_CLIP, ID_COPY_STYLE, ID_CUSTOMIZE_TOOLBAR,
    ID_DELETE_PAGE, ID_DELETE_STYLE, ID_DUPLICATE_LAYOUT, ID_EDIT_CLEAR, ID_EDIT_COPY, ID_EDIT_CUT,
    ID_EDIT_PASTE, ID_EDIT_REDO, ID_EDIT_SELECT_ALL, ID_EDIT_UNDO, ID_EXPORT_EMAIL, ID_EXPORT_HTML,
    ID_EXPORT_IMAGE, ID_EXPORT_MOVIE, ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW,
    ID_FONT_COLOR, ID_FONT_PANEL, ID_GRID_SPACING, ID_LOCK, ID_NEW_GRID_PAGE, ID_NEW_PAGE, ID_NEXT_PAGE,
    ID_NUMBER_PANELS, ID_OPEN_STYLESHEET, ID_OPEN_TRAY, ID_PAGE_FORMAT, ID_PAGE_TEXT_BIGGER,
    ID_PAGE_TEXT_CLEAR, ID_PAGE_TEXT_SMALLER, ID_PASTE_STYLE, ID_PREVIOUS_PAGE, ID_SAVE_STYLESHEET,
    ID_SAVE_TEMPLATE, ID_SELECT_NONE, ID_SEND_BACKWARD, ID_SEND_TO_BACK, ID_SHOW_DETAILS, ID_SHOW_GRID,
    ID_SHOW_GUIDES, ID_SHOW_LIBRARIES, ID_SHOW_PANEL_NUMBERS, ID_SNAP_TO_GRID, ID_TEXT_ALIGN_CENTER,
    ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_RIGHT, ID_TEXT_BASELINE, ID_TEXT_BIGGER, ID_TEXT_BOLD, ID_TEXT_ITALIC,
    ID_TEXT_SMALLER, ID_TEXT_STRIKEOUT, ID_TEXT_SUBSCRIPT, ID_TEXT_SUPERSCRIPT, ID_TEXT_UNDERLINE, ID_UNCLIP,
    ID_UNLOCK, ID_VIEW_TOOLBAR, ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_TO_FIT,
};

} // namespace

CommandSet::CommandSet(QWidget* actionParent)
    : QObject(actionParent)
{
    for (int id : kCommands) {
        // Starts disabled; the first update pass sets the real state.
        auto* action = new QAction(localizedString(commandName(id)), actionParent);
        action->setCheckable(isCheckableCommand(id));
        action->setShortcuts(shortcutsFor(id));
        // WindowShortcut: the keys work anywhere in the window that holds actionParent, not only
        // where the focus is.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        // Menus and shortcuts both trigger through run, so both pass the same focus-target and
        // rule checks.
        connect(action, &QAction::triggered, this, [this, id] { run(id); });
        // Adding the action to the widget is what makes its shortcut live, even for an action
        // placed in no menu.
        actionParent->addAction(action);
        m_actions.insert(id, action);
    }
}

std::span<const int> CommandSet::commandIds()
{
    return kCommands;
}

QList<QKeySequence> CommandSet::shortcutsFor(int id)
{
    // Standard keys yield the platform's bindings, which may be several sequences or none.
    auto standard = [](QKeySequence::StandardKey key) { return QKeySequence::keyBindings(key); };
    auto ctrl = [](int key) { return QList<QKeySequence>{QKeySequence(Qt::CTRL | key)}; };
    auto ctrlShift = [](int key) { return QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | key)}; };

    switch (id) {
    case ID_EDIT_UNDO: return standard(QKeySequence::Undo);
    case ID_EDIT_REDO: return standard(QKeySequence::Redo);
    case ID_EDIT_CUT: return standard(QKeySequence::Cut);
    case ID_EDIT_COPY: return standard(QKeySequence::Copy);
    case ID_EDIT_PASTE: return standard(QKeySequence::Paste);
    case ID_EDIT_CLEAR: return standard(QKeySequence::Delete);
    case ID_EDIT_SELECT_ALL: return standard(QKeySequence::SelectAll);
    case ID_SELECT_NONE: return standard(QKeySequence::Deselect);
    case ID_ZOOM_IN: return standard(QKeySequence::ZoomIn);
    case ID_ZOOM_OUT: return standard(QKeySequence::ZoomOut);
    case ID_FILE_PRINT: return standard(QKeySequence::Print);
    case ID_TEXT_BOLD: return ctrl(Qt::Key_B);
    case ID_TEXT_ITALIC: return ctrl(Qt::Key_I);
    case ID_TEXT_UNDERLINE: return ctrl(Qt::Key_U);
    case ID_BRING_FORWARD: return ctrl(Qt::Key_BracketRight);
    case ID_SEND_BACKWARD: return ctrl(Qt::Key_BracketLeft);
    case ID_BRING_TO_FRONT: return ctrlShift(Qt::Key_BracketRight);
    case ID_SEND_TO_BACK: return ctrlShift(Qt::Key_BracketLeft);
    case ID_ZOOM_TO_FIT: return ctrl(Qt::Key_0);
    case ID_ACTUAL_SIZE: return ctrl(Qt::Key_1);
    case ID_NEXT_PAGE: return ctrl(Qt::Key_PageDown);
    case ID_PREVIOUS_PAGE: return ctrl(Qt::Key_PageUp);
    }
    return {};
}

CommandTarget* CommandSet::focusTarget()
{
    QWidget* focus = QApplication::focusWidget();
    // Focus outside the view (another pane, a dialog) gets no first refusal, and the rules decide
    // alone.
    if (!focus || !m_view || (focus != m_view && !m_view->isAncestorOf(focus)))
        return nullptr;
    // Walks from the focus widget up toward the view, so the innermost target wins; the view
    // itself is never asked.
    for (QWidget* widget = focus; widget && widget != m_view; widget = widget->parentWidget()) {
        if (auto* target = dynamic_cast<CommandTarget*>(widget))
            return target;
        if (TextFieldCommandTarget::isTextField(widget)) {
            // One shared member adapter is pointed at the field found, so the returned pointer
            // stays valid but follows the most recent field.
            m_fieldTarget.setField(widget);
            return &m_fieldTarget;
        }
    }
    return nullptr;
}

CommandState CommandSet::stateOf(int id, const CommandContext& context)
{
    if (CommandTarget* target = focusTarget()) {
        const CommandTarget::State state = target->commandState(id);
        // A target that does not take the id leaves it to the rules; a taken id shows the target's
        // state with the command's default text.
        if (state.handled)
            return {state.enabled, state.checked, {}};
    }
    return evaluateCommand(id, context);
}

void CommandSet::update(const CommandContext& context)
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const CommandState state = stateOf(it.key(), context);
        QAction* action = it.value();
        action->setEnabled(state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
        // The rules' key replaces the name only when set (the toolbar toggle); setText is skipped
        // when the text is unchanged, so the action emits no needless change.
        const QString text = localizedString(state.textKey.isEmpty() ? commandName(it.key()) : state.textKey);
        if (action->text() != text)
            action->setText(text);
    }
    emit statesUpdated();
}

void CommandSet::updateNow()
{
    // Cleared first, so a pending timer finds the work done and skips it, and the next request can
    // queue again.
    m_updateQueued = false;
    if (m_provider)
        update(m_provider());
}

void CommandSet::requestUpdate()
{
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    // The timer has this object as context, so it is dropped if the set is destroyed first; the
    // flag is checked again because updateNow may already have run, for example when a menu
    // opened.
    QTimer::singleShot(0, this, [this] {
        if (m_updateQueued)
            updateNow();
    });
}

bool CommandSet::run(int id)
{
    if (CommandTarget* target = focusTarget()) {
        const CommandTarget::State state = target->commandState(id);
        // A command the focused window takes is its alone, even when it
        // cannot act now: the page must not get a Delete meant for a field.
        if (state.handled)
            return state.enabled && target->runCommand(id);
    }
    // Without a provider the rules see a default context, in which only New Page is enabled.
    const CommandContext context = m_provider ? m_provider() : CommandContext{};
    // The rules are checked again here, since an action's enabled state may be stale until the
    // next update pass.
    if (!evaluateCommand(id, context).enabled)
        return false;
    if (const auto handler = m_handlers.constFind(id); handler != m_handlers.constEnd()) {
        // A copy: the handler may replace itself while it runs.
        const Handler run = handler.value();
        run();
    } else {
        // With no handler, the view carries out the command through the signal.
        emit commandRequested(id);
    }
    return true;
}

void CommandSet::setHandler(int id, Handler handler)
{
    // An empty function removes the entry instead of storing a handler that could not be called.
    if (handler)
        m_handlers.insert(id, std::move(handler));
    else
        m_handlers.remove(id);
    // Handler-gated commands change their enabled state with this, and queuing lets several
    // registrations share one update.
    requestUpdate();
}

QSet<int> CommandSet::handlerIds() const
{
    QSet<int> ids;
    for (auto it = m_handlers.constBegin(); it != m_handlers.constEnd(); ++it)
        ids.insert(it.key());
    return ids;
}

void CommandSet::fillMenu(QMenu* menu, std::span<const int> items)
{
    for (int item : items) {
        // Tested before the negative check, since the other negative items are submenu ids.
        if (item == MenuLayout::kSeparator) {
            menu->addSeparator();
        } else if (item < 0) {
            const MenuLayout::Menu sub = MenuLayout::submenu(item);
            // Recursive: a submenu's items may hold further submenus.
            fillMenu(menu->addMenu(localizedString(sub.title)), sub.items);
        } else if (QAction* action = m_actions.value(item)) {
            menu->addAction(action);
        }
    }
    // Each menu, including each submenu through the recursion, updates all states from the
    // provider just before it opens, without waiting for the timer.
    connect(menu, &QMenu::aboutToShow, this, &CommandSet::updateNow);
}

void CommandSet::fillMenuBar(QMenuBar* bar)
{
    for (const MenuLayout::Menu& layout : MenuLayout::menuBar())
        fillMenu(bar->addMenu(localizedString(layout.title)), layout.items);
}

void CommandSet::fillPagePaneMenu(QMenu* menu)
{
    fillMenu(menu, MenuLayout::pagePaneMenu());
}
