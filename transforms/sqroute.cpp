// sqroute: writes the channel events of chosen channels on other channels;
// everything else is copied as it is.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "smf/midi_filter.h"
#include "tools/frame/conversion.h"
#include "tools/frame/leading_number.h"

namespace sqroute {
namespace {

// Moves channel events by filling a table of 16 target channels from the command line and handing
// it to the base filter, which does the routing; RouteFilter itself adds only the progress
// display. Each -mapchannel option passes through takeMapping, which parses a range and a target,
// checks them and changes the table. The table is complete before the filters are built, and each
// filter gets its entries through mapChannel. Channels are 1 to 16 in the options and 0 to 15 in
// the table.
constexpr const char* kTwoChannelsMessage = "option -mapchannel expects two channel numbers 1-16\n";

struct Run {
    int map[16];
    bool quiet = false;

    Run() {
        // Starts with every channel going to itself, so channels that no option names stay where
        // they are.
        for (int channel = 0; channel < 16; ++channel) map[channel] = channel;
    }
};

class RouteFilter : public tool::ToolMessages<MidiFilter> {
public:
    RouteFilter(const char* name, bool quiet) : ToolMessages(name), quiet_(quiet) {}
    void progress(int percent) override {
        if (!quiet_) tool::printProgress(stderr, percent);
    }

private:
    bool quiet_;
};

struct ChannelRange {
    uint32_t first = 0;
    uint32_t last = 0;
    bool single = false;
};

// "c-d" or a single channel "c"; false when the text is neither.
bool parseRange(const char* text, ChannelRange& range) {
    const char* rest = readLeadingNumber(text, range.first);
    if (!rest) return false;
    uint32_t last = 0;
    // "3-5" gives 3 to 5. When no number can be read after the dash, the text counts as the single
    // channel before it.
    if (*rest == '-' && readLeadingNumber(rest + 1, last)) {
        range.last = last;
        return true;
    }
    range.last = range.first;
    range.single = true;
    return true;
}

bool rangeAccepted(const ChannelRange& range, const char* text) {
    // Only the outer limits are tested here; a range like 20-3 passes and is refused by the order
    // test below. Together the two tests keep every channel of the range within 1 to 16.
    if (range.first < 1 || range.last > 16) {
        std::fprintf(stderr, "channel number %s out of range 1-16\n", text);
        return false;
    }
    if (range.last < range.first) {
        std::fprintf(stderr, "%s: first channel number must be less than second one\n", text);
        return false;
    }
    return true;
}

tool::Taken takeMapping(Run& run, tool::Rest rest) {
    const char* channels = rest.size() > 0 ? rest[0] : nullptr;
    const char* target = rest.size() > 1 ? rest[1] : nullptr;
    // Up to two arguments count as taken even when they are refused below.
    tool::Taken taken{rest.size() > 1 ? 2 : int(rest.size())};
    ChannelRange range;
    uint32_t to = 0;
    // A target outside 1..16 has no channel to go to; it is refused like a missing one.
    if (!channels || !target || !parseRange(channels, range) || !readLeadingNumber(target, to) ||
        to < 1 || to > 16) {
        std::fputs(kTwoChannelsMessage, stderr);
        taken.fail = taken.usage = true;
        return taken;
    }
    // A refused range changes nothing in the table and does not set fail, unlike a missing or
    // unreadable number above.
    if (!rangeAccepted(range, channels)) return taken;
    // "2-4 9" sets entries 1 to 3 to 8. A channel equal to the target is passed over and keeps the
    // entry it has, so "1-3 2" changes only the entries of channels 1 and 3.
    for (uint32_t channel = range.first; channel <= range.last; ++channel)
        if (channel != to) run.map[channel - 1] = int(to - 1);
    return taken;
}

}  // namespace

int tool_main(int argc, char** argv) {
    Run run;
    const tool::Interface interface = {
        .name = "sqroute",
        .version = "1.0",
        .bannerStream = stderr,
        .usageStream = stderr,
        .usage = {"SqRoute maps channel numbers\n",
                  "usage: SqRoute [-q][-map #[-#] #] input.mid output.mid\n",
                  "-version\t\tget program version\n", "-q\t\t\tbe quiet\n",
                  "-mapchannel c[-d] e\tmap events of channels c..d to channel e (1..16)\n"},
        .options = {tool::versionOption(2), tool::flagOption("-q", 0, run.quiet),
                    tool::argumentsOption(
                        "-mapchannel", 2,
                        [&run](tool::Rest rest) { return takeMapping(run, rest); })},
        .fileArgs = 2};
    const auto buildFilter = [&run](const char* source) -> std::unique_ptr<MidiFilter> {
        auto filter = std::make_unique<RouteFilter>(source, run.quiet);
        for (int channel = 0; channel < 16; ++channel)
            filter->mapChannel(channel, run.map[channel]);
        filter->setOptions(OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX);
        return filter;
    };
    return tool::runConversion(interface, argc, argv,
                               {.buildFilter = buildFilter, .buildTrackFilter = buildFilter});
}

}  // namespace sqroute
