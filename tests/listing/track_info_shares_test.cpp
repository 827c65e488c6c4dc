// TrackInfo reading its tracks in shares side by side must list, print and
// tell exactly what it does reading them one after the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "listing/track_info.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// These resets go into single tracks below, so that the mode must come out the same whichever
// share meets them.
const Bytes kGmReset = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
const Bytes kGsReset = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes kXgReset = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

// Everything a reading and its listings show.
struct Shown {
    std::string readOut, readErr, listingOut, listingErr;
    bool readOk = false;
    int32_t tracks = 0, mode = 0, numerator = 0, denominator = 0;
    uint32_t tempo = 0;
};

std::string listingOf(TrackInfo& info, bool verbose) {
    char* bytes = nullptr;
    size_t size = 0;
    // open_memstream sets bytes and size when the stream is flushed or closed, so it is closed
    // before the text is copied. The buffer then belongs to this function and must be freed.
    FILE* out = open_memstream(&bytes, &size);
    info.printListing(out, verbose);
    std::fclose(out);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}

Shown readWith(const Bytes& song, int threads) {
    Shown shown;
    // Declared outside the block so that it outlives the first capture, which takes in just what
    // the constructor writes while reading.
    std::unique_ptr<TrackInfo> info;
    {
        StreamCapture capture;
        info = std::make_unique<TrackInfo>(song, threads);
        capture.finish(shown.readOut, shown.readErr);
    }
    // The listings go to a stream of their own; this second capture catches what printing sends to
    // standard output or error besides.
    StreamCapture capture;
    const std::string listings = listingOf(*info, false) + listingOf(*info, true);
    // Text still waiting in the buffer of stdout would otherwise miss the capture.
    std::fflush(stdout);
    capture.finish(shown.listingOut, shown.listingErr);
    // Added after finish() has filled in listingOut, the short listing before the verbose one.
    shown.listingOut += listings;
    shown.readOk = info->readOk();
    shown.tracks = info->trackCount();
    shown.mode = info->mode();
    shown.tempo = info->songTempo();
    shown.numerator = info->numerator();
    shown.denominator = info->denominator();
    return shown;
}

// Settings of the song spread over its tracks: the first real tempo, the
// last time signature, the last reset before a track's notes.
Bytes settingsInEveryTrack() {
    // By the rule above 600000 wins over the leading zero and over the 400000 of a later track,
    // and 6/8 wins over 3/4. The track named late has its reset behind its note, and the last
    // track plays on two channels, 3 and 4.
    SmfBuilder song(1, 480);
    song.track().tempo(0).timeSignature(3, 2).delta(100).tempo(600000);
    song.track().text(3, "Gs").sysex(kGsReset).program(0, 5).control(0, 7, 90).noteOn(0, 60, 9);
    song.track().tempo(400000).timeSignature(6, 3).sysex(kGmReset).program(1, 20).noteOn(1, 1, 1);
    song.track().text(3, "late").noteOn(2, 60, 9).sysex(kXgReset).program(2, 30);
    song.track().text(3, "multi").program(3, 1).noteOn(3, 60, 9).program(4, 2).control(4, 10, 3);
    song.control(4, 91, 40).control(4, 93, 50).noteOn(4, 61, 9).control(3, 0, 1).control(3, 32, 2);
    return song.bytes();
}

Bytes zeroTempoThenRealTempoInALaterTrack() {
    SmfBuilder song(1, 96);
    song.track().tempo(0).text(3, "tempo");
    song.track().text(3, "a").noteOn(0, 60, 9);
    // The real tempo stands two tracks behind the zero one, so the two may be read by different
    // shares.
    song.track().tempo(750000).timeSignature(5, 2).text(3, "b").noteOn(1, 60, 9);
    song.track().text(3, "c").noteOn(2, 60, 9);
    return song.bytes();
}

Bytes manyTracks(int tracks) {
    SmfBuilder song(1, 96);
    song.track().tempo(500000);
    for (int t = 1; t < tracks; ++t) {
        // Channels repeat after 16 tracks. Program and controller values equal t, which fits the
        // seven bits of a midi data byte up to 127.
        song.track().text(3, "part " + std::to_string(t)).program(t % 16, t);
        song.control(t % 16, 7, t).noteOn(t % 16, 60, 90).delta(uint32_t(t)).noteOff(t % 16, 60);
        // Track 7 gives 3/4, as 7 % 5 + 1 = 3; of 50 tracks the last to set one is 49, with 5/4.
        if (t % 7 == 0) song.timeSignature(t % 5 + 1, 2);
    }
    return song.bytes();
}

Bytes withBrokenTrack(int broken) {
    SmfBuilder song(1, 96);
    for (int t = 0; t < 5; ++t) {
        song.track().text(3, "track " + std::to_string(t)).noteOn(t, 60, 90).delta(10);
        // A delta of zero and a status byte that midi leaves undefined, between the note on and
        // the note off. Tracks count from 0 here, so 0, 2 and 4 are the first, middle and last of
        // the five.
        if (t == broken) song.raw({0x00, 0xF4});
        song.noteOff(t, 60);
    }
    return song.bytes();
}

// A slow tempo of the first track makes the pause of the third an hour:
// the reading one after the other warns and stops that track behind the
// event after it, before its time signature.
Bytes pauseUnderAnEarlierTempo() {
    // At one tick per quarter and 16.777215 seconds per quarter, 2000 ticks last over nine hours.
    // At midi's default of half a second they would last 1000 seconds, well under an hour, so
    // whoever reads the third track has to take the first track's tempo into account to stop at
    // the same place.
    SmfBuilder song(1, 1);
    song.track().tempo(0xFFFFFF).text(3, "slow");
    song.track().text(3, "before").noteOn(0, 60, 9).delta(10).noteOff(0, 60);
    song.track().text(3, "pause").delta(2000).program(1, 9).timeSignature(7, 3).noteOn(1, 60, 9);
    return song.bytes();
}

// Bytes behind the end of track inside the chunk: a warning, and the
// track counts as read.
Bytes garbageBehindTheEndOfATrack() {
    SmfBuilder song(1, 96);
    song.track().text(3, "one").noteOn(0, 60, 9);
    song.track().text(3, "two").noteOn(1, 60, 9).endOfTrack().raw({0x00, 0x90, 0x40});
    song.track().text(3, "three").noteOn(2, 60, 9);
    return song.bytes();
}

TEST(TrackInfoShares, ReadInSharesShowsWhatReadingTrackAfterTrackShows) {
    // The songs built in place announce four tracks but hold two, give a track length of 900 that
    // runs past the end of the file, or put two tracks into format 0. The last one has -30 in the
    // high byte of its division, which means 30 frames a second, here with 8 ticks each.
    const struct {
        const char* name;
        Bytes song;
    } cases[] = {
        {"settings in every track", settingsInEveryTrack()},
        {"zero tempo, then a real one later", zeroTempoThenRealTempoInALaterTrack()},
        {"many tracks", manyTracks(50)},
        {"a broken first track", withBrokenTrack(0)},
        {"a broken middle track", withBrokenTrack(2)},
        {"a broken last track", withBrokenTrack(4)},
        {"more tracks announced than there are", SmfBuilder(1, 96)
                                                     .announceTracks(4)
                                                     .track()
                                                     .noteOn(0, 1, 1)
                                                     .track()
                                                     .noteOn(1, 1, 1)
                                                     .bytes()},
        {"a track length beyond the file", SmfBuilder(1, 96)
                                               .track()
                                               .noteOn(0, 1, 1)
                                               .track()
                                               .trackLength(900)
                                               .noteOn(1, 1, 1)
                                               .bytes()},
        {"several tracks in format 0",
         SmfBuilder(0, 96).track().noteOn(0, 1, 1).track().noteOn(1, 1, 1).bytes()},
        {"a pause under an earlier tempo", pauseUnderAnEarlierTempo()},
        {"garbage behind the end of a track", garbageBehindTheEndOfATrack()},
        {"timed in frames", SmfBuilder(1, (256 - 30) << 8 | 8)
                                .track()
                                .tempo(1)
                                .track()
                                .program(0, 3)
                                .noteOn(0, 1, 1)
                                .bytes()},
    };
    for (const auto& c : cases) {
        const Shown one = readWith(c.song, 1);
        // Sixteen threads are more than the tracks of the small songs but fewer than the 50 of the
        // big one, so both proportions are tried.
        for (const int threads : {2, 3, 16}) {
            const Shown shares = readWith(c.song, threads);
            const std::string where = std::string(c.name) + ", threads " + std::to_string(threads);
            // The texts are compared whole, so messages must also come out in the same order, not
            // as the shares happen to finish.
            EXPECT_EQ(shares.readOut, one.readOut) << where;
            EXPECT_EQ(shares.readErr, one.readErr) << where;
            EXPECT_EQ(shares.listingOut, one.listingOut) << where;
            EXPECT_EQ(shares.listingErr, one.listingErr) << where;
            EXPECT_EQ(shares.readOk, one.readOk) << where;
            EXPECT_EQ(shares.tracks, one.tracks) << where;
            EXPECT_EQ(shares.mode, one.mode) << where;
            EXPECT_EQ(shares.tempo, one.tempo) << where;
            EXPECT_EQ(shares.numerator, one.numerator) << where;
            EXPECT_EQ(shares.denominator, one.denominator) << where;
        }
    }
}

}  // namespace
