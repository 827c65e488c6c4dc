// The entry of every tool: int tool_main(int argc, char** argv) in the tool's namespace.
#pragma once

#define VELUTTO_TOOL_ENTRY(name) \
    namespace name {             \
    int tool_main(int argc, char** argv); \
    }

VELUTTO_TOOL_ENTRY(sqmerge)
VELUTTO_TOOL_ENTRY(sqdump)
VELUTTO_TOOL_ENTRY(sqbuild)

#undef VELUTTO_TOOL_ENTRY
