/*
 * Tests the main view's command layer. evaluateCommand maps a CommandContext snapshot to an
 * enabled state, a checked state and a text key, and it is checked against a table of situations.
 * The static CommandSet shortcuts and MenuLayout menus are checked for clashes and coverage. A
 * live CommandSet is then driven in a small widget tree. There, the focused widget inside the set
 * view is asked first, whether it is a QLineEdit or a CommandTarget. Commands it declines fall to
 * the rules and, when enabled, are either emitted through commandRequested or run by a registered
 * handler.
 */
#include "editors/CommandIds.h"
#include "mainview/CommandContext.h"
#include "mainview/CommandSet.h"
#include "mainview/MenuLayout.h"
#include "Resources.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The interface texts of the test's resource root, read once.
class InterfaceTexts : public ::testing::Environment
{
public:
    // Runs initializeResources once before any test in the binary, ahead of the localizedString
    // comparisons below.
    void SetUp() override { initializeResources(); }
};
// Registering in a namespace-scope initializer hands the environment to gtest before the tests
// run, without a custom main; gtest then owns it.
const auto* const kInterfaceTexts = ::testing::AddGlobalTestEnvironment(new InterfaceTexts);

using Kind = CommandContext::ElementKind;

// One page with defaults everywhere else: the baseline of most rows, since an empty comic turns
// nearly everything off.
CommandContext onePage()
{
    CommandContext c;
    c.pageCount = 1;
    return c;
}

// A kind is kept only for a single selection; any other count leaves Kind::None.
CommandContext selected(Kind kind, int count = 1)
{
    CommandContext c = onePage();
    c.selectedCount = count;
    c.selectedKind = count == 1 ? kind : Kind::None;
    return c;
}

// A single element whose own text is non-empty, which is what the text commands require.
CommandContext withText(Kind kind)
{
    CommandContext c = selected(kind);
    c.targetHasText = true;
    return c;
}

struct Row
{
    const char* what;
    // A factory rather than a value, so each row builds a fresh context inside the loop.
    std::function<CommandContext()> context;
    int id;
    bool enabled;
    // Defaults to unchecked, so rows spell it out only for toggles.
    bool checked = false;
};

// The rules as a table: each row a situation and one command's expected state.
const Row kRows[] = {
    // An empty comic: only New page, and Undo/Redo as the undo manager says.
    {"empty comic, new page", [] { return CommandContext{}; }, ID_NEW_PAGE, true},
    {"empty comic, paste", [] { return CommandContext{}; }, ID_EDIT_PASTE, false},
    {"empty comic, zoom", [] { return CommandContext{}; }, ID_ZOOM_IN, false},
    {"empty comic, delete page", [] { return CommandContext{}; }, ID_DELETE_PAGE, false},
    {"empty comic still undoes the deleted last page",
     [] { CommandContext c; c.canUndo = true; return c; }, ID_EDIT_UNDO, true},
    {"empty comic still redoes", [] { CommandContext c; c.canRedo = true; return c; }, ID_EDIT_REDO, true},
    {"nothing to undo", [] { return onePage(); }, ID_EDIT_UNDO, false},
    {"nothing to redo", [] { CommandContext c = onePage(); c.canUndo = true; return c; }, ID_EDIT_REDO, false},

    // No selection.
    {"no selection, copy", [] { return onePage(); }, ID_EDIT_COPY, false},
    {"no selection, cut", [] { return onePage(); }, ID_EDIT_CUT, false},
    {"no selection, align", [] { return onePage(); }, ID_ALIGN_LEFT, false},
    {"no selection, lock", [] { return onePage(); }, ID_LOCK, false},
    {"no selection, delete", [] { return onePage(); }, ID_EDIT_CLEAR, true},
    {"no selection, select all", [] { return onePage(); }, ID_EDIT_SELECT_ALL, true},
    {"no selection, bold", [] { return onePage(); }, ID_TEXT_BOLD, false},
    {"no selection, copy style of the page", [] { return onePage(); }, ID_COPY_STYLE, true},
    {"no selection, font colour of the page", [] { CommandContext c = onePage(); c.handlers = {ID_FONT_COLOR}; return c; }, ID_FONT_COLOR, true},

    // Single kinds.
    {"panel, copy", [] { return selected(Kind::Panel); }, ID_EDIT_COPY, true},
    {"panel, send to back", [] { return selected(Kind::Panel); }, ID_SEND_TO_BACK, true},
    {"panel, font panel", [] { CommandContext c = selected(Kind::Panel); c.handlers = {ID_FONT_PANEL}; return c; }, ID_FONT_PANEL, false},
    {"panel, font colour", [] { CommandContext c = selected(Kind::Panel); c.handlers = {ID_FONT_COLOR}; return c; }, ID_FONT_COLOR, false},
    {"caption, font panel", [] { CommandContext c = selected(Kind::Caption); c.handlers = {ID_FONT_PANEL}; return c; }, ID_FONT_PANEL, true},
    {"balloon, font panel", [] { CommandContext c = selected(Kind::Balloon); c.handlers = {ID_FONT_PANEL}; return c; }, ID_FONT_PANEL, true},
    {"lettering, font panel", [] { CommandContext c = selected(Kind::Lettering); c.handlers = {ID_FONT_PANEL}; return c; }, ID_FONT_PANEL, false},
    {"lettering, font colour", [] { CommandContext c = selected(Kind::Lettering); c.handlers = {ID_FONT_COLOR}; return c; }, ID_FONT_COLOR, true},
    {"picture, font colour", [] { CommandContext c = selected(Kind::Picture); c.handlers = {ID_FONT_COLOR}; return c; }, ID_FONT_COLOR, false},

    // The text rule: one element whose own text is not empty.
    {"caption with text, bold", [] { return withText(Kind::Caption); }, ID_TEXT_BOLD, true},
    {"caption without text, bold", [] { return selected(Kind::Caption); }, ID_TEXT_BOLD, false},
    {"caption with bold text is checked",
     [] { CommandContext c = withText(Kind::Caption); c.textBold = true; return c; }, ID_TEXT_BOLD, true, true},
    {"sub-balloon with text, italic", [] { return withText(Kind::Bubble); }, ID_TEXT_ITALIC, true},
    {"sub-balloon, baseline checked when neither is set", [] { return withText(Kind::Bubble); }, ID_TEXT_BASELINE, true, true},
    {"sub-balloon, superscript clears baseline's check",
     [] { CommandContext c = withText(Kind::Bubble); c.textSuperscript = true; return c; }, ID_TEXT_BASELINE, true, false},
    {"centred text checks align center",
     [] { CommandContext c = withText(Kind::Caption); c.textAlignment = CommandContext::TextAlignment::Center; return c; },
     ID_TEXT_ALIGN_CENTER, true, true},
    {"centred text does not check align left",
     [] { CommandContext c = withText(Kind::Caption); c.textAlignment = CommandContext::TextAlignment::Center; return c; },
     ID_TEXT_ALIGN_LEFT, true, false},
    {"text bigger follows the text rule", [] { return withText(Kind::Caption); }, ID_TEXT_BIGGER, true},

    // Two elements.
    {"two elements, copy", [] { return selected(Kind::None, 2); }, ID_EDIT_COPY, true},
    {"two elements, bring forward", [] { return selected(Kind::None, 2); }, ID_BRING_FORWARD, true},
    {"two elements, bold", [] { CommandContext c = selected(Kind::None, 2); c.targetHasText = true; return c; }, ID_TEXT_BOLD, false},
    {"two elements, copy style", [] { return selected(Kind::None, 2); }, ID_COPY_STYLE, false},
    {"two elements, font panel", [] { CommandContext c = selected(Kind::None, 2); c.handlers = {ID_FONT_PANEL}; return c; }, ID_FONT_PANEL, false},

    // An active text editor stops the page-wide text commands.
    {"editor active, page text bigger", [] { CommandContext c = onePage(); c.textEditorActive = true; return c; }, ID_PAGE_TEXT_BIGGER, false},
    {"editor active, page text clear", [] { CommandContext c = onePage(); c.textEditorActive = true; return c; }, ID_PAGE_TEXT_CLEAR, false},
    {"no editor, page text smaller", [] { return onePage(); }, ID_PAGE_TEXT_SMALLER, true},

    // Styles.
    {"local changes, copy style",
     [] { CommandContext c = selected(Kind::Caption); c.styleTargetHasLocalChanges = true; return c; }, ID_COPY_STYLE, false},
    {"named style, delete style",
     [] { CommandContext c = selected(Kind::Caption); c.styleTargetStyleName = "Shout"; return c; }, ID_DELETE_STYLE, true},
    {"default style, delete style",
     [] { CommandContext c = selected(Kind::Caption); c.styleTargetStyleName = "Default"; return c; }, ID_DELETE_STYLE, false},
    {"unnamed style, delete style", [] { return selected(Kind::Caption); }, ID_DELETE_STYLE, false},
    {"named style with local changes, delete style",
     [] { CommandContext c = selected(Kind::Caption); c.styleTargetStyleName = "Shout"; c.styleTargetHasLocalChanges = true; return c; },
     ID_DELETE_STYLE, false},
    {"fitting copied style",
     [] {
         // Fits: the clipboard style's kind, Caption, is among the paste targets and the style has
         // a name, so Paste Style is on.
         CommandContext c = selected(Kind::Caption);
         c.pasteTargetKinds = {"Caption", "Page"};
         c.clipboardStyleKind = "Caption";
         c.clipboardStyleName = "Shout";
         return c;
     },
     ID_PASTE_STYLE, true},
    {"unfitting copied style",
     [] {
         // Bubble is neither Caption nor Page, so the copied style does not fit.
         CommandContext c = selected(Kind::Caption);
         c.pasteTargetKinds = {"Caption", "Page"};
         c.clipboardStyleKind = "Bubble";
         c.clipboardStyleName = "Shout";
         return c;
     },
     ID_PASTE_STYLE, false},
    {"copied style without a name",
     [] {
         // The kind fits, but no name is set, and that alone keeps Paste Style off.
         CommandContext c = onePage();
         c.pasteTargetKinds = {"Page"};
         c.clipboardStyleKind = "Page";
         return c;
     },
     ID_PASTE_STYLE, false},

    // Handlers registered by other parts.
    {"no print handler", [] { return onePage(); }, ID_FILE_PRINT, false},
    {"print handler", [] { CommandContext c = onePage(); c.handlers = {ID_FILE_PRINT}; return c; }, ID_FILE_PRINT, true},
    {"no exporter", [] { return onePage(); }, ID_EXPORT_HTML, false},
    {"exporter", [] { CommandContext c = onePage(); c.handlers = {ID_EXPORT_HTML}; return c; }, ID_EXPORT_HTML, true},
    {"mail exporter without mail",
     [] { CommandContext c = onePage(); c.handlers = {ID_EXPORT_EMAIL}; return c; }, ID_EXPORT_EMAIL, false},
    {"mail exporter with mail",
     [] { CommandContext c = onePage(); c.handlers = {ID_EXPORT_EMAIL}; c.mailAvailable = true; return c; }, ID_EXPORT_EMAIL, true},
    {"no toolbar customisation", [] { return onePage(); }, ID_CUSTOMIZE_TOOLBAR, false},

    // Settings carry their check mark.
    {"grid shown", [] { CommandContext c = onePage(); c.showGrid = true; return c; }, ID_SHOW_GRID, true, true},
    {"grid hidden", [] { return onePage(); }, ID_SHOW_GRID, true, false},
    {"snap", [] { CommandContext c = onePage(); c.snapToGrid = true; return c; }, ID_SNAP_TO_GRID, true, true},
    {"guides", [] { CommandContext c = onePage(); c.showGuides = true; return c; }, ID_SHOW_GUIDES, true, true},
    {"panel numbering", [] { CommandContext c = onePage(); c.panelNumbering = true; return c; }, ID_NUMBER_PANELS, true, true},
    {"settings need pages", [] { CommandContext c; c.showGrid = true; return c; }, ID_SHOW_GRID, false, true},

    {"not a command", [] { return onePage(); }, 12345, false},
};

TEST(EvaluateCommand, FollowsTheRulesTable)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        const CommandState state = evaluateCommand(row.id, row.context());
        EXPECT_EQ(state.enabled, row.enabled);
        // Checked is always compared, so a row that leaves it out asserts that the command is
        // unchecked.
        EXPECT_EQ(state.checked, row.checked);
    }
}

TEST(EvaluateCommand, ToolbarCommandNamesWhatItWillDo)
{
    CommandContext c = onePage();
    // The toolbar command's text names the action it will take: hide while the toolbar is shown,
    // show once toolbarHidden is set.
    EXPECT_EQ(evaluateCommand(ID_VIEW_TOOLBAR, c).textKey, u"-hide-toolbar"_key);
    c.toolbarHidden = true;
    EXPECT_EQ(evaluateCommand(ID_VIEW_TOOLBAR, c).textKey, u"-show-toolbar"_key);
    // Commands without a changing label leave textKey empty.
    EXPECT_TRUE(evaluateCommand(ID_EDIT_COPY, c).textKey.isEmpty());
}

TEST(CommandSetShortcuts, NoKeyBelongsToTwoCommands)
{
    // Maps each key sequence to the first command that claimed it.
    QHash<QKeySequence, int> owner;
    int bound = 0;
    for (int id : CommandSet::commandIds()) {
        for (const QKeySequence& key : CommandSet::shortcutsFor(id)) {
            // An empty sequence would be counted as bound without being a real key.
            ASSERT_FALSE(key.isEmpty());
            ++bound;
            auto it = owner.constFind(key);
            // gtest evaluates the streamed message only on failure, so it.value() is read only
            // when the key was already found.
            EXPECT_TRUE(it == owner.cend()) << key.toString().toStdString() << " is on " << id << " and " << it.value();
            owner.insert(key, id);
        }
    }
    // Guards against a shortcut table that returns nothing and so passes the clash check
    // trivially.
    EXPECT_GE(bound, 20);
    EXPECT_EQ(CommandSet::shortcutsFor(ID_BRING_FORWARD), QList<QKeySequence>{QKeySequence("Ctrl+]")});
    EXPECT_EQ(CommandSet::shortcutsFor(ID_ZOOM_TO_FIT), QList<QKeySequence>{QKeySequence("Ctrl+0")});
    EXPECT_EQ(CommandSet::shortcutsFor(ID_NEXT_PAGE), QList<QKeySequence>{QKeySequence("Ctrl+PgDown")});
}

TEST(CommandSetMenus, EveryCommandIsInAMenuOnce)
{
    QHash<int, int> seen;
    // Negative items name submenus, which are walked recursively; separators are skipped, and
    // every other item is counted by its id.
    std::function<void(std::span<const int>)> walk = [&](std::span<const int> items) {
        for (int item : items) {
            if (item < 0)
                walk(MenuLayout::submenu(item).items);
            else if (item != MenuLayout::kSeparator)
                ++seen[item];
        }
    };
    for (const MenuLayout::Menu& menu : MenuLayout::menuBar())
        walk(menu.items);

    for (int id : CommandSet::commandIds()) {
        SCOPED_TRACE(id);
        // The direct print command is expected in no menu, and every other command in exactly one.
        if (id == ID_FILE_PRINT_DIRECT)
            EXPECT_EQ(seen.value(id), 0);
        else
            EXPECT_EQ(seen.value(id), 1);
    }
    // The page pane's menu may hold only separators and ids that CommandSet knows.
    for (int id : MenuLayout::pagePaneMenu())
        EXPECT_TRUE(id == MenuLayout::kSeparator || CommandSet::commandIds().end()
                    != std::find(CommandSet::commandIds().begin(), CommandSet::commandIds().end(), id));
}

// A stand-in for the in-place text window: takes the text commands and copy.
class FakeEditor : public QWidget, public CommandTarget
{
public:
    using QWidget::QWidget;

    // Claims bold and copy as enabled, with bold checked; every other id is declined with notMine,
    // so the rules decide it.
    State commandState(int id) const override
    {
        if (id == ID_TEXT_BOLD || id == ID_EDIT_COPY)
            return State::of(true, id == ID_TEXT_BOLD);
        return State::notMine();
    }
    bool runCommand(int id) override
    {
        // Records each command so the test can check what reached the editor and in what order.
        ran.append(id);
        return true;
    }
    QList<int> ran;
};

class CommandSetFocus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The view holds the line edit and the editor, while outside sits next to the view; that
        // placement decides which widget gets asked first.
        auto* layout = new QVBoxLayout(&window);
        view = new QWidget(&window);
        auto* inner = new QVBoxLayout(view);
        field = new QLineEdit(view);
        editor = new FakeEditor(view);
        editor->setFocusPolicy(Qt::StrongFocus);
        inner->addWidget(field);
        inner->addWidget(editor);
        outside = new QLineEdit(&window);
        layout->addWidget(view);
        layout->addWidget(outside);

        commands = new CommandSet(&window);
        // The view is the subtree whose focused widget gets first refusal on commands.
        commands->setView(view);
        // Returns the fixture's page at call time, so a test that edits page changes what later
        // updates see.
        commands->setContextProvider([this] { return page; });
        window.show();
        window.activateWindow();
        // Focus only moves within an active window, so the focus tests wait for activation first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void focus(QWidget* widget)
    {
        // Focus changes arrive through events, hence the polling wait.
        widget->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(widget->hasFocus(), 5000);
    }

    QWidget window;
    QWidget* view = nullptr;
    QLineEdit* field = nullptr;
    FakeEditor* editor = nullptr;
    QLineEdit* outside = nullptr;
    CommandSet* commands = nullptr;
    CommandContext page = onePage();
};

TEST_F(CommandSetFocus, ALineEditTakesTheEditCommandsAndThePageStaysUntouched)
{
    field->setText("hello world");
    // Selects "hello " so that Delete has something to remove.
    field->setSelection(0, 6);
    focus(field);
    QSignalSpy toView(commands, &CommandSet::commandRequested);

    // Copy is off for the page (nothing selected) but on for the field.
    EXPECT_TRUE(commands->stateOf(ID_EDIT_COPY, page).enabled);
    // The field runs Delete itself: removing its selection leaves "world".
    EXPECT_TRUE(commands->run(ID_EDIT_CLEAR));
    EXPECT_EQ(field->text(), "world");

    // Nothing selected in the field: Delete is the field's and does nothing.
    field->deselect();
    // With nothing selected in the field, Delete is off and run returns false, even though the
    // page rules enable Delete with no selection.
    EXPECT_FALSE(commands->stateOf(ID_EDIT_CLEAR, page).enabled);
    EXPECT_FALSE(commands->run(ID_EDIT_CLEAR));
    EXPECT_EQ(field->text(), "world");

    // Undo is handled by the field and restores its own text rather than reaching the page.
    EXPECT_TRUE(commands->run(ID_EDIT_UNDO));
    EXPECT_EQ(field->text(), "hello world");
    EXPECT_TRUE(commands->run(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(field->selectedText(), "hello world");

    // Bold is not a field's: the rules decide (no text target, so off).
    EXPECT_FALSE(commands->stateOf(ID_TEXT_BOLD, page).enabled);
    EXPECT_FALSE(commands->run(ID_TEXT_BOLD));
    // Neither the field's commands nor the refused bold were emitted to the view.
    EXPECT_EQ(toView.count(), 0);

    // A page command still reaches the view.
    EXPECT_TRUE(commands->run(ID_ZOOM_IN));
    ASSERT_EQ(toView.count(), 1);
    // The signal carries the command id as its first argument.
    EXPECT_EQ(toView.at(0).at(0).toInt(), int(ID_ZOOM_IN));
}

TEST_F(CommandSetFocus, TheInPlaceEditorTakesItsCommandsFirst)
{
    focus(editor);
    QSignalSpy toView(commands, &CommandSet::commandRequested);

    // The editor's answer wins: bold is enabled and checked although the page has no text target.
    const CommandState bold = commands->stateOf(ID_TEXT_BOLD, page);
    EXPECT_TRUE(bold.enabled);
    EXPECT_TRUE(bold.checked);
    EXPECT_TRUE(commands->run(ID_TEXT_BOLD));
    EXPECT_TRUE(commands->run(ID_EDIT_COPY));
    // Both commands ran on the editor, in order, and neither reached the view.
    EXPECT_EQ(editor->ran, (QList<int>{ID_TEXT_BOLD, ID_EDIT_COPY}));
    EXPECT_EQ(toView.count(), 0);

    // Declined commands fall to the rules.
    EXPECT_TRUE(commands->run(ID_EDIT_SELECT_ALL));
    // Select All, declined by the editor and enabled by the page rules, is emitted once.
    EXPECT_EQ(toView.count(), 1);
}

TEST_F(CommandSetFocus, AFieldOutsideTheViewGetsNoFirstRefusal)
{
    outside->setText("abc");
    outside->selectAll();
    focus(outside);
    // The outside field lies beyond the view, so there is no focus target, and Copy follows the
    // page rules, under which nothing is selected.
    EXPECT_EQ(commands->focusTarget(), nullptr);
    EXPECT_FALSE(commands->stateOf(ID_EDIT_COPY, page).enabled);
}

TEST_F(CommandSetFocus, UpdateSetsActionsAndTheMenuBarShowsThem)
{
    page.showGrid = true;
    page.toolbarHidden = true;
    // Pulls the context and applies each command's state to its action at once, without waiting
    // for a deferred pass.
    commands->updateNow();
    EXPECT_TRUE(commands->action(ID_SHOW_GRID)->isChecked());
    EXPECT_FALSE(commands->action(ID_EDIT_COPY)->isEnabled());
    EXPECT_TRUE(commands->action(ID_NEW_PAGE)->isEnabled());
    // The action text follows the state's textKey, looked up through localizedString.
    EXPECT_EQ(commands->action(ID_VIEW_TOOLBAR)->text(), localizedString(u"-show-toolbar"_key));

    QMenuBar bar;
    commands->fillMenuBar(&bar);
    // Six top-level menus, the first being File and the second Edit, which holds the undo action.
    ASSERT_EQ(bar.actions().size(), 6);
    EXPECT_EQ(bar.actions().at(0)->text(), localizedString(u"MENU_FILE"_key));
    QMenu* edit = bar.actions().at(1)->menu();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->actions().contains(commands->action(ID_EDIT_UNDO)));

    // Several requests in one turn make one pass.
    int passes = 0;
    // Counts provider calls to see how many update passes actually run.
    commands->setContextProvider([&] { ++passes; return page; });
    commands->requestUpdate();
    commands->requestUpdate();
    commands->requestUpdate();
    // Waits for the deferred pass, and the following processEvents confirms that no second pass
    // comes.
    QTRY_COMPARE_WITH_TIMEOUT(passes, 1, 5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 1);
}

TEST_F(CommandSetFocus, ARegisteredHandlerRunsItsCommandAndNothingRunsWithoutOne)
{
    int printed = 0;
    int requested = 0;
    QObject::connect(commands, &CommandSet::commandRequested, [&](int) { ++requested; });
    // Feeds handlerIds into the context so that the print rule sees whether a handler is
    // registered.
    commands->setContextProvider([this] {
        CommandContext context = page;
        context.handlers = commands->handlerIds();
        return context;
    });

    // With no handler yet, print is off and run returns false.
    EXPECT_FALSE(commands->run(ID_FILE_PRINT));
    commands->setHandler(ID_FILE_PRINT, [&] { ++printed; });
    // The registered handler runs in place of a commandRequested emission.
    EXPECT_TRUE(commands->run(ID_FILE_PRINT));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(requested, 0);

    // Setting an empty function removes the handler, turning print off again.
    commands->setHandler(ID_FILE_PRINT, {});
    EXPECT_FALSE(commands->run(ID_FILE_PRINT));
    EXPECT_EQ(printed, 1);
}

} // namespace
