// Song time for the piano roll: ticks and milliseconds through the reader's
// clock, and measures and beats from the time signatures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/roll_song.h"

namespace app {

// Between two anchors the clock runs evenly, so the reader's milliseconds at
// the tempo changes give every other time; past the end it runs on at the
// last tempo.
class SongClock {
public:
    explicit SongClock(const RollSong& song);

    double msAt(double tick) const;
    double tickAt(double ms) const;

private:
    struct Point {
        double tick;
        double ms;
    };
    std::vector<Point> points_;  // at least one; ticks rising, milliseconds never falling
    double ticksPerMsAtEnd_ = 0;
};

// Measure and beat count from 1, the tick within the beat from 0.
struct MusicalTime {
    uint32_t measure = 1;
    uint32_t beat = 1;
    uint32_t tick = 0;
};

struct MeasureMark {
    uint32_t tick;
    uint32_t number;  // from 1
};

// Measures from the time signatures: 4/4 until the first, a new measure at
// every change. None for a song timed in frames, whose ticks have no beat.
class MeterMap {
public:
    MeterMap() = default;
    MeterMap(const std::vector<RollMeter>& meters, int32_t division);

    bool hasMeasures() const { return !segments_.empty(); }
    MusicalTime at(uint32_t tick) const;
    // The ticks of a beat at the tick; 0 without measures.
    uint32_t beatTicks(uint32_t tick) const;
    uint32_t measureTicks(uint32_t tick) const;
    // The measures that start in [from, to), each stride-th one (counted from measure 1).
    std::vector<MeasureMark> measuresIn(uint32_t from, uint32_t to, uint32_t stride = 1) const;
    // The beats in [from, to) that do not start a measure.
    std::vector<uint32_t> beatsIn(uint32_t from, uint32_t to) const;

private:
    struct Segment {
        uint32_t tick;
        uint32_t firstMeasure;  // 0-based number of the measure starting at tick
        uint32_t measureTicks;
        uint32_t beatTicks;
    };
    const Segment& segmentAt(uint32_t tick) const;

    std::vector<Segment> segments_;
};

// "m:ss.mmm" below an hour, "h:mm:ss.mmm" from then on.
std::string clockText(double ms);
// "m:ss" for a ruler step of whole seconds, with tenths for a finer step.
std::string rulerTimeText(double ms, double stepMs);
// "3:2:0": measure, beat, tick.
std::string musicalText(const MusicalTime& time);

}  // namespace app
