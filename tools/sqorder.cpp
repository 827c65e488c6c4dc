// sqorder: rewrites a file with its tracks in a new order, each track copied
// event by event from the chunk TrackInfo found it in; lists the tracks.
#include <memory>
#include <new>
#include <vector>

#include "listing/track_info.h"
#include "smf/midi_filter.h"
#include "smf/midi_writer.h"
#include "tools/frame/conversion.h"
#include "tools/frame/leading_number.h"
#include "tools/frame/tracks_apart.h"
#include "tools/track_order.h"

namespace sqorder {
namespace {

// Limits how many -order entries are kept. Further numbers are still consumed as arguments but no
// longer stored.
constexpr size_t kMaxRequested = 150;
// Compared with the tracks actually located: 149 are accepted, 150 end the run before any output
// is created.
constexpr int32_t kMaxTracks = 149;

struct Options {
    bool listTracks = false;
    bool byChannel = false;
    bool moveEmpty = false;
    std::vector<int32_t> requested;
};

// A copy stops at the first damaged event; what was copied stays.
class TrackCopy : public tool::ToolMessages<MidiFilter, tool::kCommentedError> {
public:
    explicit TrackCopy(const char* name) : ToolMessages(name) {
        setOptions(OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX);
    }
};

// Consumes the run of arguments that start with a digit and leaves the rest to the parser. For "3
// 1 2 in.mid out.mid" it stores 3, 1, 2 and returns a count of 3, so the file names remain.
tool::Taken takeOrder(Options& options, tool::Rest rest) {
    tool::Taken taken;
    while (size_t(taken.count) < rest.size() && tool::startsWithDigit(rest[size_t(taken.count)])) {
        const char* argument = rest[size_t(taken.count++)];
        uint32_t track = 0;
        readLeadingNumber(argument, track);
        // Track numbers count from 1. The bad argument is already included in the count when the
        // failure is returned.
        if (track < 1) {
            std::fprintf(stderr, "invalid order number %s (should be 1..%d)\n", argument,
                         int(kMaxRequested));
            taken.fail = true;
            return taken;
        }
        if (options.requested.size() < kMaxRequested) options.requested.push_back(int32_t(track));
    }
    // Reached with an empty rest or with a first argument that is no number. Both print the
    // message, but only the empty rest sets fail and usage.
    if (taken.count == 0) {
        std::fputs("option -order needs tracknumbers as parameters\n", stderr);
        taken.fail = taken.usage = rest.empty();
    }
    return taken;
}

// The tracks TrackInfo located, up to the first one a damaged file lacks.
std::vector<int32_t> locatedChannels(const TrackInfo& info) {
    std::vector<int32_t> channels;
    for (int32_t t = 1; t <= info.trackCount(); ++t) {
        const TrackRecord* record = info.track(t);
        // Stopping here, rather than skipping, keeps entry t - 1 matched to track t; a gap would
        // shift the channels of all later tracks.
        if (!record) break;
        channels.push_back(record->channel);
    }
    return channels;
}

// The steps build on each other: the requested order comes first, empty tracks are then moved, and
// the channel sort works on that result.
TrackOrder buildOrder(const Options& options, std::vector<int32_t> channels) {
    TrackOrder order(std::move(channels));
    order.applyRequested(options.requested);
    if (options.moveEmpty) order.moveEmptyToEnd();
    if (options.byChannel) order.sortByChannel();
    return order;
}

// A copy stops at the first damaged track; what was copied stays.
void copyInOrder(TrackCopy& copy, const TrackInfo& info, const std::vector<int32_t>& order) {
    for (size_t k = 0; k < order.size(); ++k) {
        // The reader jumps to the chunk of the source track, while the copy is numbered by its new
        // place. With the order 3, 1, source track 3 is read as track 1 and source track 1 as
        // track 2.
        copy.setPosition(info.track(order[k])->offset);
        copy.setCurrentTrack(int32_t(k + 1));
        if (!copy.readTrack(int32_t(k + 1))) break;
    }
}

// The tracks copied on every core, in their new order.
bool copyApart(tool::TracksApart& apart, const char* source, const TrackInfo& info,
               const std::vector<int32_t>& order) {
    std::vector<tool::TrackChunk> chunks;
    for (const int32_t track : order) {
        const TrackRecord* record = info.track(track);
        // Chunks are listed in the new order, so the position in this list, not the source number,
        // decides the place in the output.
        chunks.push_back({record->offset, uint32_t(record->length)});
    }
    // The factory builds a new TrackCopy on the source at each call, so the copies share no reader
    // or file position with each other or with the caller's.
    return apart.convert(source, chunks, [source] {
        return std::make_unique<tool::FilterTracks>(std::make_unique<TrackCopy>(source));
    });
}

int writeInOrder(const char* source, const char* destination, const TrackInfo& info,
                 const std::vector<int32_t>& order) {
    TrackCopy copy(source);
    if (!copy.isOpen()) {
        tool::printOpenError(source, copy.openErrno());
        return 1;
    }
    tool::TracksApart apart;
    // Tried before the destination is opened. A false result is no error: the tracks are then
    // copied one after another by copyInOrder.
    const bool apartDone = copyApart(apart, source, info, order);
    std::unique_ptr<MidiWriter> writer = tool::createWriter(destination);
    if (!writer) return 1;
    copy.setWriter(writer.get());
    // The header goes through the filter: format, division and any extra bytes.
    if (copy.readHeader()) {
        // The converted tracks go straight to the writer, so the header must already have passed
        // through the filter. If it cannot be read, no track is written.
        if (apartDone)
            apart.tellTracks(writer.get(), [](int) {});
        else
            copyInOrder(copy, info, order);
    }
    // The filter holds only a raw pointer, so it must let go before completeOutput takes over the
    // writer.
    copy.detachWriter();
    if (!tool::completeOutput(writer, destination)) return 1;
    std::fprintf(stderr, "output written to %s\n", destination);
    return 0;
}

}  // namespace

int tool_main(int argc, char** argv) {
    Options options;
    const tool::Interface interface = {
        .name = "sqorder",
        .version = "1.2",
        .bannerStream = stdout,
        .usageStream = stderr,
        .usage = {"usage: sqorder [-track] [-order # ...] [-channel][-moveempty] srcfile.mid "
                  "dstfile.mid\n",
                  "sorts tracks of a midi file or generates a duplicate.\n",
                  "-track\t\tshow tracks\n", "-order # ...\tdefine order of tracks (e.g. 1 3 2)\n",
                  "-channel\tsort by channel numbers\n",
                  "-moveempty\tmove empty or comment tracks to end of midi\n"},
        .options = {tool::versionOption(2), tool::flagOption("-track", 2, options.listTracks),
                    tool::flagOption("-channel", 2, options.byChannel),
                    tool::flagOption("-moveempty", 2, options.moveEmpty),
                    tool::argumentsOption(
                        "-order", 2,
                        [&options](tool::Rest rest) { return takeOrder(options, rest); })},
        .fileArgs = 1};
    // The tracks are located before the names are compared, and copied chunk
    // by chunk rather than through one pass of a filter.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    const char* source = args.files[0];

    // Locating the tracks needs only the source, which is why one file argument satisfies the
    // parser and -track works without a destination.
    TrackInfo info(source, tool::readingThreads());
    if (!info.isOpen()) {
        std::fprintf(stderr, "could not open %s\n", source);
        return 1;
    }
    if (options.listTracks) {
        info.printListing(stdout, false);
        return 0;
    }
    if (args.files.size() < 2) {
        tool::printUsage(interface);
        return 1;
    }
    const char* destination = args.files[1];
    // The source is still read while the destination is written, so both names must not mean one
    // file.
    if (tool::sameFile(source, destination, stderr, "cannot sort midi to same file\n")) return 1;
    std::vector<int32_t> channels = locatedChannels(info);
    if (int32_t(channels.size()) > kMaxTracks) {
        std::fputs("Too many tracks. Cannot sort\n", stderr);
        return 1;
    }
    const TrackOrder order = buildOrder(options, std::move(channels));
    // Only a notice: the copy is written even when the order stays the same.
    if (order.unchanged())
        std::fprintf(stderr, "Tracks of %s are already sorted. Building a safe copy.\n", source);
    return writeInOrder(source, destination, info, order.tracks());
}

}  // namespace sqorder
