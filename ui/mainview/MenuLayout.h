#pragma once

#include "ResourceNames.h"

#include <span>

// The main view's menus as data: each menu is a title key and its items.
// An item is a command id, a separator, or a sub-menu marker.
namespace MenuLayout {

inline constexpr int kSeparator = 0;
inline constexpr int kExportMenu = -1;
inline constexpr int kAlignMenu = -2;

struct Menu
{
    StringKey title;
    std::span<const int> items;
};

// File, Edit, View, Page, Arrange and Text in the menu bar's order.
std::span<const Menu> menuBar();
// The sub-menu a marker stands for.
Menu submenu(int marker);
// The page pane's tool menu (menu 134).
std::span<const int> pagePaneMenu();

} // namespace MenuLayout
