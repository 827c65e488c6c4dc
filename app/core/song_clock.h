// A song's millisecond clock replayed from its tempo events, for a song read
// in shares of its tracks: the arithmetic of the reader of all tracks, which
// moves its clock from tick to tick with events, given ticks in ascending
// order.
#pragma once

#include <cstdint>

#include "smf/midi_reader.h"

namespace app {

class SongClock : private MidiReader {
public:
    explicit SongClock(int32_t division);

    // The milliseconds at tick, no earlier than the one asked before.
    uint32_t msAt(uint32_t tick);
    // A tempo event at the tick asked last.
    void changeTempo(uint32_t microsPerQuarter);
    // The reader of all tracks stops at a pause of this many ticks under
    // the slowest tempo the clock ran at; a song without shorter pauses
    // between its ticks with events has the same clock as this one.
    uint32_t shortestStop() const { return shortestStop_; }

private:
    void noteStopUnderTempo();

    uint32_t shortestStop_ = UINT32_MAX;
};

}  // namespace app
