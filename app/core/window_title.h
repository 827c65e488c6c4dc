// The main window's title names the active document, so that a desktop's
// task bar and window list show the song.
#pragma once

#include <string>

namespace app {

constexpr const char* kApplicationTitle = "velutto";

// The last part of the path: "song.mid" of "/music/song.mid".
std::string documentTitle(const std::string& path);
// "song.mid - velutto"; "velutto" alone without a document (an empty title).
std::string mainWindowTitle(const std::string& activeDocumentTitle);

}  // namespace app
