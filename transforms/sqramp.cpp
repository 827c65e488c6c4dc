// sqramp: scales note velocities linearly over a time range (fade in, fade
// out, any ramp between two percentages), or lists where notes are played.
// A first pass collects the tempo map and the stretches of sounding notes; a
// second copies the song and changes the velocities.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "tools/frame/conversion.h"
#include "transforms/time_point.h"

namespace sqramp {
namespace {

// Reads the song twice: FadeScanner gathers the tempo map and the spans in which notes sound, then
// a FadeFilter copies the song and scales the velocities of chosen channels. tool_main ties the
// passes together, since time texts become ticks only through the scanned tempo map, and a missing
// end time means the last note-off found. The Ramp built from these ticks answers which percentage
// applies at a tick. Each track filter holds its own copy of it, because a lookup changes the
// ramp's memory of its last answer. With a listing, the run ends after the first pass.
enum class Listing { None, Song, SongAndTracks };

struct Run {
    // Stays true until takeChannels accepts a number. tool_main then turns it into 16 set flags,
    // so the filters look at channels alone.
    bool allChannels = true;
    bool channels[16] = {};
    int32_t startPercent = 0;
    int32_t endPercent = 100;
    // Null means from tick 0, and a null endTime means up to the last note-off of the song. The
    // texts are kept as they are until the tempo map is known.
    const char* startTime = nullptr;
    const char* endTime = nullptr;
    Listing listing = Listing::None;
};

struct NoteSpan {
    int32_t track;
    int32_t channel;  // the track's channel guess: 0..15, or below 0 for none or several
    uint32_t first;
    uint32_t last;
};

class FadeScanner : public MidiReader {
public:
    explicit FadeScanner(const char* name) : MidiReader(name, nullptr) {}

    void error(const char* message) override;
    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    void tempo(uint32_t microsPerQuarter) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void endOfFile() override;

    // Tempo changes are added in file order; the map must be sorted before a time is taken from
    // it, which endOfFile does.
    TempoMap tempoMap;
    std::vector<NoteSpan> spans;
    // Both stay -1 until a first span is stored, so -1 also tells that the song has no notes.
    int64_t songFirst = -1;
    int64_t songLast = -1;

private:
    void closeSpan();
    bool anySounding() const;

    int64_t gapThreshold_ = 0;
    int32_t channel_ = kNoChannel;
    // Tick 0 is a valid start, so the zeros given here would read as sounding notes; trackStart
    // fills in -1 before a track's first note.
    int64_t soundingSince_[128] = {};  // -1: not sounding
    int64_t latestNoteOff_ = 0;
    int64_t spanStart_ = -1;
};

void FadeScanner::error(const char* message) {
    std::fprintf(stderr, "Error: %s\n", message);
    setAbort();
}

// A song timed in frames counts in the seconds of its clock (1.001 s at
// 29.97 frames) where others count in quarter notes.
void FadeScanner::header(uint32_t, int32_t, int32_t) {
    if (timedInFrames()) tempoMap = TempoMap::fixedAt(currentTempo());
    // With 480 ticks per quarter the threshold is 9600 ticks.
    gapThreshold_ = 20 * int64_t(clockDivision());  // twenty quarter notes of silence
}

void FadeScanner::trackStart(int32_t, uint32_t, int32_t channel) {
    // Ticks count from 0 again in each track, so nothing about sounding notes or an open span may
    // carry over from the track before.
    channel_ = channel;
    std::fill(std::begin(soundingSince_), std::end(soundingSince_), -1);
    latestNoteOff_ = 0;
    spanStart_ = -1;
}

void FadeScanner::closeSpan() {
    // With no span open there is nothing to store, so callers need not check first.
    if (spanStart_ < 0) return;
    const int64_t first = spanStart_;
    spanStart_ = -1;
    // When memory runs out the span is dropped with a warning and the scan goes on. The return
    // skips the song limits below, which therefore cover only stored spans.
    try {
        spans.push_back({currentTrack(), channel_, uint32_t(first), uint32_t(latestNoteOff_)});
    } catch (const std::bad_alloc&) {
        std::fputs("Warning: out of memory\n", stderr);
        return;
    }
    if (songFirst < 0 || first < songFirst) songFirst = first;
    if (latestNoteOff_ > songLast) songLast = latestNoteOff_;
}

bool FadeScanner::anySounding() const {
    return std::any_of(std::begin(soundingSince_), std::end(soundingSince_),
                       [](int64_t tick) { return tick >= 0; });
}

void FadeScanner::trackEnd(int32_t) {
    // A span otherwise closes only when a later note begins, so the last one of the track has to
    // be closed here.
    closeSpan();
}

void FadeScanner::tempo(uint32_t microsPerQuarter) {
    try {
        tempoMap.add(trackTime(), microsPerQuarter);
    } catch (const std::bad_alloc&) {
        std::fputs("Error: out of memory\n", stderr);
        // Unlike a lost span, a lost tempo change would shift every later time, so the scan stops
        // here.
        setAbort();
    }
}

void FadeScanner::noteOn(int, int note, int) {
    const int64_t tick = trackTime();
    // A long rest ends a span only when the next note shows up. With a threshold of 9600 and the
    // latest note-off at 1000, a note at 10600 starts a new span, while one at 10599 continues the
    // old one. A note still held prevents the split. The check has to come before the next line,
    // which opens a span only if none is open.
    if (tick - latestNoteOff_ >= gapThreshold_ && !anySounding()) closeSpan();
    if (spanStart_ < 0) spanStart_ = tick;
    soundingSince_[note & 0x7F] = tick;
}

void FadeScanner::noteOff(int, int note, int) {
    latestNoteOff_ = trackTime();
    soundingSince_[note & 0x7F] = -1;
}

void FadeScanner::endOfFile() {
    tempoMap.sort();
}

// The percentage that applies from each tick on, on the way from the start
// percentage to the end percentage; only percentages 0..255 have a boundary.
class Ramp {
public:
    Ramp(int32_t startPercent, int32_t endPercent, int64_t from, int64_t to);
    // The velocity at a tick; the same velocity outside the range.
    int velocityAt(int64_t tick, int velocity) const;

private:
    static bool inTable(int64_t p) { return p >= 0 && p <= 255; }
    int64_t percentAt(int64_t tick) const;  // -1: none applies

    // Held in 64 bits, so that the product of a percentage difference and a tick difference in the
    // constructor does not overflow.
    int64_t start_, end_, step_, from_, to_;
    // The tick from which each percentage applies. Entries outside the ramp's percentages stay 0
    // and are not looked up.
    int64_t boundary_[256] = {};
    // Changed even by const calls, so one Ramp must not be used by two threads at once.
    mutable int64_t lastSteps_ = 0;  // of the last answer: notes come in the order of their ticks
};

Ramp::Ramp(int32_t startPercent, int32_t endPercent, int64_t from, int64_t to)
    : start_(startPercent),
      end_(endPercent),
      step_(endPercent > startPercent ? 1 : -1),
      from_(from),
      to_(to) {
    for (int64_t p = 0; p <= 255; ++p) {
        if (p < std::min(start_, end_) || p > std::max(start_, end_)) continue;
        // Going from 0 to 100 percent over ticks 0 to 1000, percentage 25 begins at 25 * 1000 /
        // 100 = 250. Going from 100 to 0, percentage 75 begins at (75 - 100) * 1000 / -100 = 250
        // as well. Equal percentages would divide by zero, so their one boundary is the start of
        // the range.
        boundary_[p] = start_ == end_ ? from : from + (p - start_) * (to - from) / (end_ - start_);
    }
}

int64_t Ramp::percentAt(int64_t tick) const {
    // Percentages outside the table are passed over, so the walk begins
    // and ends inside it.
    const int64_t first = step_ > 0 ? std::max<int64_t>(start_, 0) : std::min<int64_t>(start_, 255);
    const int64_t last = step_ > 0 ? std::min<int64_t>(end_, 255) : std::max<int64_t>(end_, 0);
    // Both ends lie on the same side outside the table: from 300 to 400 gives first 300 and last
    // 255, and no percentage applies.
    if ((last - first) * step_ < 0) return -1;
    // From the start percentage on, the boundaries never go down: the tick
    // lies in the stretch of the last boundary at or before it.
    if (boundary_[first] > tick) return -1;
    const int64_t steps = (last - first) * step_ + 1;
    // Counts steps from the start percentage, so rising and falling ramps can both be searched as
    // ascending boundaries.
    const auto boundaryAt = [&](int64_t i) { return boundary_[first + i * step_]; };
    int64_t below = 0, above = steps;  // in steps from first
    // Tries the stretch of the last answer first, which often still holds for the next note. If
    // the tick lies before it, as at the start of another track, the search begins again from step
    // 0.
    if (lastSteps_ < steps && boundaryAt(lastSteps_) <= tick) {
        below = lastSteps_;
        // The test for the last step comes first, because there is no boundary after it to compare
        // with.
        if (below + 1 == steps || tick < boundaryAt(below + 1)) return first + below * step_;
    }
    // Throughout the search the boundary at below is at or before the tick, and above is either
    // past the end or a later boundary. Of equal boundaries the last one wins: from 0 to 100
    // percent over ticks 0 to 10, percentages 10 to 19 all begin at tick 1, and tick 1 gets 19.
    while (above - below > 1) {
        const int64_t middle = (below + above) / 2;
        if (boundaryAt(middle) <= tick)
            below = middle;
        else
            above = middle;
    }
    lastSteps_ = below;
    return first + below * step_;
}

int Ramp::velocityAt(int64_t tick, int velocity) const {
    // Both ends belong to the range; events outside it keep their velocity.
    if (tick < from_ || tick > to_) return velocity;
    const int64_t percent = percentAt(tick);
    if (percent < 0) return velocity;
    // The division drops the fraction, so 99 at 50 percent gives 49. Percentages above 100 can
    // pass the top of a data byte: 100 at 200 percent is held at 127.
    return int(std::clamp<int64_t>(velocity * percent / 100, 0, 127));
}

// Shared by the filter made in tool_main and the track filters, so that all tracks are copied
// under the same rules.
constexpr int32_t kFadeOptions = OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX;

class FadeFilter : public tool::ToolMessages<MidiFilter, tool::kCommentedError> {
public:
    FadeFilter(const char* name, const Run& run, const Ramp& ramp)
        : ToolMessages(name), run_(run), ramp_(ramp) {}

    void error(const char* message) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;

    // Tells tool_main about a reported error even when the conversion returns status 0.
    bool failed = false;

private:
    const Run& run_;
    const Ramp& ramp_;
};

void FadeFilter::error(const char* message) {
    ToolMessages::error(message);
    failed = true;
}

// A note-on scaled down to 0 would be a note-off.
void FadeFilter::noteOn(int channel, int note, int velocity) {
    // The floor of 1 is applied here and not in the ramp: velocity 40 at 1 percent comes back as 0
    // and goes out as 1.
    if (run_.channels[channel & 0x0F])
        velocity = std::max(ramp_.velocityAt(trackTime(), velocity), 1);
    MidiFilter::noteOn(channel, note, velocity);
}

void FadeFilter::noteOff(int channel, int note, int velocity) {
    // A release velocity may become 0, so no floor is needed here.
    if (run_.channels[channel & 0x0F]) velocity = ramp_.velocityAt(trackTime(), velocity);
    MidiFilter::noteOff(channel, note, velocity);
}

// The filter for a thread that converts some of the tracks, with a ramp of
// its own: a ramp remembers where its last answer lay.
struct OwnRamp {
    Ramp ramp;
};
// The ramp copy sits in a base class listed before FadeFilter because bases are built in that
// order: FadeFilter stores a reference to it, and a plain member would not exist yet at that
// point.
class TrackFadeFilter : private OwnRamp, public FadeFilter {
public:
    TrackFadeFilter(const char* name, const Run& run, const Ramp& ramp)
        : OwnRamp{ramp}, FadeFilter(name, run, OwnRamp::ramp) {
        setOptions(kFadeOptions);
    }
};

// ---- listing ---------------------------------------------------------------

void printRange(const FadeScanner& scanner, uint32_t first, uint32_t last) {
    const uint64_t from = scanner.tempoMap.microsAt(first, scanner.clockDivision());
    const uint64_t to = scanner.tempoMap.microsAt(last, scanner.clockDivision());
    // Splits microseconds into minutes, seconds and the rest: 83250000 prints as 1:23.250000.
    std::printf("units %6lu - %6lu   time %d:%02d.%06lu - %d:%02d.%06lu\n", (unsigned long)first,
                (unsigned long)last, int(from / 60000000), int(from / 1000000 % 60),
                (unsigned long)(from % 1000000), int(to / 60000000), int(to / 1000000 % 60),
                (unsigned long)(to % 1000000));
}

void printListing(const FadeScanner& scanner, Listing listing) {
    // Has to come before the song line: without spans the song limits are still -1 and would print
    // as huge unsigned numbers.
    if (scanner.spans.empty()) {
        std::fputs("No notes played!\n", stdout);
        return;
    }
    std::fputs("song:      \t       ", stdout);
    printRange(scanner, uint32_t(scanner.songFirst), uint32_t(scanner.songLast));
    if (listing != Listing::SongAndTracks) return;
    for (const NoteSpan& span : scanner.spans) {
        std::printf("track %-2d", int(span.track));
        // Channels count from 0 inside and from 1 in the output; a track without a single channel
        // gets blanks in that place.
        if (span.channel >= 0)
            std::printf(" (channel %2d)", int(span.channel + 1));
        else
            std::fputs("            ", stdout);
        std::fputs(": ", stdout);
        printRange(scanner, span.first, span.last);
    }
}

// ---- options ---------------------------------------------------------------

tool::Taken takeChannels(tool::Rest rest, Run& run) {
    if (rest.empty() || !tool::startsWithDigit(rest[0])) {
        std::fputs("option -channels needs one or more channel numbers (1-16)\n", stderr);
        return {};
    }
    tool::Taken taken;
    // Takes every following argument that begins with a digit, up to the first that does not.
    for (; taken.count < int(rest.size()) && tool::startsWithDigit(rest[taken.count]);
         ++taken.count) {
        const char* value = rest[taken.count];
        const long channel = std::strtol(value, nullptr, 10);
        if (channel < 1 || channel > 16) {
            std::fprintf(stderr, "invalid channel number: %s (should be 1-16)\n", value);
            // The loop still counts the refused number, so it is not left over as a file name. If
            // no number is accepted, allChannels stays true and the fade covers all channels.
            continue;
        }
        run.channels[channel - 1] = true;
        run.allChannels = false;
    }
    return taken;
}

// A percentage too large for 32 bits reads as a negative number and becomes 0.
tool::Option percentOption(const char* name, const char* missing, const char* invalid,
                           int32_t& percent) {
    return tool::argumentsOption(name, 0, [=, &percent](tool::Rest rest) {
        tool::Taken taken;
        if (rest.empty() || !tool::startsWithDigit(rest[0])) {
            std::fputs(missing, stderr);
            taken.nextAmongLater = true;
            return taken;
        }
        const long long value = std::strtoll(rest[0], nullptr, 10);
        percent = value > INT32_MAX ? 0 : int32_t(value);
        // The message does not end the run: the argument counts as taken and the percentage is 0.
        if (value > INT32_MAX) std::fprintf(stderr, invalid, rest[0]);
        taken.count = 1;
        return taken;
    });
}

tool::Option timeOption(const char* name, const char* missing, const char*& time) {
    return tool::argumentsOption(name, 0, [missing, &time](tool::Rest rest) {
        tool::Taken taken;
        if (rest.empty() || !tool::startsWithDigit(rest[0])) {
            std::fputs(missing, stderr);
            // A missing time ends the run with the usage text, while a missing percentage only
            // prints its message here.
            taken.fail = taken.usage = true;
            return taken;
        }
        time = rest[0];
        taken.count = 1;
        return taken;
    });
}

tool::Option fadeOption(const char* name, Run& run, bool in) {
    return {name, 6, tool::OptionKind::Flag, [&run, in](const char*) {
                // Sets only one end of the range: a fade in keeps the end time and a fade out
                // keeps the start time given by other options. A fade out clears an end time set
                // before it, so the ramp runs to the last note-off.
                run.startPercent = in ? 0 : 100;
                run.endPercent = in ? 100 : 0;
                (in ? run.startTime : run.endTime) = in ? "0:0" : nullptr;
                return true;
            }};
}

tool::Option listingOption(const char* name, int match, Listing& listing, Listing value) {
    // Both listing options write the same variable, so the one handled last decides.
    return {name, match, tool::OptionKind::Flag, [&listing, value](const char*) {
                listing = value;
                return true;
            }};
}

// A tick from a time text; an invalid text counts as tick 0 after the usage text.
uint32_t ticksOf(const char* text, const FadeScanner& scanner, const tool::Interface& interface) {
    const TimePoint time = TimePoint::parse(text);
    if (!time.valid()) tool::printUsage(interface);
    return time.toTicks(scanner.tempoMap, scanner.clockDivision());
}

void printFadeLine(const Run& run, int64_t from, int64_t to) {
    std::fprintf(stderr, "fade %schannels", run.allChannels ? "all " : "");
    if (!run.allChannels)
        for (int channel = 0; channel < 16; ++channel)
            if (run.channels[channel]) std::fprintf(stderr, " %d", channel + 1);
    std::fprintf(stderr, " between unit %lu and unit %lu from velocity %d%% to %d%%\n",
                 (unsigned long)from, (unsigned long)to, int(run.startPercent),
                 int(run.endPercent));
}

}  // namespace

int tool_main(int argc, char** argv) {
    Run run;
    const tool::Interface interface = {
        .name = "sqramp",
        .version = "1.4",
        .bannerStream = stderr,
        .usageStream = stderr,
        .usage = {"sqramp changes linear velocity\n",
                  "usage: sqramp [options] srcfile.mid dstfile.mid\n",
                  "-time\t\tshow time table where notes are played\n",
                  "-songtime\tshow time of whole song only\n",
                  "-channel # #\tfade only these channels # # (1-16)\n",
                  "-sv #\t\tstart velocity percentage (0-100)\n",
                  "-ev #\t\tend velocity percentage (0-100)\n", "-st #\t\tstart time\n",
                  "-et #\t\tend time\n", "-fadein\t\tsame as -sv 0 -ev 100 -st 0:0\n",
                  "-fadeout\tsame as -sv 100 -ev 0 no -et (end of song)\n",
                  "accepted time formats are:\n",
                  "  mm:ss[.microseconds] or #u in midi units or #b in beats\n"},
        .options =
            {tool::versionOption(2),
             tool::argumentsOption("-channels", 2,
                                   [&run](tool::Rest rest) { return takeChannels(rest, run); }),
             listingOption("-time", 2, run.listing, Listing::SongAndTracks),
             listingOption("-songtime", 3, run.listing, Listing::Song),
             percentOption("-sv", "option -sv needs start velocity percentage (0-100)\n",
                           "invalid start velocity value %s (should be 0-100)\n", run.startPercent),
             percentOption("-ev", "option -ev needs end velocity value (0-100)\n",
                           "invalid end velocity value %s (should be 0-100)\n", run.endPercent),
             fadeOption("-fadein", run, true), fadeOption("-fadeout", run, false),
             timeOption("-st", "option -st needs start time value in a timeformat\n",
                        run.startTime),
             timeOption("-et", "option -et needs end time value in a timeformat\n", run.endTime)},
        .fileArgs = 1};
    // The listings need only the input, and the song is read before the
    // filter: the times become ticks through its tempo map.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    const bool listing = run.listing != Listing::None;
    // The parser asks for only one file because a listing needs no output; a conversion has its
    // second file checked here.
    if (!listing && args.files.size() < 2) {
        tool::printUsage(interface);
        return 1;
    }
    const char* source = args.files[0];
    // The input is read again while the output is being written, so the two must not be the same
    // file.
    if (!listing && tool::sameFile(source, args.files[1])) return 1;

    FadeScanner scanner(source);
    if (!scanner.isOpen()) {
        tool::printOpenError(source, scanner.openErrno());
        return 1;
    }
    // A read error leaves what was collected, the tempo map not yet in order.
    if (!scanner.readFile()) scanner.tempoMap.sort();
    if (listing) {
        printListing(scanner, run.listing);
        return 0;
    }

    // An end beyond 31 bits reads as negative, so a range that far out is refused.
    const int64_t from = run.startTime ? int64_t(ticksOf(run.startTime, scanner, interface)) : 0;
    const int64_t to =
        run.endTime ? int64_t(int32_t(ticksOf(run.endTime, scanner, interface))) : scanner.songLast;
    // A song without notes and without a given end time ends up here too, because songLast is then
    // still -1.
    if (to < 0 || from >= to) {
        std::fputs("invalid time range specified\n", stdout);
        tool::printUsage(interface);
        return 1;
    }
    if (run.allChannels) std::fill(std::begin(run.channels), std::end(run.channels), true);
    printFadeLine(run, from, to);

    // The filters keep references to run and ramp, so both have to live until the conversion is
    // over.
    const Ramp ramp(run.startPercent, run.endPercent, from, to);
    FadeFilter filter(source, run, ramp);
    filter.setOptions(kFadeOptions);
    const auto makeTrackFilter = [&run, &ramp](const char* name) {
        return std::make_unique<TrackFadeFilter>(name, run, ramp);
    };
    const int status =
        tool::convert(filter, source, args.files[1], stderr, nullptr, makeTrackFilter);
    if (status != 0 || filter.failed) return 1;
    std::fprintf(stderr, "output written to %s\n", args.files[1]);
    return 0;
}

}  // namespace sqramp
