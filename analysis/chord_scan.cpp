#include "analysis/chord_scan.h"

namespace {
bool isDrumChannel(int32_t channel) {
    return channel == 10 || channel == 11;
}
}  // namespace

void ChordScan::begin() {
    if (begun_) return;
    // A song timed in frames counts a second of its clock as a quarter note.
    segments_.begin(clockDivision());
    begun_ = true;
}

void ChordScan::header(uint32_t format, int32_t tracks, int32_t division) {
    EventCollector::header(format, tracks, division);
    passTime();
}

void ChordScan::noteOn(int channel, int note, int velocity) {
    passedTime_.reset();
    EventCollector::noteOn(channel, note, velocity);
}

void ChordScan::timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                              int thirtySecondsPerQuarter) {
    passedTime_.reset();
    EventCollector::timeSignature(numerator, denominator, clocksPerClick, thirtySecondsPerQuarter);
}

void ChordScan::handleEvent(Event* event) {
    begin();
    segments_.advanceTo(event->startTick);
    if (event->kind() == 'B') {
        const auto* bar = static_cast<const BarEvent*>(event);
        segments_.timeSignature(uint32_t(bar->numerator), uint32_t(bar->denominator));
    } else if (event->kind() == 'N' && !isDrumChannel(event->channel)) {
        const auto* note = static_cast<const NoteEvent*>(event);
        segments_.note(note->stopTick, note->note);
    }
    // The last that waited is handed over: what came after it moves on now.
    if (passedTime_ && events().count() == 1) {
        segments_.advanceTo(*passedTime_);
        passedTime_.reset();
    }
}

void ChordScan::passTime() {
    if (!events().empty()) {
        passedTime_ = trackTime();
        return;
    }
    begin();
    segments_.advanceTo(trackTime());
}
