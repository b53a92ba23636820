/*
 * Turns a CommandContext snapshot into each main-view command's enabled state, checked state and
 * optional menu text key, with no side effects. evaluateCommand sorts commands by the rule they
 * share: undo state, a selection, pages, a registered handler, a view setting, or the attributes
 * of the text target. Small helpers build the CommandState for each group. isCheckableCommand
 * lists the ids whose actions show a check mark, and every id whose rule can report checked is in
 * that list. Any id not handled falls through to a default state: disabled, unchecked, with its
 * own text.
 */
#include "CommandContext.h"

#include "editors/CommandIds.h"

namespace {

using Kind = CommandContext::ElementKind;

// True when another part of the program registered work for this id; the context carries these ids
// as a set copied in when it is built.
bool handled(const CommandContext& c, int id)
{
    return c.handlers.contains(id);
}

// One selected element, or none (the page), without local style changes.
bool copyStyleAvailable(const CommandContext& c)
{
    // With no pages there is no target at all; two or more selected elements have no single style
    // target, so the command is off.
    return c.pageCount > 0 && c.selectedCount <= 1 && !c.styleTargetHasLocalChanges;
}

// Exactly one selected element whose text exists; with nothing selected the text commands stay off
// even though a page is there.
bool textRule(const CommandContext& c)
{
    return c.pageCount > 0 && c.selectedCount == 1 && c.targetHasText;
}

// A plain command: never checked, and the empty text key keeps the action's own menu text.
CommandState enabledIf(bool enabled)
{
    return {enabled, false, {}};
}

// Checked is forced false while disabled, so the attributes of text that is not a valid target
// never show a check mark.
CommandState textCommand(const CommandContext& c, bool checked)
{
    const bool enabled = textRule(c);
    return {enabled, enabled && checked, {}};
}

// View settings need only a page; unlike text commands, the check mark follows the stored value
// even when disabled.
CommandState setting(const CommandContext& c, bool value)
{
    const bool enabled = c.pageCount > 0;
    return {enabled, value, {}};
}

} // namespace

// Read once when each QAction is created; an action for any other id ignores the checked field of
// its state.
bool isCheckableCommand(int id)
{
    switch (id) {
    case ID_SHOW_GUIDES:
    case ID_SHOW_GRID:
    case ID_SNAP_TO_GRID:
    case ID_SHOW_PANEL_NUMBERS:
    case ID_NUMBER_PANELS:
    case ID_TEXT_BOLD:
    case ID_TEXT_ITALIC:
    case ID_TEXT_UNDERLINE:
    case ID_TEXT_STRIKEOUT:
    case ID_TEXT_SUPERSCRIPT:
    case ID_TEXT_SUBSCRIPT:
    case ID_TEXT_BASELINE:
    case ID_TEXT_ALIGN_LEFT:
    case ID_TEXT_ALIGN_CENTER:
    case ID_TEXT_ALIGN_RIGHT:
        return true;
    }
    return false;
}

CommandState evaluateCommand(int id, const CommandContext& c)
{
    const bool pages = c.pageCount > 0;
    // A selection counts only when pages exist, so a leftover selectedCount with no pages does not
    // enable the selection commands.
    const bool selection = pages && c.selectedCount > 0;

    switch (id) {
    // Undo and redo follow the undo manager alone: deleting the only page
    // must stay undoable.
    case ID_EDIT_UNDO: return enabledIf(c.canUndo);
    case ID_EDIT_REDO: return enabledIf(c.canRedo);

    // Creating a page is the way out of an empty comic, so it is never disabled.
    case ID_NEW_PAGE: return enabledIf(true);

    // Commands that act on the selected elements.
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_ALIGN_LEFT:
    case ID_ALIGN_CENTER:
    case ID_ALIGN_RIGHT:
    case ID_ALIGN_TOP:
    case ID_ALIGN_MIDDLE:
    case ID_ALIGN_BOTTOM:
    case ID_BRING_FORWARD:
    case ID_BRING_TO_FRONT:
    case ID_SEND_BACKWARD:
    case ID_SEND_TO_BACK:
    case ID_CLIP:
    case ID_UNCLIP:
    case ID_LOCK:
    case ID_UNLOCK:
        return enabledIf(selection);

    // Commands that act on the page or the view: a page existing is enough.
    case ID_EDIT_CLEAR:
    case ID_EDIT_PASTE:
    case ID_EDIT_SELECT_ALL:
    case ID_SELECT_NONE:
    case ID_NEXT_PAGE:
    case ID_PREVIOUS_PAGE:
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_ACTUAL_SIZE:
    case ID_ZOOM_TO_FIT:
    case ID_GRID_SPACING:
    case ID_SHOW_LIBRARIES:
    case ID_SHOW_DETAILS:
    case ID_NEW_GRID_PAGE:
    case ID_DUPLICATE_LAYOUT:
    case ID_DELETE_PAGE:
    case ID_SAVE_TEMPLATE:
    case ID_PAGE_FORMAT:
    case ID_OPEN_TRAY:
    case ID_OPEN_STYLESHEET:
    case ID_SAVE_STYLESHEET:
        return enabledIf(pages);

    // Work another part of the program does: without its handler the
    // command is off rather than doing nothing.
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_EXPORT_HTML:
    case ID_EXPORT_IMAGE:
    case ID_EXPORT_MOVIE:
    case ID_CUSTOMIZE_TOOLBAR:
        return enabledIf(pages && handled(c, id));
    case ID_EXPORT_EMAIL:
        // Email export also needs the mail service the context reports as available.
        return enabledIf(pages && c.mailAvailable && handled(c, id));

    case ID_VIEW_TOOLBAR:
        // Never checked; the menu text flips by key instead, so a hidden toolbar shows the
        // show-toolbar text.
        return {pages, false, c.toolbarHidden ? u"-show-toolbar"_key : u"-hide-toolbar"_key};

    case ID_SHOW_GUIDES: return setting(c, c.showGuides);
    case ID_SHOW_GRID: return setting(c, c.showGrid);
    case ID_SNAP_TO_GRID: return setting(c, c.snapToGrid);
    case ID_SHOW_PANEL_NUMBERS: return setting(c, c.showPanelNumbers);
    case ID_NUMBER_PANELS: return setting(c, c.panelNumbering);

    case ID_PAGE_TEXT_BIGGER:
    case ID_PAGE_TEXT_SMALLER:
    case ID_PAGE_TEXT_CLEAR:
        // The page-wide text size commands are off while an in-place text editor runs.
        return enabledIf(pages && !c.textEditorActive);

    case ID_TEXT_BOLD: return textCommand(c, c.textBold);
    case ID_TEXT_ITALIC: return textCommand(c, c.textItalic);
    case ID_TEXT_UNDERLINE: return textCommand(c, c.textUnderline);
    case ID_TEXT_STRIKEOUT: return textCommand(c, c.textStrikeout);
    case ID_TEXT_SUPERSCRIPT: return textCommand(c, c.textSuperscript);
    case ID_TEXT_SUBSCRIPT: return textCommand(c, c.textSubscript);
    // Checked when neither superscript nor subscript is set, so at most one of the three shows a
    // check mark at a time.
    case ID_TEXT_BASELINE: return textCommand(c, !c.textSuperscript && !c.textSubscript);
    case ID_TEXT_BIGGER:
    case ID_TEXT_SMALLER:
        // Size steps are actions, not toggles: never checked.
        return textCommand(c, false);
    case ID_TEXT_ALIGN_LEFT: return textCommand(c, c.textAlignment == CommandContext::TextAlignment::Left);
    case ID_TEXT_ALIGN_CENTER: return textCommand(c, c.textAlignment == CommandContext::TextAlignment::Center);
    case ID_TEXT_ALIGN_RIGHT: return textCommand(c, c.textAlignment == CommandContext::TextAlignment::Right);

    case ID_FONT_PANEL: {
        const Kind k = c.selectedKind;
        // Fits with nothing selected (the page) or one caption, bubble or balloon; lettering is
        // left out here, though the font colour command below accepts it.
        const bool fits = c.selectedCount == 0 || (c.selectedCount == 1 && (k == Kind::Caption || k == Kind::Bubble || k == Kind::Balloon));
        return enabledIf(pages && fits && handled(c, id));
    }
    case ID_FONT_COLOR: {
        const Kind k = c.selectedKind;
        const bool fits = c.selectedCount == 0
            || (c.selectedCount == 1 && (k == Kind::Caption || k == Kind::Bubble || k == Kind::Lettering || k == Kind::Balloon));
        return enabledIf(pages && fits && handled(c, id));
    }

    case ID_COPY_STYLE: return enabledIf(copyStyleAvailable(c));
    case ID_DELETE_STYLE:
        // A style is deletable where it could be copied and has a name, except the one named
        // Default.
        return enabledIf(copyStyleAvailable(c) && !c.styleTargetStyleName.isEmpty()
                         && c.styleTargetStyleName != QLatin1String("Default"));
    case ID_PASTE_STYLE:
        // The clipboard must hold a complete style whose kind equals, exactly, one of the style
        // prefixes of the paste targets.
        return enabledIf(pages && !c.clipboardStyleKind.isEmpty() && !c.clipboardStyleName.isEmpty()
                         && c.pasteTargetKinds.contains(c.clipboardStyleKind));
    }
    return {};
}
