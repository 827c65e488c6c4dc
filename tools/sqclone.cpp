// sqclone: copies a file, leaving out chosen tracks and changing its
// resolution on the way; lists its tracks or shows its resolution.
#include <cstring>
#include <memory>
#include <optional>

#include "listing/track_info.h"
#include "smf/division.h"
#include "smf/frames_to_beats.h"
#include "smf/midi_filter.h"
#include "tools/frame/conversion.h"
#include "tools/frame/leading_number.h"
#include "tools/frame/range_argument.h"

namespace sqclone {
namespace {

constexpr int kLastSelectable = 255;
constexpr int32_t kMaxResolution = 32767;
constexpr int8_t kUnset = -1, kSkip = 0, kCopy = 1;

struct Options {
    int8_t copyFlags[kLastSelectable + 1];
    int32_t resolution = -1;  // -1: the input's
    bool listTracks = false;
    bool showResolution = false;

    // memset works for -1 because each flag is a single byte.
    Options() { std::memset(copyFlags, kUnset, sizeof copyFlags); }

    // Naming tracks to copy leaves out every track not named.
    void completeCopyFlags() {
        // With -copytrack 2-3, tracks 2 and 3 are copied and the other flags become kSkip, track 1
        // included. With only -igntrack 4, all but track 4 become kCopy.
        bool chosen = false;
        for (int8_t flag : copyFlags) chosen = chosen || flag == kCopy;
        for (int8_t& flag : copyFlags)
            if (flag == kUnset) flag = chosen ? kSkip : kCopy;
    }
    bool copies(int32_t track) const {
        // Tracks without a flag, such as number 256, are copied whatever was chosen; the range
        // test also guards the index.
        return track < 0 || track > kLastSelectable || copyFlags[track] != kSkip;
    }
};

// Passes a song on to the writer, stepping in where tracks are left out or times change. It keeps
// a reference to the options, which must outlive it.
class CopyFilter : public tool::ToolMessages<MidiFilter> {
public:
    CopyFilter(const char* name, const Options& options)
        : ToolMessages(name), options_(options), resolution_(options.resolution) {
        setOptions(OPT_PLAIN_SYSEX);
    }

    void header(uint32_t format, int32_t tracks, int32_t division) override {
        // From here on resolution_ is the output's real resolution, which deltaTime compares with
        // the input's.
        if (resolution_ == -1) resolution_ = division;
        // Frames become quarter notes under the song's own tempo events, which
        // from now on apply.
        if (timedInFrames() && resolution_ != division)
            frames_ = FramesToBeats::ofFile(fileName(), uint32_t(resolution_));
        MidiFilter::header(format, tracks, resolution_);
    }
    void trackStart(int32_t track, uint32_t length, int32_t channel) override {
        // Kept until trackEnd, so that an end is passed on only for a track whose start was.
        copying_ = options_.copies(track);
        if (copying_)
            MidiFilter::trackStart(track, length, channel);
        else
            setStopTrack();
    }
    void trackEnd(int32_t track) override {
        if (copying_) MidiFilter::trackEnd(track);
    }
    void deltaTime(uint32_t ticks) override {
        // Nothing to convert in these cases; the test of division() also keeps rescaledDelta from
        // dividing by zero.
        if (!writer_ || ticks == 0 || division() <= 0 || resolution_ == division())
            return MidiFilter::deltaTime(ticks);
        writer_->addDelta(rescaledDelta(ticks));
    }
    void progress(int percent) override { tool::printProgress(stderr, percent); }

private:
    // From the absolute time, so that the rounding of one delta is not
    // carried into the next.
    uint32_t rescaledDelta(uint32_t ticks) const {
        // trackTime() does not yet include this delta. The sum is made in 64 bits so that it
        // cannot wrap.
        const uint64_t inputTime = uint64_t(trackTime()) + ticks;
        if (frames_)
            return behind(
                frames_->beatTicksAt(uint32_t(std::min<uint64_t>(inputTime, UINT32_MAX))));
        const uint64_t d = uint64_t(division());
        // Half the divisor is added to round to the nearest tick. From 480 to 96, deltas of 3
        // reach times 3, 6, 9, 12 and 15, which become 1, 1, 2, 2 and 3: the deltas written are 1,
        // 0, 1, 0 and 1. Rounding each delta alone would make 5 ticks instead of 3.
        uint64_t outputTime = (uint64_t(resolution_) * inputTime + d / 2) / d;
        if (outputTime > UINT32_MAX) outputTime = UINT32_MAX;
        return behind(uint32_t(outputTime));
    }
    // The delta from the writer's time to an output time, none when it lies behind.
    uint32_t behind(uint32_t outputTime) const {
        // Measuring from what was really written lets the next delta make up for rounding. Without
        // the test, a time behind the writer's would wrap to a huge delta.
        const uint32_t now = writer_->trackTime();
        return outputTime > now ? outputTime - now : 0;
    }

    const Options& options_;
    int32_t resolution_;
    std::optional<FramesToBeats> frames_;
    bool copying_ = false;
};

// Every following argument that begins with a digit is a range of tracks.
tool::Taken takeTrackRanges(Options& options, int8_t flag, tool::Rest rest) {
    // The count tells the parser how many arguments were used: for "1 3-5 song.mid" it is 2, and
    // the file name is left over.
    tool::Taken taken;
    for (; size_t(taken.count) < rest.size() && tool::startsWithDigit(rest[size_t(taken.count)]);
         ++taken.count) {
        tool::Range range;
        if (!tool::parseRangeArgument(rest[size_t(taken.count)], 1, kLastSelectable, range)) {
            taken.fail = true;
            return taken;
        }
        // The index is not checked here; it relies on the limits 1 and 255 given to
        // parseRangeArgument. A later option overrides an earlier one: -copytrack 1-5 -igntrack 3
        // copies 1, 2, 4 and 5.
        for (uint32_t track = range.first; track <= range.last; ++track)
            options.copyFlags[track] = flag;
    }
    return taken;
}

// A number behind -resolution is the new one; without a number the
// resolution is shown.
tool::Taken takeResolution(Options& options, tool::Rest rest) {
    tool::Taken taken;
    if (rest.empty() || !tool::startsWithDigit(rest[0])) {
        options.showResolution = true;
        return taken;
    }
    taken.count = 1;
    uint32_t value = 0;
    readLeadingNumber(rest[0], value);
    // A resolution has 15 bits in the header, as the top bit marks SMPTE time, so 32767 is the
    // largest. Zero is refused too, also when it is only the starting value left unchanged.
    if (value < 1 || value > uint32_t(kMaxResolution)) {
        std::fprintf(stderr, "invalid resolution parameter: %s\n", rest[0]);
        taken.fail = true;
        return taken;
    }
    options.resolution = int32_t(value);
    return taken;
}

bool listTracks(const char* name) {
    TrackInfo info(name);
    if (!info.isOpen()) {
        std::fprintf(stderr, "%s: file not found\n", name);
        return false;
    }
    info.printListing(stdout, false);
    return true;
}

bool showResolution(const char* name) {
    MidiReader reader(name, nullptr);
    if (!reader.isOpen()) {
        std::fprintf(stderr, "%s: file not found\n", name);
        return false;
    }
    // Without a header the reader has said why; there is no resolution to show.
    if (!reader.readHeader()) return false;
    // Time in frames has no ticks per quarter note, so it is shown as text. Otherwise one tick is
    // a part of a whole note: a resolution of 96 gives 1/384.
    if (reader.timedInFrames())
        std::fprintf(stdout, "%s: resolution=%s\n", name,
                     smpteDivisionText(reader.division()).c_str());
    else
        std::fprintf(stdout, "%s: resolution=%d (1 unit....1/%ld note)\n", name,
                     int(reader.division()), 4L * reader.division());
    return true;
}

}  // namespace

int tool_main(int argc, char** argv) {
    Options options;
    const tool::Interface interface = {
        .name = "sqclone",
        .version = "1.1",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"SqClone copies midi file and can do some modifications\n",
                  "usage: SqClone [options] file.mid [newfile.mid]\n",
                  "-version\t\tget program version\n",
                  "-tracks\t\t\tshow track list (second filename not needed)\n",
                  "-copytrack #[-#] ..\tonly these tracks (1..255) are copied\n",
                  "-igntrack #[-#] ..\tthese tracks (1..255) are not copied\n",
                  "-track #[-#] ..\tselect these tracks for some operations\n",
                  "-resolution #\t\tchange resolution to # units per 1/4 note (usually 96)\n"},
        .options = {tool::versionOption(2), tool::flagOption("-tracks", 0, options.listTracks),
                    tool::argumentsOption("-igntrack", 5,
                                          [&options](tool::Rest rest) {
                                              return takeTrackRanges(options, kSkip, rest);
                                          }),
                    tool::argumentsOption("-copytrack", 5,
                                          [&options](tool::Rest rest) {
                                              return takeTrackRanges(options, kCopy, rest);
                                          }),
                    tool::argumentsOption(
                        "-resolution", 2,
                        [&options](tool::Rest rest) { return takeResolution(options, rest); })},
        .fileArgs = 1,
        .invalidOptionStream = stderr};
    // The listings need only the input; a copy follows when an output is named.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    // Has to wait for the last argument, since a single -copytrack anywhere changes what the unset
    // flags mean, and must come before a filter asks for them.
    options.completeCopyFlags();
    const char* input = args.files[0];
    // Listing, showing and copying can all happen in one run, in this order; a failure stops it
    // before an output is begun.
    if (options.listTracks && !listTracks(input)) return 1;
    if (options.showResolution && !showResolution(input)) return 1;
    if (args.files.size() < 2) {
        // Without an output name, a listing was the whole job; with neither, there was nothing to
        // do and the usage is shown.
        if (options.listTracks || options.showResolution) return 0;
        tool::printUsage(interface);
        return 1;
    }
    const auto buildFilter = [&options](const char* source) {
        // Both -igntrack 1 and a -copytrack that does not name track 1 lead here. It only warns,
        // and the copy goes on. Filters built by buildTrackFilter do not repeat the warning.
        if (!options.copies(1))
            std::fputs("Warning: Track 1 should always be copied, it contains tempo\n", stdout);
        return std::make_unique<CopyFilter>(source, options);
    };
    const auto buildTrackFilter = [&options](const char* source) {
        return std::make_unique<CopyFilter>(source, options);
    };
    return tool::convertFiles(input, args.files[1],
                              {.buildFilter = buildFilter, .buildTrackFilter = buildTrackFilter});
}

}  // namespace sqclone
