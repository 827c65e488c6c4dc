/*
 * Runs sqshift on built songs through Transform and compares the event lines of the result with
 * those of the input. Where note values change, mapNotes() makes the expected lines from the input
 * lines; where events are inserted or exact bytes matter, they are written out by hand. The cases
 * cover the choice of channels, the limits 0 and 127 and the answers to wrong use, with messages
 * on standard error and the usage on standard output.
 */
#include <gtest/gtest.h>

#include "tests/transforms/transform_run.h"

namespace {

// Two tracks use channel 0 and one of them also channel 1, among events of other kinds, so that
// comparing the whole output shows a change made to the wrong event or channel.
SmfBuilder mixedSong() {
    SmfBuilder song(1, 96);
    song.tempo(600000).text(1, "x");
    song.track().program(0, 4).control(0, 7, 100).noteOn(0, 60, 100).polyAftertouch(0, 60, 5);
    song.delta(10).noteOff(0, 60, 64).noteOn(1, 70, 20).pitchBend(1, 4000);
    song.delta(10).noteOff(1, 70, 0).sysex({0x41, 0xF7});
    song.track().noteOn(0, 50, 90).delta(5).noteOff(0, 50, 10);
    return song;
}

// The lines with the note numbers and velocities of note events replaced
// by what a function makes of them.
std::vector<std::string> mapNotes(std::vector<std::string> lines,
                                  const std::function<std::pair<int, int>(int, int, int)>& f) {
    for (std::string& line : lines) {
        const auto e = parseEventLine(line);
        if (!e || !e->isNote()) continue;
        const long channel = e->values[0];
        const auto [number, velocity] = f(int(channel), int(e->values[1]), int(e->values[2]));
        line = eventLine(e->track, e->tick,
                         e->name + " " + std::to_string(channel) + " " + std::to_string(number) +
                             " " + std::to_string(velocity));
    }
    return lines;
}

int limited(int v) {
    return std::clamp(v, 0, 127);
}

TEST(Sqshift, NoteAndVelocityOperationsChangeOnlyTheirValues) {
    // The function gets the 0-based channel, the note number and the velocity, and returns the new
    // number and velocity.
    struct Case {
        std::vector<std::string> options;
        std::function<std::pair<int, int>(int, int, int)> expected;
    };
    // A sign means a relative change, a bare number an absolute one, and results are limited to
    // 0..127. For -10% the amount taken off is truncated, not the result: 64 becomes 64 - 6 = 58,
    // where 64 * 90 / 100 would give 57. Channel 2 on the command line is ch == 1 here.
    const Case cases[] = {
        {{"-note", "+12"},
         [](int, int n, int v) {
             return std::pair{n + 12, v};
         }},
        {{"-note", "-200"},
         [](int, int, int v) {
             return std::pair{0, v};
         }},
        {{"-note", "+200"},
         [](int, int, int v) {
             return std::pair{127, v};
         }},
        {{"-note", "65"},
         [](int, int, int v) {
             return std::pair{65, v};
         }},
        {{"-velocity", "-10%"},
         [](int, int n, int v) {
             return std::pair{n, v - v / 10};
         }},
        {{"-velocity", "=50%"},
         [](int, int n, int v) {
             return std::pair{n, v / 2};
         }},
        {{"-velocity", "+200"},
         [](int, int n, int) {
             return std::pair{n, 127};
         }},
        {{"-velocity", "+30", "-channel", "2"},
         [](int ch, int n, int v) {
             return std::pair{n, ch == 1 ? limited(v + 30) : v};
         }},
        {{"-ve", "-5", "-n", "+1"},
         [](int, int n, int v) {
             return std::pair{n + 1, limited(v - 5)};
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.insert(options.begin(), "-q");
        Transform t("sqshift", mixedSong(), options);
        ASSERT_EQ(t.result.status, 0) << c.options[1] << t.result.err;
        EXPECT_EQ(t.result.err, "");
        EXPECT_EQ(t.output(), mapNotes(t.input(), c.expected)) << c.options[1];
    }
}

TEST(Sqshift, AVelocityOfZeroStaysANoteOn) {
    SmfBuilder song(0, 96);
    song.noteOn(0, 60, 100).delta(10).noteOff(0, 60, 64);
    Transform t("sqshift", song, {"-q", "-velocity", "0"});
    ASSERT_EQ(t.result.status, 0);
    // The bytes are compared because MIDI treats a note-on with velocity 0 as a note-off, so a
    // list of events may not tell the two apart. After 90 3C 00, the bytes 0A 3C 00 are a delta of
    // 10 and the same note under running status.
    const std::string bytes = hex(readFileBytes(t.out));
    EXPECT_NE(bytes.find("00 90 3C 00 0A 3C 00"), std::string::npos) << bytes;
}

TEST(Sqshift, WritesNoDataByteBeyondTheirRange) {
    SmfBuilder song(0, 96);
    // The velocities E0 and 90 and the volume C8 lie above 127 and are each expected as 7F. Note
    // 3C becomes 3D, and -volume +0 puts a volume of 64 hex (100) before the first note.
    song.channelEvent(0x90, {0x3C, 0xE0}).delta(10).channelEvent(0x80, {0x3C, 0x90});
    song.channelEvent(0xB0, {0x07, 0xC8});
    Transform t("sqshift", song, {"-q", "-note", "+1", "-volume", "+0"});
    ASSERT_EQ(t.result.status, 0);
    const std::string bytes = hex(readFileBytes(t.out));
    EXPECT_NE(bytes.find("00 B0 07 64 00 90 3D 7F 0A 80 3D 7F 00 B0 07 7F"), std::string::npos)
        << bytes;
}

TEST(Sqshift, VolumeOperationReachesChannelsWithoutVolumeEvents) {
    SmfBuilder song(1, 96);
    song.noteOn(0, 60, 1).noteOn(1, 61, 1).delta(10).control(1, 7, 80).noteOn(1, 62, 1);
    song.track().control(2, 7, 120).noteOn(2, 63, 1).noteOn(0, 64, 1);
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> volumes;
    };
    // A channel that plays a note before its first volume event counts as having volume 100: =50%
    // inserts 50, while the existing 80 and 120 become 40 and 60. A channel that is not selected
    // gets the plain 100. Channel 2 in track 2 sets its volume before its note, so nothing is
    // inserted for it, whereas channel 0 gets an insertion in both tracks.
    const Case cases[] = {
        // Inserted just before the first note of each channel in each track.
        {{"-volume", "=50%"},
         {"1 0 control 0 7 50", "1 0 control 1 7 50", "1 10 control 1 7 40", "2 0 control 2 7 60",
          "2 0 control 0 7 50"}},
        {{"-volume", "+10", "-channel", "1"},
         {"1 0 control 0 7 110", "1 0 control 1 7 100", "1 10 control 1 7 80",
          "2 0 control 2 7 120", "2 0 control 0 7 110"}},
        {{"-volume", "+100"},
         {"1 0 control 0 7 127", "1 0 control 1 7 127", "1 10 control 1 7 127",
          "2 0 control 2 7 127", "2 0 control 0 7 127"}},
    };
    for (const Case& c : cases) {
        Transform t("sqshift", song, c.options);
        ASSERT_EQ(t.result.status, 0) << c.options[1];
        EXPECT_EQ(linesWith(t.output(), "control"), c.volumes) << c.options[1];
        const std::vector<std::string> notes = linesWith(t.output(), "note");
        EXPECT_EQ(notes, linesWith(t.input(), "note")) << c.options[1];
        // With the first note as the second line, the insertion for channel 1 must come later,
        // before that channel's own note, and not at the start of the track.
        const std::vector<std::string> firstTrack = trackLines(t.output(), 1);
        EXPECT_EQ(firstTrack[0], c.volumes[0]);
        EXPECT_EQ(firstTrack[1], "1 0 noteOn 0 60 1");
    }
}

TEST(Sqshift, ChannelRangesSelectAndBadOnesStopTheRun) {
    SmfBuilder song(0, 96);
    for (int ch = 0; ch < 16; ++ch) song.noteOn(ch, 60, 1);
    song.delta(1);
    for (int ch = 0; ch < 16; ++ch) song.noteOff(ch, 60);
    // One -channel takes several values here: 2-3 and 10 select channels 1, 2 and 9 counted from
    // 0.
    Transform t("sqshift", song, {"-q", "-channel", "2-3", "10", "-note", "+1"});
    ASSERT_EQ(t.result.status, 0);
    std::vector<std::string> moved;
    for (const std::string& line : linesWith(t.output(), "noteOn"))
        if (line.ends_with(" 61 1")) moved.push_back(line);
    EXPECT_EQ(moved, (std::vector<std::string>{"1 0 noteOn 1 61 1", "1 0 noteOn 2 61 1",
                                               "1 0 noteOn 9 61 1"}));
    struct Case {
        std::string value;
        std::string err;
    };
    const Case bad[] = {{"0", "0 out of range 1-16\n"},
                        {"5-17", "5-17 out of range 1-16\n"},
                        {"9-3", "9-3: first number of range must be less than second one\n"}};
    for (const Case& c : bad) {
        Transform r("sqshift", song, {"-channel", c.value, "-note", "+1"});
        EXPECT_EQ(r.result.status, 1) << c.value;
        EXPECT_EQ(r.result.err, c.err);
        EXPECT_EQ(r.result.out, "");
        EXPECT_FALSE(fileExists(r.out));
    }
}

TEST(Sqshift, AnswersWrongUseWithItsMessages) {
    SmfBuilder song(0, 96);
    song.noteOn(0, 60, 1).delta(1).noteOff(0, 60);
    struct Case {
        std::vector<std::string> options;
        std::string err;
        std::string out;  // the start of standard output
    };
    const std::string usage = "SqShift modifies notes,velocity,volume by a given factor\n";
    const std::string none =
        "one of the options -velocity or -volume or -note must be specified!\n";
    // An option that yields no operation is followed by the message in none, as at least one
    // operation is required. -v fits both -velocity and -volume and is refused, whereas -ve is
    // accepted above.
    const Case cases[] = {
        {{"-v", "+1"}, "invalid option -v\n", usage},
        {{"-note", "+"}, none, usage},
        // The value is left for the parser: here the first file name.
        {{"-note", "x"}, "option -note needs increment value (-127,+127)\n" + none, usage},
        // A sign alone is an operation without a value.
        {{"-volume", "-q"}, none, usage},
        {{"-velocity"}, "option -velocity needs increment value (-127,+127)\n" + none, usage},
    };
    for (const Case& c : cases) {
        Transform t("sqshift", song, c.options);
        EXPECT_EQ(t.result.status, 1) << c.options[0];
        EXPECT_EQ(t.result.err, c.err) << c.options[0];
        EXPECT_EQ(t.result.out.substr(0, c.out.size()), c.out) << c.options[0];
    }
    const ToolResult bare = runTool({"sqshift"});
    EXPECT_EQ(bare.status, 1);
    EXPECT_EQ(bare.out.substr(0, usage.size()), usage);
    // The last of two operations of one kind counts.
    Transform twice("sqshift", song, {"-q", "-note", "+5", "-note", "-1"});
    // 60 - 1 = 59; adding up both operations would give 64.
    EXPECT_EQ(linesWith(twice.output(), "noteOn"), std::vector<std::string>{"1 0 noteOn 0 59 1"});
}

}  // namespace
