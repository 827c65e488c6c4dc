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
    channels_[size_t(channel)].byKey[size_t(note & 0xFF)].push_back({trackTime(), noteOns_++});
    if (++sounding_ > maximum_) {
        maximum_ = sounding_;
        maximumTick_ = trackTime();
        maximumMs_ = trackTimeMs();
    }
}

// The note of this key that started last ends; of notes that started at the
// same tick, the first added.
void PolyphonyCounter::noteOff(int channel, int note, int) {
    Channel& c = channels_[size_t(channel)];
    std::vector<SoundingNote>& notes = c.byKey[size_t(note & 0xFF)];
    auto chosen = notes.end();
    for (auto it = notes.begin(); it != notes.end(); ++it)
        if (chosen == notes.end() || it->start > chosen->start) chosen = it;
    if (chosen == notes.end()) return;
    const SoundingNote ended = *chosen;
    notes.erase(chosen);
    if (c.holdDown || c.heldBySostenuto(ended))
        c.released.push_back(ended);
    else
        --sounding_;
}

void PolyphonyCounter::control(int channel, int controller, int value) {
    if (controller == 64) return hold(channel, value >= 64);
    if (controller == 66) return sostenuto(channel, value >= 64);
    if (controller == 123)
        for (int key = 0; key < 128; ++key) noteOff(channel, key, 0);
}

void PolyphonyCounter::hold(int channel, bool down) {
    channels_[size_t(channel)].holdDown = down;
    if (!down) endReleasedNotes(channel);
}

void PolyphonyCounter::sostenuto(int channel, bool down) {
    Channel& c = channels_[size_t(channel)];
    // Pressed again while down, it catches no further notes.
    if (down == c.sostenutoDown) return;
    c.sostenutoDown = down;
    c.sostenutoFrom = noteOns_;
    if (!down) endReleasedNotes(channel);
}

void PolyphonyCounter::endReleasedNotes(int channel) {
    Channel& c = channels_[size_t(channel)];
    if (c.holdDown) return;
    sounding_ -= int(
        std::erase_if(c.released, [&](const SoundingNote& n) { return !c.heldBySostenuto(n); }));
}

}  // namespace app
