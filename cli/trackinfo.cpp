// velutto-tool trackinfo [-verbose] FILE: the track listing the window
// program shows per track, on standard output.
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "listing/track_info.h"
#include "tools/frame/tool_frame.h"

namespace cli {

namespace {

// "-v" up to the whole word, as the tools match their options.
bool isVerboseOption(const char* argument) {
    const size_t length = std::strlen(argument);
    return length >= 2 && length <= 8 && std::strncmp(argument, "-verbose", length) == 0;
}

}  // namespace

int runTrackInfo(int argc, char** argv) {
    bool verbose = false;
    int next = 1;
    for (; next < argc && argv[next][0] == '-'; ++next) {
        if (!isVerboseOption(argv[next])) return usageError(argv[0]);
        verbose = true;
    }
    if (argc - next != 1) return usageError(argv[0]);
    const char* file = argv[next];
    TrackInfo info(file);
    if (!info.isOpen()) {
        tool::printOpenError(file, info.openErrno());
        return 1;
    }
    info.printListing(stdout, verbose);
    // What was read is listed; the status tells a script the listing may be incomplete.
    return info.readOk() ? 0 : 1;
}

}  // namespace cli
