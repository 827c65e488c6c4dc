// The synthesizer playing through the desktop's audio output.
#include <memory>

#include "app/playback/fluid_instance.h"

namespace playback {

namespace {

class FluidSynthOut : public MidiOut {
  public:
    ~FluidSynthOut() override {
        // The driver pulls from the synthesizer, so it goes first.
        if (driver_) delete_fluid_audio_driver(driver_);
    }

    bool open(const SynthSettings& settings, std::string& error) {
        if (!instance_.create(settings, 44100.0, error)) return false;
        driver_ = new_fluid_audio_driver(instance_.settings(), instance_.synth());
        if (!driver_) {
            const std::string cause = lastFluidError();
            error = "Synthesizer: no audio output could be started";
            if (!cause.empty()) error += ": " + cause;
            return false;
        }
        return true;
    }

    void sendShort(std::span<const uint8_t> message) override { instance_.send(message); }
    void sendSysex(std::span<const uint8_t> message) override { instance_.sendSysex(message); }

  private:
    FluidInstance instance_;
    fluid_audio_driver_t* driver_ = nullptr;
};

}  // namespace

std::unique_ptr<MidiOut> openSynthesizer(const SynthSettings& settings, std::string& error) {
    auto out = std::make_unique<FluidSynthOut>();
    if (!out->open(settings, error)) return nullptr;
    return out;
}

}  // namespace playback
