/*
 * Constant tables of command ids, one per menu. menuBar, submenu and pagePaneMenu return spans
 * over this static storage, so the spans stay valid for the program's life. A reader walks a
 * menu's items and treats 0 as a separator. Each negative marker is a place where submenu supplies
 * a nested table.
 */
#include "MenuLayout.h"

#include "editors/CommandIds.h"

namespace MenuLayout {
namespace {

// kExportMenu stands in the list at the point where the Export sub-menu goes; submenu maps it to
// kExport.
constexpr int kFile[] = {
    ID_OPEN_STYLESHEET, ID_SAVE_STYLESHEET, kSeparator,
    ID_SAVE_TEMPLATE, kSeparator,
    kExportMenu, kSeparator,
    ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT,
};

// The items of the sub-menu behind kExportMenu; it holds no markers of its own.
constexpr int kExport[] = {ID_EXPORT_IMAGE, ID_EXPORT_HTML, ID_EXPORT_MOVIE, ID_EXPORT_EMAIL};

constexpr int kEdit[] = {
    ID_EDIT_UNDO, ID_EDIT_REDO, kSeparator,
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, kSeparator,
    ID_EDIT_SELECT_ALL, ID_SELECT_NONE, kSeparator,
    ID_COPY_STYLE, ID_PASTE_STYLE, ID_DELETE_STYLE,
};

constexpr int kView[] = {
    ID_ZOOM_IN, ID_ZOOM_OUT, ID_ACTUAL_SIZE, ID_ZOOM_TO_FIT, kSeparator,
    ID_SHOW_GUIDES, ID_SHOW_GRID, ID_SNAP_TO_GRID, ID_GRID_SPACING, kSeparator,
    ID_SHOW_PANEL_NUMBERS, ID_NUMBER_PANELS, kSeparator,
    ID_SHOW_LIBRARIES, ID_SHOW_DETAILS, ID_OPEN_TRAY, kSeparator,
    ID_VIEW_TOOLBAR, ID_CUSTOMIZE_TOOLBAR,
};

constexpr int kPage[] = {
    ID_NEW_PAGE, ID_NEW_GRID_PAGE, ID_DUPLICATE_LAYOUT, ID_DELETE_PAGE, kSeparator,
    ID_NEXT_PAGE, ID_PREVIOUS_PAGE, kSeparator,
    ID_PAGE_FORMAT, kSeparator,
    ID_PAGE_TEXT_BIGGER, ID_PAGE_TEXT_SMALLER, ID_PAGE_TEXT_CLEAR,
};

// kAlignMenu marks the point where the Align sub-menu from kAlign goes.
constexpr int kArrange[] = {
    ID_BRING_TO_FRONT, ID_BRING_FORWARD, ID_SEND_BACKWARD, ID_SEND_TO_BACK, kSeparator,
    kAlignMenu, kSeparator,
    ID_CLIP, ID_UNCLIP, kSeparator,
    ID_LOCK, ID_UNLOCK,
};

constexpr int kAlign[] = {
    ID_ALIGN_LEFT, ID_ALIGN_CENTER, ID_ALIGN_RIGHT, kSeparator,
    ID_ALIGN_TOP, ID_ALIGN_MIDDLE, ID_ALIGN_BOTTOM,
};

constexpr int kText[] = {
    ID_TEXT_BOLD, ID_TEXT_ITALIC, ID_TEXT_UNDERLINE, ID_TEXT_STRIKEOUT, kSeparator,
    ID_TEXT_BIGGER, ID_TEXT_SMALLER, kSeparator,
    ID_TEXT_SUPERSCRIPT, ID_TEXT_SUBSCRIPT, ID_TEXT_BASELINE, kSeparator,
    ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_CENTER, ID_TEXT_ALIGN_RIGHT, kSeparator,
    ID_FONT_PANEL, ID_FONT_COLOR,
};

// It repeats four of the Page menu's items and Page Format, and adds ID_SAVE_TEMPLATE, which the
// menu bar has under File.
constexpr int kPagePane[] = {
    ID_NEW_PAGE, ID_NEW_GRID_PAGE, ID_DUPLICATE_LAYOUT, ID_DELETE_PAGE, kSeparator,
    ID_PAGE_FORMAT, ID_SAVE_TEMPLATE,
};

// The order of this array is the menu bar's order; the titles are string keys, not display text.
constexpr Menu kMenuBar[] = {
    {u"MENU_FILE"_key, kFile},
    {u"MENU_EDIT"_key, kEdit},
    {u"MENU_VIEW"_key, kView},
    {u"MENU_PAGE"_key, kPage},
    {u"MENU_ARRANGE"_key, kArrange},
    {u"MENU_TEXT"_key, kText},
};

} // namespace

std::span<const Menu> menuBar()
{
    return kMenuBar;
}

Menu submenu(int marker)
{
    switch (marker) {
    case kExportMenu: return {u"MENU_EXPORT"_key, kExport};
    case kAlignMenu: return {u"MENU_ALIGN"_key, kAlign};
    }
    // Any other value, including command ids and kSeparator, gives a default Menu whose items span
    // is empty.
    return {};
}

std::span<const int> pagePaneMenu()
{
    return kPagePane;
}

} // namespace MenuLayout
