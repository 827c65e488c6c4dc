// A format 0 song large enough for sqsplit to read its track in parts on
// every core must split as on one thread: the same bytes, messages and
// status, also where the parts' guessed beginnings lie inside long bodies or
// in bytes that only look like events, and where a pause outgrows what the
// writer takes at once.
#include "tools/split_pieces.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>

#include "tests/support/case_names.h"
#include "tests/support/random_events.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tools/frame/tool_frame.h"

namespace {

constexpr int32_t kLargestSource = 24 << 20;

// Notes of every kind on all channels, some 1.2 MB.
void randomTrack(SmfBuilder& song) {
    std::mt19937 random(11);
    addRandomEvents(song, random, 300000);
}

// Long bodies around the parts' borders: system exclusive that the one
// reading copies from the file, with an F7 inside it, and long texts.
void longBodies(SmfBuilder& song) {
    std::mt19937 random(12);
    Bytes sysex(150000, 0x15);
    sysex[70000] = 0xF7;
    sysex.push_back(0xF7);
    for (int i = 0; i < 8; ++i) {
        addRandomEvents(song, random, 20000);
        song.delta(3).sysex(sysex).delta(5).text(1, std::string(120000, 'w'));
    }
}

// Texts whose bytes read as notes: a part that begins inside one finds a
// likely place that is none.
void eventsInTexts(SmfBuilder& song) {
    std::mt19937 random(13);
    std::string looksLikeNotes;
    for (int i = 0; i < 6000; ++i) looksLikeNotes += std::string("\x00\x90\x40\x40\x05\x40\x00", 7);
    for (int i = 0; i < 30; ++i) {
        addRandomEvents(song, random, 2000);
        song.text(1, looksLikeNotes);
    }
}

// Texts whose bytes read as program changes, between notes in running
// status: a part that begins inside one reads the notes behind it in the
// wrong running status, at the very places the part before reaches.
void statusesInTexts(SmfBuilder& song) {
    std::string programs;
    for (int i = 0; i < 333; ++i) programs += std::string("\x00\xC5\x10", 3);
    song.runningStatus(true).noteOn(0, 60, 90);
    for (int i = 0; i < 1500; ++i)
        song.delta(1).text(1, programs).delta(2).noteOn(0, 40 + i % 40, 90);
}

// Pauses just short of an hour, the longest the reading takes, between
// events of one channel: the tempo track's pause sums them past what the
// writer takes at once.
void longPauses(SmfBuilder& song) {
    std::mt19937 random(14);
    addRandomEvents(song, random, 150000);
    for (int i = 0; i < 7; ++i) song.delta(3'000'000).noteOn(3, 60, 90);
    addRandomEvents(song, random, 150000);
}

// Timing clock, start, stop and song position among the notes.
void systemMessages(SmfBuilder& song) {
    std::mt19937 random(15);
    for (int i = 0; i < 300; ++i) {
        addRandomEvents(song, random, 1000);
        song.raw({0x00, 0xF8, 0x02, 0xFA, 0x01, 0xF2, 0x10, 0x20, 0x00, 0xFC});
    }
}

void invalidNote(SmfBuilder& song) {
    randomTrack(song);
    song.raw({0x00, 0x90, 0x85, 0x40});
    randomTrack(song);
}

struct SongCase {
    const char* name;
    std::function<void(SmfBuilder&)> fill;
    bool inParts;  // nothing to tell: the parts take it
    std::function<void(SmfBuilder&)> shape = [](SmfBuilder&) {};
};

const SongCase kSongs[] = {
    {"notes of every kind", randomTrack, true},
    {"long bodies across the parts", longBodies, true},
    {"texts that read as notes", eventsInTexts, true},
    {"running status behind texts that read as programs", statusesInTexts, true},
    {"pauses the tempo track sums", longPauses, true},
    {"system messages", systemMessages, true},
    {"a note with a data byte of the high bit", invalidNote, false},
    {"a track longer than the file", randomTrack, false,
     [](SmfBuilder& song) { song.trackLength(50'000'000); }},
    {"two tracks announced", randomTrack, false, [](SmfBuilder& song) { song.announceTracks(2); }},
};

void PrintTo(const SongCase& song, std::ostream* out) {
    *out << song.name;
}

class SplitPiecesTest : public ::testing::TestWithParam<SongCase> {
protected:
    void SetUp() override {
        if (tool::readingThreads() < 2) GTEST_SKIP() << "one core: the parts are never taken";
        const SongCase& song = GetParam();
        SmfBuilder builder(0, 480);
        builder.track().tempo(500000).timeSignature(4, 2);
        song.fill(builder);
        builder.delta(100);
        song.shape(builder);
        source_ = builder.writeTo(folder_.file("song.mid"));
    }

    TempDir folder_;
    std::string source_;
    std::string output_ = folder_.file("split.mid");
};

TEST_P(SplitPiecesTest, SplitsAsOneThreadDoes) {
    expectEveryCoreAsOne({"sqsplit", source_, output_}, output_);
}

TEST_P(SplitPiecesTest, TakesExactlyTheSongsWithNothingToTell) {
    sqsplit::SplitPieces pieces;
    EXPECT_EQ(pieces.read(source_.c_str(), kLargestSource), GetParam().inParts);
}

INSTANTIATE_TEST_SUITE_P(Songs, SplitPiecesTest, ::testing::ValuesIn(kSongs), CaseName());

}  // namespace
