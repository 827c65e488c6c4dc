// sqlabel: copies a file with new track names for chosen tracks; lists the tracks.
#include <map>
#include <memory>
#include <string>

#include "listing/track_info.h"
#include "smf/midi_filter.h"
#include "tools/frame/conversion.h"
#include "tools/frame/leading_number.h"

namespace sqlabel {
namespace {

// Parsing fills one Options object, then tool_main either lists the input's tracks, copies it, or
// does both in that order. For a copy, the conversion is handed a builder that makes a TitleFilter
// over the collected titles. The filter looks up each track number in that map twice: once to
// write the new name at the track's start, and again to drop the names already there.
constexpr int kTrackName = 3;

// New titles by track number; a later setting of a track replaces the earlier.
using TitleList = std::map<int32_t, std::string>;

struct Options {
    bool listTracks = false;
    TitleList titles;
};

// Holds no state of its own beyond the title map; both overrides must test the same map, or a
// track would lose its name or end up with two.
class TitleFilter : public MidiFilter {
public:
    TitleFilter(const char* name, const TitleList& titles) : MidiFilter(name), titles_(titles) {
        setOptions(OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX);
    }

    // A retitled track begins with its new name, and its old names go.
    void trackStart(int32_t track, uint32_t length, int32_t channel) override {
        MidiFilter::trackStart(track, length, channel);
        const auto title = titles_.find(track);
        if (title == titles_.end() || !writer_) return;
        // The length comes from the string, so an empty title still asks for a name event, of
        // length 0.
        writer_->meta(kTrackName, uint32_t(title->second.size()),
                      reinterpret_cast<const uint8_t*>(title->second.data()));
    }
    void textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) override {
        // Other text types pass through, as do the names of tracks without a new title.
        if (type == kTrackName && titles_.count(currentTrack())) return;
        MidiFilter::textEvent(type, length, kind, data);
    }

private:
    // Refers to the map inside tool_main's Options, which must outlive the filter.
    const TitleList& titles_;
};

// "-set # title"
tool::Taken takeTitle(Options& options, tool::Rest rest) {
    tool::Taken taken;
    if (rest.empty() || !tool::startsWithDigit(rest[0])) {
        // The option itself stands just before the arguments it was given.
        std::fprintf(stderr, "invalid option %s\n", rest.data()[-1]);
        taken.fail = taken.usage = true;
        return taken;
    }
    taken.count = 1;
    uint32_t track = 0;
    readLeadingNumber(rest[0], track);
    if (track < 1) {
        std::fputs("option -set track index must be between 1..tracks\n", stderr);
        // Unlike the other two failures, this one does not ask for the usage text: the form was
        // right, only the number was not.
        taken.fail = true;
        return taken;
    }
    if (rest.size() < 2) {
        taken.fail = taken.usage = true;
        return taken;
    }
    taken.count = 2;
    // With "-set 3 Bass", titles[3] becomes "Bass" and the count is 2, for the number and the
    // title.
    options.titles[int32_t(track)] = rest[1];
    return taken;
}

int listTracks(const char* name) {
    TrackInfo info(name);
    if (!info.isOpen()) {
        std::fprintf(stderr, "%s: file not found\n", name);
        return 1;
    }
    info.printListing(stdout, false);
    return 0;
}

}  // namespace

int tool_main(int argc, char** argv) {
    // Declared before the interface, because the "-set" callback writes into it by reference
    // during parsing.
    Options options;
    const tool::Interface interface = {
        .name = "sqlabel",
        .version = "1.0",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"SqLabel replaces midi track titles\n",
                  "usage: SqLabel [options] file.mid [newfile.mid]\n",
                  "-version\tget program version\n",
                  "-tracks\t\tshow track list (second filename not needed)\n",
                  "-set # title\tset title track of track # (1-tracks)\n"},
        .options = {tool::versionOption(2), tool::flagOption("-tracks", 2, options.listTracks),
                    tool::argumentsOption(
                        "-set", 2,
                        [&options](tool::Rest rest) { return takeTitle(options, rest); })},
        .fileArgs = 1,
        .invalidOptionStream = stderr};
    // Without an output the tracks are listed.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    const char* input = args.files[0];
    const bool copy = args.files.size() >= 2;
    // One file name lists and stops; two names with -tracks list first, then copy. A failed
    // listing returns before the conversion starts.
    if (options.listTracks || !copy) {
        if (listTracks(input) != 0) return 1;
        if (!copy) return 0;
    }
    const auto buildFilter = [&options](const char* source) -> std::unique_ptr<MidiFilter> {
        return std::make_unique<TitleFilter>(source, options.titles);
    };
    return tool::convertFiles(input, args.files[1],
                              {.buildFilter = buildFilter, .buildTrackFilter = buildFilter});
}

}  // namespace sqlabel
