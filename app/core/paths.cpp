/*
 * Finds the user's folders from environment variables with fallbacks, and creates those that are
 * needed. configDir and stateDir only build a path, while stateFile also creates the folder.
 * privateTempDir remembers its choice, but checks it on each call.
 */
#include "app/core/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace app {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so the fallbacks apply.
    return value && *value ? value : "";
}

std::string homeFolder() {
    const std::string home = environment("HOME");
    return home.empty() ? "/" : home;
}

std::string userFolder(const char* override, const char* xdg, const char* fallback) {
    std::string folder = environment(override);
    // The override is taken as it stands, while the other two get "/velutto" added: an XDG value
    // of /a gives /a/velutto.
    if (!folder.empty()) return folder;
    folder = environment(xdg);
    if (!folder.empty()) return folder + "/velutto";
    return homeFolder() + "/" + fallback + "/velutto";
}

// A folder we may use for private files: ours, a real folder, no one else
// may enter it.
bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link under this name is refused even if it leads
    // to a private folder.
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// Made with mode 0700, or already there and private; false otherwise.
bool privateFolderAt(const std::string& folder) {
    ::mkdir(folder.c_str(), 0700);
    // The result of mkdir is not consulted, as the folder may exist already; this check decides in
    // both cases. Mode 0700 passes, 0750 leaves 050 under the mask and fails.
    return isPrivateFolder(folder);
}

std::string makePrivateTempDir() {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && privateFolderAt(runtime + "/velutto")) return runtime + "/velutto";
    std::error_code ignored;
    std::string base = std::filesystem::temp_directory_path(ignored).string();
    if (base.empty()) base = "/tmp";
    // One folder per user, so runs do not pile up folders; when someone
    // else holds that name, a fresh one of our own.
    const std::string mine = base + "/velutto-" + std::to_string(::getuid());
    if (privateFolderAt(mine)) return mine;
    std::string pattern = base + "/velutto-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the string must be writable and
    // holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) return "";
    return pattern;
}

}  // namespace

std::string configDir() {
    return userFolder("VELUTTO_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

std::string stateDir() {
    return userFolder("VELUTTO_STATE_DIR", "XDG_STATE_HOME", ".local/state");
}

std::string privateTempDir() {
    static std::string folder;
    static std::string runtime;  // the XDG_RUNTIME_DIR the folder was chosen under
    const std::string now = environment("XDG_RUNTIME_DIR");
    // The folder can vanish or change its mode while the program runs, so a remembered path is not
    // enough.
    if (folder.empty() || now != runtime || !isPrivateFolder(folder)) {
        folder = makePrivateTempDir();
        runtime = now;
    }
    return folder;
}

std::string profilePath() {
    return configDir() + "/velutto.ini";
}

std::string stateFile(const std::string& name) {
    const std::string folder = stateDir();
    makeFolders(folder, 0700);
    return folder + "/" + name;
}

std::string tempFile(const std::string& name) {
    const std::string folder = privateTempDir();
    return folder.empty() ? "" : folder + "/" + name;
}

bool makeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    // The search starts at 1 to pass over the leading slash: /a/b/c makes /a and /a/b here, then
    // the whole path below. Failures with parents show up in that last step.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), mode);
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) {
        struct stat info {};
        // EEXIST is also reported for an ordinary file of that name, so the kind is checked.
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return false;
}

std::string absolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // The dots are taken out of the text alone, without following links; on an error the path
    // comes back unchanged.
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace app
