/*
 * Writes sung syllables into a song and picks the text lines of one type back out of a recording.
 */
#include "tests/support/karaoke_song.h"

void addSyllables(SmfBuilder& song, int type, const std::vector<Syllable>& syllables) {
    uint32_t now = 0;
    for (const Syllable& s : syllables) {
        // The delta is unsigned and counts from the last note's end, so each syllable must come at
        // least 10 ticks after the one before. Tick 960 gives note 60 + 2 = 62.
        song.delta(s.tick - now).text(type, s.text).noteOn(0, 60 + int(s.tick / 480 % 12), 90);
        song.delta(10).noteOff(0, 60 + int(s.tick / 480 % 12));
        now = s.tick + 10;
    }
}

std::vector<Syllable> countedSyllables(int count, const std::string& ending) {
    std::vector<Syllable> out;
    for (int i = 0; i < count; ++i)
        out.push_back({uint32_t(i) * 480, "w" + std::to_string(i) + ending});
    return out;
}

std::vector<std::string> textLines(const std::vector<std::string>& lines, int type) {
    // The closing space keeps type 1 from matching type 10.
    const std::string mark = " text " + std::to_string(type) + " ";
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.find(mark) != std::string::npos) out.push_back(line);
    return out;
}
