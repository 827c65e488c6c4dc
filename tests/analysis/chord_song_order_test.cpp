// The tracks' notes and meters merged by threads, each a run of ticks, must
// reach the segments in the one order of the song, however many runs.
#include "analysis/chord_song_order.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Many items at each tick, at ticks that every track shares; a meter in
// track 3 at each tick and most items in track 4, so that runs are cut where
// a meter and notes of a track behind it share a tick: their order decides
// whether the notes count in the measure the meter ends.
std::vector<ChordTrack> crowdedTracks() {
    std::mt19937 random(31);
    std::vector<ChordTrack> tracks(5);
    for (size_t t = 0; t < tracks.size(); ++t) {
        uint32_t tick = 0;
        const int count = t == 3 ? 6000 : 4000;
        for (int i = 0; i < count; ++i) {
            const bool next = random() % 4 == 0;
            tick += next ? 48 : 0;
            if (t == 2 && (next || i == 0)) {
                const uint8_t numerator = uint8_t(1 + random() % 7);
                tracks[t].items.push_back({tick, random() % 2 ? 4u : 8u, numerator, true});
            }
            const uint8_t note = uint8_t(40 + random() % 30);
            tracks[t].items.push_back({tick, tick + 1 + uint32_t(random() % 500), note, false});
        }
        tracks[t].passes = true;
        tracks[t].lastPassTick = tick;
        tracks[t].itemsBeforeLastPass = tracks[t].items.size();
    }
    return tracks;
}

// The list the segments print, with the ticks and pitch counts.
std::string listed(const std::vector<ChordTrack>& tracks, int threads) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    {
        ChordSegments segments({.half = true, .verbose = true, .info = true}, out);
        segments.begin(96);
        EXPECT_TRUE(feedInSongOrder(segments, tracks, threads));
        segments.end();
    }
    std::fclose(out);
    std::string list(text, size);
    std::free(text);
    return list;
}

TEST(ChordSongOrder, AnyNumberOfRunsGivesTheOrderOfOne) {
    const std::vector<ChordTrack> tracks = crowdedTracks();
    const std::string alone = listed(tracks, 1);
    ASSERT_GT(std::count(alone.begin(), alone.end(), '\n'), 100);
    for (const int threads : {2, 3, 7, 16, 64}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(listed(tracks, threads), alone);
    }
}

}  // namespace
