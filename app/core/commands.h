// The tables of commands: the document commands (id, menu text, enable rule,
// handler) and beside them the application commands, which need no document
// and some of which the window runs itself. The menus, the toolbars and the
// tests all ask these tables.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/core/command_id.h"
#include "app/core/document.h"
#include "app/core/enable_rules.h"
#include "app/core/workspace.h"

namespace app {

struct DocumentCommand {
    CommandId id;
    const char* menuText;
    bool (*enabled)(const Document&);
    void (*run)(Workspace&, Document&);
    // Extra rule on the playback state, for the player commands; may be null.
    bool (*playbackRule)(const Playback&) = nullptr;
    // When the item is shown checked; null: not a check item.
    bool (*playbackChecked)(const Playback&) = nullptr;
};

std::span<const DocumentCommand> documentCommands();
const DocumentCommand* findDocumentCommand(CommandId id);
bool commandEnabled(const DocumentCommand& command, const Workspace& workspace,
                    const Document& document);
// Runs the command when it is enabled; false when it is unknown or disabled.
bool runDocumentCommand(Workspace& workspace, Document& document, CommandId id);

struct ApplicationCommand {
    CommandId id;
    const char* menuText;  // null: it has no menu item of its own
    bool (*enabled)(const CommandContext&);
    bool (*checked)(const CommandContext&) = nullptr;  // null: not a check item
    // Null: the window runs it, with widgets or dialogs of its own.
    void (*run)(Workspace&) = nullptr;
    // Where the menu without a document spells it otherwise.
    const char* menuTextWithoutDocument = nullptr;
};

std::span<const ApplicationCommand> applicationCommands();
const ApplicationCommand* findApplicationCommand(CommandId id);

// Any command as the menus and the toolbars show it: the active document's
// rule while there is one, else the application's.
struct CommandState {
    bool enabled = false;
    bool checked = false;
};
CommandState commandState(CommandId id, const CommandContext& context);
bool isCheckItem(CommandId id);
// Runs a command the core handles, for the active document (null without
// one); false when it is the window's to run, unknown or disabled.
bool runCommand(Workspace& workspace, Document* document, CommandId id);

// The command's menu text, accelerator after a tab; "" for none.
const char* menuText(CommandId id, bool withDocument = true);
// What an unused entry of the recent-file list shows.
constexpr const char* kRecentFileText = "Recent File";

// "&Verbose trackinfo": flips the setting; checked while it is set.
void toggleVerbose(Workspace& workspace);
// "&Piano roll": shows or hides the piano roll of every window; checked while shown.
void togglePianoRoll(Workspace& workspace);
// "MIDI Output ...": the device list with the current device selected when
// it is one of them; OK takes the selected position, Cancel keeps the device.
void selectOutputDevice(Workspace& workspace, const std::vector<std::string>& deviceNames);

}  // namespace app
