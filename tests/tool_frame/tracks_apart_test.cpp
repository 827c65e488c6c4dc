// Tracks converted on threads must come out as one reader converts them:
// the same bytes, the same percentages and messages. Where a track has more
// than percentages to tell, the threads step back and the one reader tells it.
#include "tools/frame/tracks_apart.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <random>

#include "tests/support/case_names.h"
#include "tests/support/random_events.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tools/frame/tool_frame.h"

namespace {

// Nine tracks of 1.5 MB together, the second with running status, one of
// them empty; the case's changes go into the seventh.
Bytes songWith(const std::function<void(SmfBuilder&)>& change, int format = 1) {
    std::mt19937 random(11);
    SmfBuilder song(format, 384);
    for (int t = 0; t < 9; ++t) {
        song.track().runningStatus(t == 1);
        if (t == 6) change(song);
        if (t != 4) addRandomEvents(song, random, 40000);
    }
    return song.bytes();
}

// The tool with its input and output, on every core against one thread;
// the status.
int expectWhatOneThreadGives(std::vector<std::string> argv, const std::string& in,
                             const std::string& out) {
    argv.push_back(in);
    argv.push_back(out);
    return expectEveryCoreAsOne(argv, out).status;
}

// A slow tempo at the end of the sixth track: the one reader keeps it into
// the seventh, where a pause at the start lasts an hour at that tempo.
Bytes slowTempoBeforeAPause() {
    std::mt19937 random(11);
    SmfBuilder song(1, 384);
    for (int t = 0; t < 9; ++t) {
        song.track();
        if (t == 6) song.delta(100000).noteOn(0, 60, 1);
        addRandomEvents(song, random, 40000);
        if (t == 5) song.tempo(16000000);
    }
    return song.bytes();
}

struct SongCase {
    const char* name;
    bool apart;  // the threads convert it
    std::function<Bytes()> song;
};

const SongCase kSongs[] = {
    {"plain", true, [] { return songWith([](SmfBuilder&) {}); }},
    {"a header with bytes behind the division", true,
     [] {
         Bytes song = songWith([](SmfBuilder&) {});
         song[7] = 8;
         song.insert(song.begin() + 14, {0xAB, 0xCD});
         return song;
     }},
    {"format 0 with many tracks", true, [] { return songWith([](SmfBuilder&) {}, 0); }},
    {"a data byte with the high bit", false,
     [] { return songWith([](SmfBuilder& s) {
              s.channelEvent(0xB0, {7, 0x90});
          }); }},
    {"a pause an hour long at the tempo an earlier track left", false, slowTempoBeforeAPause},
    {"a pause too long to read on", false,
     [] { return songWith([](SmfBuilder& s) { s.delta(20000000).noteOn(0, 60, 1); }); }},
    {"a track cut off by the end of the file", false,
     [] {
         Bytes song = songWith([](SmfBuilder&) {});
         song.resize(song.size() - 5000);
         return song;
     }},
    {"a track without its chunk name", false,
     [] {
         Bytes song = songWith([](SmfBuilder&) {});
         song[14] = 'X';
         return song;
     }},
};

const std::vector<std::vector<std::string>> kCommands = {
    {"sqshift", "-note", "+2"},
    {"sqshift", "-q", "-velocity", "-10%", "-channel", "3-5"},
    {"sqroute", "-map", "1-2", "3"},
    {"sqclone", "-resolution", "960"},
    {"sqclone", "-igntrack", "2", "5-6"},
    {"sqlabel", "-set", "2", "Melody", "-set", "9", "Bass"},
    {"sqswap"},
    {"sqsilence", "-method", "1", "-tracks", "2-5"},
    {"sqsilence", "-method", "0", "-channels", "1-9"},
    {"sqcrop", "-both"},
    {"sqcrop", "-end"},
    {"sqramp", "-fadeout"},
    {"sqramp", "-sv", "20", "-ev", "90", "-st", "100u", "-et", "2000b", "-channel", "2", "3"},
    {"sqorder", "-channel"},
    {"sqorder", "-order", "3", "1", "9", "2", "2"},
    {"sqprime", "-gm", "-setup"},
    {"sqprime", "-init", "-xg"},
    {"sqparts", "-drum"},
    {"sqparts", "-drum", "-name"},
};

void PrintTo(const SongCase& song, std::ostream* out) {
    *out << song.name;
}

// One song a test, so that the songs run side by side.
class TracksApartSong : public ::testing::TestWithParam<SongCase> {};

TEST_P(TracksApartSong, GivesWhatOneReaderGives) {
    if (tool::availableCores() < 2) GTEST_SKIP() << "one core: no threads to convert on";
    TempDir dir;
    const Bytes song = GetParam().song();
    const std::string in = dir.file("in.mid");
    writeFile(in, song);
    for (std::vector<std::string> argv : kCommands) {
        SCOPED_TRACE(argv[0] + " " + (argv.size() > 1 ? argv[1] : ""));
        expectWhatOneThreadGives(argv, in, dir.file("out.mid"));
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, TracksApartSong, ::testing::ValuesIn(kSongs), CaseName());

// Notes of each track closed in their own track: several at once on a
// key, notes of no length, silent note-ons that end them, controllers
// between. The change puts its events into the fifth track.
Bytes pairedNotesWith(const std::function<void(SmfBuilder&)>& change) {
    std::mt19937 random(17);
    SmfBuilder song(1, 480);
    for (int t = 0; t < 8; ++t) {
        song.track().runningStatus(t % 2 == 1);
        if (t == 4) change(song);
        std::vector<std::pair<int, int>> open;  // channel, key
        for (int i = 0; i < 70000; ++i) {
            song.delta(random() % 4 == 0 ? 0 : random() % 120);
            if (!open.empty() && random() % 2) {
                const size_t which = random() % open.size();
                const auto [channel, key] = open[which];
                open.erase(open.begin() + std::ptrdiff_t(which));
                random() % 2 ? song.noteOff(channel, key, 40) : song.noteOn(channel, key, 0);
            } else if (random() % 8 == 0) {
                song.control(int(random() % 6), 7, int(random() % 128));
            } else {
                const int channel = int(random() % 6), key = 40 + int(random() % 8);
                song.noteOn(channel, key, 1 + int(random() % 127));
                open.push_back({channel, key});
            }
        }
    }
    return song.bytes();
}

TEST(TracksApart, PairNotesOfEachTrackAloneOnlyWhereNoNoteOffReachesAnother) {
    const struct {
        const char* name;
        std::function<void(SmfBuilder&)> change;
    } songs[] = {
        {"every note closed in its track", [](SmfBuilder&) {}},
        // Tracks 1 to 4 leave notes of these keys open long before.
        {"a note-off of a note of another track",
         [](SmfBuilder& s) { s.delta(500).noteOff(0, 41, 0).noteOff(2, 44, 0); }},
        {"a note-off of no note at all", [](SmfBuilder& s) { s.delta(50).noteOff(0, 90, 64); }},
    };
    for (const auto& song : songs) {
        SCOPED_TRACE(song.name);
        TempDir dir;
        const std::string in = dir.file("in.mid");
        writeFile(in, pairedNotesWith(song.change));
        for (std::vector<std::string> argv :
             {std::vector<std::string>{"sqlength", "-stretch", "80"},
              {"sqlength", "-increment", "30", "-channel", "1-4", "-min", "10", "-max", "400"}}) {
            EXPECT_EQ(expectWhatOneThreadGives(argv, in, dir.file("out.mid")), 0);
        }
    }
}

// The threads must really convert the songs above, or the comparison shows
// nothing; and what they give is what the filter's own reading writes.
TEST(TracksApart, ConvertWhereNoTrackHasMoreToTell) {
    if (tool::availableCores() < 2) GTEST_SKIP() << "one core: no threads to convert on";
    const tool::TrackFilterMaker makeCopy = [](const char* source) {
        return std::make_unique<MidiFilter>(source);
    };
    for (const SongCase& songCase : kSongs) {
        SCOPED_TRACE(songCase.name);
        TempDir dir;
        const std::string in = dir.file("in.mid");
        writeFile(in, songCase.song());
        MidiFilter filter(in.c_str());
        tool::TracksApart apart;
        const bool converted = apart.convert(filter, makeCopy);
        EXPECT_EQ(converted, songCase.apart);
        if (!converted) continue;
        {
            MidiWriter writer(dir.file("apart.mid").c_str());
            filter.setWriter(&writer);
            EXPECT_TRUE(apart.readInto(filter));
            filter.detachWriter();
        }
        MidiFilter alone(in.c_str());
        {
            MidiWriter writer(dir.file("alone.mid").c_str());
            alone.setWriter(&writer);
            EXPECT_TRUE(alone.readFile());
            alone.detachWriter();
        }
        EXPECT_EQ(readFileBytes(dir.file("apart.mid")), readFileBytes(dir.file("alone.mid")));
    }
}

// A song read at once, or a batch's worker, keeps to one thread.
TEST(TracksApart, LeaveSmallSongsAndBatchWorkersToOneReader) {
    const tool::TrackFilterMaker makeCopy = [](const char* source) {
        return std::make_unique<MidiFilter>(source);
    };
    TempDir dir;
    const std::string small = dir.file("small.mid");
    SmfBuilder song(1, 96);
    std::mt19937 random(3);
    for (int t = 0; t < 4; ++t) addRandomEvents(song.track(), random, 2000);
    song.writeTo(small);
    MidiFilter smallFilter(small.c_str());
    EXPECT_FALSE(tool::TracksApart().convert(smallFilter, makeCopy));

    const std::string large = dir.file("large.mid");
    writeFile(large, kSongs[0].song());
    MidiFilter largeFilter(large.c_str());
    const tool::OneThreadEach oneThread;
    EXPECT_FALSE(tool::TracksApart().convert(largeFilter, makeCopy));
}

}  // namespace
