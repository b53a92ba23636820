/*
 * Maps each command number to the string-table key of its menu text by spelling out the
 * enumerator's own name. A number that is no command falls through to an empty key, so callers can
 * test the result for emptiness instead of checking the number against the enumeration themselves.
 */
#include "CommandIds.h"

StringKey commandName(int id)
{
    switch (id) {
    case ID_TEXT_BOLD: return u"ID_TEXT_BOLD"_key;
    case ID_TEXT_ITALIC: return u"ID_TEXT_ITALIC"_key;
    case ID_TEXT_UNDERLINE: return u"ID_TEXT_UNDERLINE"_key;
    case ID_TEXT_BIGGER: return u"ID_TEXT_BIGGER"_key;
    case ID_TEXT_SMALLER: return u"ID_TEXT_SMALLER"_key;
    case ID_FONT_PANEL: return u"ID_FONT_PANEL"_key;
    case ID_TEXT_ALIGN_CENTER: return u"ID_TEXT_ALIGN_CENTER"_key;
    case ID_TEXT_ALIGN_LEFT: return u"ID_TEXT_ALIGN_LEFT"_key;
    case ID_TEXT_ALIGN_RIGHT: return u"ID_TEXT_ALIGN_RIGHT"_key;
    case ID_FONT_COLOR: return u"ID_FONT_COLOR"_key;
    case ID_TEXT_STRIKEOUT: return u"ID_TEXT_STRIKEOUT"_key;
    case ID_TEXT_SUPERSCRIPT: return u"ID_TEXT_SUPERSCRIPT"_key;
    case ID_TEXT_SUBSCRIPT: return u"ID_TEXT_SUBSCRIPT"_key;
    case ID_TEXT_BASELINE: return u"ID_TEXT_BASELINE"_key;
    case ID_EDIT_CLEAR: return u"ID_EDIT_CLEAR"_key;
    case ID_EDIT_COPY: return u"ID_EDIT_COPY"_key;
    case ID_EDIT_CUT: return u"ID_EDIT_CUT"_key;
    case ID_EDIT_PASTE: return u"ID_EDIT_PASTE"_key;
    case ID_EDIT_SELECT_ALL: return u"ID_EDIT_SELECT_ALL"_key;
    case ID_EDIT_UNDO: return u"ID_EDIT_UNDO"_key;
    case ID_EDIT_REDO: return u"ID_EDIT_REDO"_key;
    }
    // Reached by any number outside the switch, for example 32889, which lies between two command
    // values.
    return {};
}
