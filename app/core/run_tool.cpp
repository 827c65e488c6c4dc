#include "app/core/run_tool.h"

#include <cstdio>

#include "app/core/command_log.h"
#include "tool_table/tool_table.h"

namespace app {

int RunTool(ArgVector& args) {
    AppendLog(args.commandLine());
    const tool::ToolInfo* info = tool::findTool(args.toolName());
    if (!info) return 1;
    const int status = info->main(args.argc(), args.argv());
    // Tools write their messages with stdio; keep them in order with ours.
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

}  // namespace app
