#include "app/core/polyphony_count.h"

#include <algorithm>

namespace app {

bool PolyphonyCount::noteOn(int channel, int note, uint32_t tick) {
    channels_[size_t(channel)].byKey[size_t(note & 0xFF)].push_back({tick, noteOns_++});
    if (++sounding_ <= maximum_) return false;
    maximum_ = sounding_;
    maximumTick_ = tick;
    return true;
}

// The note of this key that started last ends; of notes that started at the
// same tick, the first added. Notes come in song order, so the key's notes
// are in the order of their starts and the last start is at the back.
void PolyphonyCount::noteOff(int channel, int note) {
    Channel& c = channels_[size_t(channel)];
    std::vector<SoundingNote>& notes = c.byKey[size_t(note & 0xFF)];
    if (notes.empty()) return;
    auto chosen = notes.end() - 1;
    while (chosen != notes.begin() && (chosen - 1)->start == chosen->start) --chosen;
    const SoundingNote ended = *chosen;
    notes.erase(chosen);
    if (c.holdDown || c.heldBySostenuto(ended))
        c.released.push_back(ended);
    else
        --sounding_;
}

void PolyphonyCount::control(int channel, int controller, int value) {
    if (controller == 64) return hold(channel, value >= 64);
    if (controller == 66) return sostenuto(channel, value >= 64);
    if (controller == 123)
        for (int key = 0; key < 128; ++key) noteOff(channel, key);
}

void PolyphonyCount::hold(int channel, bool down) {
    channels_[size_t(channel)].holdDown = down;
    if (!down) endReleasedNotes(channel);
}

void PolyphonyCount::sostenuto(int channel, bool down) {
    Channel& c = channels_[size_t(channel)];
    // Pressed again while down, it catches no further notes.
    if (down == c.sostenutoDown) return;
    c.sostenutoDown = down;
    c.sostenutoFrom = noteOns_;
    if (!down) endReleasedNotes(channel);
}

void PolyphonyCount::endReleasedNotes(int channel) {
    Channel& c = channels_[size_t(channel)];
    if (c.holdDown) return;
    sounding_ -= int(
        std::erase_if(c.released, [&](const SoundingNote& n) { return !c.heldBySostenuto(n); }));
}

}  // namespace app
