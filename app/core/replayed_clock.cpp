#include "app/core/replayed_clock.h"

#include <algorithm>

namespace app {

namespace {

// No tempo makes a pause of fewer ticks an hour (see passShortTicks).
constexpr uint32_t kNeverAStop = 999;

}  // namespace

void sortInSongOrder(std::vector<TempoEvent>& tempos) {
    std::stable_sort(tempos.begin(), tempos.end(), [](const TempoEvent& a, const TempoEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
}

ReplayedClock::ReplayedClock(int32_t division, std::vector<TempoEvent> tempos)
    : MidiReader(nullptr, nullptr), tempos_(std::move(tempos)) {
    setDivision(division);
    noteStopUnderTempo();
}

uint32_t ReplayedClock::msAt(uint32_t tick) {
    for (; nextTempo_ < tempos_.size() && tempos_[nextTempo_].tick <= tick; ++nextTempo_) {
        moveTo(tempos_[nextTempo_].tick);
        changeTempo(tempos_[nextTempo_].micros);
    }
    moveTo(tick);
    return trackTimeMs();
}

uint32_t ReplayedClock::shortestStop() {
    if (!tempos_.empty()) msAt(std::max(trackTime_, tempos_.back().tick));
    return shortestStop_;
}

// In steps the clock takes as one gap between events each, as the reader's did.
void ReplayedClock::moveTo(uint32_t tick) {
    if (clockDivision_ == 0) return;
    while (trackTime_ < tick) {
        const bool cached = tempo_ == clockTempo_ && uint32_t(division1000_) == clockUnit_;
        const uint32_t step =
            cached && clockHourTicks_ > kNeverAStop + 1 ? clockHourTicks_ - 1 : kNeverAStop;
        passTicks(std::min(tick - trackTime_, step));
    }
}

void ReplayedClock::changeTempo(uint32_t microsPerQuarter) {
    if (tempoFixed_) return;
    tempo_ = microsPerQuarter;
    noteStopUnderTempo();
}

// The clock takes up the tempo as the reader's does before its next gap,
// the ticks so far counted at the tempo before.
void ReplayedClock::noteStopUnderTempo() {
    if (clockDivision_ == 0) return;
    uint32_t ms = 0, remainder = 0;
    advanceClock(1, ms, remainder);
    shortestStop_ = std::min(shortestStop_, clockHourTicks_);
}

}  // namespace app
