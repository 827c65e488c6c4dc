// Names for the numbers of a song: notes, percussion keys, programs, drum
// sets, channels and the voices of GM, GS and XG sound sets. The texts are
// vocabulary of the text form, which writes them and reads them back, so
// they stay exactly as they are in the tables under smf/name_tables/.
//
// A lookup that formats a number returns a buffer of its own, valid until
// its next call on the same thread; the others return constant texts.
#pragma once

#include <cstdint>
#include <span>

// Sound set a song is set up for, as the last reset message said.
enum : int {
    kModeGm = 0,
    kModeGs = 1,
    kModeXg = 2,
};

// lookups
const char* noteName(int note);                     // "c4" for 60, "c-1" for 0
const char* drumName(int key);                      // "Bass Drum 1" for 36, else "drum %d"
const char* programName(int program, int channel);  // drum sets on channel index 9
const char* channelText(int channel);               // channel guess; null outside -2..15
const char* gmVoiceName(int channel, int program);  // null when out of range
const char* voiceName(int channel, int bankMsb, int bankLsb, int program, int mode);

// tables: records searched front to back, the first match wins
struct VoiceRecord {
    int8_t program;
    int8_t bank;
    const char* name;
};

std::span<const VoiceRecord> gsVoices();    // key: program, bank select MSB
std::span<const VoiceRecord> gsDrumSets();  // key: program
std::span<const VoiceRecord> xgVoices();    // key: program, bank select LSB
std::span<const VoiceRecord> xgDrumKits();  // key: program, bank select MSB
