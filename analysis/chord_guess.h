// Recognises a major or minor triad from how often each pitch class sounds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using PitchCounts = std::array<uint32_t, 12>;

constexpr int kUnknownRoot = -1;

struct Chord {
    uint32_t tick = 0;
    int8_t root = kUnknownRoot;  // pitch class 0 (C) .. 11 (B)
    uint8_t shape = 0;           // 0 minor, 1 major
};

// The best-scoring triad; root kUnknownRoot when no triad is complete.
Chord guessChord(const PitchCounts& counts);

const char* rootName(int pitchClass);
// "C", "Am", "F#m"; "?" for an unknown chord.
std::string chordName(const Chord& chord);
// The chord as it is written into a song: "[C]", "[?]".
std::string chordText(const Chord& chord);
