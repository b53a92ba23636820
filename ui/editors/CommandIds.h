#pragma once

#include "ResourceNames.h"

// The identifiers of the program's commands. Menus, the toolbar, key
// bindings and the windows that carry commands out all use these numbers;
// stored toolbar layouts keep them, so a value never changes.
enum CommandId : int {
    ID_TEXT_BOLD = 32883,
    ID_TEXT_ITALIC = 32884,
    ID_TEXT_UNDERLINE = 32885,
    ID_TEXT_BIGGER = 32886,
    ID_TEXT_SMALLER = 32887,
    ID_FONT_PANEL = 32888,
    ID_TEXT_ALIGN_CENTER = 32890,
    ID_TEXT_ALIGN_LEFT = 32892,
    ID_TEXT_ALIGN_RIGHT = 32893,
    ID_FONT_COLOR = 32972,
    ID_TEXT_STRIKEOUT = 32977,
    ID_TEXT_SUPERSCRIPT = 32980,
    ID_TEXT_SUBSCRIPT = 32981,
    ID_TEXT_BASELINE = 32982,

    ID_EDIT_CLEAR = 57632,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
};

// The key of a command's menu text in the string table: its name ("ID_TEXT_BOLD").
// Empty for a number that is no command.
StringKey commandName(int id);
