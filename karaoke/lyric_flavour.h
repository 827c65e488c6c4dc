// How the sequencers and keyboards that show lyrics expect them: the event
// that carries a syllable and what the karaoke line and paragraph marks become.
// Syllables keep their bytes; nothing is re-encoded.
#pragma once

#include <cstdint>
#include <string>

#include "smf/midi_writer.h"

enum class SyllableForm { Lyric, Marker, SystemExclusive };

struct LyricFlavour {
    SyllableForm form;
    const char* lineMark;       // what a leading "/" becomes; null: nothing
    const char* paragraphMark;  // what a leading backslash becomes; null: nothing
    bool continuation;          // "_" behind a syllable that ends with a letter
};

extern const LyricFlavour kCakewalkFlavour;
extern const LyricFlavour kTune1000Flavour;
extern const LyricFlavour kCakewalk3Flavour;
extern const LyricFlavour kFarfisaFlavour;
extern const LyricFlavour kGeneralMusicFlavour;

// Writes the meta events of a karaoke song in a flavour: syllables (text
// events) converted, information texts ("@") and the names of tracks other
// than the first dropped, everything else as it is.
class LyricConverter {
public:
    LyricConverter(const LyricFlavour& flavour, MidiWriter& writer)
        : flavour_(flavour), writer_(writer) {}

    void meta(int type, uint32_t length, const uint8_t* data, int32_t track);

private:
    void syllable(uint32_t length, const uint8_t* data);
    void mark(const char* text);
    void write(const std::string& text);

    const LyricFlavour& flavour_;
    MidiWriter& writer_;
};
