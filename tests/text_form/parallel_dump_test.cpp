// A song whose tracks are printed on several threads gives the text, the
// messages and the status of a song printed track after track.
#include <gtest/gtest.h>

#include "tests/support/random_song.h"
#include "tests/text_form/text_form_support.h"
#include "text/parallel_tracks.h"

namespace {

struct Dump {
    ToolResult result;
    std::string text;
};

// In a folder of its own: the text and the messages name the file.
Dump dumpWithThreads(const TempDir& dir, const Bytes& song, int threads,
                     const std::vector<std::string>& options) {
    const int before = ParallelTracks::threadLimit;
    ParallelTracks::threadLimit = threads;
    writeFile(dir.file("song.mid"), song);
    std::vector<std::string> argv{"sqdump"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dir.file("song.mid"));
    argv.push_back(dir.file("song.txt"));
    Dump d;
    d.result = runTool(argv);
    const Bytes text = readFileBytes(dir.file("song.txt"));
    d.text.assign(text.begin(), text.end());
    ParallelTracks::threadLimit = before;
    return d;
}

void expectSameDumps(const Bytes& song, const std::vector<std::string>& options = {}) {
    TempDir dir;
    const Dump inOrder = dumpWithThreads(dir, song, 0, options);
    const Dump threaded = dumpWithThreads(dir, song, 4, options);
    EXPECT_EQ(threaded.result.status, inOrder.result.status);
    EXPECT_EQ(threaded.result.out, inOrder.result.out);
    EXPECT_EQ(threaded.result.err, inOrder.result.err);
    EXPECT_EQ(threaded.text.size(), inOrder.text.size());
    EXPECT_TRUE(threaded.text == inOrder.text);
}

// Tracks long enough to be printed on threads, each with something that
// crosses from track to track in the song's reading.
Bytes longSong(bool brokenTrack) {
    SmfBuilder song(1, 96);
    // A fast tempo in the first track: 900000 ticks last more than an hour at
    // the slowest tempo and at the first, 500000, but not at the last, 300000.
    song.track().tempo(250000).timeSignature(3, 2).delta(5000).tempo(300000);
    for (int t = 0; t < 6; ++t) {
        song.track();
        for (int i = 0; i < 12000; ++i) song.noteOn(t, 40 + i % 50, 1 + i % 100).delta(i % 7);
        if (t == 1) song.delta(900000).noteOff(t, 40);
        if (t == 2) song.noteOn(t + 1, 60, 9);                  // another channel, late
        if (t == 3) song.channelEvent(0x90 + t, {0x3C, 0x90});  // a warning
        if (t == 4)
            song.delta(1u << 24).noteOff(t, 41).noteOn(t, 1, 1);  // a pause the reader refuses
        if (t == 5) song.tempo(600000);
    }
    if (brokenTrack) song.track().noteOn(0, 60, 1).trackLength(400);
    song.track().delta(3).text(1, "last");
    return song.bytes();
}

TEST(ParallelDump, GivesTheTextOfATrackAfterTrackReading) {
    const Bytes song = longSong(false);
    ASSERT_GT(song.size(), ParallelTracks::kWorthBytes);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"-tact"}, {"-units", "-channel"}, {"-dec", "-tact"}})
        expectSameDumps(song, options);
}

TEST(ParallelDump, StopsAtABrokenTrackAsTheReadingDoes) {
    TempDir dir;
    const Dump d = dumpWithThreads(dir, longSong(true), 4, {});
    EXPECT_EQ(d.result.status, 1);
    EXPECT_NE(d.text.find(": midi error at 0x"), std::string::npos);
    expectSameDumps(longSong(true));
}

TEST(ParallelDump, GivesTheTextOfRandomSongs) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SongShape shape = randomShape(seed);
        shape.tracks = 3 + int(seed % 5);
        shape.eventsPerTrack = 30000;
        expectSameDumps(randomSong(seed, shape),
                        seed % 3 ? std::vector<std::string>{} : std::vector<std::string>{"-tact"});
    }
}

}  // namespace
