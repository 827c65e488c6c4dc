// The MIDI output devices in number order: the built-in synthesizer first,
// then every port of the system's sequencer that accepts events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/profile.h"
#include "app/playback/midi_out.h"
#include "app/playback/synthesizer.h"

namespace playback {

struct MidiDevice {
    enum class Kind { Synthesizer, SequencerPort };
    Kind kind = Kind::Synthesizer;
    std::string name;
    int client = -1, port = -1;  // of a sequencer port
};

struct DeviceList {
    std::vector<MidiDevice> devices;
    // Why a kind of device is missing, one line each.
    std::vector<std::string> problems;
};

constexpr const char* kSynthesizerName = "Software synthesizer";
constexpr const char* kNoDevices = "There is no MIDI output device.";

struct DeviceSources {
    SynthSettings synth;
    const char* sequencer = "default";  // the system sequencer's name
};

// The devices as the user's settings describe them: the synthesizer's audio
// driver from the key AudioDriver of section Settings (empty or missing: the
// synthesizer's own choice).
DeviceSources sourcesFromProfile(const app::Profile& profile);

DeviceList listDevices(const DeviceSources& sources = {});

// The device stored as a number and a name: where the name is now, since
// ports are renumbered as devices come and go; else the number when it is
// valid; else -1.
int findDevice(const DeviceList& list, int number, const std::string& name);

// Null, with the reason, when the device cannot be opened.
std::unique_ptr<MidiOut> openDevice(const MidiDevice& device, const DeviceSources& sources,
                                    std::string& error);

}  // namespace playback
