// velutto-tool: every tool from a shell, called exactly as the window program calls it.
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/commands.h"
#include "tool_table/tool_table.h"

namespace {

void listTools() {
    for (const tool::ToolInfo& info : tool::toolTable())
        std::printf("%-10s %-5s %s\n", info.name, info.version, info.description);
    // The seven blanks stand for the version column and the space on either side of it, so usage
    // lines start at column 17 like the tools' descriptions.
    for (const cli::Command& command : cli::commandTable())
        std::printf("%-10s       %s\n", command.name, command.usage);
}

void printUsage() {
    std::fputs(
        "usage: velutto-tool NAME [options] files...\n"
        "       velutto-tool --list\n"
        "       velutto-tool --version\n",
        stderr);
}

}  // namespace

// Tries the options first, then the commands, then the tools, so a command hides a tool of the
// same name. A missing or unknown name returns 2; otherwise the status is that of the command or
// tool.
int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage();
        return 2;
    }
    const char* name = argv[1];
    if (std::strcmp(name, "--list") == 0) {
        listTools();
        return 0;
    }
    if (std::strcmp(name, "--version") == 0) {
        std::printf("velutto-tool %s\n", VELUTTO_VERSION);
        return 0;
    }
    if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0) {
        printUsage();
        return 0;
    }
    if (const cli::Command* command = cli::findCommand(name)) {
        // Dropping the program's own name makes "velutto-tool info a.mid" arrive as argc 2 with
        // "info" as argv[0].
        const int status = command->run(argc - 1, argv + 1);
        std::fflush(stdout);
        return status;
    }
    const tool::ToolInfo* info = tool::findTool(name);
    if (!info) {
        std::fprintf(stderr, "velutto-tool: unknown tool '%s' (velutto-tool --list shows them)\n",
                     name);
        return 2;
    }
    // The tool sees its own name as argv[0], as when the window program calls it.
    std::vector<char*> args(argv + 1, argv + argc);
    // Keeps the rule that argv[argc] is null; the terminator is not counted in the argc - 1 passed
    // on.
    args.push_back(nullptr);
    const int status = info->main(argc - 1, args.data());
    std::fflush(stdout);
    return status;
}
