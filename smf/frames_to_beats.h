// The ticks of a song timed in frames as ticks of quarter notes at a chosen
// resolution, under the song's own tempo events (500000 before the first):
// what a tool that rescales ticks needs to turn such a song into one that is
// timed in beats and plays at the same times.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class FramesToBeats {
public:
    struct Tempo {
        uint32_t tick;  // in the song's frame ticks
        uint32_t micros;
    };

    // Tempi in file order; a later one at the same tick wins.
    FramesToBeats(int32_t division, uint32_t resolution, std::vector<Tempo> tempi);
    // Reads the tempo events of every track of the file; none when the file
    // cannot be opened or is not timed in frames.
    static std::optional<FramesToBeats> ofFile(const char* name, uint32_t resolution);

    // The nearest tick of the resolution to a frame tick.
    uint32_t beatTicksAt(uint32_t frameTicks) const;

private:
    struct Segment {
        uint32_t tick;
        uint32_t micros;
        long double beatTicks;  // at its start, not yet rounded
    };
    long double beatTicksIn(const Segment& segment, uint32_t frameTicks) const;

    long double resolution_;     // ticks per quarter note
    long double microsPerTick_;  // of the frame clock
    std::vector<Segment> segments_;
};
