// The tools that take times in seconds, on songs timed in SMPTE frames: each
// must treat such a song as the song in beats whose ticks last exactly as
// long, whatever tempo events the frames song holds.
#include <gtest/gtest.h>

#include "tests/support/smpte_rates.h"
#include "tests/transforms/transform_run.h"

namespace {

// A beat division and tempo whose tick lasts as long as a tick of the rate.
struct BeatTwin {
    int division;
    uint32_t tempo;
};

BeatTwin beatTwin(const SmpteRate& rate) {
    // One frame is numerator/denominator s: a second (of 1.001 s at 29.97
    // frames) holds denominator/numerator frames, rounded for 29.97 only.
    const bool dropFrame = rate.frameNumerator != 1;
    const int frames = dropFrame ? 30 : int(rate.frameDenominator);
    return {frames * rate.unitsPerFrame, dropFrame ? 1001000u : 1000000u};
}

// Notes and volume changes at uneven frames, about 12 seconds long, with a
// pause before the first note and two seconds after the last. The frames
// song has tempo events that would move everything if they applied.
SmfBuilder song(const SmpteRate& rate, bool inFrames) {
    const BeatTwin twin = beatTwin(rate);
    SmfBuilder song(1, inFrames ? rate.division : twin.division);
    // As many tempo events in both, so that a tool drawing a random number
    // per event draws the same for the notes.
    const uint32_t tempi[] = {250000, 1000000, 60001};
    const auto tempo = [&](int i) { return inFrames ? tempi[i] : twin.tempo; };
    song.tempo(tempo(0)).delta(rate.ticksOfFrames(100)).tempo(tempo(1)).delta(7).tempo(tempo(2));
    song.track().program(0, 1);
    uint32_t at = 0;
    for (uint32_t k = 0; k < 50; ++k) {
        const uint32_t on = rate.ticksOfFrames(7 * k + 3) + k % 3;
        song.delta(on - at).noteOn(0, 40 + int(k), 100);
        if (k % 4 == 0) song.control(0, 7, int(k));
        song.delta(rate.ticksOfFrames(5)).noteOff(0, 40 + int(k));
        at = on + rate.ticksOfFrames(5);
    }
    return song.delta(rate.ticksOfFrames(60)).control(0, 10, 64);
}

struct ToolCase {
    const char* tool;
    std::vector<std::string> options;
};

TEST(SmpteTime, EveryToolThatTakesSecondsTreatsFramesAsRealTime) {
    const ToolCase cases[] = {
        {"sqslice", {"-q", "-from", "2", "-till", "5.5"}},
        {"sqslice", {"-q", "-from", "7.25"}},
        {"sqramp", {"-sv", "0", "-ev", "100", "-st", "0:02", "-et", "0:09.500000"}},
        {"sqramp", {"-fadeout", "-st", "0:03"}},
        // A beat of a song timed in frames is a second of its clock.
        {"sqramp", {"-fadein", "-et", "4b"}},
        {"sqsweep",
         {"-channel", "1", "-volume", "-start", "1500", "-end", "6000", "-steptime", "130",
          "-loopreverse", "-max", "20"}},
        {"sqcrop", {}},
    };
    for (const SmpteRate& rate : kSmpteRates)
        for (const ToolCase& c : cases) {
            std::string trace = std::string(rate.name) + " " + c.tool;
            for (const std::string& option : c.options) trace += " " + option;
            SCOPED_TRACE(trace);
            Transform frames(c.tool, song(rate, true), c.options);
            Transform beats(c.tool, song(rate, false), c.options);
            ASSERT_EQ(frames.result.status, 0) << frames.result.err;
            ASSERT_EQ(beats.result.status, 0) << beats.result.err;
            EXPECT_EQ(trackLines(frames.output(), 2), trackLines(beats.output(), 2));
            EXPECT_NE(trackLines(frames.output(), 2), trackLines(frames.input(), 2));
            EXPECT_EQ(frames.output().front(), "header 1 2 " + std::to_string(rate.division));
        }
}

TEST(SmpteTime, ToolsThatCountInQuarterNotesTakeASecondOfTheClockForOne) {
    const ToolCase cases[] = {
        {"sqloosen", {"-time", "-level", "heavy"}},
        {"sqclick", {}},
        {"sqprime", {"-setup"}},
    };
    for (const SmpteRate& rate : kSmpteRates)
        for (const ToolCase& c : cases) {
            SCOPED_TRACE(std::string(rate.name) + " " + c.tool);
            FixedSeed seed(2024);
            Transform frames(c.tool, song(rate, true), c.options);
            Transform beats(c.tool, song(rate, false), c.options);
            ASSERT_EQ(frames.result.status, 0) << frames.result.err;
            ASSERT_EQ(beats.result.status, 0) << beats.result.err;
            EXPECT_EQ(trackLines(frames.output(), 2), trackLines(beats.output(), 2));
            EXPECT_NE(trackLines(frames.output(), 2), trackLines(frames.input(), 2));
        }
}

TEST(SmpteTime, ACutBySecondsStartsAtTheFrameOfItsTime) {
    // At 25 frames of 40 units a second is 1000 ticks. The cut from 2 s to
    // 5.5 s begins 0.081 s before the note at frame 52 (tick 2081) and stops
    // the note at frame 136 (tick 5441) at its end.
    const SmpteRate& rate = kSmpteRates[1];
    Transform t("sqslice", song(rate, true), {"-q", "-from", "2", "-till", "5.5"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    const std::vector<std::string> lines = trackLines(t.output(), 2);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], "2 81 noteOn 0 47 100");
    EXPECT_EQ(lines[lines.size() - 3], "2 3441 noteOn 0 59 100");
    EXPECT_EQ(lines[lines.size() - 2], "2 3500 noteOff 0 59 0");
}

TEST(SmpteTime, TheFadeListsRealTime) {
    for (const SmpteRate& rate : kSmpteRates) {
        SCOPED_TRACE(rate.name);
        Transform t("sqramp", song(rate, true), {"-songtime"}, false);
        ASSERT_EQ(t.result.status, 0) << t.result.err;
        const uint32_t first = rate.ticksOfFrames(3), last = rate.ticksOfFrames(7 * 49 + 8) + 1;
        const uint64_t micros = rate.microsAt(last);
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      "song:      \t       units %6u - %6u   time 0:00.%06u - %d:%02d.%06u\n",
                      first, last, unsigned(rate.microsAt(first)), int(micros / 60000000),
                      int(micros / 1000000 % 60), unsigned(micros % 1000000));
        EXPECT_EQ(t.result.out, expected);
    }
}

}  // namespace
