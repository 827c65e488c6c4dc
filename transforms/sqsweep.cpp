// sqsweep: writes a regular series of controller events of one controller on
// one channel into a song, rising, falling, at random, looping or bouncing
// between two limits. A first pass in song-time order plans the points; a
// second copies the song and puts them into the chosen tracks.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "smf/midi_parallel_reader.h"
#include "tools/frame/conversion.h"
#include "transforms/random.h"

namespace sqsweep {
namespace {

// Lies below the number range of each option that sets such a field, so "not given" stays apart
// from controller 0, which is a valid choice.
constexpr int32_t kNone = -1;
// The largest int32_t, because it serves both as the default of endMs and as the endTick of a
// series that no tick has ended yet.
constexpr uint32_t kEndOfSong = 2147483647;
// Beyond this many points a song is damaged rather than long.
constexpr size_t kMaxPoints = size_t(1) << 20;

// Decides in makeStep what follows when a step crosses a limit: None stays there, Sawtooth goes on
// from the opposite limit and Bounce turns the direction round.
enum class Loop { None, Sawtooth, Bounce };

// Option handlers fill it in through references, and the planner and the filter hold references to
// it as well, so it has to outlive all of them.
struct Run {
    int32_t channel = kNone;  // 1..16
    int32_t track = kNone;    // 1..255, none: every track
    int32_t controller = kNone;
    int32_t startMs = 0;
    int32_t endMs = int32_t(kEndOfSong);
    int32_t initial = 0;
    // May be larger than maximum; the planner then counts downwards.
    int32_t minimum = 0;
    int32_t maximum = 127;
    int32_t step = 1;
    bool randomStep = false;
    // Has to be at least 1, since makeStep takes a remainder by it; without randomStep it has no
    // effect.
    int32_t randomStepBound = 5;
    int32_t stepMs = 50;
    bool randomDirection = false;
    Loop loop = Loop::None;
};

// Points ascend by tick with at most one to a tick, and neighbours differ in value. The filter's
// binary search and its delta arithmetic rely on that order.
struct Point {
    uint32_t tick;
    uint8_t value;
};

// Reader errors of both passes.
template <class Reader>
using SweepMessages = tool::ToolMessages<Reader, tool::kLowerCaseError>;

// For each delta the planner works out the next tick at which the end, the start or a step is due,
// and visit handles that tick. The public members are the result for the filter and are complete
// once the whole song has been read.
class SweepPlanner : public SweepMessages<MidiParallelReader> {
public:
    SweepPlanner(const char* name, const Run& run, ToolRandom& random);

    void deltaTime(uint32_t ticks) override;

    std::vector<Point> points;
    bool firstSet = false;
    uint32_t firstTick = 0;
    uint32_t endTick = kEndOfSong;

private:
    uint64_t msAfter(uint64_t ticks) const;
    uint64_t ticksUntil(uint64_t ms) const;
    void visit(uint32_t tick, uint64_t ms, bool& endVisit);
    bool makeStep();  // false: a limit was crossed without looping
    void addPoint(uint32_t tick, int value);

    const Run& run_;
    ToolRandom& random_;
    // value_ is the value of the coming point, not of the last one, and stays within lo_ and hi_;
    // direction_ is 1 or -1.
    int lo_, hi_, direction_, value_;
    // Song time from which value_ is due. It advances by whole step times and not from the tick
    // visited, so rounding to ticks does not add up over a long series.
    uint64_t nextStepMs_;
    bool endSet_ = false;
    bool stepping_ = true;
    // Like stepping_, this stops only the points; the start and the end of the stretch are still
    // looked for.
    bool full_ = false;
    // The tick of the next visit, found at an earlier tick: the clock counts
    // exactly, so it holds for as long as nothing was visited and the tempo
    // is the one it was found at.
    std::optional<uint64_t> nextVisit_;
    uint32_t nextVisitTempo_ = 0;
};

SweepPlanner::SweepPlanner(const char* name, const Run& run, ToolRandom& random)
    : ToolMessages(name, nullptr), run_(run), random_(random) {
    // Limits in reverse order make a falling series: a minimum of 100 and a maximum of 20 give lo_
    // 20, hi_ 100 and direction_ -1, and an initial value of 110 is drawn in to 100.
    const int minimum = std::clamp(run.minimum, 0, 127);
    const int maximum = std::clamp(run.maximum, 0, 127);
    direction_ = maximum < minimum ? -1 : 1;
    lo_ = std::min(minimum, maximum);
    hi_ = std::max(minimum, maximum);
    value_ = std::clamp(std::clamp(run.initial, 0, 127), lo_, hi_);
    nextStepMs_ = uint64_t(std::max(run.startMs, 0));
}

// The song time in ms a number of ticks after the current position, as the
// reader's clock would count it.
uint64_t SweepPlanner::msAfter(uint64_t ticks) const {
    // Ticks times tempo, divided by division times 1000, gives milliseconds; adding the clock's
    // remainder keeps the started millisecond. At division 480 and tempo 500000, 48 ticks make
    // 24000000, and divided by 480000 that is 50 ms.
    const uint64_t unit = uint64_t(clockDivision()) * 1000;
    if (unit == 0) return trackTimeMs();
    return trackTimeMs() + (msRemainder() + ticks * currentTempo()) / unit;
}

// The fewest ticks from the current position after which the clock shows ms;
// UINT64_MAX when it never gets there.
uint64_t SweepPlanner::ticksUntil(uint64_t ms) const {
    // Also keeps the unsigned subtraction below from wrapping for a time already passed.
    if (ms <= trackTimeMs()) return 0;
    const uint64_t unit = uint64_t(clockDivision()) * 1000;
    if (unit == 0 || currentTempo() == 0) return UINT64_MAX;
    // The division rounds up, because a tick too few would still show the earlier time. At
    // division 480 and tempo 500000, 51 ms from a whole millisecond need 24480000, which is 48.96
    // ticks and becomes 49; after 48 the clock shows 50.
    const uint64_t needed = (ms - trackTimeMs()) * unit - msRemainder();
    return (needed + currentTempo() - 1) / currentTempo();
}

// Visits only the ticks at which something happens.
void SweepPlanner::deltaTime(uint32_t ticks) {
    const uint64_t now = trackTime();
    // A delta covers the ticks from now up to, but not including, now + ticks, so a visit due
    // exactly at its end belongs to a later delta.
    if (nextVisit_ && nextVisitTempo_ == currentTempo() && *nextVisit_ >= now + ticks) return;
    // Stays empty when a visit ends the loop early, which makes the next delta search again from
    // its first tick.
    nextVisit_.reset();
    bool endVisit = false;
    uint64_t k = 0;
    while (k < ticks && !endVisit) {
        uint64_t next = UINT64_MAX;
        // endMs itself still belongs to the stretch, so the end is the first tick showing a later
        // millisecond. With endMs 1000, division 480 and tempo 500000 throughout, tick 960 shows
        // 1000 and the end is tick 961.
        if (!endSet_) next = std::min(next, ticksUntil(uint64_t(run_.endMs) + 1));
        if (!firstSet) next = std::min(next, ticksUntil(uint64_t(std::max(run_.startMs, 0))));
        if (!endSet_ && stepping_ && !full_) next = std::min(next, ticksUntil(nextStepMs_));
        // next counts from now and can lie behind k when a step is overdue; the maximum keeps the
        // loop from going back. Since k then grows by one, a tick is visited once at most, and
        // step times shorter than a tick move on to the following ticks instead of piling up on
        // one.
        k = std::max(k, next);
        if (k >= ticks) {
            // UINT64_MAX means that nothing is due at this tempo. Storing it lets later deltas
            // return at once until a tempo change calls for a new search.
            nextVisit_ = next == UINT64_MAX ? UINT64_MAX : now + next;
            nextVisitTempo_ = currentTempo();
            break;
        }
        visit(uint32_t(now + k), msAfter(k), endVisit);
        ++k;
    }
}

void SweepPlanner::visit(uint32_t tick, uint64_t ms, bool& endVisit) {
    // Comes before the step, so that the tick which ends the stretch gets no point.
    if (!endSet_ && ms > uint64_t(run_.endMs)) {
        endSet_ = true;
        endTick = tick;
    }
    // nextStepMs_ begins at the same time, so the first point, if there is one, falls on
    // firstTick.
    if (!firstSet && ms >= uint64_t(std::max(run_.startMs, 0))) {
        firstSet = true;
        firstTick = tick;
    }
    if (endSet_ || !stepping_ || full_ || ms < nextStepMs_) return;
    addPoint(tick, value_);
    // With nothing left to change, later steps would only repeat this point.
    if ((run_.step == 0 && !run_.randomStep) || lo_ == hi_) {
        stepping_ = false;
        return;
    }
    // nextStepMs_ is left as it is here, so the limit value is due at once when the next delta is
    // searched. From then on the value repeats and addPoint drops it, unless a random direction
    // leads away from the limit.
    if (!makeStep()) {
        endVisit = true;
        return;
    }
    nextStepMs_ += uint64_t(run_.stepMs);
}

// A series shows the limit itself before it loops. From 0, with limits 0 and 127 and a step of 50,
// Sawtooth gives 0, 50, 100, 127, 0, 50 and Bounce gives 0, 50, 100, 127, 77, 27, 0, 50.
bool SweepPlanner::makeStep() {
    // Adding one turns a remainder of 0 to 4 into a step of 1 to 5 at the default bound. The size
    // is drawn before the direction; swapping the draws would change the series that a given
    // random sequence yields.
    const int size = run_.randomStep ? random_.next() % run_.randomStepBound + 1 : run_.step;
    if (run_.randomDirection) direction_ = random_.next() % 2 ? 1 : -1;
    const int before = value_;
    const int wanted = value_ + direction_ * size;
    if (wanted >= lo_ && wanted <= hi_) {
        value_ = wanted;
        return true;
    }
    const bool below = wanted < lo_;
    value_ = below ? lo_ : hi_;
    // A value that landed exactly on the limit is held for one more step time: at 127 with step 1,
    // 128 is out of range, so 127 stays while the direction turns, and 126 follows.
    if (run_.loop == Loop::Bounce) direction_ = -direction_;
    // before tells whether the limit has had its turn: 100 + 50 stops at 127, and only the next
    // step, which starts from 127, jumps to 0.
    if (run_.loop == Loop::Sawtooth && before == (below ? lo_ : hi_)) value_ = below ? hi_ : lo_;
    return run_.loop != Loop::None;
}

void SweepPlanner::addPoint(uint32_t tick, int value) {
    // A controller keeps its value until its next event, so a repeat would change nothing.
    if (!points.empty() && points.back().value == value) return;
    if (points.size() < kMaxPoints) {
        try {
            points.push_back({tick, uint8_t(value)});
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    std::fprintf(stderr, "%s: out of memory\n", fileName());
    // Reached through the point limit as well as a failed allocation. A failed push_back leaves
    // the vector unchanged, so the points so far remain usable, and visit adds no more, which
    // keeps the message to one.
    full_ = true;
}

// deltaTime splits each delta around the points that fall into it, while control drops the
// controller's own events in the stretch. The plan is only read, so each receiving track gets the
// same series.
class SweepFilter : public SweepMessages<MidiFilter> {
public:
    // The filter keeps the plan it puts into the song.
    SweepFilter(const char* name, const Run& run, std::unique_ptr<const SweepPlanner> planner)
        : ToolMessages(name), run_(run), planner_(std::move(planner)) {}

    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void deltaTime(uint32_t ticks) override;
    void control(int channel, int controller, int value) override;
    void progress(int percent) override { tool::printProgress(stderr, percent); }

private:
    bool trackChosen() const { return run_.track == kNone || currentTrack() == run_.track; }
    bool receivesPoints() const;

    const Run& run_;
    std::unique_ptr<const SweepPlanner> planner_;
    int32_t trackChannel_ = kNoChannel;
    // A hint only: deltaTime checks it before use, so a new track need not reset it.
    size_t nextPoint_ = 0;  // where the last delta ended among the points
};

void SweepFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    // Kept for receivesPoints, which is asked again at each delta; it counts from 0, whereas
    // run_.channel counts from 1.
    trackChannel_ = channel;
    MidiFilter::trackStart(track, length, channel);
}

// A track of several channels may hold the chosen one; one without channel
// events holds none.
bool SweepFilter::receivesPoints() const {
    // Without a chosen track, several tracks of the channel each receive the whole series.
    return trackChosen() && (trackChannel_ == run_.channel - 1 || trackChannel_ == kMultiChannel);
}

void SweepFilter::deltaTime(uint32_t ticks) {
    if (!writer_ || !receivesPoints()) return MidiFilter::deltaTime(ticks);
    const std::vector<Point>& points = planner_->points;
    const uint64_t from = trackTime();
    // A point exactly at to is left for the next delta, so no point is written twice.
    const uint64_t to = from + ticks;
    // The first point at or after from: mostly where the last delta ended.
    auto point = points.begin() + std::ptrdiff_t(std::min(nextPoint_, points.size()));
    // The hint holds if its point is not before from and the one ahead of it is. On a new track
    // from is back at the beginning, the check fails once points have been passed, and the search
    // takes over.
    const bool hinted = (point == points.end() || point->tick >= from) &&
                        (point == points.begin() || (point - 1)->tick < from);
    if (!hinted)
        point = std::lower_bound(points.begin(), points.end(), from,
                                 [](const Point& p, uint64_t tick) { return p.tick < tick; });
    uint64_t at = from;
    bool wrote = false;
    for (; point != points.end() && point->tick < to; ++point) {
        // Each point uses up part of the delta: 96 ticks from tick 960 with points at 960 and 1008
        // are written as 0, 48 and 48.
        writer_->addDelta(uint32_t(point->tick - at));
        at = point->tick;
        std::fprintf(stderr, "%3d %6lu\r", int(point->value), (unsigned long)point->tick);
        writer_->control(run_.channel - 1, run_.controller, point->value);
        wrote = true;
    }
    // The rest completes the original delta, so the event that follows keeps its tick.
    writer_->addDelta(uint32_t(to - at));
    nextPoint_ = size_t(point - points.begin());
    if (wrote) std::fputs("           \r", stderr);
}

// The generated stretch replaces the controller's own events there.
void SweepFilter::control(int channel, int controller, int value) {
    const uint32_t tick = trackTime();
    // firstTick is 0 until the start is found, hence the test of firstSet. Events at endTick and
    // later are kept.
    const bool replaced = controller == run_.controller && channel == run_.channel - 1 &&
                          trackChosen() && planner_->firstSet && tick >= planner_->firstTick &&
                          tick < planner_->endTick;
    if (!replaced) MidiFilter::control(channel, controller, value);
}

// ---- options ---------------------------------------------------------------

struct NumberLimits {
    long lo, hi;
    const char* missing;
    const char* invalid;
};

// Takes every following number; the last valid one counts.
tool::Option numberOption(const char* name, int match, NumberLimits limits, int32_t& target,
                          bool* clearWhenSet = nullptr) {
    // The handler runs after this function has returned, so limits and clearWhenSet are copied;
    // target is held by reference and has to live on.
    return tool::argumentsOption(name, match, [=, &target](tool::Rest rest) {
        tool::Taken taken;
        if (rest.empty() || !tool::startsWithDigit(rest[0])) {
            std::fputs(limits.missing, stderr);
            return taken;
        }
        for (; taken.count < int(rest.size()) && tool::startsWithDigit(rest[taken.count]);
             ++taken.count) {
            const char* text = rest[taken.count];
            const long value = std::strtol(text, nullptr, 10);
            if (value < limits.lo || value > limits.hi) {
                std::fprintf(stderr, limits.invalid, text);
                // The loop still counts the number as taken, so it is not read as anything else:
                // "-ctrl 7 200 10" sets 7, reports 200 and ends with 10.
                continue;
            }
            target = int32_t(value);
            // A valid fixed step given after -rstep switches the random step off again.
            if (clearWhenSet) *clearWhenSet = false;
        }
        return taken;
    });
}

// Writes the same field as -ctrl, so whichever of them comes last decides.
tool::Option controllerOption(const char* name, int match, int number, int32_t& controller) {
    return {name, match, tool::OptionKind::Flag, [number, &controller](const char*) {
                controller = number;
                return true;
            }};
}

tool::Option loopOption(const char* name, int match, Loop kind, Loop& loop) {
    return {name, match, tool::OptionKind::Flag, [kind, &loop](const char*) {
                loop = kind;
                return true;
            }};
}

constexpr const char* kControlValue = "invalid control value %s (should be 0-127)\n";
constexpr const char* kStepSize = "invalid step size %s (should be 0-127)\n";

// In the order they are tried: a longer name before a shorter one with the
// same beginning.
std::vector<tool::Option> sweepOptions(Run& run) {
    // Thus -maxrstep stands before -max, -steptime before -step and -loopreverse before -loop. The
    // entries refer to fields of run, which must not move while options are read.
    return {
        tool::versionOption(4),
        controllerOption("-chorus", 4, 93, run.controller),
        numberOption("-channel", 3,
                     {1, 16, "option -channel needs channel numbers as parameter (1-16)\n",
                      "invalid channel number %s (should be 1-16)\n"},
                     run.channel),
        numberOption("-track", 2,
                     {1, 255, "option -track needs a track numbers as parameter (1-255)\n",
                      "invalid track number %s (should be 1-255)\n"},
                     run.track),
        numberOption("-ctrl", 3,
                     {0, 127, "option -ctrl needs a control numbers as parameter (0-127)\n",
                      "invalid control number %s (should be 0-127)\n"},
                     run.controller),
        controllerOption("-balance", 2, 10, run.controller),
        controllerOption("-volume", 2, 7, run.controller),
        controllerOption("-expression", 3, 11, run.controller),
        controllerOption("-reverb", 3, 91, run.controller),
        numberOption("-start", 4,
                     {0, INT32_MAX, "option -start needs a time as parameter (millisecond)\n",
                      "invalid time %s\n"},
                     run.startMs),
        numberOption("-end", 2,
                     {0, INT32_MAX, "option -end needs a time as parameter (millisecond)\n",
                      "invalid time %s\n"},
                     run.endMs),
        numberOption(
            "-init", 2,
            {0, 127, "option -init needs a control value as parameter (0-127)\n", kControlValue},
            run.initial),
        numberOption(
            "-min", 3,
            {0, 127, "option -min needs a control value as parameter (0-127)\n", kControlValue},
            run.minimum),
        numberOption("-maxrstep", 5,
                     {1, 127, "option -maxrstep needs a value as parameter (1-127)\n", kStepSize},
                     run.randomStepBound),
        numberOption(
            "-max", 3,
            {0, 127, "option -max needs a control value as parameter (0-127)\n", kControlValue},
            run.maximum),
        numberOption(
            "-steptime", 6,
            {0, 32000, "option -steptime needs a time value (millisec) as parameter (1-32000)\n",
             "invalid step time %s (should be 1-32000)\n"},
            run.stepMs),
        numberOption("-step", 4,
                     {0, 127, "option -step needs a value as parameter (1-127)\n", kStepSize},
                     run.step, &run.randomStep),
        tool::flagOption("-rstep", 3, run.randomStep),
        tool::flagOption("-rdir", 3, run.randomDirection),
        loopOption("-loopreverse", 6, Loop::Bounce, run.loop),
        loopOption("-loop", 2, Loop::Sawtooth, run.loop)};
}

}  // namespace

int tool_main(int argc, char** argv) {
    ToolRandom random;
    Run run;
    const tool::Interface interface = {
        .name = "sqsweep",
        .version = "1.0",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"SqSweep adds midi control commands in rhythmic way\n",
                  "usage: sqsweep [options] file.mid newctrl.mid\n", "options are:\n",
                  "-channel #\tchanges are done only on this channel (1-16)\n",
                  "-track #\tchanges are done only on this tracks (1-255)\n",
                  "-ctrl #\t\tgenerate controls of number # (0-127)\n",
                  "    can also use -balance, -volume, -expression, -reverb, -chorus instead\n",
                  "-start #\tstart time at # milliseconds, default:0\n",
                  "-end #\t\tend time at # milliseconds, default: end of song\n",
                  "-init #\t\tinitial control value (0-127), default: 0\n",
                  "-min #\t\tcontrol value limit # (0-127), default: 0\n",
                  "-max #\t\tcontrol value limit # (0-127), default: 127\n",
                  "-step #\t\tincrementation value # (1-127), default: 1\n",
                  "-rstep\t\trandom incrementation value\n",
                  "-rdir\t\trandom incrementation direction\n",
                  "-loop\t\tloop incrementation until end time reached\n",
                  "-loopreverse\tloop increment/decement until end time reached\n",
                  "-maxrstep #\trandom step values are chosen between 1 and #, default:5\n",
                  "-steptime #\teach step delays # milliseconds, default:50\n"},
        .options = sweepOptions(run),
        .fileArgs = 2};
    // Reads run when called, not when defined, so it sees the values the options have set.
    const auto buildFilter = [&](const char* source) -> std::unique_ptr<MidiFilter> {
        // Checked once the names are known: the message names the source.
        if (run.channel == kNone || run.controller == kNone) {
            std::fprintf(stderr,
                         run.channel == kNone ? "%s: No channel (1-16) specied\n"
                                              : "%s: No control number (0-127) specied\n",
                         source);
            tool::printUsage(interface);
            return nullptr;
        }
        // The plan has to be complete before the filter starts, since the filter needs all points
        // and endTick from its first track on.
        auto planner = std::make_unique<SweepPlanner>(source, run, random);
        if (!tool::readAhead(*planner, source)) return nullptr;
        auto filter = std::make_unique<SweepFilter>(source, run, std::move(planner));
        filter->setOptions(OPT_GENERIC_CONTROLS);
        return filter;
    };
    return tool::runConversion(interface, argc, argv, {.buildFilter = buildFilter});
}

}  // namespace sqsweep
