// The chord guesser reads the tracks of a large song side by side and must
// give what its reading in song time gives: the same list, messages, status
// and copy. Where the tracks alone cannot prove that, it reads in song time.
#include "analysis/chord_tracks_apart.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>

#include "tests/support/case_names.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tools/frame/tool_frame.h"

namespace {

constexpr int kDivision = 480;
constexpr uint32_t kBeat = kDivision;
constexpr int kTracks = 7;

// Notes of each track closed in their own track, chords of all tracks
// sounding together: several open at once on a key, silent note-ons that
// end them, controllers, bends and drums between. Track 1 holds the meters
// and tempos; the change goes into the fourth track. Over 1 MB.
Bytes chordSongWith(const std::function<void(SmfBuilder&)>& change, int format = 1) {
    std::mt19937 random(23);
    SmfBuilder song(format, kDivision);
    song.track().timeSignature(4, 2).tempo(500000);
    for (int bar = 0; bar < 400; ++bar) {
        song.delta(4 * kBeat);
        if (bar % 50 == 49) song.timeSignature(bar % 100 == 49 ? 3 : 4, 2);
        if (bar % 70 == 0) song.tempo(400000 + uint32_t(random() % 200000));
    }
    for (int t = 1; t < kTracks; ++t) {
        song.track().runningStatus(t % 2 == 0);
        if (t == 3) change(song);
        const int channel = t == 5 ? 9 : t == 6 ? 10 : t;  // drums on both their channels
        std::vector<int> open;
        for (int i = 0; i < 55000; ++i) {
            song.delta(random() % 3 == 0 ? 0 : random() % 60);
            if (!open.empty() && random() % 2) {
                const size_t which = random() % open.size();
                const int key = open[which];
                open.erase(open.begin() + std::ptrdiff_t(which));
                random() % 2 ? song.noteOff(channel, key, 40) : song.noteOn(channel, key, 0);
            } else if (random() % 10 == 0) {
                random() % 2 ? song.control(channel, 7, int(random() % 128))
                             : song.pitchBend(channel, int(random() % 16384));
            } else {
                const int key = 48 + int(random() % 24);
                song.noteOn(channel, key, 1 + int(random() % 127));
                open.push_back(key);
            }
        }
        for (const int key : open) song.noteOff(channel, key);
    }
    return song.bytes();
}

// Where the layout finds the tracks, as the song's reader finds them.
class ChunkStarts : public MidiReader {
public:
    explicit ChunkStarts(std::span<const uint8_t> bytes) : MidiReader(bytes) {
        setOptions(OPT_SKIP_EVENTS);
    }
    void warning(const char*) override {}
    void trackStart(int32_t, uint32_t, int32_t) override { starts.push_back(eventStart()); }
    std::vector<int32_t> starts;
};

bool readApart(const Bytes& song) {
    ChunkStarts chunks(song);
    chunks.readFile();
    return readChordTracksApart(song, chunks.starts, 4).has_value();
}

struct Run {
    std::vector<std::string> options;
    bool writes;  // a copy with the chords
};

const Run kRuns[] = {
    {{"-info"}, false},
    {{"-half", "-info"}, false},
    {{"-verbose"}, false},
    {{"-half", "-verbose", "-info"}, false},
    {{}, true},
    {{"-text", "-half"}, true},
    {{"-lyric", "-verbose"}, true},
    {{"-marker", "-half", "-info"}, true},
};

// sqharmony on every core against sqharmony on one thread.
void expectWhatOneThreadGives(const std::string& in, const std::string& out) {
    for (const Run& run : kRuns) {
        std::vector<std::string> argv{"sqharmony"};
        argv.insert(argv.end(), run.options.begin(), run.options.end());
        argv.push_back(in);
        if (run.writes) argv.push_back(out);
        SCOPED_TRACE(testing::PrintToString(argv));
        expectEveryCoreAsOne(argv, run.writes ? out : std::string());
    }
}

// Short notes in tracks 2 to 6 up to measure 126, then what the case puts
// behind them into each track, the tick it stands at given.
constexpr uint32_t kNotesEnd = 60000 * 4;
constexpr uint32_t kMeterTick = 200 * 4 * kBeat + 3 * kBeat;  // the third beat of measure 201

Bytes lateSong(const std::function<void(SmfBuilder&, int track, uint32_t tick)>& behindNotes) {
    SmfBuilder song(1, kDivision);
    song.track().timeSignature(4, 2);
    behindNotes(song, 0, 0);
    for (int t = 1; t < 6; ++t) {
        song.track();
        for (int i = 0; i < 60000; ++i)
            song.noteOn(t, 48 + i % 12, 80).delta(2).noteOff(t, 48 + i % 12).delta(2);
        behindNotes(song, t, kNotesEnd);
    }
    return song.bytes();
}

// A meter of two beats in track 3 as the song's last note or meter: it ends
// its measure, which is listed where time moves on at that tick behind the
// meter in song order, here by a controller in the given track.
Bytes lastMeterSong(int controlTrack) {
    return lateSong([controlTrack](SmfBuilder& s, int t, uint32_t tick) {
        if (t == 2) s.delta(kMeterTick - tick).timeSignature(2, 2);
        if (t == controlTrack) s.delta(t == 2 ? 0 : kMeterTick - tick).control(t, 7, 1);
    });
}

struct SongCase {
    const char* name;
    bool apart;  // read side by side
    std::function<Bytes()> song;
};

const SongCase kSongs[] = {
    {"notes closed in their own tracks", true, [] { return chordSongWith([](SmfBuilder&) {}); }},
    {"meters in a later track at the ticks of notes", true,
     [] {
         return chordSongWith([](SmfBuilder& s) {
             for (int bar = 0; bar < 30; ++bar) s.delta(7 * kBeat / 2).timeSignature(5, 3);
             s.timeSignature(7, 3).delta(kBeat).timeSignature(2, 2);
         });
     }},
    {"odd meters, a half where the meter has one", true,
     [] {
         return chordSongWith([](SmfBuilder& s) {
             for (const int numerator : {3, 6, 5, 2, 7, 4, 9, 12})
                 s.delta(5 * kBeat + 17).timeSignature(numerator, numerator % 3 == 0 ? 3 : 2);
         });
     }},
    {"time moved on at the last meter's tick by a track before it", true,
     [] { return lastMeterSong(1); }},
    {"time moved on at the last meter's tick by a track behind it", true,
     [] { return lastMeterSong(3); }},
    {"format 0 with many tracks", true, [] { return chordSongWith([](SmfBuilder&) {}, 0); }},
    {"a note-off of a note of another track", false,
     [] { return chordSongWith([](SmfBuilder& s) { s.delta(700).noteOff(2, 50, 0); }); }},
    {"a note-off of no note at all", false,
     [] { return chordSongWith([](SmfBuilder& s) { s.delta(50).noteOff(3, 100, 64); }); }},
    {"a note left open", false,
     [] { return chordSongWith([](SmfBuilder& s) { s.noteOn(3, 110, 64); }); }},
    // The slowest tempo in track 1 makes an hour of 106 000 ticks: the
    // song's clock stops at a longer pause of all tracks, the clock of track
    // 4, at the tempo of its own, does not.
    {"a pause the song's clock stops at, of a tempo in another track", false,
     [] {
         return lateSong([](SmfBuilder& s, int t, uint32_t tick) {
             if (t == 0) s.delta(kNotesEnd - tick).tempo(0xFFFFFF);
             if (t == 3) s.delta(110000).control(3, 7, 1).noteOn(3, 60, 1).delta(5).noteOff(3, 60);
         });
     }},
    {"cut short", false,
     [] {
         Bytes song = chordSongWith([](SmfBuilder&) {});
         song.resize(song.size() - 20000);
         return song;
     }},
    {"a status byte in the middle of a track", false,
     [] {
         Bytes song = chordSongWith([](SmfBuilder&) {});
         song[song.size() / 2] = 0xF4;
         return song;
     }},
};

void PrintTo(const SongCase& song, std::ostream* out) {
    *out << song.name;
}

// One song a test, so that the songs run side by side.
class ChordTracksApartSong : public ::testing::TestWithParam<SongCase> {};

TEST_P(ChordTracksApartSong, GivesWhatTheSongTimeReadingGives) {
    if (tool::availableCores() < 2) GTEST_SKIP() << "one core: no threads to read on";
    TempDir dir;
    const Bytes song = GetParam().song();
    ASSERT_GT(song.size(), size_t(1) << 20);
    EXPECT_EQ(readApart(song), GetParam().apart);
    writeFile(dir.file("in.mid"), song);
    expectWhatOneThreadGives(dir.file("in.mid"), dir.file("out.mid"));
}

INSTANTIATE_TEST_SUITE_P(Songs, ChordTracksApartSong, ::testing::ValuesIn(kSongs), CaseName());

}  // namespace
