// The table of document commands: id, menu text, enable rule, handler.
#pragma once

#include <span>

#include "app/core/document.h"
#include "app/core/workspace.h"

namespace app {

struct DocumentCommand {
    int id;
    const char* menuText;
    bool (*enabled)(const Document&);
    void (*run)(Workspace&, Document&);
    // Extra rule on the playback state, for the player commands; may be null.
    bool (*playbackRule)(const Playback&) = nullptr;
};

std::span<const DocumentCommand> documentCommands();
const DocumentCommand* findDocumentCommand(int id);
bool commandEnabled(const DocumentCommand& command, const Workspace& workspace,
                    const Document& document);
// Runs the command when it is enabled; false when it is unknown or disabled.
bool runDocumentCommand(Workspace& workspace, Document& document, int id);

// Application commands that need no document.
// "&Verbose trackinfo": flips the setting; checked while it is set.
void toggleVerbose(Workspace& workspace);
constexpr int kVerboseCommand = 32794;
// "&No midi mode" 32810, "&GM only" 32811, "GM &Reset" 32809.
bool setMidiMode(Workspace& workspace, int id);
bool midiModeChecked(const Workspace& workspace, int id);
// "MIDI Output ...": the device list with the current device selected when
// it is one of them; OK takes the selected position, Cancel keeps the device.
void selectOutputDevice(Workspace& workspace, const std::vector<std::string>& deviceNames);
constexpr int kOutputDeviceCommand = 32818;

void runMedley(Workspace& workspace);
constexpr int kMedleyCommand = 32784;
constexpr int kMaxMedleySongs = 49;

}  // namespace app
