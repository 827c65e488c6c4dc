// Points in song time given as text, and the tempo map that turns song time
// into ticks and back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

// Tempo changes of a song by absolute tick; starts with 500000 at tick 0.
class TempoMap {
public:
    struct Entry {
        uint32_t tick;
        uint32_t tempo;  // microseconds per quarter note
    };

    TempoMap() : entries_{{0, 500000}} {}
    // One tempo for good, whatever is added: the clock of a song timed in
    // frames, whose tempo events do not apply.
    static TempoMap fixedAt(uint32_t tempo);

    // A second tempo at the same tick replaces the first.
    void add(uint32_t tick, uint32_t tempo);
    // Tracks arrive one after the other; this puts their entries in time order.
    void sort();

    uint32_t ticksAt(uint64_t micros, int32_t division) const;
    uint64_t microsAt(uint32_t ticks, int32_t division) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    bool fixed_ = false;
};

// "mm:ss[.microseconds]", "#u" in ticks or "#b" in quarter notes. The digits
// after the point count microseconds, not a fraction: ".5" is 5 microseconds.
class TimePoint {
public:
    // Minutes from 70 on, seconds from 60 on and microseconds from 1000000 on
    // are cut down, each with its message on the message stream. A text of no
    // known form prints "invalid time format %s" and stands for tick 0.
    static TimePoint parse(const char* text, FILE* messages = stderr);

    bool valid() const { return unit_ != Unit::Invalid; }
    uint32_t toTicks(const TempoMap& map, int32_t division) const;
    // The song time of the "mm:ss" form, for a caller with a clock of its own.
    std::optional<uint64_t> micros() const {
        return unit_ == Unit::Micros ? std::optional<uint64_t>(value_) : std::nullopt;
    }

private:
    enum class Unit { Invalid, Ticks, Beats, Micros };
    TimePoint(Unit unit, uint64_t value) : unit_(unit), value_(value) {}

    Unit unit_;
    uint64_t value_;
};
