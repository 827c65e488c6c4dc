// Where the commands sit: the menus and the toolbars of the window program,
// as data. The texts of the commands come from the core's tables.
#pragma once

#include <vector>

#include "app/core/command_id.h"

namespace ui {

struct MenuItem {
    enum class Kind { Command, Separator, Submenu, RecentFiles };
    Kind kind;
    app::CommandId command{};       // of a command
    const char* title = nullptr;    // of a submenu
    std::vector<MenuItem> submenu;  // of a submenu
};

struct MenuBar {
    const char* title;
    std::vector<MenuItem> items;
};

// Menu 128 (no document open) and menu 129 (a document is active).
const std::vector<MenuBar>& menuWithoutDocument();
const std::vector<MenuBar>& menuWithDocument();

struct ToolbarLayout {
    const char* name;  // "Toolbar", "ConvertToolbar", "ModifyToolbar"
    int resource;
    std::vector<std::vector<app::CommandId>> groups;  // a separator between groups
};
const std::vector<ToolbarLayout>& toolbars();

}  // namespace ui
