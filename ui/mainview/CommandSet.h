#pragma once

#include "CommandContext.h"
#include "TextFieldCommandTarget.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <span>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The main view's commands: one QAction per id with its text and shortcut,
// their states from evaluateCommand, the menus, and first refusal for the
// focused window inside the view.
class CommandSet : public QObject
{
    Q_OBJECT

public:
    // Actions are created in `actionParent`'s window, so their shortcuts
    // act while that window is active.
    explicit CommandSet(QWidget* actionParent);

    // Every command of the main view.
    static std::span<const int> commandIds();
    // The command's key bindings (empty for most).
    static QList<QKeySequence> shortcutsFor(int id);

    QAction* action(int id) const { return m_actions.value(id); }

    // Where states come from: the context of this moment, and the view whose
    // focused child gets first refusal.
    void setContextProvider(std::function<CommandContext()> provider) { m_provider = std::move(provider); }
    void setView(QWidget* view) { m_view = view; }

    // The window that gets first refusal now: the focus widget when it
    // lies inside the view and is a command target or a text field.
    CommandTarget* focusTarget();

    // One state: the focus target's when it takes the command, else the rules'.
    CommandState stateOf(int id, const CommandContext& context);
    // Applies every command's state to its action.
    void update(const CommandContext& context);
    // Updates from the provider now, or once on the next event-loop turn
    // however often it is asked for.
    void updateNow();
    void requestUpdate();

    // Runs a command: the focus target when it takes it, else, when the
    // rules enable it, its registered handler or `commandRequested`. False
    // when nothing ran.
    bool run(int id);

    // Commands another part of the program carries out (printing, export,
    // the toolbar's customisation…). A command whose work is registered
    // elsewhere stays disabled without a handler; an empty one removes it.
    using Handler = std::function<void()>;
    void setHandler(int id, Handler handler);
    bool hasHandler(int id) const { return m_handlers.contains(id); }
    // The ids with handlers, for the command context.
    QSet<int> handlerIds() const;

    void fillMenuBar(QMenuBar* bar);
    void fillPagePaneMenu(QMenu* menu);

signals:
    // A command for the view to carry out (its handler checks again).
    void commandRequested(int id);
    // After each update pass, for whatever shows the states besides the
    // actions (the toolbar's items).
    void statesUpdated();

private:
    void fillMenu(QMenu* menu, std::span<const int> items);

    QHash<int, QAction*> m_actions;
    QHash<int, Handler> m_handlers;
    std::function<CommandContext()> m_provider;
    QPointer<QWidget> m_view;
    TextFieldCommandTarget m_fieldTarget;
    bool m_updateQueued = false;
};
