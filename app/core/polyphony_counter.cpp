#include "app/core/polyphony_counter.h"

#include <algorithm>

namespace app {

PolyphonyCounter::PolyphonyCounter(const char* path) : MidiParallelReader(path, nullptr) {
    // Every controller through control(), pedals included.
    setOptions(OPT_GENERIC_CONTROLS);
}

void PolyphonyCounter::error(const char*) {
    setAbort();
}
void PolyphonyCounter::warning(const char*) {}

void PolyphonyCounter::noteOn(int channel, int note, int) {
    notes_.push_back({channel, note, trackTime(), false, false});
    if (int(notes_.size()) > maximum_) {
        maximum_ = int(notes_.size());
        maximumTick_ = trackTime();
        maximumMs_ = trackTimeMs();
    }
}

// The note of this key that started last ends; of notes that started at the
// same tick, the first added.
void PolyphonyCounter::noteOff(int channel, int note, int) {
    auto chosen = notes_.end();
    for (auto it = notes_.begin(); it != notes_.end(); ++it) {
        if (it->channel != channel || it->key != note || it->released) continue;
        if (chosen == notes_.end() || it->start > chosen->start) chosen = it;
    }
    if (chosen == notes_.end()) return;
    if (chosen->held)
        chosen->released = true;
    else
        notes_.erase(chosen);
}

void PolyphonyCounter::control(int channel, int controller, int value) {
    if (controller == 64 || controller == 66) return pedal(channel, value >= 64);
    if (controller == 123)
        for (int key = 0; key < 128; ++key) noteOff(channel, key, 0);
}

void PolyphonyCounter::pedal(int channel, bool down) {
    if (down) {
        for (SoundingNote& n : notes_)
            if (n.channel == channel) n.held = true;
        return;
    }
    std::erase_if(notes_,
                  [&](const SoundingNote& n) { return n.channel == channel && n.released; });
    for (SoundingNote& n : notes_)
        if (n.channel == channel) n.held = false;
}

}  // namespace app
