// What velutto-tool runs besides the tools: the window program's jobs that
// need no tool, headless.
#pragma once

#include <span>
#include <string_view>

namespace cli {

struct Command {
    const char* name;
    const char* usage;                  // one line, shown by --list and on a usage error
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

std::span<const Command> commandTable();
const Command* findCommand(std::string_view name);
// Prints the command's usage line on standard error; returns the status 2.
int usageError(std::string_view name);

// the commands
int runTrackInfo(int argc, char** argv);
int runInfo(int argc, char** argv);
int runPolyphony(int argc, char** argv);
int runCompress(int argc, char** argv);
int runBatch(int argc, char** argv);
int runPlay(int argc, char** argv);
int runDevices(int argc, char** argv);
int runRender(int argc, char** argv);
int runRoll(int argc, char** argv);

}  // namespace cli
