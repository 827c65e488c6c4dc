// The application command that joins songs into a medley: the song list of
// its dialog, each song brought to format 0, then the chain tool.
#pragma once

#include "app/core/workspace.h"

namespace app {

constexpr int kMaxMedleySongs = 49;
void runMedley(Workspace& workspace);

}  // namespace app
