// The synthesizer library, loaded when the first synthesizer is made: the
// commands that play nothing do not pay for loading it and the fifty audio,
// codec and window-system libraries behind it (16 ms a start against 5 ms).
#pragma once

#include <fluidsynth.h>

#include <string>

namespace playback {

#define VELUTTO_FLUID_FUNCTIONS(X)  \
    X(fluid_set_log_function)       \
    X(new_fluid_settings)           \
    X(delete_fluid_settings)        \
    X(fluid_settings_setnum)        \
    X(fluid_settings_setint)        \
    X(fluid_settings_setstr)        \
    X(new_fluid_synth)              \
    X(delete_fluid_synth)           \
    X(fluid_synth_sfload)           \
    X(fluid_synth_noteon)           \
    X(fluid_synth_noteoff)          \
    X(fluid_synth_key_pressure)     \
    X(fluid_synth_cc)               \
    X(fluid_synth_program_change)   \
    X(fluid_synth_channel_pressure) \
    X(fluid_synth_pitch_bend)       \
    X(fluid_synth_sysex)            \
    X(fluid_synth_write_float)      \
    X(new_fluid_audio_driver)       \
    X(delete_fluid_audio_driver)

// The library's functions by their own names.
struct FluidLibrary {
#define VELUTTO_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    VELUTTO_FLUID_FUNCTIONS(VELUTTO_FLUID_POINTER)
#undef VELUTTO_FLUID_POINTER
};

// Loads the library of that file name and finds every function in it; false,
// with the reason, when it cannot.
bool loadFluidLibrary(const char* fileName, FluidLibrary& library, std::string& error);

// The library the build was made against, loaded once; null, with the reason,
// when it cannot be loaded.
const FluidLibrary* fluidLibrary(std::string& error);

}  // namespace playback
