// The document commands of playback and the device messages.
#pragma once

#include "app/core/workspace.h"

namespace app::commands {

void play(Workspace&, Document&);
void stop(Workspace&, Document&);
void playWithDefaultPlayer(Workspace&, Document&);
void resetGm(Workspace&, Document&);
void resetGs(Workspace&, Document&);
void resetXg(Workspace&, Document&);
void initializeDevice(Workspace&, Document&);

}  // namespace app::commands
