// The built-in software synthesizer: plays through the desktop's audio, or
// renders a song into a WAV file faster than real time.
#pragma once

#include <memory>
#include <string>

#include "app/playback/midi_out.h"
#include "app/playback/song.h"

namespace playback {

struct SynthSettings {
    std::string soundfont;    // empty: the default GM soundfont
    std::string audioDriver;  // empty: the synthesizer's own choice
};

// Why the synthesizer cannot be offered (not built in, no soundfont);
// empty when it can.
std::string synthesizerProblem(const SynthSettings& settings);
// Why the synthesizer's sound cannot be heard (no sound card, no audio
// server, an unknown driver); empty when its audio output starts.
std::string audioOutputProblem(const SynthSettings& settings);
// The first GM soundfont installed of the ones the system offers; empty
// when there is none.
std::string defaultSoundfont();

// Null, with the reason in error, when no soundfont loads or no audio
// output starts.
std::unique_ptr<MidiOut> openSynthesizer(const SynthSettings& settings, std::string& error);

constexpr int kRenderSampleRate = 44100;

// The song of the file as 16-bit stereo at kRenderSampleRate, exactly as
// long as the song; the same bytes from run to run. The song is read as it
// is rendered, not held: a song that cannot be read to its end is the
// caller's to refuse first (streamSong tells). False, with the reason, on
// failure.
bool renderSongToWav(const std::string& songPath, const SynthSettings& settings,
                     const std::string& path, std::string& error);

}  // namespace playback
