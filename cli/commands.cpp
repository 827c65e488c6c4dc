/*
 * Keeps the fixed table that ties a command's name to its usage line and its function. Lookup
 * walks the rows for an exact match, and the usage error goes through the same lookup. The
 * pointers and the span handed out refer to static storage, so they stay valid for the whole run.
 */
#include "cli/commands.h"

#include <cstdio>

namespace cli {

namespace {
// One row per command; each lives in a file of its own in cli/.
constexpr Command kCommands[] = {
    {"trackinfo", "trackinfo [-verbose] [-encoding NAME] [-raw] FILE", runTrackInfo},
    {"info", "info [-encoding NAME] [-raw] FILE", runInfo},
    {"polyphony", "polyphony FILE", runPolyphony},
    {"compress", "compress IN OUT", runCompress},
    {"batch", "batch [-j N] SRCDIR DSTDIR", runBatch},
    {"play", "play [-device N] FILE", runPlay},
    {"devices", "devices", runDevices},
    {"render", "render FILE.mid OUT.wav", runRender},
    {"roll", "roll [-width PIXELS] [-height PIXELS] [-from TIME -till TIME] song.mid picture.svg",
     runRoll},
};
}  // namespace

std::span<const Command> commandTable() {
    return kCommands;
}

const Command* findCommand(std::string_view name) {
    for (const Command& command : commandTable())
        if (name == command.name) return &command;
    return nullptr;
}

int usageError(std::string_view name) {
    const Command* command = findCommand(name);
    // A name without a row still gets a line, with NAME in place of the usage.
    std::fprintf(stderr, "usage: velutto-tool %s\n", command ? command->usage : "NAME");
    return 2;
}

}  // namespace cli
