// Stands in for the synthesizer when the program is built without it.
#include "app/playback/synthesizer.h"

namespace playback {

namespace {
constexpr const char* kNotBuilt = "Synthesizer: this program was built without it";
}

std::string synthesizerProblem(const SynthSettings&) {
    return kNotBuilt;
}

std::string audioOutputProblem(const SynthSettings&) {
    return kNotBuilt;
}

std::string defaultSoundfont() {
    return "";
}

std::unique_ptr<MidiOut> openSynthesizer(const SynthSettings&, std::string& error) {
    error = kNotBuilt;
    return nullptr;
}

bool renderSongToWav(const std::string&, const SynthSettings&, const std::string&,
                     std::string& error) {
    error = kNotBuilt;
    return false;
}

}  // namespace playback
