// The menus, toolbars, accelerators and help texts of the window program, as
// data: the main frame builds its menus and toolbars from these tables.
#pragma once

#include <vector>

namespace ui {

// Command ids the window program handles itself, besides the document commands.
enum CommandId : int {
    kNew = 57600,
    kOpen = 57601,
    kClose = 57602,
    kSave = 57603,
    kSaveAs = 57604,
    kRecentFile = 57616,  // the first of 10
    kCopy = 57634,
    kNewWindow = 57648,
    kArrangeIcons = 57649,
    kCascade = 57650,
    kTile = 57651,
    kAbout = 57664,
    kExit = 57665,
    kToggleToolbar = 59392,
    kToggleStatusBar = 59393,
    kMedley = 32784,
    kVerbose = 32794,
    kModeGmReset = 32809,
    kModeNone = 32810,
    kModeGmOnly = 32811,
    kBatch = 32813,
    kMidiOutput = 32818,
    kTempoCalculator = 32853,
};

constexpr int kRecentFileCount = 10;
constexpr int kSeparator = 0;

struct MenuItem {
    int id;                         // kSeparator for a separator, -1 for a submenu
    const char* text;               // null for a separator
    std::vector<MenuItem> submenu;  // for a submenu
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
    std::vector<int> buttons;  // kSeparator between groups
};
const std::vector<ToolbarLayout>& toolbars();

// The status-bar help of a command and its tool tip; null when it has none.
const char* statusHelp(int id);
const char* toolTip(int id);

}  // namespace ui
