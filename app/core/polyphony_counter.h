// Counts the notes sounding at once over a song, pedals included, and
// where the most sound first.
#pragma once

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
        bool held;      // a pedal was down while it sounded
        bool released;  // its note-off came while held
    };
    void pedal(int channel, bool down);

    std::vector<SoundingNote> notes_;  // in the order they started
    int maximum_ = 0;
    uint32_t maximumTick_ = 0;
    uint32_t maximumMs_ = 0;
};

}  // namespace app
