// The application command that converts a folder tree to format 0: the two
// folder choices remembered in the profile, the question, the run and the
// report in the editor.
#pragma once

#include "app/core/workspace.h"

namespace app {

void runBatchCommand(Workspace& workspace);

}  // namespace app
