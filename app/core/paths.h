// Where the window program keeps its files: the profile in the user's config
// folder, the log and the replacement rules in the user's state folder, and
// scratch files in a folder only this user can enter.
#pragma once

#include <string>

namespace app {

// $VELUTTO_CONFIG_DIR, else $XDG_CONFIG_HOME/velutto, else ~/.config/velutto.
std::string configDir();
// $VELUTTO_STATE_DIR, else $XDG_STATE_HOME/velutto, else ~/.local/state/velutto.
std::string stateDir();
// A folder of mode 0700 owned by the user: $XDG_RUNTIME_DIR/velutto when that
// is usable, else a new folder under the temporary directory, made once per
// process. Empty when none can be made.
std::string privateTempDir();

std::string profilePath();                       // configDir()/velutto.ini
std::string stateFile(const std::string& name);  // "velutto.log", "lastrepl.rpl"
std::string tempFile(const std::string& name);   // "trkinfo.tmp", "sqinfo$.txt"

// The path from the root, "." and ".." taken out; its bytes as they are.
std::string absolutePath(const std::string& path);

// Creates a folder and its parents with the given mode; true when it exists.
bool makeFolders(const std::string& path, unsigned mode);

}  // namespace app
