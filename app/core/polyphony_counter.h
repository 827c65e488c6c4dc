// Counts the notes sounding at once over a song, pedals included, and
// where the most sound first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "smf/midi_parallel_reader.h"

namespace app {

class PolyphonyCounter : public MidiParallelReader {
public:
    explicit PolyphonyCounter(const char* path);

    int maximum() const { return maximum_; }
    uint32_t maximumTick() const { return maximumTick_; }
    uint32_t maximumMs() const { return maximumMs_; }
    int current() const { return int(notes_.size()); }

    void error(const char* message) override;
    void warning(const char* message) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void control(int channel, int controller, int value) override;

private:
    struct SoundingNote {
        int channel;
        int key;
        uint32_t start;
        bool released;   // its note-off came while a pedal held it
        bool sostenuto;  // it sounded when the sostenuto pedal went down
    };
    void hold(int channel, bool down);
    void sostenuto(int channel, bool down);
    // Ends the released notes of the channel that no pedal holds any more.
    void endReleasedNotes(int channel);

    std::vector<SoundingNote> notes_;  // in the order they started
    // The hold pedal (64) holds every note released while it is down; the
    // sostenuto pedal (66) only those that sounded when it went down.
    std::array<bool, 16> holdDown_{};
    std::array<bool, 16> sostenutoDown_{};
    int maximum_ = 0;
    uint32_t maximumTick_ = 0;
    uint32_t maximumMs_ = 0;
};

}  // namespace app
