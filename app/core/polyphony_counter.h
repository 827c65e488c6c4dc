// Counts the notes sounding at once over a song, pedals included, and
// where the most sound first, reading the song in song order.
#pragma once

#include <cstdint>

#include "app/core/polyphony_count.h"
#include "smf/midi_parallel_reader.h"

namespace app {

class PolyphonyCounter : public MidiParallelReader {
public:
    explicit PolyphonyCounter(const char* path);

    int maximum() const { return count_.maximum(); }
    uint32_t maximumTick() const { return count_.maximumTick(); }
    uint32_t maximumMs() const { return maximumMs_; }
    int current() const { return count_.current(); }

    void error(const char* message) override;
    void warning(const char* message) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void control(int channel, int controller, int value) override;

private:
    PolyphonyCount count_;
    uint32_t maximumMs_ = 0;
};

}  // namespace app
