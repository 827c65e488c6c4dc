// Ports of the system's MIDI sequencer that accept events from others.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/playback/midi_out.h"

namespace playback {

struct AlsaPort {
    int client = 0;
    int port = 0;
    std::string name;  // "client name:port name"
};

struct AlsaPortList {
    std::vector<AlsaPort> ports;
    std::string problem;  // why there are none, when the sequencer is not there
};

constexpr const char* kDefaultSequencer = "default";

// The sound library prints its own errors on the terminal, also for the
// synthesizer's audio output; ours say the same in one line.
void quietSoundLibrary();

// Every port with write and subscription-write capability, except those of
// the system client, in client and port order.
AlsaPortList listAlsaPorts(const char* sequencer = kDefaultSequencer);

// Null, with the reason, when the sequencer or the port cannot be reached.
std::unique_ptr<MidiOut> openAlsaPort(int client, int port, std::string& error,
                                      const char* sequencer = kDefaultSequencer);

}  // namespace playback
