// The entry of every tool: int tool_main(int argc, char** argv) in the tool's namespace.
#pragma once

// Declares tool_main inside a namespace named after the tool, so that the entries can share one
// function name without clashing: VELUTTO_TOOL_ENTRY(sqmerge) declares sqmerge::tool_main.
#define VELUTTO_TOOL_ENTRY(name) \
    namespace name {             \
    int tool_main(int argc, char** argv); \
    }

// Each name must match the namespace in which the tool defines its tool_main, or a use of the
// entry fails to link.
VELUTTO_TOOL_ENTRY(sqmerge)
VELUTTO_TOOL_ENTRY(sqlyric)
VELUTTO_TOOL_ENTRY(sqsing)
VELUTTO_TOOL_ENTRY(sqslice)
VELUTTO_TOOL_ENTRY(sqramp)
VELUTTO_TOOL_ENTRY(sqshift)
VELUTTO_TOOL_ENTRY(sqsweep)
VELUTTO_TOOL_ENTRY(sqloosen)
VELUTTO_TOOL_ENTRY(sqlength)
VELUTTO_TOOL_ENTRY(sqcrop)
VELUTTO_TOOL_ENTRY(sqsplit)
VELUTTO_TOOL_ENTRY(sqmend)
VELUTTO_TOOL_ENTRY(sqchain)
VELUTTO_TOOL_ENTRY(sqclone)
VELUTTO_TOOL_ENTRY(sqorder)
VELUTTO_TOOL_ENTRY(sqlabel)
VELUTTO_TOOL_ENTRY(sqnotice)
VELUTTO_TOOL_ENTRY(sqroute)
VELUTTO_TOOL_ENTRY(sqswap)
VELUTTO_TOOL_ENTRY(sqsilence)
VELUTTO_TOOL_ENTRY(sqparts)
VELUTTO_TOOL_ENTRY(sqclick)
VELUTTO_TOOL_ENTRY(sqprime)
VELUTTO_TOOL_ENTRY(sqharmony)
VELUTTO_TOOL_ENTRY(sqdump)
VELUTTO_TOOL_ENTRY(sqbuild)

#undef VELUTTO_TOOL_ENTRY
