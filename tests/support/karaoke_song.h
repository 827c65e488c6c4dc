// Songs with words for the karaoke tests, built with SmfBuilder.
#pragma once

#include <string>
#include <vector>

#include "tests/support/smf_builder.h"

struct Syllable {
    uint32_t tick;
    std::string text;
};

// Syllables at their ticks as meta events of one type in the builder's current
// track, each with a note of the melody on channel 1 under it.
void addSyllables(SmfBuilder& song, int type, const std::vector<Syllable>& syllables);

// Syllables "w0 ", "w1 ", ... one per quarter note of 480 ticks.
std::vector<Syllable> countedSyllables(int count, const std::string& ending = " ");

// The lines of recordEvents that hold a text of the given type.
std::vector<std::string> textLines(const std::vector<std::string>& lines, int type);
