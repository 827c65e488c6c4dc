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
    if (holdDown_[size_t(channel)] || chosen->sostenuto)
        chosen->released = true;
    else
        notes_.erase(chosen);
}

void PolyphonyCounter::control(int channel, int controller, int value) {
    if (controller == 64) return hold(channel, value >= 64);
    if (controller == 66) return sostenuto(channel, value >= 64);
    if (controller == 123)
        for (int key = 0; key < 128; ++key) noteOff(channel, key, 0);
}

void PolyphonyCounter::hold(int channel, bool down) {
    holdDown_[size_t(channel)] = down;
    if (!down) endReleasedNotes(channel);
}

void PolyphonyCounter::sostenuto(int channel, bool down) {
    bool& pedal = sostenutoDown_[size_t(channel)];
    // Pressed again while down, it catches no further notes.
    if (down == pedal) return;
    pedal = down;
    for (SoundingNote& n : notes_)
        if (n.channel == channel) n.sostenuto = down;
    if (!down) endReleasedNotes(channel);
}

void PolyphonyCounter::endReleasedNotes(int channel) {
    if (holdDown_[size_t(channel)]) return;
    std::erase_if(notes_, [&](const SoundingNote& n) {
        return n.channel == channel && n.released && !n.sostenuto;
    });
}

}  // namespace app
