// Opens a file with the desktop's program for it (xdg-open, started without
// a shell) and turns its exit status into the result codes the messages of
// the window program are keyed by.
#pragma once

#include <string>

namespace app {

// 42 on success; 2 file not found, 31 no program for the file, 8 when
// xdg-open cannot be started, 11 for any other failure.
int desktopOpen(const std::string& path);

}  // namespace app
