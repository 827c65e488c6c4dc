// The synthesizer playing through the desktop's audio output.
#include <memory>

#include "app/playback/fluid_instance.h"

namespace playback {

namespace {

constexpr double kSampleRate = 44100.0;

// The audio output of a synthesizer, released before the synthesizer.
class AudioDriver {
public:
    // The driver is null when start failed or was never called; in the latter case fluid_ is null
    // too.
    ~AudioDriver() {
        if (driver_) fluid_->delete_fluid_audio_driver(driver_);
    }
    // The instance must have been created before, and must outlive this object, since the driver
    // goes on using its settings and synthesizer.
    bool start(const FluidInstance& instance, std::string& error) {
        fluid_ = &instance.library();
        driver_ = fluid_->new_fluid_audio_driver(instance.settings(), instance.synth());
        if (driver_) return true;
        const std::string cause = lastFluidError();
        error = "Synthesizer: no audio output could be started";
        if (!cause.empty()) error += ": " + cause;
        return false;
    }

private:
    const FluidLibrary* fluid_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
};

class FluidSynthOut : public MidiOut {
public:
    bool open(const SynthSettings& settings, std::string& error) {
        // The order matters: starting the driver uses the library and synthesizer that create sets
        // up, so a failed create must skip it.
        return instance_.create(settings, kSampleRate, error) && driver_.start(instance_, error);
    }

    void sendShort(std::span<const uint8_t> message) override { instance_.send(message); }
    void sendSysex(std::span<const uint8_t> message) override { instance_.sendSysex(message); }

private:
    FluidInstance instance_;
    AudioDriver driver_;  // declared last: it goes first
};

}  // namespace

std::string audioOutputProblem(const SynthSettings& settings) {
    FluidInstance instance;
    // Declared after the instance so that it is destroyed first, while the synthesizer it plays
    // still exists.
    AudioDriver driver;
    std::string problem;
    // The result of start can be ignored, because it writes its reason into the returned string
    // when it fails.
    if (instance.createSilent(settings, kSampleRate, problem)) driver.start(instance, problem);
    return problem;
}

std::unique_ptr<MidiOut> openSynthesizer(const SynthSettings& settings, std::string& error) {
    auto out = std::make_unique<FluidSynthOut>();
    if (!out->open(settings, error)) return nullptr;
    return out;
}

}  // namespace playback
