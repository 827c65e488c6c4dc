// Where the sequencer sends its messages: a software synthesizer, a port of
// the system's sequencer, or a recorder for tests.
#pragma once

#include <cstdint>
#include <span>

namespace playback {

class MidiOut {
public:
    virtual ~MidiOut() = default;

    // A channel message or system common message of one to three bytes.
    virtual void sendShort(std::span<const uint8_t> message) = 0;
    // A complete system-exclusive message from F0 to F7, or an escaped
    // packet that is sent as it is.
    virtual void sendSysex(std::span<const uint8_t> message) = 0;
};

// Bit n stands for channel n (0..15).
using ChannelSet = uint16_t;

// All notes off and every pedal released on each channel of the set, in
// channel order.
void silenceChannels(MidiOut& out, ChannelSet channels);

}  // namespace playback
