#include "analysis/chord_scan.h"

namespace {
bool isDrumChannel(int32_t channel) {
    return channel == 10 || channel == 11;
}
}  // namespace

void ChordScan::handleEvent(Event* event) {
    if (!begun_) {
        segments_.begin(division());
        begun_ = true;
    }
    segments_.advanceTo(event->startTick);
    if (event->kind() == 'B') {
        const auto* bar = static_cast<const BarEvent*>(event);
        segments_.timeSignature(uint32_t(bar->numerator), uint32_t(bar->denominator));
    } else if (event->kind() == 'N' && !isDrumChannel(event->channel)) {
        const auto* note = static_cast<const NoteEvent*>(event);
        segments_.note(note->stopTick, note->note);
    }
}
