// The song the window program opens first, compiled by the build from
// examples/amazing_grace.txt: a whole song whose words are sung on its notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "smf/midi_parallel_reader.h"

namespace {

const std::string kSong = std::string(VELUTTO_EXAMPLES_DIR) + "/amazing_grace.mid";

// The notes and syllables of every track, in ticks, and the song's length.
class SongScan : public MidiParallelReader {
public:
    explicit SongScan(const std::string& path) : MidiParallelReader(path.c_str(), nullptr) {}

    struct Syllable {
        uint32_t tick;
        std::string text;
    };
    int32_t division = 0;
    std::map<int32_t, std::vector<uint32_t>> noteStarts;  // per track
    std::map<int32_t, std::vector<Syllable>> syllables;   // per track
    uint32_t lengthMs = 0;

    void header(uint32_t, int32_t, int32_t ticks) override { division = ticks; }
    void textEvent(int type, uint32_t length, const char*, const uint8_t* data) override {
        if (type == 5)
            syllables[currentTrack()].push_back(
                {trackTime(), std::string(reinterpret_cast<const char*>(data), length)});
    }
    void noteOn(int, int, int velocity) override {
        if (velocity > 0) noteStarts[currentTrack()].push_back(trackTime());
    }
    void endOfFile() override { lengthMs = trackTimeMs(); }
};

bool onlyLineEnds(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
}

TEST(ExampleSong, LastsAboutAMinute) {
    SongScan song(kSong);
    ASSERT_TRUE(song.stream() && song.readFile()) << kSong;
    EXPECT_GE(song.lengthMs, 50000u);
    EXPECT_LE(song.lengthMs, 80000u);
}

// Every syllable starts with a note of the melody, and every note of the
// melody starts a syllable, except the second of two eighths slurred on one.
TEST(ExampleSong, SingsEverySyllableOnAMelodyNote) {
    SongScan song(kSong);
    ASSERT_TRUE(song.stream() && song.readFile()) << kSong;
    ASSERT_EQ(song.syllables.size(), 1u) << "the words belong to one track";
    const int32_t melody = song.syllables.begin()->first;
    const auto& words = song.syllables.begin()->second;
    const auto found = song.noteStarts.find(melody);
    ASSERT_NE(found, song.noteStarts.end());
    const std::vector<uint32_t>& notes = found->second;
    const std::set<uint32_t> noteTicks(notes.begin(), notes.end());
    ASSERT_EQ(noteTicks.size(), notes.size()) << "one note at a time";

    std::set<uint32_t> sung;
    for (const SongScan::Syllable& s : words) {
        EXPECT_TRUE(noteTicks.count(s.tick)) << "'" << s.text << "' at " << s.tick;
        if (!onlyLineEnds(s.text)) sung.insert(s.tick);
    }
    EXPECT_GE(sung.size(), 50u);
    const uint32_t eighth = uint32_t(song.division / 2);
    for (size_t i = 0; i < notes.size(); ++i) {
        if (sung.count(notes[i])) continue;
        const bool slurred = i > 0 && sung.count(notes[i - 1]) && notes[i] - notes[i - 1] == eighth;
        EXPECT_TRUE(slurred) << "a note without a syllable at " << notes[i];
    }
}

}  // namespace
