// Counts the notes sounding at once, pedals included, from the note and
// controller events of a song given in song order, and where the most
// sound first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace app {

class PolyphonyCount {
public:
    // True when this note makes the most sound at once so far.
    bool noteOn(int channel, int note, uint32_t tick);
    void noteOff(int channel, int note);
    void control(int channel, int controller, int value);

    int maximum() const { return maximum_; }
    uint32_t maximumTick() const { return maximumTick_; }
    int current() const { return sounding_; }

private:
    struct SoundingNote {
        uint32_t start;
        uint64_t order;  // the how-manieth note-on of the song
    };
    // The notes of one channel: those not yet released, by key in the order
    // they started, and those released while a pedal held them.
    struct Channel {
        std::array<std::vector<SoundingNote>, 256> byKey;
        std::vector<SoundingNote> released;
        // The hold pedal (64) holds every note released while it is down; the
        // sostenuto pedal (66) only those that sounded when it went down,
        // which are the notes started before it.
        bool holdDown = false;
        bool sostenutoDown = false;
        uint64_t sostenutoFrom = 0;  // the first note-on the sostenuto pedal does not hold
        bool heldBySostenuto(const SoundingNote& n) const {
            return sostenutoDown && n.order < sostenutoFrom;
        }
    };
    void hold(int channel, bool down);
    void sostenuto(int channel, bool down);
    // Ends the released notes of the channel that no pedal holds any more.
    void endReleasedNotes(int channel);

    std::vector<Channel> channels_ = std::vector<Channel>(16);
    int sounding_ = 0;
    uint64_t noteOns_ = 0;
    int maximum_ = 0;
    uint32_t maximumTick_ = 0;
};

}  // namespace app
