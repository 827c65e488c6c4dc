/*
 * Checks sqloosen by running the same random generator beside it: FixedSeed pins the seed, the
 * tool runs, and the test draws from a ToolRandom of that seed to work out the expected ticks or
 * velocities. Both streams agree only while the test draws in the tool's order: one number per
 * event for timing alone, one per note-on for velocity alone. Further tests cover repeatability,
 * level names and rejected arguments.
 */
#include <gtest/gtest.h>

#include "tests/transforms/transform_run.h"
#include "transforms/random.h"

namespace {

TEST(ToolRandom, IsTheLinearCongruentialGeneratorOfTheConventions) {
    ToolRandom random(1);
    // state = state * 214013 + 2531011, result = bits 16..30
    EXPECT_EQ(random.next(), 41);
    EXPECT_EQ(random.next(), 18467);
    EXPECT_EQ(random.next(), 6334);
    FixedSeed fixed(1);
    // Without an argument the generator takes the seed of the FixedSeed in force, so that object
    // has to be created first.
    ToolRandom seeded;
    EXPECT_EQ(seeded.next(), 41);
}

SmfBuilder chords(int velocity = 100) {
    SmfBuilder song(1, 480);
    song.tempo(500000).delta(960).text(1, "mark");
    song.track();
    // Chords start every 480 ticks and last 240; the three notes of each share their ticks.
    for (int i = 0; i < 8; ++i) {
        song.noteOn(0, 60, velocity).noteOn(0, 64, velocity).noteOn(0, 67, velocity);
        song.delta(240).noteOff(0, 60).noteOff(0, 64).noteOff(0, 67).delta(240);
    }
    return song;
}

struct Timed {
    long tick;
    std::string what;
};

std::vector<Timed> timed(const std::vector<std::string>& lines, int track) {
    std::vector<Timed> found;
    for (const std::string& line : lines)
        if (const auto e = parseEventLine(line); e && e->track == track)
            found.push_back({e->tick, e->what});
    return found;
}

// Replays the documented timing rule on the ticks of one track.
std::vector<long> expectedTicks(const std::vector<long>& source, ToolRandom& random, int level,
                                int division) {
    const long sixteenth = division / 4;
    // drift is always the output tick minus the source tick of the event just placed.
    long drift = 0, previous = 0, out = 0;
    std::vector<long> ticks;
    for (long tick : source) {
        const long a = tick - previous;
        previous = tick;
        const long r = random.next();
        // Within a sixteenth the step is -level..level-1; beyond it the sign is fixed so that the
        // event moves back towards its source tick or stays. One number is drawn in each case.
        const long d = drift < -sixteenth  ? r % level
                       : drift > sixteenth ? -(r % level)
                                           : r % (2 * level) - level;
        // A step back larger than the distance would put the event before its predecessor. It
        // shares the predecessor's tick instead: with a = 3 and d = -7, out stays and drift falls
        // by 3.
        if (d < 0 && a < -d) {
            drift -= a;
        } else {
            out += a + d;
            drift += d;
        }
        ticks.push_back(out);
    }
    return ticks;
}

TEST(Sqloosen, TimingDriftsWithinASixteenthAndKeepsTheOrder) {
    FixedSeed fixed(12345);
    Transform t("sqloosen", chords(), {"-time", "-level", "heavy"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    ToolRandom random(12345);  // one generator for the whole run, track after track
    for (int track = 1; track <= 2; ++track) {
        const std::vector<Timed> in = timed(t.input(), track);
        const std::vector<Timed> out = timed(t.output(), track);
        ASSERT_EQ(in.size(), out.size());
        std::vector<long> sourceTicks, outputTicks;
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(out[i].what, in[i].what);  // same events, same values, same order
            sourceTicks.push_back(in[i].tick);
            outputTicks.push_back(out[i].tick);
            // A sixteenth is 480 / 4 = 120 ticks, and one last step of at most 10 can start from
            // there.
            EXPECT_LE(std::abs(out[i].tick - in[i].tick), 120 + 10) << i;
            if (i > 0) {
                EXPECT_GE(out[i].tick, out[i - 1].tick);
            }
        }
        EXPECT_EQ(outputTicks, expectedTicks(sourceTicks, random, 10, 480)) << track;
    }
}

TEST(Sqloosen, SpreadsAChordOverAFewTicks) {
    FixedSeed fixed(7);
    Transform t("sqloosen", chords(), {"-time"});
    ASSERT_EQ(t.result.status, 0);
    const std::vector<Timed> out = timed(t.output(), 2);
    // The first three events are the note-ons of the first chord, all at 0 in the source.
    EXPECT_FALSE(out[0].tick == out[1].tick && out[1].tick == out[2].tick);
}

TEST(Sqloosen, VelocitiesStayValidNoteOns) {
    for (int velocity : {1, 125}) {
        FixedSeed fixed(99);
        Transform t("sqloosen", chords(velocity), {"-vel", "-level", "10"});
        ASSERT_EQ(t.result.status, 0);
        const std::vector<Timed> in = timed(t.input(), 2);
        const std::vector<Timed> out = timed(t.output(), 2);
        ASSERT_EQ(in.size(), out.size());
        // Track 1 has no note-ons and uses up no numbers, so track 2 starts with a fresh
        // generator.
        ToolRandom random(99);
        bool changed = false;
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(out[i].tick, in[i].tick);  // -vel alone keeps the timing
            if (in[i].what.rfind("noteOn", 0) != 0) {
                EXPECT_EQ(out[i].what, in[i].what);
                continue;
            }
            // The change is -10..9. From 125 it could reach 134 and is held at 127; from 1 it
            // could fall to -9 and is held at 1, since a note-on of velocity 0 means a note-off.
            const int v = std::clamp(velocity + random.next() % 20 - 10, 1, 127);
            EXPECT_EQ(out[i].what,
                      in[i].what.substr(0, in[i].what.rfind(' ') + 1) + std::to_string(v));
            changed |= v != velocity;
        }
        EXPECT_TRUE(changed);
    }
}

TEST(Sqloosen, TimeAloneKeepsTheVelocities) {
    FixedSeed fixed(3);
    Transform t("sqloosen", chords(), {"-t"});
    ASSERT_EQ(t.result.status, 0);
    for (const std::string& line : linesWith(t.output(), "noteOn"))
        EXPECT_TRUE(line.ends_with(" 100")) << line;
}

TEST(Sqloosen, SameSeedSameSongOtherSeedOtherSong) {
    auto runWith = [](uint32_t seed) {
        // Each run sets its own seed, so the second does not continue the numbers of the first.
        FixedSeed fixed(seed);
        Transform t("sqloosen", chords());
        return t.output();
    };
    EXPECT_EQ(runWith(5), runWith(5));
    EXPECT_NE(runWith(5), runWith(6));
}

TEST(Sqloosen, ReadsLevelsByName) {
    struct Case {
        const char* level;
        std::string err;
        int status;
    };
    // Names are case-sensitive and 0 is no level, but an unknown level still ends with status 0.
    const Case cases[] = {
        {"med", "", 0},
        {"soft", "", 0},
        {"Heavy", "unknown level Heavy, value expected\n", 0},
        {"0", "unknown level 0, value expected\n", 0},
    };
    for (const Case& c : cases) {
        Transform t("sqloosen", chords(), {"-level", c.level});
        EXPECT_EQ(t.result.status, c.status) << c.level;
        EXPECT_EQ(t.result.err.substr(0, c.err.size()), c.err) << c.level;
    }
    // With level 5 from "medium", a note-on changes by -5..4.
    FixedSeed fixed(11);
    Transform medium("sqloosen", chords(), {"-vel", "-level", "medium"});
    ToolRandom random(11);
    const int expected = 100 + random.next() % 10 - 5;
    EXPECT_EQ(linesWith(medium.output(), "noteOn")[0],
              "2 0 noteOn 0 60 " + std::to_string(expected));
    // A missing value, unlike an unknown one, ends with the usage text and status 1.
    const ToolResult last = runTool({"sqloosen", "-level"});
    EXPECT_EQ(last.status, 1);
    EXPECT_EQ(last.out.rfind("SqLoosen humanizes", 0), 0u);
    const ToolResult bad = runTool({"sqloosen", "-x", "a", "b"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "invalid option -x\n");
    EXPECT_EQ(bad.out.rfind("SqLoosen", 0), 0u) << bad.out;
}

}  // namespace
