#include "tools/tool_table.h"

#include "tools/tool_entries.h"

namespace tool {

namespace {
// One row per tool, in the order users meet them in the menus.
constexpr ToolInfo kTools[] = {
    {"sqmerge", "1.6", "merges the tracks of a format 1 file into one track (format 0)",
     sqmerge::tool_main},
    {"sqsplit", "1.3",
     "splits a format 0 file into a tempo track and one track per channel (format 1)",
     sqsplit::tool_main},
    {"sqmend", "1.7", "checks chunk structure and events and writes a repaired copy",
     sqmend::tool_main},
    {"sqchain", "1.1", "concatenates format 0 files to play one after the other (medley)",
     sqchain::tool_main},
    {"sqnotice", "1.1", "shows or adds copyright notices", sqnotice::tool_main},
};
}  // namespace

std::span<const ToolInfo> toolTable() { return kTools; }

const ToolInfo* findTool(std::string_view name) {
    for (const ToolInfo& info : kTools)
        if (name == info.name) return &info;
    return nullptr;
}

}  // namespace tool
