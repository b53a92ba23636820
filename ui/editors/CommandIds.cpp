#include "CommandIds.h"

const char* commandName(int id)
{
    switch (id) {
    case ID_TEXT_BOLD: return "ID_TEXT_BOLD";
    case ID_TEXT_ITALIC: return "ID_TEXT_ITALIC";
    case ID_TEXT_UNDERLINE: return "ID_TEXT_UNDERLINE";
    case ID_TEXT_BIGGER: return "ID_TEXT_BIGGER";
    case ID_TEXT_SMALLER: return "ID_TEXT_SMALLER";
    case ID_FONT_PANEL: return "ID_FONT_PANEL";
    case ID_TEXT_ALIGN_CENTER: return "ID_TEXT_ALIGN_CENTER";
    case ID_TEXT_ALIGN_LEFT: return "ID_TEXT_ALIGN_LEFT";
    case ID_TEXT_ALIGN_RIGHT: return "ID_TEXT_ALIGN_RIGHT";
    case ID_FONT_COLOR: return "ID_FONT_COLOR";
    case ID_TEXT_STRIKEOUT: return "ID_TEXT_STRIKEOUT";
    case ID_TEXT_SUPERSCRIPT: return "ID_TEXT_SUPERSCRIPT";
    case ID_TEXT_SUBSCRIPT: return "ID_TEXT_SUBSCRIPT";
    case ID_TEXT_BASELINE: return "ID_TEXT_BASELINE";
    case ID_EDIT_CLEAR: return "ID_EDIT_CLEAR";
    case ID_EDIT_COPY: return "ID_EDIT_COPY";
    case ID_EDIT_CUT: return "ID_EDIT_CUT";
    case ID_EDIT_PASTE: return "ID_EDIT_PASTE";
    case ID_EDIT_SELECT_ALL: return "ID_EDIT_SELECT_ALL";
    case ID_EDIT_UNDO: return "ID_EDIT_UNDO";
    case ID_EDIT_REDO: return "ID_EDIT_REDO";
    }
    return "";
}
