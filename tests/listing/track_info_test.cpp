/*
 * Builds small MIDI songs as bytes in memory and checks what TrackInfo keeps of them and prints
 * about them. Song reads the bytes and catches the errors printed during that step; capturePrint
 * then sends the short or verbose form to a temporary file and catches standard output apart from
 * it. That split lets a test tell listing text, console text and read errors from each other.
 * Track numbers count from 1 in both the calls and the listing, while channels count from 0 in the
 * calls and from 1 in the listing. The later tests go past the text, to the stored records and to
 * damaged input.
 */
#include "listing/track_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "smf/names.h"
#include "tests/support/smf_builder.h"
#include "tests/support/smpte_rates.h"
#include "tests/support/tool_run.h"

namespace {

// These three messages leave out the leading F0 status byte but include the closing F7. The voice
// name test feeds them to the builder's sysex().
const Bytes kGmReset = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
const Bytes kGsReset = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes kXgReset = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

// A song read by TrackInfo, with what the reading printed.
struct Song {
    // Stays ahead of info: members are destroyed in reverse order, so the buffer that info was
    // built from outlives it.
    Bytes bytes;
    std::unique_ptr<TrackInfo> info;
    std::string readOut;  // standard output while reading: the error lines

    // Reads the song in the constructor body, not in the initialiser list, because the capture has
    // to be running before TrackInfo starts to read. That is also why info is a pointer: it stays
    // empty until then.
    explicit Song(const Bytes& song) : bytes(song) {
        StreamCapture capture;
        // Built from the member, not from the parameter, which may be a temporary of the caller.
        info = std::make_unique<TrackInfo>(bytes);
        // Standard error has to be collected too, but is dropped here; no test in this group looks
        // at it.
        std::string err;
        capture.finish(readOut, err);
    }
};

struct Listing {
    std::string text;     // what went to the listing stream
    std::string console;  // what went to standard output besides
};

// Runs print with a temporary file as its listing stream and returns both outputs. What print
// writes to the file ends up in text, and what it writes to standard output ends up in console, so
// text sent to the wrong one of the two shows up as a difference.
template <class Print>
Listing capturePrint(Print print) {
    Listing listing;
    FILE* file = std::tmpfile();
    {
        // The inner block ends the capture before the file is read back, so standard output is
        // diverted just for the time of the printing.
        StreamCapture capture;
        print(file);
        std::fflush(file);
        std::string err;
        capture.finish(listing.console, err);
    }
    // The file position stands at the end after printing, so without this the loop below would
    // read nothing.
    std::rewind(file);
    // Listings longer than 256 bytes take several rounds. fread adds no terminating zero, which is
    // why the text is appended with its count.
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) listing.text.append(chunk, n);
    std::fclose(file);
    return listing;
}

Listing list(TrackInfo& info, bool verbose) {
    return capturePrint([&](FILE* file) { info.printListing(file, verbose); });
}

// The temporary Song lives until the end of the full expression, so its info is still there while
// list() prints, and the text is returned by value. Tests that need the records or the console
// text keep a Song of their own instead.
std::string shortListing(const Bytes& bytes) {
    return list(*Song(bytes).info, false).text;
}
std::string verboseListing(const Bytes& bytes) {
    return list(*Song(bytes).info, true).text;
}

// A format 1 song: an unnamed tempo track, then the given channel track.
SmfBuilder withTempoTrack() {
    SmfBuilder song(1, 480);
    // 500000 microseconds per quarter note are 60000000 / 500000 = 120 beats per minute, which is
    // also the tempo listed for a song without any tempo event.
    song.track().tempo(500000);
    return song;
}

// Compares whole listings, spaces and line ends included, so any change of wording or layout fails
// here first. The short form has a space after "tempo track" before the line end.
TEST(TrackInfoListing, ListsTheTempoTrackAndANamedTrackExactly) {
    SmfBuilder song = withTempoTrack();
    song.track()
        .text(3, "Piano")
        .program(0, 0)
        .control(0, 7, 100)
        .noteOn(0, 60, 90)
        .delta(480)
        .noteOff(0, 60);
    const Bytes bytes = song.bytes();
    EXPECT_EQ(shortListing(bytes),
              "Track 1 [NOCHANNEL]: tempo track \n"
              "Track 2 [1]: \"Piano\" (GrandPno)\n");

    Song read(bytes);
    const Listing verbose = list(*read.info, true);
    // The song has no time signature, so 4/4 is the default. The resolution is given as a fraction
    // of a whole note: 480 units per quarter note times 4 make 1/1920.
    EXPECT_EQ(verbose.text,
              "Tempo: 120.00 beats/min\n"
              "Tact: 4/4\n"
              "Resolution: 1/1920\n"
              "Track 1:\n"
              "  channel: NOCHANNEL\n"
              "  tempo track\n"
              "Track 2:\n"
              "  channel: 1\n"
              "  name: \"Piano\"\n"
              "  program: GrandPno\n"
              "  volume: 100  (0=mute,127=full)\n");
    // The format goes to the console, not into the listing.
    EXPECT_EQ(verbose.console, "Midi format 1 (tempo track and channel separated tracks)\n");
}

// The same one-note track is written under each format number, so the console line can depend on
// nothing but the header.
TEST(TrackInfoListing, NamesEachFormatOnTheConsole) {
    const struct {
        int format;
        const char* text;
    } cases[] = {
        {0, "Midi format 0 (single multichannel track)\n"},
        {1, "Midi format 1 (tempo track and channel separated tracks)\n"},
        {2, "Midi format 2 (each track is a song)\n"},
    };
    for (const auto& c : cases) {
        Song read(SmfBuilder(c.format, 96).track().noteOn(0, 60, 1).bytes());
        EXPECT_EQ(list(*read.info, true).console, c.text);
    }
}

// The controllers are sent as reverb, chorus, balance, volume, but the listing has its own fixed
// order with volume first. The volume stays 110, as the later 50 doesn't replace it.
TEST(TrackInfoListing, PrintsEveryValueSeenInOrderAndOnlyTheFirstOfEach) {
    SmfBuilder song = withTempoTrack();
    song.track()
        .control(3, 91, 40)  // reverb
        .control(3, 93, 20)  // chorus
        .control(3, 10, 64)  // balance
        .control(3, 7, 110)  // volume
        .control(3, 7, 50)   // a second volume is not the first
        .program(3, 40)
        .noteOn(3, 60, 90);
    const std::string text = verboseListing(song.bytes());
    // Cuts off the song lines and track 1, which other tests cover. The track has no name, and the
    // verbose form then leaves out the name line, where the short form would print empty quotes.
    EXPECT_EQ(text.substr(text.find("Track 2")),
              "Track 2:\n"
              "  channel: 4\n"
              "  program: Violin\n"
              "  volume: 110  (0=mute,127=full)\n"
              "  balance: 64 (0=left, 64=mid, 127=right)\n"
              "  chorus: 20 (0-127)\n"
              "  reverb: 40 (0-127)\n");
}

// A track whose notes use several channels gets one line per used channel, in channel order. Here
// settings are still collected after the first note, but each channel keeps its first program:
// channel 0 stays at 24 (NylonGtr) although 25 follows, and channel 1 takes 32 (WoodBass) from
// after the notes. Channel 9 has no program at all and is listed as GM Drums.
TEST(TrackInfoListing, ListsEachUsedChannelOfAMultichannelTrack) {
    const Bytes bytes = SmfBuilder(0, 96)
                            .text(3, "Band")
                            .program(0, 24)
                            .noteOn(0, 60, 90)
                            .noteOn(9, 36, 90)
                            .delta(96)
                            .program(1, 32)  // after notes, still collected: no program yet
                            .program(0, 25)  // after notes, channel 1 has its program already
                            .noteOn(1, 40, 90)
                            .bytes();
    EXPECT_EQ(shortListing(bytes),
              "Track 1: [MULTICHANNEL] \"Band\"\n"
              " [1]: (NylonGtr)\n"
              " [2]: (WoodBass)\n"
              " [10]: (GM Drums)\n");
    const std::string verbose = verboseListing(bytes);
    // Starts at the track because the tempo, tact and resolution lines come before it. Channels of
    // such a track get a heading line of their own, and settings that were not seen get no line.
    EXPECT_EQ(verbose.substr(verbose.find("Track 1")),
              "Track 1:\n"
              "  channel: MULTICHANNEL\n"
              "  name: \"Band\"\n"
              "channel 1\n"
              "  program: NylonGtr\n"
              "channel 2\n"
              "  program: WoodBass\n"
              "channel 10\n"
              "  program: GM Drums\n");
}

// The counterpart of the multichannel case: in a track with a single channel, what follows the
// first note is a change during the song and not its starting setting. Program 5 and volume 20
// come 10 units after the note and must leave no trace.
TEST(TrackInfoListing, IgnoresSettingsAfterTheFirstNoteOfASingleChannelTrack) {
    SmfBuilder song = withTempoTrack();
    song.track().noteOn(2, 60, 90).delta(10).program(2, 5).control(2, 7, 20).noteOff(2, 60);
    Song read(song.bytes());
    const TrackRecord* record = read.info->track(2);
    ASSERT_NE(record, nullptr);
    // -1 marks a setting that was not seen. It can't be mistaken for a real value, since those
    // start at 0; the listing then shows the name of program 0.
    EXPECT_EQ(record->programs[2], -1);
    EXPECT_EQ(record->volumes[2], -1);
    EXPECT_EQ(list(*read.info, false).text,
              "Track 1 [NOCHANNEL]: tempo track \n"
              "Track 2 [3]: \"\" (GrandPno)\n");
}

// The same bank and program have different names depending on the reset that came before. Bank 8
// with program 0 is GrndPnoK after the GS reset, but plain GrandPno after the GM reset, where the
// bank has no effect on the name. Channel 9 names a drum set instead of an instrument.
TEST(TrackInfoListing, ChoosesVoiceNamesByTheResetBeforeTheNotes) {
    const struct {
        Bytes reset;
        // An msb or lsb of -1 means that this bank controller is not sent at all, which is not the
        // same as sending 0.
        int msb, lsb, program, channel;
        const char* expected;
        bool resetAfterNote;
    } cases[] = {
        {kGsReset, 8, -1, 0, 0, "(GrndPnoK)", false},
        {kXgReset, -1, 40, 0, 0, "(PianoStr)", false},
        {kGmReset, 8, -1, 0, 0, "(GrandPno)", false},
        {kGsReset, -1, -1, 0, 9, "(Standard)", false},
        {kXgReset, -1, -1, 0, 9, "(Standard)", false},
        {kGsReset, 8, -1, 0, 0, "(GrandPno)", true},  // too late: the track's notes started
    };
    for (const auto& c : cases) {
        SmfBuilder song(1, 480);
        song.track();
        // Puts a note ahead of the reset in the first track, so the reset no longer counts for the
        // voice names of track 2.
        if (c.resetAfterNote) song.noteOn(0, 60, 1);
        song.sysex(c.reset);
        song.track();
        // Controllers 0 and 32 are the high and low part of the bank number. They go before the
        // program change, which is what a bank selection takes effect with.
        if (c.msb >= 0) song.control(c.channel, 0, c.msb);
        if (c.lsb >= 0) song.control(c.channel, 32, c.lsb);
        song.program(c.channel, c.program).noteOn(c.channel, 60, 90);
        const std::string text = shortListing(song.bytes());
        // The cases use just the channels 0 and 9, so two printed numbers are enough. Another
        // channel in the table would need this line changed.
        const std::string channel = c.channel == 9 ? "10" : "1";
        EXPECT_EQ(text.substr(text.find("Track 2")),
                  "Track 2 [" + channel + "]: \"\" " + c.expected + "\n")
            << text;
    }
}

// A note alone makes a channel count as used, even if no program or controller names it. The
// verbose check joins the name and program lines in one search text, so no other line may slip in
// between.
TEST(TrackInfoListing, ListsAChannelUsedOnlyByNotesAsProgramZero) {
    SmfBuilder song = withTempoTrack();
    song.track().text(3, "Lead").noteOn(5, 72, 90).delta(96).noteOff(5, 72);
    const Bytes bytes = song.bytes();
    EXPECT_NE(shortListing(bytes).find("Track 2 [6]: \"Lead\" (GrandPno)\n"), std::string::npos);
    EXPECT_NE(verboseListing(bytes).find("  name: \"Lead\"\n  program: GrandPno\n"),
              std::string::npos);
}

// Of the tempos the first usable one counts, of the time signatures the last. With 0, 400000 and
// 600000 the zero is passed over, and 60000000 / 400000 gives 150.00; 700000 gives 85.714, printed
// as 85.71. A numerator of 0 gives 4/4 and not the 3/4 that was set before it.
TEST(TrackInfoListing, ShowsTheFirstTempoAndTheLastTimeSignature) {
    const struct {
        std::vector<uint32_t> tempos;
        // power is the exponent of the denominator: 2 stands for 4 and 3 for 8, so 6 with 3 is
        // listed as 6/8.
        int numerator, power;
        const char* tempoLine;
        const char* tactLine;
    } cases[] = {
        {{400000}, 4, 2, "Tempo: 150.00 beats/min\n", "Tact: 4/4\n"},
        {{0, 400000, 600000}, 6, 3, "Tempo: 150.00 beats/min\n", "Tact: 6/8\n"},
        {{700000}, 0, 2, "Tempo: 85.71 beats/min\n", "Tact: 4/4\n"},
        {{}, 5, 2, "Tempo: 120.00 beats/min\n", "Tact: 5/4\n"},
        {{6000000}, 7, 3, "Tempo: 10.00 beats/min\n", "Tact: 7/8\n"},
    };
    for (const auto& c : cases) {
        SmfBuilder song(1, 96);
        song.track();
        song.timeSignature(3, 2);  // replaced by the next one
        song.timeSignature(c.numerator, c.power);
        for (uint32_t t : c.tempos) song.tempo(t);
        const std::string text = verboseListing(song.bytes());
        EXPECT_NE(text.find(c.tempoLine), std::string::npos) << text;
        EXPECT_NE(text.find(c.tactLine), std::string::npos) << text;
        EXPECT_NE(text.find("Resolution: 1/384\n"), std::string::npos) << text;
    }
}

TEST(TrackInfoListing, ShowsTheFramesOfASongTimedInFrames) {
    // Line i belongs to entry i of kSmpteRates. The loop runs over that table, so both need the
    // same order, and a rate added there needs its line here.
    const char* lines[] = {"Resolution: 24 frames per second, 4 units per frame\n",
                           "Resolution: 25 frames per second, 40 units per frame\n",
                           "Resolution: 29.97 frames per second (drop frame), 80 units per frame\n",
                           "Resolution: 30 frames per second, 100 units per frame\n"};
    for (size_t i = 0; i < std::size(kSmpteRates); ++i) {
        const std::string text =
            verboseListing(SmfBuilder(0, kSmpteRates[i].division).noteOn(0, 60, 100).bytes());
        EXPECT_NE(text.find(lines[i]), std::string::npos) << text;
    }
}

TEST(TrackInfoListing, NamesOnlyTheFirstTrackOfAFormat1FileTempoTrack) {
    // Format 0 has no tempo track; an unnamed track 2 of format 1 neither.
    EXPECT_EQ(shortListing(SmfBuilder(0, 96).tempo(500000).bytes()),
              "Track 1 [NOCHANNEL]: \"\" \n");
    // A name takes the place of the "tempo track" label, even on the first track of a format 1
    // file. The second track shows that a track without events still gets its line.
    EXPECT_EQ(shortListing(SmfBuilder(1, 96).track().text(3, "Tempo").track().bytes()),
              "Track 1 [NOCHANNEL]: \"Tempo\" \n"
              "Track 2 [NOCHANNEL]: \"\" \n");
}

// Checks the records themselves, which hold more than the listing shows, such as offsets and bank
// numbers. The first name wins over the second, just as with the controllers.
TEST(TrackInfoRecords, KeepOffsetsLengthsGuessesAndFirstValues) {
    SmfBuilder song = withTempoTrack();
    song.track()
        .text(3, "Bass")
        .text(3, "Second name")
        .control(1, 0, 2)
        .control(1, 32, 3)
        .control(1, 1, 10)  // modulation: uses the channel, keeps nothing
        .program(1, 33)
        .noteOn(1, 40, 90);
    song.track().endOfTrack();
    const Bytes bytes = song.bytes();
    Song read(bytes);
    TrackInfo& info = *read.info;
    ASSERT_EQ(info.trackCount(), 3);
    // Both ends of the range are tried: numbers run from 1 to trackCount(), and anything outside
    // gives a null pointer, not the nearest track.
    EXPECT_EQ(info.track(0), nullptr);
    EXPECT_EQ(info.track(4), nullptr);

    const TrackRecord* tempo = info.track(1);
    ASSERT_NE(tempo, nullptr);
    // The file header is 14 bytes long, 8 for its tag and length and 6 for its data. An offset
    // therefore points at the MTrk tag of a track and not at its first event.
    EXPECT_EQ(tempo->offset, 14);
    EXPECT_EQ(std::string(bytes.begin() + tempo->offset, bytes.begin() + tempo->offset + 4),
              "MTrk");
    EXPECT_EQ(tempo->channel, kNoChannel);
    EXPECT_FALSE(tempo->hasName());
    EXPECT_STREQ(tempo->name(), "");

    const TrackRecord* bass = info.track(2);
    ASSERT_NE(bass, nullptr);
    // The length counts just the events, so the next track begins another 8 bytes further on, past
    // the tag and length field of this one.
    EXPECT_EQ(bass->offset, 14 + 8 + tempo->length);
    EXPECT_EQ(std::string(bytes.begin() + bass->offset, bytes.begin() + bass->offset + 4), "MTrk");
    EXPECT_EQ(bass->channel, 1);
    EXPECT_STREQ(bass->name(), "Bass");
    EXPECT_EQ(bass->bankMsbs[1], 2);
    EXPECT_EQ(bass->bankLsbs[1], 3);
    EXPECT_EQ(bass->programs[1], 33);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(bass->used[c], c == 1) << c;

    const TrackRecord* last = info.track(3);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->offset, bass->offset + 8 + bass->length);
    // An otherwise empty track still holds its end event: one byte of delta time and the three
    // bytes FF 2F 00.
    EXPECT_EQ(last->length, 4);
    // No reset was sent, so this is the mode a song has by default.
    EXPECT_EQ(info.mode(), kModeGm);
    EXPECT_TRUE(info.readOk());
}

TEST(TrackInfoRecords, ChannelsOfAMultichannelTrackAreUsedByAnyController) {
    Song read(SmfBuilder(0, 96)
                  .noteOn(0, 60, 90)
                  .control(4, 64, 127)  // hold
                  .control(7, 1, 5)     // modulation
                  .noteOff(11, 60)
                  .pitchBend(13, 8192)  // not a reason to list a channel
                  .bytes());
    const TrackRecord* record = read.info->track(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->channel, kMultiChannel);
    // Channels 0, 4, 7 and 11 come from a note on, two controllers whose values aren't kept, and a
    // note off. The pitch bend on 13 must leave that channel unused.
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(record->used[c], c == 0 || c == 4 || c == 7 || c == 11) << c;
}

// Damage must not cost the tracks read before it. Each case gives the number of records that
// remain, whether the reading counts as good, and the errors printed. A zero-length track and a
// huge delta time are accepted without an error, while tracks that are announced but absent, or
// cut off, make readOk() false.
TEST(TrackInfoDamage, ListsWhatWasReadAndReportsTheErrorOnStandardOutput) {
    struct Case {
        const char* what;
        Bytes bytes;
        int tracks;  // records listed
        bool readOk;
        const char* errors;  // standard output while reading; null: not checked
    };
    SmfBuilder announced = withTempoTrack();
    announced.track().text(3, "Kept").program(0, 1).noteOn(0, 60, 1);
    // The header now promises 1000 tracks while two follow, so the reader runs into the end of the
    // file when it looks for the third.
    announced.announceTracks(1000);
    SmfBuilder truncated = withTempoTrack();
    truncated.track().text(3, "Cut").program(0, 1).noteOn(0, 60, 1).trackLength(200);
    Bytes cut = truncated.bytes();
    // The track claims 200 bytes, far more than it has, and its last 3 bytes are cut off as well,
    // so the data ends inside the track.
    cut.resize(cut.size() - 3);
    const Case cases[] = {
        {"thousands of tracks announced", announced.bytes(), 2, false,
         "error: unexpected end of file\nerror: missing midi track MTrk\n"},
        {"truncated track", cut, 2, false, nullptr},
        {"zero-length track", SmfBuilder(1, 96).track().trackLength(0).noEndOfTrack().bytes(), 1,
         true, ""},
        {"absurd delta time",
         SmfBuilder(1, 96).track().raw({0x8F, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40}).bytes(), 1, true,
         ""},
        {"not a midi file", Bytes{'R', 'I', 'F', 'F', 0, 0}, 0, false,
         "error: missing midi header MThd\n"},
        {"empty file", Bytes{}, 0, false, "error: missing midi header MThd\n"},
        {"header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        Song read(c.bytes);
        int listed = 0;
        // Adds 1 for each number that really has a record, so a trackCount() with gaps behind it
        // would be noticed.
        for (int i = 1; i <= read.info->trackCount(); ++i) listed += read.info->track(i) != nullptr;
        EXPECT_EQ(listed, c.tracks) << c.what;
        EXPECT_EQ(read.info->readOk(), c.readOk) << c.what;
        // An empty string is a check too: it demands that nothing was printed. Just a null pointer
        // skips the comparison.
        if (c.errors) {
            EXPECT_EQ(read.readOut, c.errors) << c.what;
        }
        // Both forms are printed for each case, damaged or not, so a crash while printing a
        // half-read song would show up here.
        const Listing shortForm = list(*read.info, false);
        const Listing verboseForm = list(*read.info, true);
        if (c.tracks == 0) {
            EXPECT_EQ(shortForm.text, "") << c.what;
            EXPECT_EQ(verboseForm.console, "") << c.what;
        }
    }
    EXPECT_EQ(shortListing(announced.bytes()),
              "Track 1 [NOCHANNEL]: tempo track \n"
              "Track 2 [1]: \"Kept\" (BritePno)\n");
    EXPECT_EQ(shortListing(cut),
              "Track 1 [NOCHANNEL]: tempo track \n"
              "Track 2 [1]: \"Cut\" (BritePno)\n");
}

// Uses the constructor that takes a path. A failed open leaves an object that can still be asked
// and printed: no tracks, the default tempo of 500000, and no output, not even the format line.
TEST(TrackInfoDamage, AFileThatCannotBeOpenedListsNothing) {
    TempDir dir;
    const std::string missing = dir.file("missing.mid");
    TrackInfo info(missing.c_str());
    EXPECT_FALSE(info.isOpen());
    EXPECT_EQ(info.trackCount(), 0);
    EXPECT_EQ(info.track(1), nullptr);
    EXPECT_EQ(info.songTempo(), 500000u);
    const Listing listing = list(info, true);
    EXPECT_EQ(listing.text, "");
    EXPECT_EQ(listing.console, "");
}

// Seven calls with a track or channel that doesn't fit must print a single placeholder between
// them. It can come just from the calls in the short form, as the verbose ones print nothing here.
TEST(TrackInfoDamage, PrintOperationsIgnoreTracksAndChannelsOutOfRange) {
    Song read(SmfBuilder(0, 96).program(0, 1).noteOn(0, 60, 1).bytes());
    const Listing listing = capturePrint([&](FILE* file) {
        read.info->printTrack(0, file, false);
        read.info->printTrack(2, file, true);
        read.info->printChannel(5, 0, file, true);
        read.info->printChannel(1, 3, file, true);   // not used in the track
        read.info->printChannel(1, -1, file, true);  // no channel: nothing verbose
        read.info->printChannel(1, -1, file, false);
        read.info->printChannel(1, 16, file, false);
    });
    EXPECT_EQ(listing.text, "(\?\?\?)");
}

}  // namespace
