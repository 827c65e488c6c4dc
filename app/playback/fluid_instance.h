// The synthesizer library's handles, for the files that talk to it; nothing
// outside those files sees them.
#pragma once

#include <span>
#include <string>

#include "app/playback/fluid_library.h"
#include "app/playback/synthesizer.h"

namespace playback {

// Settings and a synthesizer with its soundfont loaded, released together.
class FluidInstance {
public:
    FluidInstance() = default;
    ~FluidInstance();
    FluidInstance(const FluidInstance&) = delete;
    FluidInstance& operator=(const FluidInstance&) = delete;

    // False, with the reason, when the synthesizer or its soundfont fails.
    bool create(const SynthSettings& settings, double sampleRate, std::string& error);
    // Without a soundfont: enough to try the audio output.
    bool createSilent(const SynthSettings& settings, double sampleRate, std::string& error);
    void send(std::span<const uint8_t> message);
    void sendSysex(std::span<const uint8_t> message);

    // Valid once create or createSilent has succeeded.
    const FluidLibrary& library() const { return *fluid_; }
    fluid_settings_t* settings() const { return settings_; }
    fluid_synth_t* synth() const { return synth_; }

private:
    const FluidLibrary* fluid_ = nullptr;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
};

// The last error the library logged, for messages; logging goes nowhere else.
std::string lastFluidError();

}  // namespace playback
