// The song read in shares of its tracks must tell what one reader of all
// tracks tells, or decline, and the document then still has the facts.
#include <gtest/gtest.h>

#include "app/core/document.h"
#include "app/core/document_operations.h"
#include "app/core/facts_side_by_side.h"
#include "app/core/info_collector.h"
#include "app/core/polyphony_counter.h"
#include "app/core/polyphony_side_by_side.h"
#include "tests/app_core/app_fixture.h"

namespace {

constexpr uint32_t kSlowestTempo = 0xFFFFFF;  // at division 1 an hour is 1000 ticks

// Texts and tempo events at one tick in several tracks, notes around them.
Bytes textsAndTemposAtOneTick() {
    SmfBuilder song(1, 480);
    song.track().tempo(0).text(1, "first").delta(960).tempo(400000).text(6, "M1");
    song.track().noteOn(0, 60, 90).delta(960).text(5, "lyric").tempo(300000).delta(480);
    song.noteOff(0, 60);
    song.track().delta(960).text(1, "third").delta(10).noteOn(1, 62, 80).delta(2000);
    song.noteOff(1, 62);
    song.track().delta(5000).text(7, "cue");
    return song.bytes();
}

// Texts far apart in a slow song whose notes leave no pause of an hour:
// the clock between the texts must not count the distance as one pause.
Bytes slowSongWithDenseNotes() {
    SmfBuilder song(1, 1);
    song.track().tempo(kSlowestTempo).text(1, "start");
    for (int i = 0; i < 220; ++i) song.noteOn(0, 60, 90).delta(500).noteOff(0, 60);
    song.text(1, "end");
    song.track().delta(250).noteOn(1, 60, 90).noteOn(1, 61, 90).delta(999).noteOff(1, 61);
    return song.bytes();
}

Bytes smpteSongWithTempos() {
    SmfBuilder song(1, (256 - 25) << 8 | 40);
    song.track().tempo(250000).text(1, "a").delta(3000).tempo(900000).text(1, "b");
    song.track().delta(100).noteOn(9, 36, 100).delta(7000).noteOff(9, 36);
    return song.bytes();
}

Bytes manyTracks(int tracks) {
    SmfBuilder song(1, 96);
    song.track().tempo(600000);
    for (int t = 1; t < tracks; ++t) {
        song.track().text(3, "track " + std::to_string(t)).delta(uint32_t(t));
        for (int i = 0; i < 30; ++i) song.noteOn(t % 16, 40 + t, 90).delta(uint32_t(7 + t % 5));
        song.text(6, "marker " + std::to_string(t));
        for (int i = 0; i < 30; ++i) song.noteOff(t % 16, 40 + t).delta(3);
    }
    return song.bytes();
}

// A track whose first event has no status: the reading fails there.
SmfBuilder& brokenTrack(SmfBuilder& song) {
    return song.track().raw({0x00, 0x40, 0x40});
}

Bytes brokenLastTrack() {
    SmfBuilder song(1, 96);
    song.track().noteOn(0, 60, 90).delta(50).noteOff(0, 60);
    song.track().noteOn(1, 60, 90).delta(50).noteOff(1, 60);
    brokenTrack(song);
    return song.bytes();
}

Bytes brokenMiddleTrack() {
    SmfBuilder song(1, 96);
    song.track().noteOn(0, 60, 90).delta(5000).noteOff(0, 60);
    brokenTrack(song);
    song.track().noteOn(1, 60, 90).delta(50).noteOff(1, 60);
    return song.bytes();
}

// The reader of all tracks stops at a pause of an hour, here 2000 ticks
// under the tempo of the first track, and takes nothing of what follows it.
// The track with the pause, read alone, runs at the default tempo, which
// makes no such pause. The first track's long text puts the tracks into
// shares of their own.
Bytes pauseThatStopsTheClock() {
    SmfBuilder song(1, 1);
    song.track().tempo(kSlowestTempo).text(1, std::string(60, '-'));
    song.track().noteOn(0, 60, 90).delta(10).noteOff(0, 60).delta(2000).text(1, "after");
    song.noteOn(0, 61, 90).noteOn(0, 62, 90);
    return song.bytes();
}

void expectSameFacts(const app::SongFacts& a, const app::SongFacts& b, const char* name) {
    EXPECT_EQ(a.format, b.format) << name;
    EXPECT_EQ(a.tracks, b.tracks) << name;
    EXPECT_EQ(a.resolution, b.resolution) << name;
    EXPECT_EQ(a.fileSize, b.fileSize) << name;
    EXPECT_EQ(a.songLengthMs, b.songLengthMs) << name;
    EXPECT_EQ(a.songLengthTicks, b.songLengthTicks) << name;
    EXPECT_EQ(a.initialTempo, b.initialTempo) << name;
    EXPECT_EQ(a.lastNoteMs, b.lastNoteMs) << name;
    ASSERT_EQ(a.texts.size(), b.texts.size()) << name;
    for (size_t i = 0; i < a.texts.size(); ++i) {
        EXPECT_EQ(a.texts[i].type, b.texts[i].type) << name << " text " << i;
        EXPECT_EQ(a.texts[i].track, b.texts[i].track) << name << " text " << i;
        EXPECT_EQ(a.texts[i].timeMs, b.texts[i].timeMs) << name << " text " << i;
        EXPECT_EQ(a.texts[i].bytes, b.texts[i].bytes) << name << " text " << i;
    }
}

class SideBySide : public AppTest {};

struct SongCase {
    const char* name;
    Bytes bytes;
};

TEST_F(SideBySide, FactsReadInSharesAreTheFactsOfOneReader) {
    const SongCase cases[] = {
        {"texts and tempos at one tick", textsAndTemposAtOneTick()},
        {"slow song with dense notes", slowSongWithDenseNotes()},
        {"timed in frames", smpteSongWithTempos()},
        {"division 0",
         SmfBuilder(1, 0).track().text(1, "x").delta(9).track().noteOn(0, 1, 1).bytes()},
        {"many tracks", manyTracks(40)},
    };
    for (const SongCase& c : cases) {
        const std::string path = song("facts.mid", c.bytes);
        app::InfoCollector one(path.c_str());
        ASSERT_TRUE(one.readFile()) << c.name;
        for (const int threads : {2, 3, 8}) {
            const auto shares = app::readFactsSideBySide(path.c_str(), threads);
            ASSERT_TRUE(shares.has_value()) << c.name << ", threads " << threads;
            expectSameFacts(*shares, one.facts(), c.name);
        }
    }
}

TEST_F(SideBySide, FactsAreLeftToOneReaderWhereSharesMightDiffer) {
    const SongCase cases[] = {
        {"a broken track in the middle", brokenMiddleTrack()},
        {"a broken last track", brokenLastTrack()},
        {"a pause that stops the clock", pauseThatStopsTheClock()},
        {"one track", SmfBuilder(0, 96).noteOn(0, 60, 90).delta(9).noteOff(0, 60).bytes()},
    };
    for (const SongCase& c : cases) {
        const std::string path = song("declined.mid", c.bytes);
        EXPECT_FALSE(app::readFactsSideBySide(path.c_str(), 8).has_value()) << c.name;
        app::InfoCollector one(path.c_str());
        const bool valid = one.readFile();
        app::Document& document = openDocument(path);
        EXPECT_EQ(document.valid(), valid) << c.name;
        if (valid) expectSameFacts(document.facts(), one.facts(), c.name);
    }
}

// Pedals and keys shared by tracks on one channel: the count must take the
// tracks' events in song order, lower track first at a tick.
Bytes pedalsAcrossTracks() {
    SmfBuilder song(1, 96);
    song.track().tempo(700000).noteOn(0, 60, 90).delta(20).noteOff(0, 60).delta(30);
    song.control(0, 64, 0).delta(10).noteOn(0, 64, 90).noteOn(0, 65, 90).delta(40);
    song.control(0, 123, 0);
    song.track().delta(10).control(0, 64, 127).control(0, 66, 127).delta(5).noteOn(0, 61, 90);
    song.delta(5).noteOff(0, 61).delta(50).control(0, 66, 0);
    song.track().delta(10).noteOn(0, 60, 90).noteOn(0, 62, 90).delta(10).noteOff(0, 60);
    song.delta(50).noteOn(0, 63, 90).noteOn(0, 66, 90).noteOn(0, 67, 90);
    song.track().delta(80).noteOn(0, 68, 90).noteOn(1, 68, 90).delta(1).noteOff(0, 68);
    return song.bytes();
}

// Notes of one key in several tracks at one tick: which ends first depends
// on the order the tracks are taken in.
Bytes oneKeyInManyTracks() {
    SmfBuilder song(1, 96);
    for (int t = 0; t < 9; ++t) {
        song.track().delta(uint32_t(t % 3)).noteOn(0, 60, 90);
        if (t % 2) song.control(0, 66, t % 4 ? 127 : 0);
        song.delta(uint32_t(3 - t % 3)).noteOff(0, 60).noteOn(0, 60, 90).noteOn(0, 61 + t, 90);
        song.delta(uint32_t(t)).noteOff(0, 61 + t);
    }
    return song.bytes();
}

// Two notes of a key start at one tick, the sostenuto pedal goes down
// between them: the note-off ends the first, which the pedal holds.
Bytes sostenutoBetweenNotesOfAKey() {
    SmfBuilder song(1, 96);
    song.track().noteOn(0, 60, 90).delta(10).noteOff(0, 60).delta(10).noteOn(0, 70, 90);
    song.track().control(0, 66, 127);
    song.track().noteOn(0, 60, 90);
    return song.bytes();
}

TEST_F(SideBySide, PolyphonyCountedInSharesIsTheCountOfOneReader) {
    const SongCase cases[] = {
        {"sostenuto between notes of a key", sostenutoBetweenNotesOfAKey()},
        {"pedals across tracks", pedalsAcrossTracks()},
        {"one key in many tracks", oneKeyInManyTracks()},
        {"timed in frames", smpteSongWithTempos()},
        {"slow song with dense notes", slowSongWithDenseNotes()},
        {"many tracks", manyTracks(40)},
    };
    for (const SongCase& c : cases) {
        const std::string path = song("poly.mid", c.bytes);
        app::PolyphonyCounter one(path.c_str());
        ASSERT_TRUE(one.readFile()) << c.name;
        for (const int threads : {4, 5, 8}) {
            const auto peak = app::countPolyphonySideBySide(path.c_str(), threads);
            ASSERT_TRUE(peak.has_value()) << c.name << ", threads " << threads;
            EXPECT_EQ(peak->maximum, one.maximum()) << c.name << ", threads " << threads;
            EXPECT_EQ(peak->tick, one.maximumTick()) << c.name << ", threads " << threads;
            EXPECT_EQ(peak->ms, one.maximumMs()) << c.name << ", threads " << threads;
        }
    }
}

TEST_F(SideBySide, PolyphonyIsLeftToOneReaderWhereSharesMightDiffer) {
    const SongCase cases[] = {
        {"a broken track in the middle", brokenMiddleTrack()},
        {"a broken last track", brokenLastTrack()},
        {"a pause that stops the clock", pauseThatStopsTheClock()},
        {"one track", SmfBuilder(0, 96).noteOn(0, 60, 90).delta(9).noteOn(0, 61, 90).bytes()},
    };
    for (const SongCase& c : cases) {
        const std::string path = song("declined.mid", c.bytes);
        EXPECT_FALSE(app::countPolyphonySideBySide(path.c_str(), 8).has_value()) << c.name;
        app::PolyphonyCounter one(path.c_str());
        const bool counted = one.readFile();
        const app::PolyphonyResult result = app::maximumPolyphony(path);
        EXPECT_EQ(result.ok, counted) << c.name;
        if (!counted) continue;
        EXPECT_EQ(result.maximum, one.maximum()) << c.name;
        EXPECT_EQ(result.tick, one.maximumTick()) << c.name;
        EXPECT_EQ(result.ms, one.maximumMs()) << c.name;
    }
}

}  // namespace
