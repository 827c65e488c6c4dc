/*
 * Averages the tapped intervals, not their tempos, and, where the caller allows it, starts anew
 * when a tap strays far from the average.
 */
#include "app/core/tempo_calculator.h"

#include "app/core/format.h"

namespace app {

TempoCalculator::Tap TempoCalculator::tap(uint32_t nowMs, bool tempoMayChange) {
    Tap tap;
    // A clock that stands still or runs back counts nothing, which also keeps the interval from
    // being 0.
    if (nowMs <= lastTap_) {
        lastTap_ = nowMs;
        tap.result = result_;
        return tap;
    }
    const uint32_t interval = nowMs - lastTap_;
    const double intervalTempo = 60000.0 / interval;
    // The first tap and one after a long pause only start an interval.
    if (lastTap_ == 0 || intervalTempo < 20.0) {
        lastTap_ = nowMs;
        tap.result = result_;
        return tap;
    }
    if (tempoMayChange &&
        (counted_ == 0 || intervalTempo > tempo_ + 10 || intervalTempo + 10 < tempo_ - 10)) {
        counted_ = 0;
        total_ = 0;
    }
    tap.entry = format("%3.2lf bpm", intervalTempo);
    total_ += interval;
    ++counted_;
    // Half the total is added to round: 500 and 520 ms give 120510 / 1020 = 118.
    tempo_ = int((uint32_t(counted_) * 60000u + total_ / 2) / total_);
    result_ = format("%d bpm", tempo_);
    tap.result = result_;
    lastTap_ = nowMs;
    return tap;
}

}  // namespace app
