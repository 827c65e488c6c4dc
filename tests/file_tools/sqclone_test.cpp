/*
 * Runs the sqclone tool on small MIDI files and checks its exit status, its printed text and the
 * file it writes. A ToolOnFile puts the built song at t.in; its run leaves the copy at t.out and
 * the printed text in t.result. trackEvents then turns a file into lines such as "0 noteOn 0 60
 * 100", with absolute ticks, so that copies can be compared track by track.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/file_tools/track_events.h"
#include "tests/support/event_recorder.h"

namespace {

// Tracks 1..n, track k holding one note on channel k - 1 named "Tk".
SmfBuilder numberedTracks(int n) {
    SmfBuilder song(1, 96);
    for (int k = 1; k <= n; ++k) {
        if (k > 1) song.track();
        // Name, tick and channel differ from track to track, so whole tracks can be told apart:
        // track 3 has 'T3' at tick 0 and a note on channel 2 at tick 30.
        song.text(3, "T" + std::to_string(k)).delta(10 * k).noteOn(k - 1, 60, 100);
    }
    return song;
}

// Gives the first event line of each track as a whole, such as "0 text 3 trackname 'T1'", not just
// the title.
std::vector<std::string> trackNames(const std::string& path) {
    std::vector<std::string> names;
    for (const TrackLines& track : trackEvents(path)) names.push_back(track.at(0));
    return names;
}

// The factor is 480 / 96 = 5, so ticks 48, 96 and 97 become 240, 480 and 485. The second 485 is
// the end of track.
TEST(SqcloneResolution, MultipliesEveryTimeWhenTheResolutionGrows) {
    SmfBuilder song(1, 96);
    song.tempo(500000).delta(48).noteOn(0, 60, 100).delta(48).noteOff(0, 60).delta(1).text(1, "x");
    ToolOnFile t(song);
    ASSERT_EQ(t.run("sqclone", {"-resolution", "480"}).status, 0) << t.result.err;
    EXPECT_EQ(headerLine(t.out), "header 1 1 480");
    EXPECT_EQ(eventTicks(trackEvents(t.out).at(0)), (std::vector<long>{0, 240, 480, 485, 485}));
}

// Ticks 1, 2 and 3 become 0.2, 0.4 and 0.6, hence 0, 0 and 1, and the end of track goes to 1 with
// the last note. Rounding the deltas one by one would leave everything at 0.
TEST(SqcloneResolution, RoundsEachAbsoluteTimeToTheNearestTick) {
    SmfBuilder song(0, 480);
    song.delta(1).noteOn(0, 60, 1).delta(1).noteOn(0, 61, 1).delta(1).noteOn(0, 62, 1);
    ToolOnFile t(song);
    ASSERT_EQ(t.run("sqclone", {"-r", "96"}).status, 0) << t.result.err;
    EXPECT_EQ(headerLine(t.out), "header 0 1 96");
    EXPECT_EQ(eventTicks(trackEvents(t.out).at(0)), (std::vector<long>{0, 0, 1, 1}));
}

TEST(SqcloneResolution, DoesNotDriftOverALongSong) {
    // 7 ticks at 480 are 1.4 at 96: rounding each delta would lose 0.4 a step.
    SmfBuilder song(0, 480);
    for (int i = 0; i < 3000; ++i) song.delta(7).noteOn(0, 60, 100);
    ToolOnFile t(song);
    ASSERT_EQ(t.run("sqclone", {"-resolution", "96"}).status, 0) << t.result.err;
    const std::vector<long> ticks = eventTicks(trackEvents(t.out).at(0));
    ASSERT_EQ(ticks.size(), 3001u);
    // Adding 240, half the divisor, makes the integer division round to nearest: the first note
    // gives 912 / 480 = 1, the second 1584 / 480 = 3. The last note must land on 4200, where
    // rounded deltas would add up to only 3000.
    for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(ticks[i], (96 * 7 * long(i + 1) + 240) / 480) << i;
}

TEST(SqcloneResolution, DoublingAndHalvingGivesBackTheOriginalTimes) {
    // The fixed seed builds the same song on every run, so a failure can be repeated.
    std::mt19937 random(7);
    SmfBuilder song(1, 120);
    song.tempo(600000);
    for (int track = 0; track < 3; ++track) {
        song.track();
        for (int i = 0; i < 400; ++i)
            song.delta(random() % 300)
                .noteOn(track, 40 + int(random() % 40), 90)
                .delta(random() % 5)
                .noteOff(track, 50);
    }
    ToolOnFile t(song);
    ASSERT_EQ(t.run("sqclone", {"-resolution", "240"}).status, 0) << t.result.err;
    const std::string back = t.dir.file("back.mid");
    // Reads the first result and writes back.mid. Every tick t has become 2t, which halves without
    // a remainder, so the events must match exactly.
    ASSERT_EQ(t.run("sqclone", {"-resolution", "120"}, {t.out, back}).status, 0) << t.result.err;
    EXPECT_EQ(headerLine(back), headerLine(t.in));
    EXPECT_EQ(trackEvents(back), trackEvents(t.in));
}

TEST(SqcloneResolution, WithoutANumberShowsTheResolutionAndWritesNothing) {
    ToolOnFile t(SmfBuilder(1, 192).noteOn(0, 60, 1));
    ASSERT_EQ(t.run("sqclone", {"-resolution"}, {t.in}).status, 0);
    // The resolution counts units per quarter note, so one unit is 1 / (4 * 192) = 1/768 of a
    // whole note.
    EXPECT_EQ(t.result.out, t.in + ": resolution=192 (1 unit....1/768 note)\n");
    EXPECT_FALSE(fileExists(t.out));
}

TEST(SqcloneResolution, ShowingTheResolutionOfAFileThatIsNotMidiFails) {
    TempDir dir;
    writeFile(dir.file("text.mid"), Bytes{'h', 'e', 'l', 'l', 'o'});
    const ToolResult r = runTool({"sqclone", "-res", dir.file("text.mid")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("resolution="), std::string::npos);
}

// The top bit of the 16-bit division field marks time-code formats, which leaves 32767 as the
// largest number of ticks. The eleven-digit value does not fit in 32 bits and covers a number that
// could wrap into the valid range.
TEST(SqcloneResolution, RejectsResolutionsOutside1To32767) {
    for (const char* value : {"0", "32768", "99999999999"}) {
        ToolOnFile t(numberedTracks(1));
        ASSERT_EQ(t.run("sqclone", {"-resolution", value}).status, 1) << value;
        EXPECT_EQ(t.result.err, std::string("invalid resolution parameter: ") + value + "\n");
        EXPECT_FALSE(fileExists(t.out));
    }
    ToolOnFile t(numberedTracks(1));
    EXPECT_EQ(t.run("sqclone", {"-resolution", "32767"}).status, 0);
}

// A division of 0 gives no ratio to scale by, so only the header changes, and the note and the end
// of track stay at tick 5.
TEST(SqcloneResolution, KeepsTimesOfAFileWithoutDivision) {
    ToolOnFile t(SmfBuilder(0, 0).delta(5).noteOn(0, 60, 1));
    ASSERT_EQ(t.run("sqclone", {"-resolution", "96"}).status, 0);
    EXPECT_EQ(headerLine(t.out), "header 0 1 96");
    EXPECT_EQ(eventTicks(trackEvents(t.out).at(0)), (std::vector<long>{5, 5}));
}

struct TrackChoice {
    std::vector<std::string> options;
    std::vector<std::string> names;  // first events of the copied tracks
    std::string header;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TrackChoice.
void PrintTo(const TrackChoice& c, std::ostream* os) {
    *os << "options:";
    for (const std::string& option : c.options) *os << ' ' << option;
}

class SqcloneTracks : public testing::TestWithParam<TrackChoice> {};

TEST_P(SqcloneTracks, CopiesExactlyTheChosenTracks) {
    ToolOnFile t(numberedTracks(4));
    ASSERT_EQ(t.run("sqclone", GetParam().options).status, 0) << t.result.err;
    EXPECT_EQ(trackNames(t.out), GetParam().names);
    EXPECT_EQ(headerLine(t.out), GetParam().header);
    // Equal names would not reveal a changed note or tick, so each copied track must also equal
    // some input track line for line.
    const std::vector<TrackLines> in = trackEvents(t.in), out = trackEvents(t.out);
    for (const TrackLines& track : out)
        EXPECT_NE(std::find(in.begin(), in.end(), track), in.end()) << track.at(0);
}

// These tests run as the suite Choices/SqcloneTracks, apart from the plain TESTs named
// SqcloneTracks below. Track numbers may be given singly or as a range, and -igntrack takes away
// from -copytrack: 2-4 without 3 leaves tracks 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Choices, SqcloneTracks,
    testing::Values(TrackChoice{{},
                                {"0 text 3 trackname 'T1'", "0 text 3 trackname 'T2'",
                                 "0 text 3 trackname 'T3'", "0 text 3 trackname 'T4'"},
                                "header 1 4 96"},
                    TrackChoice{{"-copytrack", "1", "3"},
                                {"0 text 3 trackname 'T1'", "0 text 3 trackname 'T3'"},
                                "header 1 2 96"},
                    TrackChoice{{"-igntrack", "2-3"},
                                {"0 text 3 trackname 'T1'", "0 text 3 trackname 'T4'"},
                                "header 1 2 96"},
                    TrackChoice{{"-copyt", "2-4", "-ignt", "3"},
                                {"0 text 3 trackname 'T2'", "0 text 3 trackname 'T4'"},
                                "header 1 2 96"}));

TEST(SqcloneTracks, WarnsButCopiesWithoutTrack1) {
    ToolOnFile t(numberedTracks(3));
    ASSERT_EQ(t.run("sqclone", {"-igntrack", "1"}).status, 0);
    EXPECT_EQ(t.result.out, "Warning: Track 1 should always be copied, it contains tempo\n");
    EXPECT_EQ(trackNames(t.out),
              (std::vector<std::string>{"0 text 3 trackname 'T2'", "0 text 3 trackname 'T3'"}));
}

TEST(SqcloneTracks, RejectsBadRangesWithTheirMessages) {
    const std::pair<const char*, std::string> cases[] = {
        {"5-2", "5-2: first number of range must be less than second one\n"},
        {"0", "0 out of range 1-255\n"},
        {"2-256", "2-256 out of range 1-255\n"},
    };
    for (const auto& [range, message] : cases) {
        ToolOnFile t(numberedTracks(2));
        ASSERT_EQ(t.run("sqclone", {"-copytrack", range}).status, 1) << range;
        EXPECT_EQ(t.result.err, message);
        EXPECT_FALSE(fileExists(t.out));
    }
}

// The listing counts channels from 1, so the note on channel 0 is shown as [1].
TEST(SqcloneTracks, ListsTheTracksWithoutWriting) {
    ToolOnFile t(
        SmfBuilder(1, 96).text(3, "Tempo").track().text(3, "Piano").program(0, 0).noteOn(0, 60, 1));
    ASSERT_EQ(t.run("sqclone", {"-tracks"}, {t.in}).status, 0);
    EXPECT_EQ(t.result.out, "Track 1 [NOCHANNEL]: \"Tempo\" \nTrack 2 [1]: \"Piano\" (GrandPno)\n");
    EXPECT_EQ(t.run("sqclone", {"-tracks"}, {t.dir.file("none.mid")}).status, 1);
    EXPECT_EQ(t.result.err, t.dir.file("none.mid") + ": file not found\n");
}

// Other options may be shortened, as -res and -copyt are above, but -trac is refused just like the
// longer -tracksx.
TEST(SqcloneOptions, NeedsTheWholeWordForTracksAndKnowsNoTrackOption) {
    for (const char* option : {"-track", "-trac", "-tracksx"}) {
        ToolOnFile t(numberedTracks(1));
        ASSERT_EQ(t.run("sqclone", {option}).status, 1) << option;
        EXPECT_EQ(t.result.err, std::string("invalid option ") + option + "\n");
        EXPECT_EQ(t.result.out.rfind("SqClone copies midi file and can do some modifications\n", 0),
                  0u);
    }
}

TEST(SqcloneOptions, WithoutFilesOrOutputPrintsTheUsage) {
    const ToolResult none = runTool({"sqclone"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("-resolution #\t\tchange resolution to # units per 1/4 note"),
              std::string::npos);
    ToolOnFile t(numberedTracks(1));
    EXPECT_EQ(t.run("sqclone", {}, {t.in}).status, 1);
    EXPECT_EQ(t.result.out, none.out);
}

TEST(SqcloneOptions, EveryRunStartsFromTheDefaults) {
    ToolOnFile t(numberedTracks(3));
    ASSERT_EQ(t.run("sqclone", {"-copytrack", "2", "-resolution", "480"}).status, 0);
    // Writes over the first result. A remembered track choice would leave one track here, and a
    // remembered resolution would leave 480 in the header.
    ASSERT_EQ(t.run("sqclone").status, 0);
    EXPECT_EQ(headerLine(t.out), "header 1 3 96");
    EXPECT_EQ(trackEvents(t.out), trackEvents(t.in));
}

TEST(SqcloneOptions, RefusesToCopyAFileOntoItself) {
    ToolOnFile t(numberedTracks(1));
    const Bytes before = readFileBytes(t.in);
    EXPECT_EQ(t.run("sqclone", {}, {t.in, t.in}).status, 1);
    EXPECT_EQ(t.result.err, "cannot convert midi to same file\n");
    EXPECT_EQ(readFileBytes(t.in), before);
}

TEST(SqcloneDamage, KeepsWhatWasReadBeforeATruncation) {
    SmfBuilder song(1, 96);
    song.text(3, "T1")
        .track()
        .noteOn(0, 60, 100)
        .delta(96)
        .noteOff(0, 60)
        .delta(5)
        .noteOn(0, 62, 1);
    Bytes bytes = song.bytes();
    // Cuts off the 4 bytes of the end of track and the key and velocity of the last note.
    bytes.resize(bytes.size() - 6);
    ToolOnFile t(song);
    writeFile(t.in, bytes);
    ASSERT_EQ(t.run("sqclone", {"-resolution", "192"}).status, 0);
    EXPECT_NE(t.result.err.find(": midi read error at "), std::string::npos) << t.result.err;
    // The error must not carry over into the copy, which has to read back as a complete file.
    bool readOk = false;
    recordEvents(t.out, 0, &readOk);
    EXPECT_TRUE(readOk);
    EXPECT_EQ(trackEvents(t.out).at(1).at(0), "0 noteOn 0 60 100");
}

}  // namespace
