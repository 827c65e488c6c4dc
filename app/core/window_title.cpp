/*
 * Derives titles from strings without touching the file system; a path without a slash is its own
 * title, and one ending in a slash gives an empty title.
 */
#include "app/core/window_title.h"

namespace app {

std::string documentTitle(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string mainWindowTitle(const std::string& activeDocumentTitle) {
    if (activeDocumentTitle.empty()) return kApplicationTitle;
    return activeDocumentTitle + " - " + kApplicationTitle;
}

}  // namespace app
