// Every tool of the system, by name, with its entry.
#pragma once

#include <span>
#include <string_view>

namespace tool {

using Entry = int (*)(int argc, char** argv);

struct ToolInfo {
    const char* name;
    const char* version;
    Entry main;
    const char* description;
};

std::span<const ToolInfo> toolTable();
const ToolInfo* findTool(std::string_view name);

}  // namespace tool
