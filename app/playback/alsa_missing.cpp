// Stands in for the system's sequencer when the program is built without it.
#include "app/playback/alsa_ports.h"

namespace playback {

namespace {
constexpr const char* kNotBuilt = "ALSA sequencer: this program was built without it";
}

void quietSoundLibrary() {}

AlsaPortList listAlsaPorts(const char*) {
    AlsaPortList list;
    list.problem = kNotBuilt;
    return list;
}

std::unique_ptr<MidiOut> openAlsaPort(int, int, std::string& error, const char*) {
    error = kNotBuilt;
    return nullptr;
}

}  // namespace playback
