#include "app/playback/midi_out.h"

#include <array>

namespace playback {

namespace {
// Hold, sostenuto and soft pedal go to 0 before all notes off, so that no
// note is kept sounding by a pedal after the notes are released.
constexpr std::array<uint8_t, 4> kSilencingControllers = {64, 66, 67, 123};
}  // namespace

void silenceChannels(MidiOut& out, ChannelSet channels) {
    for (uint8_t channel = 0; channel < 16; ++channel) {
        if (!(channels & (1u << channel))) continue;
        for (const uint8_t controller : kSilencingControllers) {
            const uint8_t message[3] = {uint8_t(0xB0 | channel), controller, 0};
            out.sendShort(message);
        }
    }
}

}  // namespace playback
