// A MidiOut that keeps every message with the time it arrived, for tests.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "app/playback/midi_out.h"
#include "app/playback/play_clock.h"

namespace playback {

struct RecordedMessage {
    uint32_t timeMs = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const RecordedMessage&) const = default;
};

class RecordingMidiOut : public MidiOut {
public:
    explicit RecordingMidiOut(PlayClock& clock) : clock_(clock) {}

    void sendShort(std::span<const uint8_t> message) override;
    void sendSysex(std::span<const uint8_t> message) override;

    // A copy, safe while the worker still sends.
    std::vector<RecordedMessage> messages() const;

private:
    void record(std::span<const uint8_t> message);

    PlayClock& clock_;
    mutable std::mutex mutex_;
    std::vector<RecordedMessage> messages_;
};

}  // namespace playback
