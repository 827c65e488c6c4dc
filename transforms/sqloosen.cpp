// sqloosen: makes a song sound less mechanical with small random errors in
// the timing of every event and in note-on velocities.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tools/frame/conversion.h"
#include "transforms/random.h"

namespace sqloosen {
namespace {

// Filled from the command line. LoosenFilter keeps a reference to it and not a copy, so it has to
// outlive the filter.
struct Run {
    bool timing = false;
    bool velocity = false;
    // Has to stay at 1 or more, since the random numbers are reduced modulo it and modulo its
    // double. The starting value equals that of "soft".
    int32_t level = 3;
};

class LoosenFilter : public tool::ToolMessages<MidiFilter> {
public:
    LoosenFilter(const char* name, const Run& run, ToolRandom& random)
        : ToolMessages(name), run_(run), random_(random) {}

    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void deltaTime(uint32_t ticks) override;
    void noteOn(int channel, int note, int velocity) override;
    void progress(int percent) override;

private:
    int64_t timingChange();

    const Run& run_;
    ToolRandom& random_;
    int64_t drift_ = 0;  // ticks the track has moved away from its exact times
};

void LoosenFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    // Drift belongs to one track: what is left from the track before would pull this one in a
    // direction it has no need of.
    drift_ = 0;
    MidiFilter::trackStart(track, length, channel);
}

// Within a sixteenth note the change goes either way; beyond it, back.
int64_t LoosenFilter::timingChange() {
    // With 120 ticks to the quarter note this is 30.
    const int64_t sixteenth = clockDivision() / 4;
    // Held in 64 bits so that doubling it below cannot overflow; applyLevel lets the level go up
    // to INT32_MAX.
    const int64_t level = run_.level;
    const int64_t r = random_.next();
    if (drift_ < -sixteenth) return r % level;
    if (drift_ > sixteenth) return -(r % level);
    // For r of 0 or more and a level of 3 this gives -3 to 2: r % 6 is 0 to 5, less 3.
    return r % (2 * level) - level;
}

// Deltas of 0 change too, so that a chord is spread; an event never moves
// before the one in front of it.
void LoosenFilter::deltaTime(uint32_t ticks) {
    if (!run_.timing) return MidiFilter::deltaTime(ticks);
    const int64_t change = timingChange();
    int64_t delta = int64_t(ticks) + change;
    if (delta < 0) {
        // Only the ticks that are there can be taken away: 2 ticks with a change of -3 give a
        // delta of 0 and move the drift by -2, not by -3.
        drift_ -= ticks;
        delta = 0;
    } else {
        drift_ += change;
    }
    MidiFilter::deltaTime(uint32_t(std::min<int64_t>(delta, UINT32_MAX)));
}

void LoosenFilter::noteOn(int channel, int note, int velocity) {
    if (run_.velocity) {
        const int64_t level = run_.level;
        const int64_t changed = velocity + random_.next() % (2 * level) - level;
        // The lower bound is 1 because MIDI reads a note-on of velocity 0 as a note-off. Velocity
        // 2 at level 3 can come to -1 and is raised to 1.
        velocity = int(std::clamp<int64_t>(changed, 1, 127));
    }
    MidiFilter::noteOn(channel, note, velocity);
}

void LoosenFilter::progress(int percent) {
    tool::printProgress(stderr, percent);
}

bool applyLevel(const char* value, int32_t& level) {
    long number = 0;
    if (std::strcmp(value, "heavy") == 0)
        number = 10;
    else if (std::strncmp(value, "medium", 3) == 0)
        number = 5;
    else if (std::strcmp(value, "soft") == 0)
        number = 3;
    else if (tool::startsWithDigit(value))
        number = std::strtol(value, nullptr, 10);
    if (number < 1) {
        std::fprintf(stderr, "unknown level %s, value expected\n", value);
        return true;
    }
    // A number too large for a long arrives as the largest long, and this brings it down to what
    // level can hold.
    level = int32_t(std::min<long>(number, INT32_MAX));
    return true;
}

}  // namespace

int tool_main(int argc, char** argv) {
    ToolRandom random;
    Run run;
    const tool::Interface interface = {
        .name = "sqloosen",
        .version = "1.0",
        .bareVersion = true,
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"SqLoosen humanizes midi songs by producing little errors\n",
                  "usage: SqLoosener [-level #][-time][-vel] file.mid humfile.mid\n",
                  "-version\tget program version\n",
                  "-level #\tmaximum level for random changes, heavy=10,medium=5,soft=3\n",
                  "-time\thumanize timing (but not more than 1/16 notes err)\n",
                  "-vel\thumanize note velocities\n"},
        .options = {tool::versionOption(4),
                    tool::valueOption(
                        "-level", 2,
                        [&run](const char* value) { return applyLevel(value, run.level); }),
                    tool::flagOption("-time", 2, run.timing),
                    tool::flagOption("-vel", 2, run.velocity)},
        .fileArgs = 2};
    const auto buildFilter = [&run, &random](const char* source) {
        // With neither -time nor -vel given, both are turned on. This has to change run itself,
        // which the filter refers to.
        if (!run.timing && !run.velocity) run.timing = run.velocity = true;
        auto filter = std::make_unique<LoosenFilter>(source, run, random);
        filter->setOptions(OPT_PLAIN_SYSEX);
        return filter;
    };
    return tool::runConversion(interface, argc, argv, {.buildFilter = buildFilter});
}

}  // namespace sqloosen
