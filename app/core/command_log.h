// The command log "velutto.log" in the user's state folder: one line per
// tool run, written best-effort.
#pragma once

#include <string>

namespace app {

// Written when the window program starts.
constexpr const char* kNewSessionLine = "*** New VELUTTO session ***\n";

std::string logPath();
// Appends the text as it is; a log that cannot be written is skipped.
void AppendLog(const std::string& line);

}  // namespace app
