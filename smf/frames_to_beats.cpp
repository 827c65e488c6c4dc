/*
 * Turns tempo events into segments that each store the unrounded beat tick at their start, so a
 * lookup needs one segment only. ofFile collects the events with a silent reader and passes them
 * to the constructor; beatTicksAt finds the segment by binary search and rounds just once, so no
 * rounding error adds up.
 */
#include "smf/frames_to_beats.h"

#include <algorithm>
#include <cmath>

#include "smf/division.h"
#include "smf/midi_reader.h"

namespace {

constexpr uint32_t kDefaultTempo = 500000;

class TempoCollector : public MidiReader {
public:
    explicit TempoCollector(const char* name) : MidiReader(name, nullptr) {}
    void error(const char*) override {}
    void warning(const char*) override {}
    void tempo(uint32_t micros) override { tempi.push_back({trackTime(), micros}); }

    std::vector<FramesToBeats::Tempo> tempi;
};

}  // namespace

FramesToBeats::FramesToBeats(int32_t division, uint32_t resolution, std::vector<Tempo> tempi) {
    const ClockRate rate = clockRateOf(division);
    // Zero units per frame give zero ticks; every position then maps to beat tick 0.
    microsPerTick_ = rate.ticks ? (long double)rate.micros / rate.ticks : 0;
    resolution_ = resolution;
    std::stable_sort(tempi.begin(), tempi.end(),
                     [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    // Starting at tick 0, this gives every lookup a segment at or before it.
    segments_.push_back({0, kDefaultTempo, 0});
    for (const Tempo& tempo : tempi) {
        // A tempo of 0 would make the rest of the song last no time at all.
        if (tempo.micros == 0) continue;
        const long double start = beatTicksIn(segments_.back(), tempo.tick);
        // The replaced segment had no length, so start equals its own beatTicks.
        if (tempo.tick == segments_.back().tick) segments_.pop_back();
        segments_.push_back({tempo.tick, tempo.micros, start});
    }
}

std::optional<FramesToBeats> FramesToBeats::ofFile(const char* name, uint32_t resolution) {
    TempoCollector collector(name);
    if (!collector.isOpen()) return std::nullopt;
    // A damaged song keeps the tempi read up to the damage.
    collector.readFile();
    if (!isSmpteDivision(collector.division())) return std::nullopt;
    return FramesToBeats(collector.division(), resolution, std::move(collector.tempi));
}

// frameTicks must not lie before the segment, or the unsigned difference wraps. At 1000
// microseconds per tick, resolution 480 and tempo 500000, 1000 ticks add 960.
long double FramesToBeats::beatTicksIn(const Segment& segment, uint32_t frameTicks) const {
    const long double micros = (long double)(frameTicks - segment.tick) * microsPerTick_;
    return segment.beatTicks + micros * resolution_ / segment.micros;
}

uint32_t FramesToBeats::beatTicksAt(uint32_t frameTicks) const {
    const auto after =
        std::upper_bound(segments_.begin(), segments_.end(), frameTicks,
                         [](uint32_t tick, const Segment& segment) { return tick < segment.tick; });
    const long double ticks = std::round(beatTicksIn(*std::prev(after), frameTicks));
    return ticks >= (long double)UINT32_MAX ? UINT32_MAX : uint32_t(ticks);
}
