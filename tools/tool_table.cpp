#include "tools/tool_table.h"

#include "tools/tool_entries.h"

namespace tool {

namespace {
// One row per tool, in the order users meet them in the menus.
constexpr ToolInfo kTools[] = {
    {"sqmerge", "1.6", "merges the tracks of a format 1 file into one track (format 0)",
     sqmerge::tool_main},
    {"sqclone", "1.1", "copies a file with changes: chosen tracks, new resolution; lists tracks",
     sqclone::tool_main},
    {"sqorder", "1.2", "sorts tracks, or writes a duplicate; lists tracks", sqorder::tool_main},
    {"sqlabel", "1.0", "replaces track titles; lists tracks", sqlabel::tool_main},
};
}  // namespace

std::span<const ToolInfo> toolTable() { return kTools; }

const ToolInfo* findTool(std::string_view name) {
    for (const ToolInfo& info : kTools)
        if (name == info.name) return &info;
    return nullptr;
}

}  // namespace tool
