/*
 * Hands out file names that no readable file has yet, counting up from new00001. NewOutputName
 * shares one namer across the program, so its numbers do not repeat between commands. The current
 * folder is tried first, then the private temporary one.
 */
#include "app/core/output_name.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/core/paths.h"

namespace app {

namespace {

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string currentFolder() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

bool canCreate(const std::string& path) {
    // Opening for writing would empty an existing file, so this is called only with a name
    // freeName has just found free.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fclose(file);
    std::remove(path.c_str());
    return true;
}

}  // namespace

std::string OutputNamer::freeName(const std::string& folder, const std::string& extension) {
    std::string name;
    do {
        char number[32];
        std::snprintf(number, sizeof number, "new%05u", unsigned(counter_++));
        name = withSlash(folder) + number + extension;
    } while (FileExists(name));
    return name;
}

std::string OutputNamer::next(const std::string& extension) {
    const std::string ext = extension.empty() ? ".mid" : extension;
    const std::string here = currentFolder();
    if (!here.empty()) {
        const std::string name = freeName(here, ext);
        // A failed try uses up its number: if new00001 cannot be created here, the search in the
        // temporary folder starts at new00002.
        if (canCreate(name)) return name;
    }
    return freeName(privateTempDir(), ext);
}

std::string NewOutputName(const std::string& extension) {
    static OutputNamer namer;
    return namer.next(extension);
}

bool FileExists(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace app
