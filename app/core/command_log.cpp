#include "app/core/command_log.h"

#include <cstdio>

#include "app/core/paths.h"

namespace app {

namespace {
constexpr const char* kLogName = "velutto.log";
}  // namespace

std::string logPath() {
    return stateFile(kLogName);
}

// The folders are made only when the log cannot be opened: a batch logs a
// line for every file it converts.
void AppendLog(const std::string& line) {
    const std::string folder = stateDir();
    const std::string path = folder + "/" + kLogName;
    FILE* log = std::fopen(path.c_str(), "a");
    if (!log && makeFolders(folder, 0700)) log = std::fopen(path.c_str(), "a");
    if (!log) return;
    std::fwrite(line.data(), 1, line.size(), log);
    std::fclose(log);
}

}  // namespace app
