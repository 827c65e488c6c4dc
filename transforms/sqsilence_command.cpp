// The command-line form of sqsilence: the settings of the mute dialog as options.
#include <cstdint>
#include <cstdio>

#include "tools/frame/conversion.h"
#include "tools/frame/leading_number.h"
#include "transforms/sqsilence.h"

namespace sqsilence {
namespace {

// Filled by the option handlers and read when a filter is built. Both arrays use the indexing of
// the mute filter: tracks by their number, channels from 0, although the user types channels from
// 1.
struct Settings {
    bool tracks[kTrackFlags] = {};
    bool channels[kChannelFlags] = {};
    int method = kDeleteNotes;
};

// "2,4-6": numbers and ranges within first..last, separated by commas; each
// sets flags[number + offset]. Nothing is set when the list is malformed.
bool parseList(const char* text, uint32_t first, uint32_t last, int offset, bool* flags) {
    // Collects the numbers first, so an error late in the list leaves flags as it was. It is
    // indexed by the typed number, which is why last has to stay below kTrackFlags.
    bool chosen[kTrackFlags] = {};
    const char* p = text;
    for (;;) {
        uint32_t from = 0, to = 0;
        p = readLeadingNumber(p, from);
        if (!p) return false;
        // A single number is treated as a range of one: "2,4-6" gives 2-2 and then 4-6.
        to = from;
        if (*p == '-' && !(p = readLeadingNumber(p + 1, to))) return false;
        // Has to come before the loop, as it keeps n inside chosen. A reversed range such as 6-4
        // is refused, not swapped.
        if (from < first || to > last || to < from) return false;
        for (uint32_t n = from; n <= to; ++n) chosen[n] = true;
        if (*p == '\0') break;
        if (*p++ != ',') return false;
    }
    // Flags are set and none is cleared, so a second list adds to the first. With offset -1,
    // channel 10 sets flags[9].
    for (uint32_t n = first; n <= last; ++n)
        if (chosen[n]) flags[int(n) + offset] = true;
    return true;
}

bool takeTracks(Settings& settings, const char* value) {
    if (parseList(value, 1, kTrackFlags - 1, 0, settings.tracks)) return true;
    std::fprintf(stderr, "invalid track list %s, tracks are 1-%d\n", value, kTrackFlags - 1);
    return false;
}

bool takeChannels(Settings& settings, const char* value) {
    // Typed channels 1..16 become indexes 0..15 through the offset -1.
    if (parseList(value, 1, kChannelFlags, -1, settings.channels)) return true;
    std::fprintf(stderr, "invalid channel list %s, channels are 1-16\n", value);
    return false;
}

bool takeMethod(Settings& settings, const char* value) {
    uint32_t method = 0;
    const char* rest = readLeadingNumber(value, method);
    // The number must fill the whole argument, so "2x" is refused. The value is unsigned, which
    // makes the upper limit enough.
    if (rest && *rest == '\0' && method <= kLowVelocity) {
        settings.method = int(method);
        return true;
    }
    std::fprintf(stderr, "invalid method %s, must be 0-3\n", value);
    return false;
}

}  // namespace

int tool_main(int argc, char** argv) {
    // Declared ahead of the interface and the builders, which all hold references to it.
    Settings settings;
    using tool::OptionKind;
    const tool::Interface interface = {
        .name = "sqsilence",
        .version = "1.0",
        .bannerStream = stderr,
        .usageStream = stderr,
        .usage = {"sqsilence mutes tracks or channels\n",
                  "usage: sqsilence [-tracks #[-#],...][-channels #[-#],...][-method #] input.mid "
                  "output.mid\n",
                  "-version\tget program version\n",
                  "-tracks list\tmute these tracks (1-255), for example 2,4-6\n",
                  "-channels list\tmute these channels (1-16), for example 10\n",
                  "\t\twith both, only these channels within these tracks\n",
                  "-method #\t0 delete all events, 1 silent (volume 0),\n",
                  "\t\t2 delete notes (default), 3 silent notes (low velocity)\n"},
        .options = {tool::versionOption(2),
                    {"-tracks", 2, OptionKind::Value,
                     [&](const char* v) { return takeTracks(settings, v); }},
                    {"-channels", 2, OptionKind::Value,
                     [&](const char* v) { return takeChannels(settings, v); }},
                    {"-method", 2, OptionKind::Value,
                     [&](const char* v) { return takeMethod(settings, v); }}},
        .fileArgs = 2};
    // The method option takes only valid methods.
    const auto buildFilter = [&settings](const char* source) {
        // Settings are read through the reference at the moment a filter is built. A copy taken
        // where the lambda is defined would still contain the defaults, with no flags set.
        return mutingFilter(source, settings.method, settings.tracks, settings.channels);
    };
    const auto buildTrackFilter = [&settings](const char* source) {
        return trackMutingFilter(source, settings.method, settings.tracks, settings.channels);
    };
    return tool::runConversion(interface, argc, argv,
                               {.buildFilter = buildFilter, .buildTrackFilter = buildTrackFilter});
}

}  // namespace sqsilence
