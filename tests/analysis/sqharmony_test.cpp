/*
 * Runs sqharmony as a whole on songs built in memory and compares what it prints and writes. With
 * just an input it lists the chords on its output; with a second file it writes a copy holding
 * them as texts. For the plain cases triadSong and expectedList make the song and its answer from
 * one list of triads, while harmony stores the song, fills in the file names and runs the tool.
 * chordEvents and recordEvents read the copy back.
 */
#include <gtest/gtest.h>

#include "tests/support/event_recorder.h"
#include "tests/support/karaoke_song.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

constexpr int kDivision = 96;
// A 4/4 measure is 384 ticks and half of one 192; the ticks written out in the tests below rest on
// these.
constexpr uint32_t kMeasure = 4 * kDivision;
const char* const kRoots[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

struct Triad {
    int root;
    bool major;
};

// The root is an index into kRoots and must lie from 0 to 11.
std::string nameOf(const Triad& t) {
    return std::string(kRoots[t.root]) + (t.major ? "" : "m");
}

// Every key in both shapes: minor first, then major.
std::vector<Triad> allTriads() {
    // There are 24 triads, which fill 24 whole measures or 12 halved ones.
    std::vector<Triad> out;
    for (bool major : {false, true})
        for (int root = 0; root < 12; ++root) out.push_back({root, major});
    return out;
}

// One triad per segment of the given length, its notes one after the other,
// and drums (channels 10 and 11) on notes that would spoil the guess.
Bytes triadSong(const std::vector<Triad>& triads, uint32_t segment, int format = 1) {
    SmfBuilder song(format, kDivision);
    song.track().text(3, "Chords");
    const uint32_t step = segment / 3;
    for (const Triad& t : triads) {
        const int third = t.major ? 4 : 3;
        for (int interval : {0, third, 7}) {
            const int key = 48 + t.root + interval;
            // The drums sound one and two semitones above the root, pitch classes that belong to
            // neither its major nor its minor triad. If they were counted, they would show in the
            // guess or in the verbose counts.
            song.noteOn(0, key, 90)
                .noteOn(9, 49 + t.root, 100)
                .noteOn(10, 50 + t.root, 100)
                .delta(step)
                .noteOff(0, key)
                .noteOff(9, 49 + t.root)
                .noteOff(10, 50 + t.root);
        }
        // Makes up what the division by 3 drops, so that the next triad starts exactly on its
        // segment. With 384 the step is 128 and nothing is left over.
        song.delta(segment - 3 * step);
    }
    return song.bytes();
}

std::string expectedList(const std::vector<Triad>& triads, bool half) {
    std::string out;
    char line[64];
    for (size_t i = 0; i < triads.size(); ++i) {
        // Halved, indexes 0, 1 and 2 become 1/1, 1/2 and 2/1; otherwise index 0 is measure 1.
        const size_t measure = half ? i / 2 + 1 : i + 1;
        if (half)
            std::snprintf(line, sizeof line, "M%03zu/%zu  4/4:  %s\n", measure, i % 2 + 1,
                          nameOf(triads[i]).c_str());
        else
            std::snprintf(line, sizeof line, "M%03zu  4/4:  %s\n", measure,
                          nameOf(triads[i]).c_str());
        out += line;
    }
    return out;
}

ToolResult harmony(const Bytes& song, std::vector<std::string> args, TempDir& dir) {
    writeFile(dir.file("in.mid"), song);
    // IN and OUT stand for paths that are known once the directory exists. The directory belongs
    // to the caller, so the output can still be read after the run.
    for (std::string& a : args)
        if (a == "IN")
            a = dir.file("in.mid");
        else if (a == "OUT")
            a = dir.file("out.mid");
    args.insert(args.begin(), "sqharmony");
    return runTool(args);
}

TEST(Sqharmony, ListsTheTriadOfEachMeasureInEveryKeyAndShape) {
    const std::vector<Triad> triads = allTriads();
    TempDir dir;
    // The song holds no time signature, and the list is still expected to show 4/4.
    const ToolResult r = harmony(triadSong(triads, kMeasure), {"IN"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expectedList(triads, false))
        << "the last measure is guessed at the end of the song";
    EXPECT_FALSE(fileExists(dir.file("out.mid")));
}

TEST(Sqharmony, ListsTheTriadOfEachHalfMeasure) {
    const std::vector<Triad> triads = allTriads();
    TempDir dir;
    // Each triad lasts 192 ticks here, so every half measure has a chord of its own.
    const ToolResult r = harmony(triadSong(triads, kMeasure / 2), {"-half", "IN"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expectedList(triads, true));
}

// The chord texts of the output at their ticks, as "tick type text".
std::vector<std::string> chordEvents(const std::string& path, int track) {
    std::vector<std::string> out;
    for (const std::string& line : recordEvents(path)) {
        const size_t at = line.find(" text ");
        // The space after the number keeps track 1 from matching track 10 as well.
        if (line.rfind(std::to_string(track) + " ", 0) != 0 || at == std::string::npos) continue;
        // Chord texts begin with a bracket; this drops track names and other texts.
        if (line.find("'[") == std::string::npos) continue;
        // Cuts off the track number: "1 0 text 6 marker '[C]'" becomes "0 text 6 marker '[C]'".
        out.push_back(line.substr(line.find(' ') + 1));
    }
    return out;
}

TEST(Sqharmony, EventsThatAreNoNotesCarryTheMeasuresOnToTheirTicks) {
    struct Case {
        const char* name;
        Bytes song;
        std::string list;
    };
    SmfBuilder trailing(1, kDivision);
    trailing.track();
    for (int key : {60, 64, 67}) trailing.noteOn(0, key, 90).delta(128).noteOff(0, key);
    // The controller stands at 6 * 384 + 10 = 2314, ten ticks into the seventh measure. That
    // closes six: the first with the triad, five silent ones.
    trailing.track().delta(6 * kMeasure + 10).control(0, 7, 100);
    SmfBuilder held(1, kDivision);
    held.track().noteOn(0, 60, 90).delta(4 * kMeasure).noteOff(0, 60);
    // The program change comes at 100 + 1062 = 1162, ten ticks into the fourth measure, while the
    // note sounds on to 1536. That is the bar line after the fourth measure, so four are listed,
    // and a lone C names none of them.
    held.track().delta(100).control(0, 7, 100).delta(3 * kMeasure - 90).program(0, 5);
    Bytes cut = SmfBuilder(0, kDivision)
                    .noteOn(0, 60, 90)
                    .delta(100)
                    .noteOff(0, 60)
                    .delta(3 * kMeasure)
                    .control(0, 7, 100)
                    .delta(10)
                    .text(1, "cut short")
                    .bytes();
    // The controller before the damaged end stands at 100 + 1152 = 1252, in the fourth measure, so
    // the three before it are complete and must be listed.
    cut.resize(cut.size() - 6);
    const Case cases[] = {
        {"a controller in another track, measures after the last note", trailing.bytes(),
         "M001  4/4:  C\nM002  4/4:  ?\nM003  4/4:  ?\nM004  4/4:  ?\nM005  4/4:  ?\n"
         "M006  4/4:  ?\n"},
        {"events read while a note sounds, which it holds back", held.bytes(),
         "M001  4/4:  ?\nM002  4/4:  ?\nM003  4/4:  ?\nM004  4/4:  ?\n"},
        {"a controller read before the song breaks off", cut,
         "M001  4/4:  ?\nM002  4/4:  ?\nM003  4/4:  ?\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ToolResult r = harmony(c.song, {"IN"}, dir);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, c.list) << c.name;
    }
}

TEST(Sqharmony, WritesTheChordsAsTheChosenTextKind) {
    const std::vector<Triad> triads = {{0, true}, {9, false}, {5, true}, {7, true}};
    struct Case {
        const char* option;
        int format;
        std::string kind;
        int track;
    };
    // In format 1 the chords go into a second track, in format 0 into the song's only one. The
    // unknown option in the last row leaves the kind at marker.
    const Case cases[] = {{"-marker", 1, "6 marker", 2},
                          {"-text", 1, "1 text", 2},
                          {"-lyric", 0, "5 lyric", 1},
                          {"-x", 0, "6 marker", 1}};
    for (const Case& c : cases) {
        TempDir dir;
        const ToolResult r =
            harmony(triadSong(triads, kMeasure, c.format), {c.option, "IN", "OUT"}, dir);
        ASSERT_EQ(r.status, 0) << c.option << r.err;
        EXPECT_EQ(r.out, "") << c.option;
        std::vector<std::string> expected;
        // The triads are one measure apart, so the ticks are 0, 384, 768 and 1152.
        for (size_t i = 0; i < triads.size(); ++i)
            expected.push_back(std::to_string(i * kMeasure) + " text " + c.kind + " '[" +
                               nameOf(triads[i]) + "]'");
        EXPECT_EQ(chordEvents(dir.file("out.mid"), c.track), expected) << c.option;
        const std::vector<std::string> lines = recordEvents(dir.file("out.mid"));
        // The song has one track; the chord track makes it 2 in format 1, while format 0 stays at
        // 1.
        EXPECT_EQ(lines[0], "header " + std::to_string(c.format) + " " +
                                std::to_string(c.format == 1 ? 2 : 1) + " 96");
    }
    TempDir dir;
    const ToolResult r = harmony(triadSong(triads, kMeasure), {"-x", "IN", "OUT"}, dir);
    EXPECT_EQ(r.err, "invalid option -x\n") << "an unknown option is skipped";
}

TEST(Sqharmony, FollowsTheSongsMeter) {
    // 3/4 from the start: never halved. Then 4/4 halves again, and a change
    // to 2/4 in the middle of a 4/4 measure re-measures it from its start.
    SmfBuilder song(0, kDivision);
    // The builder takes the denominator as a power of two, as the file stores it: 3 and 2 mean
    // 3/4.
    song.track().timeSignature(3, 2);
    const auto triad = [&song](int root, uint32_t length) {
        for (int key : {root, root + 4, root + 7}) song.noteOn(0, key, 90);
        song.delta(length);
        for (int key : {root, root + 4, root + 7}) song.noteOff(0, key);
    };
    triad(60, 3 * kDivision);
    song.timeSignature(4, 2);
    triad(65, 2 * kDivision);
    triad(67, 2 * kDivision);
    triad(62, kDivision);
    // This stands at 768, in the measure that began at 672. In 2/4 that measure ends at 672 + 192
    // = 864, just where the second D does, and E fills the next one.
    song.timeSignature(2, 2);
    triad(62, kDivision);
    triad(64, 2 * kDivision);
    TempDir dir;
    const ToolResult r = harmony(song.bytes(), {"-half", "IN"}, dir);
    EXPECT_EQ(r.out,
              "M001  3/4:  C\n"
              "M002/1  4/4:  F\nM002/2  4/4:  G\n"
              "M003  2/4:  D\n"  // both D quarters fill the re-measured 2/4 bar
              "M004  2/4:  E\n")
        << r.out;
}

TEST(Sqharmony, CountsASecondAsAQuarterInASongTimedInFrames) {
    // 25 frames a second of 40 units: 1000 ticks a second, a 4/4 measure four
    // seconds, where the division read as ticks made one of four minutes.
    struct Case {
        int32_t division;
        uint32_t quarter;  // ticks of a second of the clock
    };
    // The high byte is the frame rate as a negative number, the low byte the units in a frame:
    // 0xE2 is -30 and 0x50 is 80, so a second has 2400 ticks and a 4/4 measure 9600.
    for (const Case& c : {Case{0xE728, 1000}, Case{0xE250, 30 * 80}}) {
        SmfBuilder song(0, c.division);
        song.timeSignature(4, 2);
        for (int root : {60, 65}) {
            for (int key : {root, root + 4, root + 7}) song.noteOn(0, key, 90);
            song.delta(4 * c.quarter);
            for (int key : {root, root + 4, root + 7}) song.noteOff(0, key);
        }
        TempDir dir;
        const ToolResult r = harmony(song.bytes(), {"-info", "IN"}, dir);
        EXPECT_EQ(r.out, "M001  4/4:  C\nM002  4/4:  F\n") << std::hex << c.division;
    }
}

TEST(Sqharmony, ListsEachHalfOnceWhenATimeSignatureStandsOnTheHalfBar) {
    // C in the first half of a 4/4 measure, then a time signature on its
    // half bar, A minor after it, and F in the next measure.
    const struct {
        int numerator;
        uint32_t rest;  // ticks from the half bar to the next measure
        const char* list;
        std::vector<std::string> markers;
    } cases[] = {
        {4,
         192,
         "M001/1  4/4:  C\nM001/2  4/4:  Am\nM002/1  4/4:  F\n",
         {"0 C", "192 Am", "384 F"}},
        {3, 96, "M001/1  4/4:  C\nM001/2  3/4:  Am\nM002  3/4:  F\n", {"0 C", "192 Am", "288 F"}},
        // A 2/4 measure ends where the second half would begin.
        {2, 192, "M001/1  4/4:  C\nM002  2/4:  Am\nM003  2/4:  F\n", {"0 C", "192 Am", "384 F"}},
    };
    // The new meter counts from the start of the measure it stands in. With 3/4 at tick 192 that
    // measure ends at 288, 96 ticks on, and its second part keeps the number M001/2. With 2/4 it
    // ends at 192 itself, so A minor opens measure 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numerator);
        SmfBuilder song(0, kDivision);
        song.track().timeSignature(4, 2);
        const auto triad = [&song](std::initializer_list<int> keys, uint32_t length) {
            for (int key : keys) song.noteOn(0, key, 90);
            song.delta(length);
            for (int key : keys) song.noteOff(0, key);
        };
        triad({60, 64, 67}, kMeasure / 2);
        song.timeSignature(c.numerator, 2);
        triad({57, 60, 64}, c.rest);
        triad({53, 57, 60}, kDivision);
        TempDir dir;
        ToolResult r = harmony(song.bytes(), {"-half", "IN"}, dir);
        EXPECT_EQ(r.out, c.list);
        // The same song once more with a copy written, because the marker ticks must agree with
        // the list.
        r = harmony(song.bytes(), {"-half", "IN", "OUT"}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> markers;
        for (const std::string& line : chordEvents(dir.file("out.mid"), 1)) {
            // Turns "192 text 6 marker '[Am]'" into "192 Am": the name is what stands between the
            // brackets, the tick what comes before the first space.
            const std::string name = line.substr(line.find("'[") + 2);
            markers.push_back(line.substr(0, line.find(' ')) + " " +
                              name.substr(0, name.find(']')));
        }
        EXPECT_EQ(markers, c.markers);
    }
}

TEST(Sqharmony, NamesTheChordTrackWithoutAnAddress) {
    TempDir dir;
    ASSERT_EQ(harmony(triadSong({{2, false}}, kMeasure), {"IN", "OUT"}, dir).status, 0);
    const std::vector<std::string> lines = recordEvents(dir.file("out.mid"));
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "2 0 text 3 trackname 'Chords guessed by sqharmony'"),
        lines.end());
}

TEST(Sqharmony, PrintsCountsAndTicksWhenVerbose) {
    TempDir dir;
    const Bytes song = triadSong({{0, true}, {9, false}}, kMeasure);
    ToolResult r = harmony(song, {"-v", "IN"}, dir);
    // C# and D, the drums of the first triad, are missing from its counts: channels 10 and 11 are
    // not counted.
    EXPECT_EQ(r.out,
              "M001       0  4/4:  C\t; 1xC 1xE 1xG\n"
              "M002     384  4/4:  Am\t; 1xC 1xE 1xA\n");
    r = harmony(song, {"-verbose", "IN", "OUT"}, dir);
    // With a copy written, the measure and meter are gone from the lines, while the ticks and
    // counts still come.
    EXPECT_EQ(r.out, "       0\t; 1xC 1xE 1xG\n     384\t; 1xC 1xE 1xA\n");
}

TEST(Sqharmony, AnswersUsageAndFilesThatCannotBeOpened) {
    const std::string banner = "sqharmony v1.2 by the velutto developers (Jun 27 1999)\n";
    ToolResult r = runTool({"sqharmony"});
    EXPECT_EQ(r.status, 1);
    // Just the start of the usage text is compared; the explanations of the options behind it are
    // left open.
    EXPECT_EQ(r.out.rfind(banner + "usage: sqharmony [-half][-info][-marker][-text][-lyric] "
                                   "filename.mid [output.mid]\n-half\t",
                          0),
              0u)
        << r.out;
    // Asking for the version counts as success, where a call without arguments ends with status 1.
    r = runTool({"sqharmony", "-vers"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner);
    TempDir dir;
    r = runTool({"sqharmony", dir.file("none.mid")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.file("none.mid") + ": No such file or directory\n");
    // Input and output are the same path here, which must be refused before the song is
    // overwritten.
    r = harmony(triadSong({{0, true}}, kMeasure), {"IN", "IN"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot convert midi to same file\n");
    EXPECT_EQ(readFileBytes(dir.file("in.mid")), triadSong({{0, true}}, kMeasure))
        << "the song is left as it was";
    // The directory "no" does not exist, so opening the output fails, and the message names that
    // path and not the input.
    r = harmony(triadSong({{0, true}}, kMeasure), {"IN", dir.file("no/out.mid")}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.file("no/out.mid") + ": No such file or directory\n");
}

TEST(Sqharmony, GoesOnAfterAReadErrorWithTheChordsFoundSoFar) {
    Bytes song = triadSong({{0, true}, {9, false}, {5, true}}, kMeasure, 0);
    // Cutting the end damages the part behind the last triad's notes or the notes themselves; the
    // first two measures stay whole.
    song.resize(song.size() - 6);
    TempDir dir;
    const ToolResult r = harmony(song, {"IN"}, dir);
    EXPECT_EQ(r.status, 0);
    // Searched for within the error output, since other messages may stand beside it.
    EXPECT_NE(r.err.find("error reading midi file " + dir.file("in.mid") + "\n"), std::string::npos)
        << r.err;
    // The first two measures must be listed as in a whole song. What follows them is not compared,
    // as the third is the one the cut touches.
    EXPECT_EQ(r.out.rfind("M001  4/4:  C\nM002  4/4:  Am\n", 0), 0u) << r.out;
}

}  // namespace
