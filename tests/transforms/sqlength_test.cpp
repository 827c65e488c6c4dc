#include <gtest/gtest.h>

#include <map>

#include "tests/transforms/transform_run.h"

namespace {

struct Note {
    int track, channel, key;
    long start, end;
    bool operator==(const Note&) const = default;
};

// The notes of a song, each note-off paired with the oldest open note of
// its track, channel and key; a note-off without one is reported as a note
// starting at -1, a note-on without one as ending at -1.
std::vector<Note> notesOf(const std::vector<std::string>& lines) {
    std::map<std::tuple<int, int, int>, std::vector<size_t>> open;
    std::vector<Note> notes;
    for (const std::string& line : lines) {
        const auto e = parseEventLine(line);
        if (!e || !e->isNote()) continue;
        const int channel = int(e->values[0]), key = int(e->values[1]);
        std::vector<size_t>& waiting = open[{e->track, channel, key}];
        if (e->name == "noteOn") {
            waiting.push_back(notes.size());
            notes.push_back({e->track, channel, key, e->tick, -1});
        } else if (waiting.empty()) {
            notes.push_back({e->track, channel, key, -1, e->tick});
        } else {
            notes[waiting.front()].end = e->tick;
            waiting.erase(waiting.begin());
        }
    }
    return notes;
}

// What a change of lengths leaves alone; a track end follows a note-off
// moved behind it.
std::vector<std::string> withoutNoteOffs(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& l) {
        return l.find(" noteOff ") != std::string::npos || l.ends_with(" endOfTrack");
    });
    return lines;
}

// Notes of 1, 100, 200 and 480 ticks on channel 1, one of 100 on channel 2,
// between a program change, a controller and a text.
SmfBuilder notesOfLengths() {
    SmfBuilder song(1, 480);
    song.tempo(500000).delta(2000).text(1, "end");
    song.track().program(0, 1).noteOn(0, 60, 90).delta(1).noteOff(0, 60, 33);
    song.delta(99).noteOn(0, 61, 90).noteOn(1, 50, 80).delta(100).noteOff(0, 61).noteOff(1, 50);
    song.control(0, 1, 5).noteOn(0, 62, 90).delta(200).noteOff(0, 62).noteOn(0, 63, 90);
    song.delta(480).noteOff(0, 63).delta(20).text(1, "last");
    return song;
}

std::vector<long> lengthsOnChannel(const std::vector<Note>& notes, int channel) {
    std::vector<long> lengths;
    for (const Note& n : notes)
        if (n.channel == channel) lengths.push_back(n.end - n.start);
    return lengths;
}

TEST(Sqlength, ChangesLengthsAsAskedAndMovesOnlyNoteOffs) {
    struct Case {
        std::vector<std::string> options;
        std::vector<long> lengths;  // channel 1, in order of the note-ons
    };
    const Case cases[] = {
        {{"-stretch", "200"}, {2, 200, 400, 960}},
        {{"-stretch", "50"}, {1, 50, 100, 240}},
        {{"-stretch", "100", "-increment", "5"}, {6, 105, 205, 485}},
        {{"-increment", "-1000"}, {1, 1, 1, 1}},
        {{"-stretch", "200", "-minlen", "100"}, {1, 200, 400, 960}},
        {{"-stretch", "200", "-maxlen", "99"}, {2, 100, 200, 480}},
        {{"-stretch", "50", "-increment", "10"}, {11, 60, 110, 250}},
        {{"-s", "200", "-mi", "150", "-ma", "250"}, {1, 100, 400, 480}},
        {{}, {1, 100, 200, 480}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"-channel", "1"});
        Transform t("sqlength", notesOfLengths(), options);
        ASSERT_EQ(t.result.status, 0) << t.result.err;
        const std::vector<Note> notes = notesOf(t.output());
        EXPECT_EQ(lengthsOnChannel(notes, 0), c.lengths) << (c.options.empty() ? "" : c.options[0]);
        EXPECT_EQ(lengthsOnChannel(notes, 1), std::vector<long>{100});
        EXPECT_EQ(withoutNoteOffs(t.output()), withoutNoteOffs(t.input()));
        EXPECT_EQ(linesWith(t.output(), "noteOff").size(), linesWith(t.input(), "noteOff").size());
    }
}

TEST(Sqlength, KeepsTheReleaseVelocityAndTheOtherChannels) {
    Transform t("sqlength", notesOfLengths(), {"-stretch", "300", "-channel", "1"});
    ASSERT_EQ(t.result.status, 0);
    const std::vector<std::string> offs = linesWith(t.output(), "noteOff");
    EXPECT_NE(std::find(offs.begin(), offs.end(), "2 3 noteOff 0 60 33"), offs.end());
    EXPECT_EQ(linesWith(t.output(), "noteOff 1 "), linesWith(t.input(), "noteOff 1 "));
}

TEST(Sqlength, ANoteLongerThanItsTrackEndsBeforeTheEndOfTrack) {
    SmfBuilder song(0, 96);
    song.noteOn(0, 60, 1).delta(50).noteOff(0, 60).delta(10).control(0, 7, 1);
    Transform t("sqlength", song, {"-stretch", "400"});
    ASSERT_EQ(t.result.status, 0);
    const std::vector<std::string> expected = {"1 0 noteOn 0 60 1", "1 60 control 0 7 1",
                                               "1 200 noteOff 0 60 0", "1 200 endOfTrack"};
    EXPECT_EQ(trackLines(t.output(), 1), expected);
}

TEST(Sqlength, NoNoteOffIsLostDuplicatedOrMovedBeforeItsNote) {
    SmfBuilder song(1, 96);
    song.tempo(500000);
    // Overlapping notes of one key, a note of no length, a note-off of a
    // note that never started, and a note the song never stops.
    song.track().noteOn(0, 60, 1).delta(10).noteOn(0, 60, 2).delta(10).noteOff(0, 60);
    song.delta(10).noteOff(0, 60).noteOn(0, 62, 1).noteOff(0, 62).delta(5).noteOff(0, 70, 9);
    song.delta(5).noteOn(0, 72, 1).delta(40).control(0, 1, 1);
    // A note-off in another track closes the open note of this key.
    song.track().noteOn(1, 40, 1).delta(80).noteOn(1, 40, 0);
    song.track().delta(30).noteOff(1, 40).delta(60).text(1, "t");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-stretch", "300"}, {"-increment", "-50"}, {}}) {
        Transform t("sqlength", song, options);
        ASSERT_EQ(t.result.status, 0) << t.result.err;
        const std::vector<std::string> out = t.output();
        EXPECT_EQ(linesWith(out, "noteOff").size(), linesWith(t.input(), "noteOff").size());
        EXPECT_EQ(withoutNoteOffs(out), withoutNoteOffs(t.input()));
        for (const Note& n : notesOf(out)) {
            if (n.start >= 0 && n.end >= 0) {
                EXPECT_LE(n.start, n.end);
            }
        }
        // The note-off without a note stays where it was.
        EXPECT_EQ(linesWith(out, "noteOff 0 70 9"),
                  std::vector<std::string>{"2 35 noteOff 0 70 9"});
        EXPECT_TRUE(linesWith(out, "noteOff 0 72").empty());
        // A note of no length gets its note-off after its note-on.
        const std::vector<std::string> track2 = trackLines(out, 2);
        const auto on62 = std::find(track2.begin(), track2.end(), "2 30 noteOn 0 62 1");
        ASSERT_NE(on62, track2.end());
        for (auto line = track2.begin(); line != on62; ++line)
            EXPECT_EQ(line->find("noteOff 0 62"), std::string::npos) << *line;
    }
    Transform stretched("sqlength", song, {"-stretch", "300"});
    const std::vector<Note> notes = notesOf(stretched.output());
    // The first note-off closes the note started first.
    EXPECT_EQ(notes[0], (Note{2, 0, 60, 0, 60}));
    EXPECT_EQ(notes[1], (Note{2, 0, 60, 10, 70}));
    // Track 4's note-off at 30 closes track 3's note and stays in track 4, at
    // 0 + 3 * 30 (its track ends there); track 3's own at 80 closes nothing.
    EXPECT_EQ(linesWith(stretched.output(), "noteOff 1 40"),
              (std::vector<std::string>{"3 80 noteOff 1 40 0", "4 90 noteOff 1 40 0"}));
}

TEST(Sqlength, AnswersBadArgumentsWithItsMessages) {
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"-channel"}, 1, "option -channel expects channel number 1-16\n"},
        {{"-channel", "0"}, 0, "channel number 0 out of range 1-16\n"},
        {{"-channel", "5-2"}, 0, "5-2: first channel number must be less than second one\n"},
        {{"-x"}, 1, ""},
    };
    for (const Case& c : cases) {
        Transform t("sqlength", notesOfLengths(), c.options);
        EXPECT_EQ(t.result.status, c.status) << c.options[0];
        EXPECT_EQ(t.result.err.substr(0, c.err.size()), c.err) << c.options[0];
    }
    const ToolResult last = runTool({"sqlength", "-stretch"});
    EXPECT_EQ(last.status, 1);
    EXPECT_EQ(last.out.rfind("sqlength stretches note length\n", 0), 0u);
    const ToolResult version = runTool({"sqlength", "-v"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err.rfind("sqlength 1.0 ", 0), 0u) << version.err;
}

TEST(Sqlength, ADamagedSongIsNotCopied) {
    Bytes bytes = notesOfLengths().bytes();
    bytes.resize(bytes.size() - 9);
    TempDir dir;
    writeFile(dir.file("in.mid"), bytes);
    const ToolResult r =
        runTool({"sqlength", "-s", "200", dir.file("in.mid"), dir.file("out.mid")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("midi read error at"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(dir.file("out.mid")));
}

TEST(Sqlength, SaysSoWhenItsNotesDoNotFitIntoMemory) {
    if (!memoryLimitsReachTheTool()) GTEST_SKIP() << "the sanitizer's allocator ignores the limit";
    // About 16 bytes for each of 300000 notes: with less memory left the
    // tool stops with its message, wherever the memory runs out.
    SmfBuilder song(1, 96);
    song.track();
    for (int i = 0; i < 300000; ++i) song.noteOn(i % 16, 60, 100).delta(1).noteOff(i % 16, 60);
    TempDir dir;
    song.writeTo(dir.file("in.mid"));
    const std::vector<std::string> argv = {"sqlength", "-s", "200", dir.file("in.mid"),
                                           dir.file("out.mid")};
    for (size_t megabytes : {1, 2, 3, 4, 5, 6}) {
        const ToolResult r = runToolWithMemoryLeft(argv, megabytes << 20);
        EXPECT_EQ(r.status, 1) << megabytes;
        EXPECT_EQ(r.err.rfind("out of memory\n", 0), 0u) << megabytes << ": " << r.err;
        EXPECT_FALSE(fileExists(dir.file("out.mid"))) << megabytes;
    }
    EXPECT_EQ(runToolWithMemoryLeft(argv, 64 << 20).status, 0);
}

}  // namespace
