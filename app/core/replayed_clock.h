// A song's millisecond clock replayed from its tempo events, for a song read
// in shares of its tracks: the arithmetic of the reader of all tracks, which
// moves its clock from tick to tick with events, given ticks in ascending
// order.
#pragma once

#include <cstdint>
#include <vector>

#include "smf/midi_reader.h"

namespace app {

struct TempoEvent {
    uint32_t tick = 0;
    int32_t track = 0;  // 1-based
    uint32_t micros = 0;
};

// Song order: by tick, at a tick by track, a track's events as they came.
void sortInSongOrder(std::vector<TempoEvent>& tempos);

class ReplayedClock : private MidiReader {
public:
    // The tempo events in song order.
    ReplayedClock(int32_t division, std::vector<TempoEvent> tempos);

    // The milliseconds at tick, no earlier than the one asked before.
    uint32_t msAt(uint32_t tick);
    // The reader of all tracks stops at a pause of this many ticks under
    // the slowest tempo of the song; a song without such a pause between
    // two of its ticks with events has the same clock as this one.
    uint32_t shortestStop();

private:
    // The clock moves in steps that never make a pause; nothing to tell.
    void largePause(uint32_t) override {}

    void moveTo(uint32_t tick);
    void changeTempo(uint32_t microsPerQuarter);
    void noteStopUnderTempo();

    std::vector<TempoEvent> tempos_;
    size_t nextTempo_ = 0;
    uint32_t shortestStop_ = UINT32_MAX;
};

}  // namespace app
