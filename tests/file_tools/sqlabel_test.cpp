/*
 * Runs the sqlabel tool on a song of three tracks and checks the titles it writes, its track
 * listing, its option errors and its handling of a truncated file. Input and output are compared
 * as event lines with absolute ticks, so a test can demand both the new title and the unchanged
 * rest.
 */
#include <gtest/gtest.h>

#include "tests/file_tools/track_events.h"
#include "tests/support/event_recorder.h"

namespace {

const std::string kUsage =
    "SqLabel replaces midi track titles\n"
    "usage: SqLabel [options] file.mid [newfile.mid]\n"
    "-version\tget program version\n"
    "-tracks\t\tshow track list (second filename not needed)\n"
    "-set # title\tset title track of track # (1-tracks)\n";

// Each track holds its name in another place: the first at its start, the second behind a program
// change and once more at tick 15, the third behind a text and a note.
SmfBuilder threeTracks() {
    SmfBuilder song(1, 96);
    song.text(3, "Tempo").tempo(500000);
    song.track()
        .program(0, 0)
        .text(3, "Piano")
        .delta(10)
        .noteOn(0, 60, 100)
        .delta(5)
        .text(3, "Again");
    song.track().text(1, "no name").noteOn(1, 40, 80).text(3, "Bass");
    return song;
}

// The new title comes first at tick 0, and both "Piano" and "Again" disappear. The end of track
// stays at 15, so the delta of the removed "Again" has to be kept.
TEST(Sqlabel, ReplacesTheNamesOfATrackByItsNewTitleFirst) {
    ToolOnFile t(threeTracks());
    ASSERT_EQ(t.run("sqlabel", {"-set", "2", "Bass"}).status, 0) << t.result.err;
    const std::vector<TrackLines> in = trackEvents(t.in), out = trackEvents(t.out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], (TrackLines{"0 text 3 trackname 'Bass'", "0 program 0 0",
                                  "10 noteOn 0 60 100", "15 endOfTrack"}));
    EXPECT_EQ(out[2], in[2]);
}

TEST(Sqlabel, TheLastSettingOfATrackCounts) {
    ToolOnFile t(threeTracks());
    // -set may be shortened down to -s. Track 3 is given "A" and then "B", and only "B" may
    // remain.
    ASSERT_EQ(t.run("sqlabel", {"-set", "3", "A", "-se", "1", "Song", "-s", "3", "B"}).status, 0);
    const std::vector<TrackLines> out = trackEvents(t.out);
    EXPECT_EQ(out.at(0),
              (TrackLines{"0 text 3 trackname 'Song'", "0 tempo 500000", "0 endOfTrack"}));
    EXPECT_EQ(out.at(2), (TrackLines{"0 text 3 trackname 'B'", "0 text 1 text 'no name'",
                                     "0 noteOn 1 40 80", "0 endOfTrack"}));
}

TEST(Sqlabel, ATitleForATrackTheFileLacksChangesNothing) {
    ToolOnFile t(threeTracks());
    // The second number is beyond a signed 32-bit integer and must not wrap to a track that
    // exists.
    ASSERT_EQ(t.run("sqlabel", {"-set", "9", "Nine", "-set", "4000000000", "Far"}).status, 0);
    EXPECT_EQ(withoutChunkLengths(recordEvents(t.out)), withoutChunkLengths(recordEvents(t.in)));
}

TEST(Sqlabel, AnEmptyTitleIsAnEmptyName) {
    ToolOnFile t(threeTracks());
    ASSERT_EQ(t.run("sqlabel", {"-set", "2", ""}).status, 0);
    EXPECT_EQ(trackEvents(t.out).at(1).at(0), "0 text 3 trackname ''");
}

// With a single file there is nothing to write to, so -set has no effect and the listing still
// shows "Piano".
TEST(Sqlabel, WithOneFileListsTheTracksAndWritesNothing) {
    ToolOnFile t(threeTracks());
    ASSERT_EQ(t.run("sqlabel", {"-set", "2", "X"}, {t.in}).status, 0);
    EXPECT_EQ(t.result.out,
              "Track 1 [NOCHANNEL]: \"Tempo\" \nTrack 2 [1]: \"Piano\" (GrandPno)\n"
              "Track 3 [2]: \"Bass\" (GrandPno)\n");
    EXPECT_FALSE(fileExists(t.out));

    // With two files, -tracks adds the listing but the new title is written all the same.
    ASSERT_EQ(t.run("sqlabel", {"-tracks", "-set", "2", "X"}).status, 0);
    EXPECT_EQ(t.result.out.rfind("Track 1 [NOCHANNEL]: \"Tempo\" \n", 0), 0u);
    EXPECT_EQ(trackEvents(t.out).at(1).at(0), "0 text 3 trackname 'X'");

    const std::string missing = t.dir.file("missing.mid");
    EXPECT_EQ(t.run("sqlabel", {}, {missing}).status, 1);
    EXPECT_EQ(t.result.err, missing + ": file not found\n");
}

TEST(Sqlabel, OptionErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string err, out;
    };
    const Case cases[] = {
        {{"-set", "x", "T"}, "invalid option -set\n", kUsage},
        {{"-se"}, "invalid option -se\n", kUsage},
        {{"-set", "0", "T"}, "option -set track index must be between 1..tracks\n", ""},
        {{"-set", "2"}, "", kUsage},
        {{"-q"}, "invalid option -q\n", kUsage},
        {{}, "", kUsage},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), "sqlabel");
        const ToolResult r = runTool(argv);
        // For the case without arguments argv holds only the tool name; 1 % 1 is 0, so the name is
        // shown instead of reading past the end.
        EXPECT_EQ(r.status, 1) << argv.at(1 % argv.size());
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(Sqlabel, RunsStartFromTheDefaults) {
    ToolOnFile t(threeTracks());
    ASSERT_EQ(t.run("sqlabel", {"-set", "2", "Bass", "-tracks"}).status, 0);
    ASSERT_EQ(t.run("sqlabel").status, 0);
    EXPECT_EQ(t.result.out, "");
    EXPECT_EQ(trackEvents(t.out), trackEvents(t.in));
}

TEST(Sqlabel, RefusesToWriteOverItsInput) {
    ToolOnFile t(threeTracks());
    const Bytes before = readFileBytes(t.in);
    EXPECT_EQ(t.run("sqlabel", {"-set", "1", "X"}, {t.in, t.in}).status, 1);
    EXPECT_EQ(t.result.err, "cannot convert midi to same file\n");
    EXPECT_EQ(readFileBytes(t.in), before);
}

TEST(SqlabelDamage, ReportsTheReadErrorAndKeepsWhatWasCopied) {
    SmfBuilder song = threeTracks();
    Bytes bytes = song.bytes();
    // Takes away the 4 bytes of the end of track and the last letter of "Bass", so the old title
    // of track 3 is itself incomplete.
    bytes.resize(bytes.size() - 5);
    ToolOnFile t(song);
    writeFile(t.in, bytes);
    ASSERT_EQ(t.run("sqlabel", {"-set", "3", "New"}).status, 0);
    EXPECT_NE(t.result.err.find(t.in + ": midi read error at "), std::string::npos) << t.result.err;
    bool readOk = false;
    recordEvents(t.out, 0, &readOk);
    EXPECT_TRUE(readOk);
    const std::vector<TrackLines> out = trackEvents(t.out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].at(0), "0 text 3 trackname 'New'");
}

}  // namespace
