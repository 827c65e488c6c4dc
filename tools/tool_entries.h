// The entry of every tool: int tool_main(int argc, char** argv) in the tool's namespace.
#pragma once

#define VELUTTO_TOOL_ENTRY(name) \
    namespace name {             \
    int tool_main(int argc, char** argv); \
    }

VELUTTO_TOOL_ENTRY(sqmerge)
VELUTTO_TOOL_ENTRY(sqsplit)
VELUTTO_TOOL_ENTRY(sqmend)
VELUTTO_TOOL_ENTRY(sqchain)
VELUTTO_TOOL_ENTRY(sqnotice)
VELUTTO_TOOL_ENTRY(sqslice)
VELUTTO_TOOL_ENTRY(sqramp)
VELUTTO_TOOL_ENTRY(sqshift)
VELUTTO_TOOL_ENTRY(sqloosen)
VELUTTO_TOOL_ENTRY(sqcrop)

#undef VELUTTO_TOOL_ENTRY
