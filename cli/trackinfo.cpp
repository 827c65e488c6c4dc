// velutto-tool trackinfo [-verbose] [-encoding NAME] [-raw] FILE: the track
// listing the window program shows per track, on standard output, the track
// names in the terminal's encoding.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/core/document.h"
#include "cli/commands.h"
#include "cli/text_output.h"
#include "listing/track_info.h"
#include "tools/frame/tool_frame.h"

namespace cli {

namespace {

// "-v" up to the whole word, as the tools match their options.
bool isVerboseOption(const char* argument) {
    const size_t length = std::strlen(argument);
    return length >= 2 && length <= 8 && std::strncmp(argument, "-verbose", length) == 0;
}

// The encoding the song's texts are decided to be in, over all of them, as
// the window program decides it.
const app::TextEncoding& songEncoding(const char* file, const TextOutput& output) {
    if (const app::TextEncoding* shown = output.shown()) return *shown;
    app::Document document;
    document.open(file);
    return document.textEncoding();
}

// The listing, its bytes as the song's texts are, decoded to UTF-8.
std::string listingText(TrackInfo& info, bool verbose, const app::TextEncoding& encoding) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* listing = open_memstream(&bytes, &size);
    if (!listing) return "";
    info.printListing(listing, verbose);
    std::fclose(listing);
    const std::unique_ptr<char, decltype(&std::free)> owned(bytes, &std::free);
    return app::decodeText(std::string(bytes, size), encoding);
}

}  // namespace

int runTrackInfo(int argc, char** argv) {
    bool verbose = false;
    TextOutput output;
    int next = 1;
    while (next < argc && argv[next][0] == '-') {
        if (isVerboseOption(argv[next])) {
            verbose = true;
            ++next;
            continue;
        }
        const OptionTaken taken = takeTextOption(argc, argv, next, output);
        if (taken == OptionTaken::Refused) return 2;
        if (taken == OptionTaken::No) return usageError(argv[0]);
    }
    if (argc - next != 1) return usageError(argv[0]);
    const char* file = argv[next];
    TrackInfo info(file, tool::readingThreads());
    if (!info.isOpen()) {
        tool::printOpenError(file, info.openErrno());
        return 1;
    }
    const app::TextEncoding& encoding = songEncoding(file, output);
    // The verbose listing's first lines go to standard output itself, before the rest.
    const std::string text = listingText(info, verbose, encoding);
    std::fflush(stdout);
    printText(text, output);
    // What was read is listed; the status tells a script the listing may be incomplete.
    return info.readOk() ? 0 : 1;
}

}  // namespace cli
