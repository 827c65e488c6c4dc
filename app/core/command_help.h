// The status-bar help and the tool tip of each command.
#pragma once

#include "app/core/command_id.h"

namespace app {

// Null when the command has none.
const char* statusHelp(CommandId id);
const char* toolTip(CommandId id);

}  // namespace app
