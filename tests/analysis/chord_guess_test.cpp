/*
 * Checks the chord guess at two levels: guessChord on pitch counts made by hand, and ChordSegments
 * on notes laid out in time. The segments take a division and a meter first, then time and notes
 * in rising order; moving time to a bar line closes the measure before it, and end() closes the
 * last one. What they print goes to a stream in memory, to be compared as text.
 */
#include "analysis/chord_guess.h"

#include <gtest/gtest.h>

#include "analysis/chord_segments.h"

namespace {

PitchCounts counts(std::initializer_list<std::pair<int, uint32_t>> notes) {
    PitchCounts c{};
    for (auto [pitchClass, count] : notes) c[size_t(pitchClass)] += count;
    return c;
}

TEST(ChordGuess, NamesEveryTriadInEveryKey) {
    const char* const roots[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int root = 0; root < 12; ++root) {
        for (int third : {3, 4}) {
            // The sums wrap round the octave: root 9 with a third of 3 gives the pitch classes 9,
            // 0 and 4, which is A minor.
            const Chord chord =
                guessChord(counts({{root, 2}, {(root + third) % 12, 1}, {(root + 7) % 12, 1}}));
            const std::string expected = std::string(roots[root]) + (third == 3 ? "m" : "");
            EXPECT_EQ(chordName(chord), expected) << root << " " << third;
            EXPECT_EQ(chordText(chord), "[" + expected + "]");
        }
    }
}

TEST(ChordGuess, SettlesTiesByShapeOrderThenByTheRootCount) {
    struct Case {
        const char* what;
        PitchCounts counts;
        const char* name;
    };
    // In the row with a second C, the notes of C E G and of A C E both add up to 4, and C as a
    // root has 2 against A's 1. In the row after it they add up to 7 and 5, so there is no tie to
    // settle.
    const Case cases[] = {
        {"C E G", counts({{0, 1}, {4, 1}, {7, 1}}), "C"},
        {"A C E", counts({{9, 1}, {0, 1}, {4, 1}}), "Am"},
        {"C E G A: equal scores, minor first", counts({{0, 1}, {4, 1}, {7, 1}, {9, 1}}), "Am"},
        {"C twice, E G A: C's root sounds more", counts({{0, 2}, {4, 1}, {7, 1}, {9, 1}}), "C"},
        {"the higher score wins", counts({{9, 1}, {0, 1}, {4, 3}, {7, 3}}), "C"},
        {"C and G only", counts({{0, 4}, {7, 4}}), "?"},
        {"nothing", counts({}), "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(chordName(guessChord(c.counts)), c.name) << c.what;
    EXPECT_EQ(chordText(guessChord(counts({}))), "[?]");
}

// Feeds notes (start, stop, key) in song order and ends the song.
std::vector<Chord> segment(const ChordListing& listing, int32_t division,
                           const std::vector<std::array<uint32_t, 3>>& notes,
                           std::string* printed = nullptr, uint32_t numerator = 4,
                           uint32_t denominator = 4) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    std::vector<Chord> chords;
    {
        ChordSegments segments(listing, out);
        segments.begin(division);
        segments.timeSignature(numerator, denominator);
        for (const auto& [start, stop, key] : notes) {
            // Time moves to the start of a note before the note is given, since note() takes just
            // the stop and the key.
            segments.advanceTo(start);
            segments.note(stop, int(key));
        }
        segments.end();
        chords = segments.chords();
    }
    // Closing the stream brings text and size up to date, so they are read after it. The segments,
    // which hold the stream, have gone out of scope by then.
    std::fclose(out);
    if (printed) *printed = std::string(text, size);
    std::free(text);
    return chords;
}

std::vector<std::string> names(const std::vector<Chord>& chords) {
    std::vector<std::string> out;
    for (const Chord& c : chords) out.push_back(std::to_string(c.tick) + chordName(c));
    return out;
}

TEST(ChordSegments, GuessesEachMeasureFromItsOwnNotes) {
    // Whole-note triads: C major, A minor, then F major held over into a silent measure.
    const std::vector<std::array<uint32_t, 3>> notes = {
        {0, 1920, 60},    {0, 1920, 64},    {0, 1920, 67},    {1920, 3840, 57}, {1920, 3840, 60},
        {1920, 3840, 64}, {3840, 6000, 65}, {3840, 6000, 69}, {3840, 6000, 72}, {7680, 7700, 62}};
    // A measure is 4 * 480 = 1920 ticks. F is held to 6000, 240 ticks into the measure from 5760,
    // which is enough to name that one too. The D at 7680 stands alone and makes no triad.
    const std::vector<std::string> expected = {"0C", "1920Am", "3840F", "5760F", "7680?"};
    EXPECT_EQ(names(segment({}, 480, notes)), expected)
        << "notes ending at the bar line stay in their measure, held notes count again, "
           "the last measure is guessed at the end";
}

TEST(ChordSegments, HalvesEvenMetersOnly) {
    const std::vector<std::array<uint32_t, 3>> notes = {
        {0, 960, 60},    {0, 960, 64},     {0, 960, 67},     {960, 1920, 62}, {960, 1920, 65},
        {960, 1920, 69}, {1920, 2880, 55}, {1920, 2880, 59}, {1920, 2880, 62}};
    std::string printed;
    // The three flags are half, verbose and info. Halves are 960 ticks long; the last one begun is
    // 1920, so no M002/2 is listed.
    EXPECT_EQ(names(segment({true, false, true}, 480, notes, &printed)),
              (std::vector<std::string>{"0C", "960Dm", "1920G"}));
    EXPECT_EQ(printed, "M001/1  4/4:  C\nM001/2  4/4:  Dm\nM002/1  4/4:  G\n");
    // In 3/4 a measure of 1440 ticks is never halved.
    const std::vector<std::array<uint32_t, 3>> waltz = {{0, 480, 60},     {480, 960, 64},
                                                        {960, 1440, 67},  {1440, 2880, 55},
                                                        {1440, 2880, 59}, {1440, 2880, 62}};
    EXPECT_EQ(names(segment({true, false, true}, 480, waltz, &printed, 3, 4)),
              (std::vector<std::string>{"0C", "1440G"}));
    EXPECT_EQ(printed, "M001  3/4:  C\nM002  3/4:  G\n");
}

TEST(ChordSegments, PrintsTicksAndCountsWhenVerbose) {
    const std::vector<std::array<uint32_t, 3>> notes = {
        {0, 100, 60}, {0, 100, 64}, {10, 100, 67}, {20, 100, 72}};
    std::string printed;
    segment({false, true, true}, 96, notes, &printed);
    // Keys 60 and 72 are both a C and are counted together. The tick and the counts come with
    // verbose, the measure and meter with info; with neither flag nothing is printed.
    EXPECT_EQ(printed, "M001       0  4/4:  C\t; 2xC 1xE 1xG\n");
    segment({false, true, false}, 96, notes, &printed);
    EXPECT_EQ(printed, "       0\t; 2xC 1xE 1xG\n");
    segment({false, false, false}, 96, notes, &printed);
    EXPECT_EQ(printed, "");
}

TEST(ChordSegments, ReMeasuresTheCurrentMeasureAtAMeterChange) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    {
        ChordSegments segments({}, out);
        segments.begin(480);
        segments.advanceTo(960);
        segments.timeSignature(3, 4);  // the measure from 0 now ends at 1440
        segments.advanceTo(1440);
        segments.note(1500, 60);
        segments.advanceTo(2880);
        // There is no end() here: the move to 1440 closes the first measure and the move to 2880
        // the second. A lone C is not enough for a name.
        EXPECT_EQ(names(segments.chords()), (std::vector<std::string>{"0?", "1440?"}));
    }
    std::fclose(out);
    std::free(text);
}

TEST(ChordSegments, NeverLoopsOnDamagedTiming) {
    // Division 0 gives no measures at all; a far tick gives a bounded list.
    EXPECT_TRUE(segment({}, 0, {{0, 10, 60}, {4000000000u, 4000000010u, 64}}).empty());
    // With a division of 1 a measure is 4 ticks, so the far note lies a billion measures on; the
    // list stops at kMaxChords.
    const std::vector<Chord> far = segment({}, 1, {{0, 10, 60}, {4000000000u, 4000000010u, 64}});
    EXPECT_EQ(far.size(), kMaxChords);
    std::vector<Chord> odd = segment({}, 480, {{0, 10, 60}}, nullptr, 0, 4);
    EXPECT_EQ(names(odd), (std::vector<std::string>{"0?"})) << "a meter of 0/4 is ignored";
}

}  // namespace
