/*
 * Runs sqcrop on small built songs and compares its output, event line by event line, with the
 * input lines after a tick mapping. Trimming is thus stated as a function: ticks outside the kept
 * range are clamped to its borders, so the events there survive, and the range is then shifted to
 * start at 0. Other tests cover the report, unpaired note-offs, songs with nothing to trim or no
 * notes, and bad arguments or input.
 */
#include <gtest/gtest.h>

#include "tests/support/event_recorder.h"
#include "tests/transforms/transform_run.h"

namespace {

// First note at 960, last note-off at 10000, tracks ending at 12000.
SmfBuilder paddedSong() {
    SmfBuilder song(1, 480);
    // Delays add up within a track: the marker lands at 500 and the end of track at 500 + 11500 =
    // 12000.
    song.tempo(500000).text(3, "title").delta(500).text(6, "m").delta(11500).endOfTrack();
    song.track().program(0, 3).delta(480).control(0, 7, 90).delta(480).noteOn(0, 60, 90);
    // Key 60 stops at 960 + 4000 = 4960, key 64 starts at 9000 and both held keys stop at 10000.
    song.delta(4000).noteOff(0, 60).noteOn(0, 62, 90).delta(4040).noteOn(0, 64, 80);
    song.delta(1000).noteOff(0, 62).noteOff(0, 64).delta(500).control(0, 10, 1);
    song.delta(1500).endOfTrack();
    return song;
}

// The lines of a song with every tick t replaced by what a function makes of it.
std::vector<std::string> moved(std::vector<std::string> lines, const std::function<long(long)>& f) {
    for (std::string& line : lines)
        if (const auto e = parseEventLine(line)) line = eventLine(e->track, f(e->tick), e->what);
    return lines;
}

TEST(Sqcrop, TrimsBothEndsByDefaultAndLosesNoEvent) {
    Transform t("sqcrop", paddedSong());
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    EXPECT_EQ(t.result.out, "output written to " + t.out + "\n");
    // The marker at 500 is clamped to 960 and lands at 0; the controller at 10500 is clamped to
    // 10000 and lands at 9040. Comparing whole lists also checks the order.
    EXPECT_EQ(t.output(),
              moved(t.input(), [](long tick) { return std::clamp(tick, 960L, 10000L) - 960; }));
    EXPECT_EQ(linesWith(t.output(), "endOfTrack"),
              (std::vector<std::string>{"1 9040 endOfTrack", "2 9040 endOfTrack"}));
}

TEST(Sqcrop, TrimsOnlyTheEndAsked) {
    Transform end("sqcrop", paddedSong(), {"-end"});
    ASSERT_EQ(end.result.status, 0);
    EXPECT_EQ(end.output(), moved(end.input(), [](long tick) { return std::min(tick, 10000L); }));
    // Without trimming the end, the last event (a controller at 10500) bounds the song.
    Transform start("sqcrop", paddedSong(), {"-start"});
    ASSERT_EQ(start.result.status, 0);
    // Here the track ends at 12000 are clamped to 10500 and land at 9540.
    EXPECT_EQ(start.output(),
              moved(start.input(), [](long tick) { return std::clamp(tick, 960L, 10500L) - 960; }));
}

TEST(Sqcrop, ReportsWhatCouldBeTrimmed) {
    Transform t("sqcrop", paddedSong(), {}, false);
    ASSERT_EQ(t.result.status, 0);
    EXPECT_EQ(t.result.out,
              "File: " + t.in +
                  "\nfirst event: 0\nlast event: 10500\nfirst note: 960\nlast note: 10000\n"
                  "end: 12000\npause 0-960 could be trimmed.\n"
                  "pause 10000-12000 could be trimmed.\n");
    EXPECT_FALSE(fileExists(t.out));
}

TEST(Sqcrop, ANoteOffWithoutItsNoteIsNoNote) {
    SmfBuilder song(0, 96);
    song.noteOn(0, 60, 1).delta(10).noteOff(0, 60).delta(50).noteOff(0, 61).delta(40).endOfTrack();
    Transform t("sqcrop", song, {}, false);
    // The stray note-off of key 61 at 60 is the last event, yet the last note stays at 10.
    EXPECT_NE(t.result.out.find("last event: 60\nfirst note: 0\nlast note: 10\nend: 100\n"),
              std::string::npos)
        << t.result.out;
}

TEST(Sqcrop, AnAlreadyTrimmedSongIsCopiedUnchanged) {
    SmfBuilder song(0, 96);
    song.noteOn(0, 60, 1).delta(10).control(0, 1, 2).delta(10).noteOff(0, 60);
    Transform t("sqcrop", song);
    ASSERT_EQ(t.result.status, 0);
    // With nothing to trim the tool says so and still writes the destination.
    EXPECT_EQ(t.result.out, t.in + " is already trimmed.\noutput written to " + t.out + "\n");
    EXPECT_EQ(t.output(), t.input());
}

TEST(Sqcrop, ASongWithoutNotesCollapsesToTheStart) {
    SmfBuilder song(0, 96);
    song.control(0, 7, 1).delta(100).program(0, 2).delta(50).text(1, "t");
    Transform t("sqcrop", song, {"-end"});
    ASSERT_EQ(t.result.status, 0);
    EXPECT_EQ(t.output(), moved(t.input(), [](long) { return 0L; }));
}

TEST(Sqcrop, ArgumentsAndDamagedInput) {
    const ToolResult none = runTool({"sqcrop"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out.rfind("sqcrop removes pauses", 0), 0u);
    const ToolResult bad = runTool({"sqcrop", "-x", "a.mid"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "invalid option -x\n");
    EXPECT_EQ(bad.out.rfind("sqcrop removes", 0), 0u);

    Bytes bytes = paddedSong().bytes();
    // The last track is now shorter than its chunk length announces, so reading fails inside it.
    bytes.resize(bytes.size() - 7);
    TempDir dir;
    writeFile(dir.file("in.mid"), bytes);
    const ToolResult r = runTool({"sqcrop", dir.file("in.mid"), dir.file("out.mid")});
    // A read error leaves the status at 0 and the destination readable; only the success message
    // is missing.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("midi read error at"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("output written"), std::string::npos);
    bool ok = false;
    recordEvents(dir.file("out.mid"), 0, &ok);
    EXPECT_TRUE(ok);
}

}  // namespace
