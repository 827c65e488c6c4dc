#include "tools/tool_table.h"

#include "tools/tool_entries.h"

namespace tool {

namespace {
// One row per tool, in the order users meet them in the menus.
constexpr ToolInfo kTools[] = {
    {"sqmerge", "1.6", "merges the tracks of a format 1 file into one track (format 0)",
     sqmerge::tool_main},
    {"sqdump", "1.10", "writes a MIDI file as readable text", sqdump::tool_main},
    {"sqbuild", "1.9", "compiles the text form into a MIDI file", sqbuild::tool_main},
};
}  // namespace

std::span<const ToolInfo> toolTable() { return kTools; }

const ToolInfo* findTool(std::string_view name) {
    for (const ToolInfo& info : kTools)
        if (name == info.name) return &info;
    return nullptr;
}

}  // namespace tool
