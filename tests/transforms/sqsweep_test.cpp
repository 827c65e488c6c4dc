/*
 * Runs the sqsweep tool on songs built in the tests and checks the controller events it generates.
 * The Transform constructor runs the tool, and series then reduces the output to tick:value pairs
 * of one controller, so a whole sweep compares as one string. Each song has 480 ticks per quarter
 * and a tempo of 480000, which makes the times given to -steptime, -start and -end equal to tick
 * numbers. Options count channels from 1, event lines from 0.
 */
#include <gtest/gtest.h>

#include "tests/transforms/transform_run.h"
#include "transforms/random.h"

namespace {

// 480 ticks per quarter at 480000 microseconds: one tick lasts one millisecond.
SmfBuilder oneTrack(uint32_t length = 200) {
    SmfBuilder song(0, 480);
    song.tempo(480000).noteOn(0, 60, 100).control(0, 10, 1);
    // The length must be at least 100, or the unsigned difference wraps around. At 100 the note
    // off shares its tick with the two controllers.
    song.delta(100).control(0, 7, 99).control(0, 10, 2).delta(length - 100).noteOff(0, 60);
    return song;
}

// "tick:value" of the controller events of one controller on channel 1.
std::string series(const std::vector<std::string>& lines, int controller = 7) {
    std::string out;
    for (const std::string& line : lines) {
        const auto e = parseEventLine(line);
        // The name is tested before the values are indexed, since other events may have fewer of
        // them.
        if (!e || e->name != "control" || e->values[0] != 0 || e->values[1] != controller) continue;
        out +=
            (out.empty() ? "" : " ") + std::to_string(e->tick) + ":" + std::to_string(e->values[2]);
    }
    return out;
}

std::vector<std::string> withoutController(std::vector<std::string> lines, int controller) {
    // The closing space keeps controller 7 from matching 70 to 79.
    const std::string what = " control 0 " + std::to_string(controller) + " ";
    std::erase_if(lines, [&](const std::string& l) { return l.find(what) != std::string::npos; });
    return lines;
}

TEST(Sqsweep, RisesByStepsAndStopsAtTheLimit) {
    Transform t("sqsweep", oneTrack(), {"-ch", "1", "-volume", "-steptime", "10", "-max", "5"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    // The volume event at 100 lies in the generated stretch and goes.
    EXPECT_EQ(series(t.output()), "0:0 10:1 20:2 30:3 40:4 50:5");
    EXPECT_EQ(withoutController(t.output(), 7), withoutController(t.input(), 7));
}

TEST(Sqsweep, LoopsAndBouncesAtTheLimits) {
    struct Case {
        std::vector<std::string> options;
        std::string points;
    };
    // With -loopreverse nothing is written at 40 and 80: the value rests at the limit for one step
    // before it turns. With -step 2 the value after 2 is cut from 4 to the limit 3, and only then
    // starts again at 0. A step of 0 leaves the single first point.
    const Case cases[] = {
        {{"-loop"}, "0:0 10:1 20:2 30:3 40:0 50:1 60:2 70:3 80:0 90:1"},
        {{"-loopreverse"}, "0:0 10:1 20:2 30:3 50:2 60:1 70:0 90:1"},
        // Falling when the maximum is below the minimum, from the initial value.
        {{"-min", "3", "-max", "1", "-init", "2"}, "0:2 10:1"},
        {{"-init", "9"}, "0:3"},  // forced into the limits
        {{"-step", "2", "-loop"}, "0:0 10:2 20:3 30:0 40:2 50:3 60:0 70:2 80:3 90:0"},
        {{"-step", "0"}, "0:0"},
        // A fixed step given after -rstep ends the random one.
        {{"-rstep", "-step", "2", "-loop"}, "0:0 10:2 20:3 30:0 40:2 50:3 60:0 70:2 80:3 90:0"},
        {{"-start", "35", "-end", "65"}, "35:0 45:1 55:2 65:3"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = {"-channel",  "1",  "-ctrl", "7",
                                            "-steptime", "10", "-max",  "3"};
        // The case's options come last, so that its -max 1 replaces the common -max 3.
        options.insert(options.end(), c.options.begin(), c.options.end());
        Transform t("sqsweep", oneTrack(100), options);
        ASSERT_EQ(t.result.status, 0) << c.options[0] << t.result.err;
        EXPECT_EQ(series(t.output()), c.points) << c.options[0];
    }
}

TEST(Sqsweep, AnEndBeforeTheSongKeepsLaterEvents) {
    SmfBuilder song(0, 480);
    // Volume events at 0, 30 and 70. The one at 30 lies between start and end and is removed;
    // after 20 and 40 the next point would fall at 60, past the end.
    song.tempo(480000).control(0, 7, 50).delta(30).control(0, 7, 51).delta(40).control(0, 7, 52);
    song.delta(30).noteOn(0, 60, 1);
    Transform t("sqsweep", song,
                {"-ch", "1", "-vo", "-steptime", "20", "-start", "20", "-end", "50"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    // Before the start and after the end the song's own events stay.
    EXPECT_EQ(series(t.output()), "0:50 20:0 40:1 70:52");
}

TEST(Sqsweep, PointsGoOnlyIntoTracksOfTheChannel) {
    SmfBuilder song(1, 480);
    song.tempo(480000).delta(40).text(1, "end");
    song.track().noteOn(0, 60, 1).delta(40).noteOff(0, 60);                   // channel 1
    song.track().noteOn(1, 60, 1).delta(40).noteOff(1, 60);                   // channel 2
    // Channels 1 and 3 share this track; having channel 1 among others is enough to receive the
    // points.
    song.track().noteOn(0, 61, 1).noteOn(2, 62, 1).delta(40).noteOff(0, 61);  // several
    Transform t("sqsweep", song, {"-ch", "1", "-ctrl", "1", "-steptime", "10"});
    ASSERT_EQ(t.result.status, 0);
    const std::vector<std::string> out = t.output();
    EXPECT_EQ(series(trackLines(out, 1), 1), "");
    EXPECT_EQ(series(trackLines(out, 2), 1), "0:0 10:1 20:2 30:3");
    EXPECT_EQ(series(trackLines(out, 3), 1), "");
    EXPECT_EQ(series(trackLines(out, 4), 1), "0:0 10:1 20:2 30:3");
    // Track 2 has the channel as well, but -t 4 limits the points to track 4.
    Transform chosen("sqsweep", song, {"-ch", "1", "-ctrl", "1", "-steptime", "10", "-t", "4"});
    EXPECT_EQ(series(trackLines(chosen.output(), 2), 1), "");
    EXPECT_EQ(series(trackLines(chosen.output(), 4), 1), "0:0 10:1 20:2 30:3");
}

TEST(Sqsweep, RandomStepsFollowTheSeededGenerator) {
    // Must come before the Transform, whose constructor already runs the tool.
    FixedSeed fixed(2024);
    Transform t("sqsweep", oneTrack(),
                {"-ch", "1", "-ctrl", "7", "-steptime", "10", "-init", "60", "-rstep", "-rdir",
                 "-maxrstep", "3"});
    ASSERT_EQ(t.result.status, 0);
    ToolRandom random(2024);
    std::string expected;
    int value = 60;
    for (int tick = 0; tick < 200; tick += 10) {
        expected +=
            (expected.empty() ? "" : " ") + std::to_string(tick) + ":" + std::to_string(value);
        // The size is drawn before the direction, both at each step; another order would shift the
        // whole sequence. From 60, the 19 steps of at most 3 stay within 3 and 117, so the limits
        // 0 and 127 never interfere, and no step is 0, so each point has a new value.
        const int size = random.next() % 3 + 1;
        const int direction = random.next() % 2 ? 1 : -1;
        value += direction * size;
    }
    EXPECT_EQ(series(t.output()), expected);
}

TEST(Sqsweep, NeedsAChannelAndAController) {
    struct Case {
        std::vector<std::string> options;
        std::string err;
    };
    const Case cases[] = {
        {{"-ctrl", "7"}, ": No channel (1-16) specied\n"},
        {{"-ch", "1"}, ": No control number (0-127) specied\n"},
        {{"-ch", "17", "-ctrl", "7"}, "invalid channel number 17 (should be 1-16)\n"},
        {{"-ch", "-ctrl", "7"}, "option -channel needs channel numbers as parameter (1-16)\n"},
        {{"-ch", "1", "-ctrl", "200"}, "invalid control number 200 (should be 0-127)\n"},
    };
    for (const Case& c : cases) {
        Transform t("sqsweep", oneTrack(), c.options);
        EXPECT_EQ(t.result.status, 1) << c.options[0];
        EXPECT_NE(t.result.err.find(c.err), std::string::npos) << t.result.err;
        EXPECT_EQ(t.result.out.rfind("SqSweep adds", 0), 0u);
        EXPECT_FALSE(fileExists(t.out));
    }
    const ToolResult bare = runTool({"sqsweep"});
    EXPECT_EQ(bare.status, 1);
    // "-v" is the volume, "-ver" the version.
    Transform volume("sqsweep", oneTrack(), {"-ch", "1", "-v", "-steptime", "50"});
    EXPECT_EQ(volume.result.status, 0);
    EXPECT_EQ(series(volume.output()), "0:0 50:1 100:2 150:3");
}

TEST(Sqsweep, ADamagedSongStopsThePlan) {
    Bytes bytes = oneTrack().bytes();
    // Cuts into the end of the track. Here a read error gives status 1.
    bytes.resize(bytes.size() - 6);
    TempDir dir;
    writeFile(dir.file("in.mid"), bytes);
    const ToolResult r =
        runTool({"sqsweep", "-ch", "1", "-vo", dir.file("in.mid"), dir.file("out.mid")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("error: "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("midi read error at"), std::string::npos) << r.err;
}

TEST(Sqsweep, HugePausesAreJumpedOver) {
    SmfBuilder song(0, 480);
    song.tempo(480000);
    // 64 pauses of 16777215 ticks make about 1.07 * 10^9 milliseconds, more microseconds than 32
    // bits can hold. Each pause spans some 524 steps, and -loop keeps the sweep going through
    // them.
    for (int i = 0; i < 64; ++i) song.delta(0xFFFFFF).text(1, "x");
    Transform t("sqsweep", song, {"-ch", "1", "-vo", "-loop", "-steptime", "32000"});
    EXPECT_EQ(t.result.status, 0);
}

}  // namespace
