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
void runMedley(Workspace& workspace);
constexpr int kMedleyCommand = 32784;
constexpr int kMaxMedleySongs = 49;

}  // namespace app
