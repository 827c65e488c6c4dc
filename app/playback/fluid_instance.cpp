/*
 * Wraps one FluidSynth synthesizer with its settings and translates MIDI bytes into library calls.
 * createSilent obtains the library, routes its log, fills the settings and makes the synthesizer;
 * create does the same and then loads a soundfont. One of them must have succeeded before a
 * message is sent. The last logged error is shared by the whole process and guarded by a mutex,
 * since the library may log from its own threads.
 */
#include "app/playback/fluid_instance.h"

#include <unistd.h>

#include <mutex>

namespace playback {

namespace {

std::mutex logMutex;
std::string loggedError;

// A later message replaces an earlier one. The text is copied because the library's pointer need
// not outlast the call.
void keepError(int, const char* message, void*) {
    std::lock_guard lock(logMutex);
    loggedError = message ? message : "";
}

void discard(int, const char*, void*) {}

// The library prints to the terminal by default; a tool's output must stay
// its own.
// Also forgets the last error, so that a failure reports its own cause.
void routeLogging(const FluidLibrary& fluid) {
    {
        std::lock_guard lock(logMutex);
        loggedError.clear();
    }
    // The log functions belong to the library as a whole, not to one synthesizer, so setting them
    // once serves each instance.
    static std::once_flag routed;
    std::call_once(routed, [&fluid] {
        fluid.fluid_set_log_function(FLUID_PANIC, keepError, nullptr);
        fluid.fluid_set_log_function(FLUID_ERR, keepError, nullptr);
        fluid.fluid_set_log_function(FLUID_WARN, discard, nullptr);
        fluid.fluid_set_log_function(FLUID_INFO, discard, nullptr);
        fluid.fluid_set_log_function(FLUID_DBG, discard, nullptr);
    });
}

// Tried in this order; the first readable file is used.
constexpr const char* kSoundfonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

constexpr const char* kNoSoundfont = "Synthesizer: no GM soundfont is installed";

}  // namespace

// Answers without loading anything: an empty text means a readable file exists. A readable file
// that is no soundfont passes here and fails in create.
std::string synthesizerProblem(const SynthSettings& settings) {
    if (settings.soundfont.empty()) return defaultSoundfont().empty() ? kNoSoundfont : "";
    if (::access(settings.soundfont.c_str(), R_OK) != 0)
        return "Synthesizer: cannot read the soundfont " + settings.soundfont;
    return "";
}

std::string defaultSoundfont() {
    for (const char* path : kSoundfonts)
        if (::access(path, R_OK) == 0) return path;
    return "";
}

std::string lastFluidError() {
    std::lock_guard lock(logMutex);
    return loggedError;
}

// The synthesizer uses its settings, so it is deleted before them. Either may be null when
// creation stopped halfway.
FluidInstance::~FluidInstance() {
    if (synth_) fluid_->delete_fluid_synth(synth_);
    if (settings_) fluid_->delete_fluid_settings(settings_);
}

bool FluidInstance::create(const SynthSettings& settings, double sampleRate, std::string& error) {
    const std::string soundfont =
        settings.soundfont.empty() ? defaultSoundfont() : settings.soundfont;
    // Checked first, so that a missing soundfont is reported without creating a synthesizer.
    if (soundfont.empty()) {
        error = kNoSoundfont;
        return false;
    }
    if (!createSilent(settings, sampleRate, error)) return false;
    // The 1 makes the channels choose their presets again, now from the loaded font.
    if (fluid_->fluid_synth_sfload(synth_, soundfont.c_str(), 1) == FLUID_FAILED) {
        error = "Synthesizer: cannot load the soundfont " + soundfont;
        return false;
    }
    return true;
}

bool FluidInstance::createSilent(const SynthSettings& settings, double sampleRate,
                                 std::string& error) {
    fluid_ = fluidLibrary(error);
    if (!fluid_) return false;
    routeLogging(*fluid_);
    settings_ = fluid_->new_fluid_settings();
    if (!settings_) {
        error = "Synthesizer: cannot create its settings";
        return false;
    }
    // The synthesizer reads its sample rate when it is created, so the settings come before
    // new_fluid_synth.
    fluid_->fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
    // One thread renders, so a rendered file is the same from run to run.
    fluid_->fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    // An empty name leaves the library's default driver in place.
    if (!settings.audioDriver.empty() &&
        fluid_->fluid_settings_setstr(settings_, "audio.driver", settings.audioDriver.c_str()) !=
            FLUID_OK) {
        error = "Synthesizer: there is no audio driver " + settings.audioDriver;
        return false;
    }
    synth_ = fluid_->new_fluid_synth(settings_);
    if (!synth_) {
        // routeLogging cleared the log at the start, so this text stems from after that call, not
        // from an earlier attempt.
        error = "Synthesizer: cannot be created: " + lastFluidError();
        return false;
    }
    return true;
}

void FluidInstance::send(std::span<const uint8_t> message) {
    if (message.empty()) return;
    // The high half of the status byte is the kind and the low half the channel: 0x93 is a note-on
    // for channel 3.
    const int status = message[0] & 0xF0;
    const int channel = message[0] & 0x0F;
    // Missing data bytes count as 0, so a short message is never read past its end.
    const int first = message.size() > 1 ? message[1] : 0;
    const int second = message.size() > 2 ? message[2] : 0;
    switch (status) {
        case 0x80:
            fluid_->fluid_synth_noteoff(synth_, channel, first);
            break;
        case 0x90:
            // A second byte of 0 ends the note, as MIDI defines; the library handles that case
            // itself.
            fluid_->fluid_synth_noteon(synth_, channel, first, second);
            break;
        case 0xA0:
            fluid_->fluid_synth_key_pressure(synth_, channel, first, second);
            break;
        case 0xB0:
            fluid_->fluid_synth_cc(synth_, channel, first, second);
            break;
        case 0xC0:
            fluid_->fluid_synth_program_change(synth_, channel, first);
            break;
        case 0xD0:
            fluid_->fluid_synth_channel_pressure(synth_, channel, first);
            break;
        case 0xE0:
            // The low seven bits come first: bytes 0 and 64 give 64 * 128 = 8192, the centre
            // position.
            fluid_->fluid_synth_pitch_bend(synth_, channel, first | second << 7);
            break;
        // System messages, with a status from 0xF0 up, are ignored here; system exclusive ones go
        // through sendSysex.
        default:
            break;
    }
}

void FluidInstance::sendSysex(std::span<const uint8_t> message) {
    // The synthesizer takes the bytes between F0 and F7.
    if (message.size() < 2 || message.front() != 0xF0 || message.back() != 0xF7) return;
    const auto* body = reinterpret_cast<const char*>(message.data() + 1);
    // A message of 6 bytes passes on 4. The null pointers decline a reply, and the final 0 has the
    // message carried out instead of merely tested.
    fluid_->fluid_synth_sysex(synth_, body, int(message.size() - 2), nullptr, nullptr, nullptr, 0);
}

}  // namespace playback
