#include "app/core/command_log.h"

#include <cstdio>

#include "app/core/paths.h"

namespace app {

std::string logPath() {
    return stateFile("velutto.log");
}

void AppendLog(const std::string& line) {
    FILE* log = std::fopen(logPath().c_str(), "a");
    if (!log) return;
    std::fwrite(line.data(), 1, line.size(), log);
    std::fclose(log);
}

}  // namespace app
