#include "app/core/song_clock.h"

#include <algorithm>

namespace app {

namespace {

// No tempo makes a pause of fewer ticks an hour (see passShortTicks).
constexpr uint32_t kNeverAStop = 999;

}  // namespace

SongClock::SongClock(int32_t division) : MidiReader(nullptr, nullptr) {
    setDivision(division);
    noteStopUnderTempo();
}

uint32_t SongClock::msAt(uint32_t tick) {
    if (clockDivision_ == 0) return 0;
    // In steps the clock takes as one gap between events each, as the
    // reader's did.
    while (trackTime_ != tick) {
        const bool cached = tempo_ == clockTempo_ && uint32_t(division1000_) == clockUnit_;
        const uint32_t step =
            cached && clockHourTicks_ > kNeverAStop + 1 ? clockHourTicks_ - 1 : kNeverAStop;
        passTicks(std::min(tick - trackTime_, step));
    }
    return trackTimeMs();
}

void SongClock::changeTempo(uint32_t microsPerQuarter) {
    if (tempoFixed_) return;
    tempo_ = microsPerQuarter;
    noteStopUnderTempo();
}

// The clock takes up the tempo as the reader's does before its next gap,
// the ticks so far counted at the tempo before.
void SongClock::noteStopUnderTempo() {
    if (clockDivision_ == 0) return;
    uint32_t ms = 0, remainder = 0;
    advanceClock(1, ms, remainder);
    shortestStop_ = std::min(shortestStop_, clockHourTicks_);
}

}  // namespace app
