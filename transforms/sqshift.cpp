// sqshift: one arithmetic operation on note numbers, one on velocities and
// one on channel volumes, each on all or on chosen channels.
#include <algorithm>
#include <cstring>
#include <memory>

#include "tools/frame/conversion.h"
#include "tools/frame/range_argument.h"

namespace sqshift {
namespace {

// Changes note numbers, velocities and channel volumes on their way through a copying filter. Each
// of the three has a ShiftOperation, parsed from its option text, which ShiftFilter applies to the
// matching events. The channel choice is gathered once in Run and copied into the operations when
// the first filter is built, so apply can decide alone whether a channel is affected. The filters
// share one Run by reference and only read it, while the record of channels that already had a
// volume belongs to each filter.
enum class Mode { Add, Subtract, Assign };

// "[+-=]value[%]": without a sign the value is assigned.
struct ShiftOperation {
    // True only once a digit has been read; a sign alone leaves the operation without effect.
    bool active = false;
    int32_t value = 0;
    bool percent = false;
    Mode mode = Mode::Assign;
    bool channels[16] = {};

    static ShiftOperation parse(const char* text);
    // Results never leave the range of a data byte.
    int apply(int a, int channel) const;
};

ShiftOperation ShiftOperation::parse(const char* text) {
    ShiftOperation op;
    const char* p = text;
    // The sign chooses the mode and is not part of the number, so value is never negative: "-5" is
    // Subtract with 5.
    if (*p == '+' || *p == '-' || *p == '=') {
        op.mode = *p == '+' ? Mode::Add : *p == '-' ? Mode::Subtract : Mode::Assign;
        ++p;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Holding the value at INT32_MAX after each digit keeps the next multiplication by 10 well
        // inside 64 bits, however long the text is.
        value = std::min<int64_t>(value * 10 + (*p - '0'), INT32_MAX);
        op.active = true;
    }
    op.value = int32_t(value);
    // Only the character right after the digits matters; anything behind it is ignored.
    op.percent = *p == '%';
    return op;
}

// A damaged file can hold values beyond a data byte: they never go out as such.
int ShiftOperation::apply(int a, int channel) const {
    if (!active || !channels[channel & 0x0F]) return std::clamp(a, 0, 127);
    // A percentage is taken of the event's own value. For 80, "+25%" gives 80 + 20 = 100, "-25%"
    // gives 60 and "=25%" gives 20.
    const int64_t b = percent ? int64_t(a) * value / 100 : value;
    const int64_t result = mode == Mode::Add ? a + b : mode == Mode::Subtract ? a - b : b;
    // Results past the limits are held there, so adding 12 turns both note 120 and note 125 into
    // 127.
    return int(std::clamp<int64_t>(result, 0, 127));
}

struct Run {
    ShiftOperation note, velocity, volume;
    // Empty means no -channel option was given; buildFilter then sets all flags.
    bool channels[16] = {};
    bool quiet = false;
};

class ShiftFilter : public tool::ToolMessages<MidiFilter, tool::kCommentedError> {
public:
    ShiftFilter(const char* name, const Run& run) : ToolMessages(name), run_(run) {}

    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void volume(int channel, int value) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void progress(int percent) override;

private:
    const Run& run_;
    bool volumeSeen_[16] = {};  // in the current track
};

void ShiftFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    MidiFilter::trackStart(track, length, channel);
    // Volumes are tracked for each track on its own, so a channel that plays in two tracks without
    // a volume event gets one in both.
    std::fill(std::begin(volumeSeen_), std::end(volumeSeen_), false);
}

void ShiftFilter::volume(int channel, int value) {
    // Marks the channel for volumes from the song and for those that noteOn adds, so noteOn adds
    // at most one per channel and track.
    volumeSeen_[channel & 0x0F] = true;
    MidiFilter::volume(channel, run_.volume.apply(value, channel));
}

// A channel that plays before any volume event gets one, so that the volume
// operation reaches its notes too.
void ShiftFilter::noteOn(int channel, int note, int velocity) {
    // Calls this class's own volume, so the added 100 goes through the operation as well: with
    // "+20" the channel gets 120. It has to go out before the note that it is meant for.
    if (run_.volume.active && !volumeSeen_[channel & 0x0F]) volume(channel, 100);
    MidiFilter::noteOn(channel, run_.note.apply(note, channel),
                       run_.velocity.apply(velocity, channel));
}

void ShiftFilter::noteOff(int channel, int note, int velocity) {
    // The note number must go through the same operation as in noteOn; otherwise the note-off
    // would name another note and the shifted one would keep sounding.
    MidiFilter::noteOff(channel, run_.note.apply(note, channel),
                        run_.velocity.apply(velocity, channel));
}

void ShiftFilter::progress(int percent) {
    if (!run_.quiet) tool::printProgress(stderr, percent);
}

tool::Taken takeChannels(tool::Rest rest, Run& run) {
    tool::Taken taken;
    for (; taken.count < int(rest.size()) && tool::startsWithDigit(rest[taken.count]);
         ++taken.count) {
        tool::Range range;
        // The limits 1 and 16 keep the index c - 1 below inside the 16 flags. The flags add up
        // over several ranges and repeated options.
        if (!tool::parseRangeArgument(rest[taken.count], 1, 16, range)) {
            taken.fail = true;
            return taken;
        }
        for (uint32_t c = range.first; c <= range.last; ++c) run.channels[c - 1] = true;
    }
    return taken;
}

tool::Option operationOption(const char* name, int match, const char* missing, ShiftOperation& op) {
    return tool::argumentsOption(name, match, [missing, &op](tool::Rest rest) {
        const char* value = rest.empty() ? nullptr : rest[0];
        // A leading sign is accepted as well as a digit, so "-5" after the option is read as its
        // value.
        if (!value || !(tool::startsWithDigit(value) || std::strchr("+-=", value[0]))) {
            std::fputs(missing, stderr);
            return tool::Taken{};
        }
        // Replaces the whole operation, so a repeated option counts only with its last value.
        op = ShiftOperation::parse(value);
        return tool::Taken{1};
    });
}

}  // namespace

int tool_main(int argc, char** argv) {
    Run run;
    const tool::Interface interface = {
        .name = "sqshift",
        .version = "1.5",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"SqShift modifies notes,velocity,volume by a given factor\n",
                  "usage: SqShift [-q][-channel #[-#]][-velocity #][-volume #][-note #] file.mid "
                  "transpos.mid\n",
                  "-q\t\tbe quiet\n",
                  "-velocity #\tapply operation # to all note velocities (-127..+127)\n",
                  "-volume #\tapply operation # to all volume events (-127..+127)\n",
                  "-note #\t\tapply operation # to all note values (-127..+127)\n",
                  "-channel #[-#]\tchanges are done only on these channels (1-16)\n",
                  "At least one of the options -velocity, -volume, -note must be used.\n",
                  "Default are all channels.\n",
                  "Operations: [+-=]value[%]   (+ add value  - subtract value  = assign "
                  "value).\n"},
        .options = {tool::versionOption(4), tool::flagOption("-q", 0, run.quiet),
                    tool::argumentsOption(
                        "-channel", 2, [&run](tool::Rest rest) { return takeChannels(rest, run); }),
                    operationOption("-velocity", 3,
                                    "option -velocity needs increment value (-127,+127)\n",
                                    run.velocity),
                    operationOption("-volume", 3,
                                    "option -volume needs increment value (-127,+127)\n",
                                    run.volume),
                    operationOption("-note", 2, "option -note needs increment value (-127,+127)\n",
                                    run.note)},
        // The files are counted after the operations are checked.
        .fileArgs = 0};
    const auto checkOperations = [&run, &interface] {
        // An option whose value had no digits is not active and does not count here.
        if (run.note.active || run.velocity.active || run.volume.active) return true;
        std::fputs("one of the options -velocity or -volume or -note must be specified!\n", stderr);
        tool::printUsage(interface);
        return false;
    };
    const auto buildFilter = [&run](const char* source) {
        // Completes run before any events are handled: without a choice all channels are set, then
        // the flags go into each operation. The operations' own flags are all false until then,
        // and apply would only clamp.
        if (std::none_of(std::begin(run.channels), std::end(run.channels),
                         [](bool c) { return c; }))
            std::fill(std::begin(run.channels), std::end(run.channels), true);
        for (ShiftOperation* op : {&run.note, &run.velocity, &run.volume})
            std::copy(std::begin(run.channels), std::end(run.channels), op->channels);
        return std::make_unique<ShiftFilter>(source, run);
    };
    // Only reads run, which other threads may be using; it relies on buildFilter having copied the
    // channel flags before.
    const auto buildTrackFilter = [&run](const char* source) {
        return std::make_unique<ShiftFilter>(source, run);
    };
    return tool::runConversion(interface, argc, argv,
                               {.checkOptions = checkOperations,
                                .buildFilter = buildFilter,
                                .buildTrackFilter = buildTrackFilter});
}

}  // namespace sqshift
