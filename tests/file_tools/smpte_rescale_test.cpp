// The tools that rescale ticks turn a song timed in SMPTE frames into one
// timed in quarter notes that plays at the same times: the frames song's own
// tempo events, which did not apply to it, place its beats.
#include <gtest/gtest.h>

#include <cstdlib>

#include "smf/midi_parallel_reader.h"
#include "tests/file_tools/track_events.h"
#include "tests/support/smpte_rates.h"

namespace {

struct NoteTimes {
    std::vector<int> notes;
    std::vector<uint32_t> ticks;
    std::vector<uint32_t> ms;
};

// The song time in ms of every note-on, in song order.
class NoteClock : public MidiParallelReader {
public:
    explicit NoteClock(const std::string& path) : MidiParallelReader(path.c_str(), nullptr) {}
    void noteOn(int, int note, int) override {
        times.notes.push_back(note);
        times.ticks.push_back(trackTime());
        times.ms.push_back(trackTimeMs());
    }
    NoteTimes times;
};

NoteTimes noteTimes(const std::string& path) {
    NoteClock clock(path);
    EXPECT_TRUE(clock.readFile()) << path;
    return clock.times;
}

// Tempo events in the first track at whole frames, notes at uneven frames
// in the second, about 20 seconds.
SmfBuilder framesSong(const SmpteRate& rate, int format = 1) {
    SmfBuilder song(format, rate.division);
    song.tempo(600000).delta(rate.ticksOfFrames(48)).tempo(300000);
    song.delta(rate.ticksOfFrames(100)).tempo(1000000).delta(rate.ticksOfFrames(1)).tempo(437500);
    if (format == 1) song.track();
    for (int k = 0; k < 60; ++k)
        song.delta(rate.ticksOfFrames(uint32_t(k % 7 + 1)) + uint32_t(k % 5))
            .noteOn(0, 40 + k, 100)
            .delta(rate.ticksOfFrames(2))
            .noteOff(0, 40 + k);
    return song;
}

TEST(SqcloneFrames, BecomeQuarterNotesUnderTheSongsOwnTempoEvents) {
    // 25 frames of 40 units: a tick is a millisecond. At 480 ticks per
    // quarter a second is 960 ticks at 120 beats per minute, 1920 at 240
    // and 480 at 60.
    SmfBuilder song(1, 0xE728);
    song.delta(2000).tempo(250000).delta(1000).tempo(1000000);
    song.track().noteOn(0, 60, 100).delta(1000).noteOn(0, 61, 100).delta(1000).noteOn(0, 62, 100);
    song.delta(500).noteOn(0, 63, 100).delta(500).noteOn(0, 64, 100).delta(1000).noteOff(0, 64);
    ToolOnFile t(song);
    ASSERT_EQ(t.run("sqclone", {"-resolution", "480"}).status, 0) << t.result.err;
    EXPECT_EQ(headerLine(t.out), "header 1 2 480");
    const std::vector<TrackLines> tracks = trackEvents(t.out);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0],
              (TrackLines{"1920 tempo 250000", "3840 tempo 1000000", "3840 endOfTrack"}));
    EXPECT_EQ(eventTicks(tracks[1]), (std::vector<long>{0, 960, 1920, 2880, 3840, 4320, 4320}));
}

TEST(SqcloneFrames, EveryFrameRatePlaysAtTheSameTimesAtAnyResolution) {
    for (const SmpteRate& rate : kSmpteRates)
        for (const int resolution : {96, 480, 1000}) {
            SCOPED_TRACE(std::string(rate.name) + " to " + std::to_string(resolution));
            ToolOnFile t(framesSong(rate));
            ASSERT_EQ(t.run("sqclone", {"-resolution", std::to_string(resolution)}).status, 0)
                << t.result.err;
            EXPECT_EQ(headerLine(t.out), "header 1 2 " + std::to_string(resolution));
            const NoteTimes before = noteTimes(t.in), after = noteTimes(t.out);
            ASSERT_EQ(after.notes, before.notes);
            ASSERT_EQ(before.ms.size(), 60u);
            // At the real time of the frame, within half a tick of the slowest
            // tempo and the milliseconds cut off.
            const uint32_t tolerance = 1000000 / 2 / uint32_t(resolution) / 1000 + 1;
            for (size_t i = 0; i < before.ms.size(); ++i) {
                const uint32_t real = rate.msAt(before.ticks[i]);
                EXPECT_LE(uint32_t(std::abs(int64_t(after.ms[i]) - real)), tolerance)
                    << "note " << i << " at " << real << " ms";
            }
        }
}

TEST(SqcloneFrames, ShowsTheFramesAndKeepsThemInACopy) {
    const char* shown[] = {"24 frames per second, 4 units per frame",
                           "25 frames per second, 40 units per frame",
                           "29.97 frames per second (drop frame), 80 units per frame",
                           "30 frames per second, 100 units per frame"};
    for (size_t i = 0; i < std::size(kSmpteRates); ++i) {
        const SmpteRate& rate = kSmpteRates[i];
        SCOPED_TRACE(rate.name);
        ToolOnFile t(framesSong(rate));
        ASSERT_EQ(t.run("sqclone", {"-resolution"}, {t.in}).status, 0) << t.result.err;
        EXPECT_EQ(t.result.out, t.in + ": resolution=" + shown[i] + "\n");
        ASSERT_EQ(t.run("sqclone", {"-igntrack", "3"}).status, 0) << t.result.err;
        EXPECT_EQ(headerLine(t.out), "header 1 2 " + std::to_string(rate.division));
        EXPECT_EQ(trackEvents(t.out), trackEvents(t.in));
    }
}

TEST(SqchainFrames, ASongInFramesJoinsAtTheResolutionOfTheOthers) {
    TempDir dir;
    const std::string beats = dir.file("beats.mid"), frames = dir.file("frames.mid");
    const std::string out = dir.file("out.mid");
    SmfBuilder(0, 96).noteOn(0, 60, 100).delta(96).noteOff(0, 60).writeTo(beats);
    // 25 frames of 40 units: the note 1.5 s in is 3 quarters at 120 beats per minute.
    SmfBuilder(0, 0xE728).delta(1500).noteOn(0, 62, 100).delta(250).noteOff(0, 62).writeTo(frames);
    const ToolResult r = runTool({"sqchain", beats, frames, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("output")),
              beats + ": format 0, 1 tracks, resolution 96\n" + frames +
                  ": format 0, 1 tracks, resolution 25 frames per second, 40 units per frame\n");
    EXPECT_EQ(headerLine(out), "header 0 1 96");
    const NoteTimes times = noteTimes(out);
    // The second song starts a quarter after the first note ends, at 1 s.
    EXPECT_EQ(times.ms, (std::vector<uint32_t>{0, 1000 + 1500}));
}

TEST(SqchainFrames, SongsAllInFramesJoinAt960TicksPerQuarter) {
    TempDir dir;
    const std::string out = dir.file("out.mid");
    std::vector<std::string> argv = {"sqchain"};
    for (const SmpteRate& rate : kSmpteRates) {
        argv.push_back(dir.file(std::string(rate.name) + ".mid"));
        framesSong(rate, 0).writeTo(argv.back());
    }
    argv.push_back(out);
    const ToolResult r = runTool(argv);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(headerLine(out), "header 0 1 960");
    // Each song keeps the gaps between its notes, within half a tick and the
    // milliseconds cut off on both sides.
    const NoteTimes joined = noteTimes(out);
    ASSERT_EQ(joined.ms.size(), 4 * 60u);
    for (size_t song = 0; song < 4; ++song) {
        const SmpteRate& rate = kSmpteRates[song];
        const NoteTimes alone = noteTimes(argv[song + 1]);
        for (size_t i = 1; i < 60; ++i)
            EXPECT_NEAR(double(joined.ms[song * 60 + i] - joined.ms[song * 60]),
                        double(rate.msAt(alone.ticks[i]) - rate.msAt(alone.ticks[0])), 2.0)
                << rate.name << " note " << i;
    }
}

}  // namespace
