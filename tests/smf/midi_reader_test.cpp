/*
 * Feeds hand-built MIDI files to MidiReader and compares what its callbacks deliver with expected
 * text lines. SmfBuilder assembles the bytes, EventRecorder or a small probe subclass of
 * MidiReader turns callbacks into lines or clock readings, and record() runs one whole read and
 * returns lines, messages and result together. Event lines begin with the track number and the
 * tick time within the track, so order, routing and timing are checked in one comparison. Other
 * tests drive a reader directly to seek to a track, change how the file is buffered, or read a
 * track in parts after readHeader().
 */
#include "smf/midi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// Delivered events and diagnostics are kept apart, so a test can demand an exact list of messages
// while looking for a single event line. Messages carry their severity as a prefix, and a warning
// alone leaves ok true.
struct Recorded {
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    bool ok = false;
};

// The results are copied after readFile() because the callbacks fill the recorder during that call
// and the recorder is destroyed on return. A failed read still yields whatever was delivered
// before the failure, which the test of missing tracks relies on.
Recorded record(const Bytes& bytes, int32_t options = 0) {
    EventRecorder recorder(bytes, options);
    Recorded r;
    r.ok = recorder.readFile();
    r.lines = recorder.lines;
    r.messages = recorder.messages;
    return r;
}

// Matches whole lines, not parts of them, so a search for "1 0 noteOn 0 60 1" is not satisfied by
// a note of velocity 100.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(MidiReader, DeliversChannelEventsWithTrackTimes) {
    const Bytes song = SmfBuilder(0, 96)
                           .program(2, 5)
                           .noteOn(2, 60, 100)
                           .delta(96)
                           .noteOn(2, 60, 0)
                           .delta(10)
                           .noteOff(2, 62, 64)
                           .pitchBend(2, 8192)
                           .aftertouch(2, 33)
                           .polyAftertouch(2, 60, 44)
                           .bytes();
    const Recorded r = record(song);
    ASSERT_TRUE(r.ok);
    // The trackStart line gives number, length and guessed channel. The 30 bytes are 3 for the
    // program, 3 x 4 for the notes, 4 for the pitch bend, 3 and 4 for the two aftertouches and 4
    // for the end of track. A note on with velocity 0 arrives as noteOff, and events without a
    // delta share the time 96 + 10 = 106.
    const std::vector<std::string> expected = {"header 0 1 96",
                                               "trackStart 1 30 2",
                                               "1 0 program 2 5",
                                               "1 0 noteOn 2 60 100",
                                               "1 96 noteOff 2 60 0",
                                               "1 106 noteOff 2 62 64",
                                               "1 106 pitchBend 2 8192",
                                               "1 106 aftertouch 2 33",
                                               "1 106 polyAftertouch 2 60 44",
                                               "1 106 endOfTrack",
                                               "trackEnd 1",
                                               "endOfFile"};
    EXPECT_EQ(r.lines, expected);
}

TEST(MidiReader, SkipsBytesBeforeTheHeader) {
    // These 20 bytes move every chunk 20 bytes back compared with the bare song. Equal lines show
    // that the header is searched for and that no delivered value depends on the shift.
    Bytes riff = {'R', 'I', 'F', 'F', 0,   0,   0, 0, 'R', 'M',
                  'I', 'D', 'd', 'a', 't', 'a', 0, 0, 0,   0};
    const Recorded wrapped = record(SmfBuilder().prefix(riff).noteOn(0, 60, 1).bytes());
    const Recorded bare = record(SmfBuilder().noteOn(0, 60, 1).bytes());
    ASSERT_TRUE(wrapped.ok);
    EXPECT_EQ(wrapped.lines, bare.lines);
}

TEST(MidiReader, ReportsHeaderFailures) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // The length field says 5, one less than the six bytes that format, track count and division
    // need at two bytes each.
    Bytes shortHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0};
    Bytes version3 = SmfBuilder(3).bytes();
    const Case cases[] = {
        {"no header", Bytes(2000, 'x'), "error: missing midi header MThd"},
        {"empty file", {}, "error: missing midi header MThd"},
        {"header length 5", shortHeader, "error: illegal midi header"},
        {"format 3", version3, "error: invalid midi version"},
    };
    for (const Case& c : cases) {
        const Recorded r = record(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        // Stops the test before front() is called on an empty vector, which would be undefined.
        ASSERT_FALSE(r.messages.empty()) << c.name;
        EXPECT_EQ(r.messages.front(), c.message) << c.name;
    }
}

TEST(MidiReader, AcceptsALongerHeaderAndSkipsItsExtraBytes) {
    // The two extra bytes count in the header's length field. A reader that assumed a length of 6
    // would look for the first MTrk at 0xAA and fail.
    const Recorded r = record(SmfBuilder().headerExtra({0xAA, 0xBB}).noteOn(0, 60, 1).bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(contains(r.lines, "1 0 noteOn 0 60 1"));
}

TEST(MidiReader, WarnsOfFormat0WithSeveralTracksAndReadsThemAll) {
    const Recorded r = record(SmfBuilder(0).noteOn(0, 60, 1).track().noteOn(1, 61, 1).bytes());
    ASSERT_TRUE(r.ok);
    // Comparing the full list also proves that nothing else was reported.
    EXPECT_EQ(r.messages, std::vector<std::string>{"warning: wrong midi type"});
    EXPECT_TRUE(contains(r.lines, "2 0 noteOn 1 61 1"));
}

TEST(MidiReader, StopsWhenTheHeaderAnnouncesMoreTracksThanThereAre) {
    const Recorded r =
        record(SmfBuilder().announceTracks(3).noteOn(0, 60, 1).track().noteOn(1, 61, 1).bytes());
    // Both real tracks are delivered completely before the search for the third runs into the end
    // of the file. The read then fails without endOfFile, so a listener cannot rely on that
    // callback as its only place to finish up.
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(contains(r.lines, "trackEnd 2"));
    EXPECT_FALSE(contains(r.lines, "endOfFile"));
    const std::vector<std::string> expected = {"error: unexpected end of file",
                                               "error: missing midi track MTrk"};
    EXPECT_EQ(r.messages, expected);
}

TEST(MidiReader, NeverReadsChunksBeyondTheAnnouncedTracks) {
    const Recorded r =
        record(SmfBuilder().announceTracks(1).noteOn(0, 60, 1).track().noteOn(1, 61, 1).bytes());
    ASSERT_TRUE(r.ok);
    // This is the line the second track would give: one note of 4 bytes and an end of track of 4
    // make length 8, on channel 1. It must be absent although the chunk is intact, since the
    // header's count decides where reading ends.
    EXPECT_FALSE(contains(r.lines, "trackStart 2 8 1"));
}

TEST(MidiReader, KeepsRunningStatusAcrossMetaAndSysex) {
    const Recorded r = record(SmfBuilder()
                                  .noteOn(0, 60, 100)
                                  .text(1, "x")
                                  .raw({0x00, 62, 90})  // running status after the meta event
                                  .sysex({0x01, 0xF7})
                                  .raw({0x00, 64, 80})
                                  .bytes());
    // The message is only evaluated when the assertion fails, so front() is not reached on the
    // empty list of a successful read.
    ASSERT_TRUE(r.ok) << r.messages.front();
    EXPECT_TRUE(contains(r.lines, "1 0 noteOn 0 62 90"));
    EXPECT_TRUE(contains(r.lines, "1 0 noteOn 0 64 80"));
}

TEST(MidiReader, FailsOnADataByteWithoutRunningStatus) {
    // After the delta 0x00, the byte 0x40 has its top bit clear and so is data, but no status has
    // come before it in the track. The message shows the byte in hexadecimal.
    const Recorded r = record(SmfBuilder().raw({0x00, 0x40, 0x40}).bytes());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"error: illegal midi command 40"});
}

// Each status is placed directly after a zero delta as the first event, so the expected text
// differs only in the two hexadecimal digits.
TEST(MidiReader, FailsOnUndefinedSystemStatuses) {
    for (int status : {0xF1, 0xF4, 0xF5, 0xF9, 0xFD}) {
        const Recorded r = record(SmfBuilder().raw({0x00, uint8_t(status)}).bytes());
        EXPECT_FALSE(r.ok);
        char text[64];
        std::snprintf(text, sizeof text, "error: unexpected command byte %02X", status);
        EXPECT_EQ(r.messages, std::vector<std::string>{text});
    }
}

TEST(MidiReader, RecognisesKnownSysexWithAndWithoutLength) {
    const Bytes gs = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    Bytes gsDevice13 = gs;
    // Only the second byte of the body changes, from 0x10 to 0x13. The message must still be
    // recognised, so the comparison may not insist on 0x10 there.
    gsDevice13[1] = 0x13;
    struct Case {
        const char* name;
        SmfBuilder song;
        const char* expected;
    };
    Case cases[] = {
        {"gs without length", SmfBuilder().sysexWithoutLength(gs), "1 0 gsReset"},
        {"gs device 13", SmfBuilder().sysexWithoutLength(gsDevice13), "1 0 gsReset"},
        {"gs with length", SmfBuilder().sysex(gs), "1 0 gsReset"},
        {"gm", SmfBuilder().sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7}), "1 0 gmReset"},
        {"gs exit",
         SmfBuilder().sysex({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7}),
         "1 0 gsExit"},
        {"xg", SmfBuilder().sysex({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}), "1 0 xgReset"},
        {"gm with a longer body", SmfBuilder().sysex({0x7E, 0x7F, 0x09, 0x01, 0x00, 0xF7}),
         "1 0 sysex 7E 7F 09 01 00 F7"},
    };
    // The last case has one byte more than the gm reset in front of its 0xF7 and must come through
    // as plain sysex. Matching only the leading bytes would wrongly turn it into a reset.
    for (Case& c : cases) {
        const Recorded r = record(c.song.bytes());
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_TRUE(contains(r.lines, c.expected)) << c.name;
    }
    // The same body that gives gsReset above is delivered as bytes here, because this option turns
    // the recognition off.
    const Recorded plain = record(SmfBuilder().sysex(gs).bytes(), OPT_PLAIN_SYSEX);
    EXPECT_TRUE(contains(plain.lines, "1 0 sysex 41 10 42 12 40 00 7F 00 41 F7"));
}

// The event has status 0xF7, length 3 and the body 01 02 03. The length is satisfied, but no 0xF7
// closes the body. Leaving out the end of track keeps further bytes from following it.
TEST(MidiReader, FailsOnSysexWithoutEnd) {
    const Recorded r =
        record(SmfBuilder().raw({0x00, 0xF7, 0x03, 0x01, 0x02, 0x03}).noEndOfTrack().bytes());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"error: end of sysex not found"});
}

// The pause of 1 << 24 = 16777216 ticks gives up the rest of this track only. The result stays
// true and the next track is read from its own start, with its time beginning at 0 again.
TEST(MidiReader, SkipsTheRestOfATrackAfterAnUnrealisticPause) {
    const Recorded r = record(SmfBuilder()
                                  .noteOn(0, 60, 1)
                                  .delta(1u << 24)
                                  .noteOn(0, 61, 1)
                                  .track()
                                  .noteOn(1, 62, 1)
                                  .bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"warning: Unrealistic large pause found"});
    EXPECT_FALSE(contains(r.lines, "1 16777216 noteOn 0 61 1"));
    EXPECT_TRUE(contains(r.lines, "2 0 noteOn 1 62 1"));
}

TEST(MidiReader, TakesTheTempoFromThreeBytesWhateverTheLength) {
    // A tempo of length 2 whose third byte is the next delta time.
    const Recorded r =
        record(SmfBuilder().raw({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0x90, 60, 1}).bytes());
    ASSERT_TRUE(r.ok);
    // The bytes 07 A1 00 give 7 x 65536 + 161 x 256 + 0 = 499968. The last 00 is then read a
    // second time as the delta of the note, so the position must advance by the stated length of
    // 2, not by the three bytes used for the value.
    EXPECT_TRUE(contains(r.lines, "1 0 tempo 499968"));
    EXPECT_TRUE(contains(r.lines, "1 0 noteOn 0 60 1"));
}

TEST(MidiReader, WarnsOfGarbageBehindTheEndOfTrackAndParsesIt) {
    // The garbage counts from behind the end of track's length field, so data
    // the end of track claims is garbage too.
    const Bytes programChange = {0x00, 0xC0, 0x05};
    const struct {
        const char* what;
        Bytes endOfTrack;
        Bytes behind;
        std::vector<std::string> messages;
    } cases[] = {
        {"nothing behind", {0xFF, 0x2F, 0x00}, {}, {}},
        {"three bytes behind",
         {0xFF, 0x2F, 0x00},
         programChange,
         {"warning: 3 bytes garbage at end of track 1"}},
        {"a byte of data",
         {0xFF, 0x2F, 0x01, 0x00},
         {},
         {"warning: 1 bytes garbage at end of track 1"}},
        {"a byte of data and three bytes behind",
         {0xFF, 0x2F, 0x01, 0x00},
         programChange,
         {"warning: 4 bytes garbage at end of track 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmfBuilder song;
        // The single 0x00 is the delta in front of the end of track that the case supplies. The
        // builder's own end of track is switched off, since it would add to the bytes counted as
        // garbage.
        song.noteOn(0, 60, 1).raw({0x00}).raw(c.endOfTrack).raw(c.behind).noEndOfTrack();
        const Recorded r = record(song.bytes());
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.messages, c.messages);
        // The program change must appear exactly in the cases that put one behind. In the last
        // case, the claimed data byte is stepped over first, so that 00 C0 05 is still read as
        // delta, status and program.
        EXPECT_EQ(contains(r.lines, "1 0 program 0 5"), !c.behind.empty());
    }
}

TEST(MidiReader, PassesMalformedMetaEventsToMetaEvent) {
    const Recorded r = record(SmfBuilder()
                                  .keySignature(8, 0)
                                  .keySignature(-3, 1)
                                  .meta(0x20, {1, 2})
                                  .meta(0x00, {0, 7})
                                  .timeSignature(6, 3)
                                  .meta(0x54, {0x61, 2, 3, 4, 5})
                                  .text(9, "nine")
                                  .bytes());
    ASSERT_TRUE(r.ok);
    // Out of range or wrongly sized events keep their bytes: 8 sharps become meta 89 (0x59), and
    // two bytes for type 0x20 become meta 32. Valid ones are decoded: the denominator exponent 3
    // gives 2^3 = 8, and the first SMPTE byte 0x61 splits into 3 in bits 5 and 6 and the hour 1 in
    // the low five bits.
    const std::vector<std::string> expected = {
        "1 0 meta 89 08 00",    "1 0 keySignature -3 1",      "1 0 meta 32 01 02",
        "1 0 sequenceNumber 7", "1 0 timeSignature 6 8 24 8", "1 0 smpteOffset 3 1 2 3 4 5",
        "1 0 text 9 - 'nine'"};
    for (const std::string& line : expected) EXPECT_TRUE(contains(r.lines, line)) << line;
}

// The group is controllers 101, 100 and 6 on one channel, where the value of 6 is the range. With
// running status the second and third events lack their status byte, and the same values must
// arrive as separate controls.
TEST(MidiReader, RecognisesThePitchBendRangeGroupOnlyWithExplicitStatuses) {
    const Recorded group =
        record(SmfBuilder().control(3, 101, 0).control(3, 100, 0).control(3, 6, 12).bytes());
    EXPECT_TRUE(contains(group.lines, "1 0 pitchBendRange 3 12"));
    const Recorded running = record(SmfBuilder()
                                        .runningStatus(true)
                                        .control(3, 101, 0)
                                        .control(3, 100, 0)
                                        .control(3, 6, 12)
                                        .bytes());
    EXPECT_FALSE(contains(running.lines, "1 0 pitchBendRange 3 12"));
    EXPECT_TRUE(contains(running.lines, "1 0 control 3 101 0"));
    EXPECT_TRUE(contains(running.lines, "1 0 control 3 6 12"));
}

TEST(MidiReader, WarnsOfInvalidDataBytesAndStillDelivers) {
    const Recorded r = record(SmfBuilder()
                                  .channelEvent(0x90, {0x80, 0x81})
                                  .channelEvent(0xB0, {7, 0x90})
                                  .channelEvent(0xC0, {0x85})
                                  .bytes());
    // One warning is expected per value above 127, in reading order: two for the note, one for the
    // control and one for the program. Values are passed on unmasked, 0x80 as 128 and 0x81 as 129,
    // so a callback must not index a 128-entry table with them unchecked.
    const std::vector<std::string> expected = {
        "warning: invalid note value used", "warning: invalid note velocity used",
        "warning: invalid control value used", "warning: invalid program used"};
    EXPECT_EQ(r.messages, expected);
    EXPECT_TRUE(contains(r.lines, "1 0 noteOn 0 128 129"));
}

TEST(MidiReader, RawOptionsDeliverGroupsAsRawEvents) {
    const Bytes song = SmfBuilder()
                           .noteOn(0, 60, 1)
                           .control(0, 7, 100)
                           .program(0, 3)
                           .pitchBend(0, 0)
                           .tempo(400000)
                           .bytes();
    const Recorded r = record(song, OPT_RAW_NOTES | OPT_RAW_CONTROLS | OPT_RAW_PROGRAMS |
                                        OPT_RAW_PITCHBEND | OPT_RAW_SYSTEM);
    ASSERT_TRUE(r.ok);
    // In raw lines the status is decimal and the data hexadecimal, so 144 is 0x90. The tempo
    // 400000 is 0x061A80, which follows the type 51 and length 03. The end of track is raw too,
    // while trackEnd and endOfFile still come as their own callbacks. The track length is 4 + 4 +
    // 3 + 4 + 7 + 4 = 26.
    const std::vector<std::string> expected = {
        "header 1 1 480", "trackStart 1 26 0", "1 0 raw 144 3C 01",          "1 0 raw 176 07 64",
        "1 0 raw 192 03", "1 0 raw 224 00 00", "1 0 raw 255 51 03 06 1A 80", "1 0 raw 255 2F 00",
        "trackEnd 1",     "endOfFile"};
    EXPECT_EQ(r.lines, expected);
}

TEST(MidiReader, GenericOptionsRouteControlsAndMeta) {
    const Bytes song = SmfBuilder().control(0, 7, 100).tempo(400000).text(3, "Bass").bytes();
    const Recorded r = record(song, OPT_GENERIC_CONTROLS | OPT_GENERIC_META);
    EXPECT_TRUE(contains(r.lines, "1 0 control 0 7 100"));
    EXPECT_TRUE(contains(r.lines, "1 0 meta 81 06 1A 80"));
    EXPECT_TRUE(contains(r.lines, "1 0 meta 3 42 61 73 73"));
    // The end of track keeps its own callback under the generic meta option, unlike the tempo and
    // text above, which arrive as types 81 and 3 with bare bytes.
    EXPECT_TRUE(contains(r.lines, "1 0 endOfTrack"));
}

TEST(MidiReader, SkipEventsDeliversOnlyTrackBoundaries) {
    const Recorded r = record(SmfBuilder().noteOn(0, 60, 1).track().bytes(), OPT_SKIP_EVENTS);
    // The channel is -1 for the first track even though it holds a note on channel 0, so under
    // this option the value says nothing about the content. The second track has only its end,
    // hence length 4.
    const std::vector<std::string> expected = {"header 1 2 480", "trackStart 1 8 -1",
                                               "trackEnd 1",     "trackStart 2 4 -1",
                                               "trackEnd 2",     "endOfFile"};
    EXPECT_EQ(r.lines, expected);
}

TEST(MidiReader, GuessesTheChannelOfATrack) {
    struct Case {
        const char* name;
        SmfBuilder song;
        // A value of 0 or more is the one channel used, -1 means that no channel event was found,
        // and -2 that there are several.
        int channel;
    };
    Case cases[] = {
        {"one channel", SmfBuilder().text(3, "x").noteOn(9, 36, 1).noteOff(9, 36), 9},
        {"two channels", SmfBuilder().noteOn(0, 60, 1).noteOn(1, 60, 1), -2},
        {"no channel", SmfBuilder().tempo(500000), -1},
        {"after sysex without length",
         SmfBuilder().sysexWithoutLength({0x41, 0x10, 0xF7}).noteOn(4, 60, 1), 4},
    };
    for (Case& c : cases) {
        const Recorded r = record(c.song.bytes());
        ASSERT_GE(r.lines.size(), 2u);
        const std::string start = r.lines[1];
        EXPECT_EQ(start.substr(start.rfind(' ') + 1), std::to_string(c.channel)) << c.name;
    }
}

class ClockProbe : public MidiReader {
public:
    using MidiReader::MidiReader;
    std::vector<std::string> times;
    // Records track, note and clock as "2:60@250", so a note arriving on the wrong track shows up
    // as well as a wrong time.
    void noteOn(int, int note, int) override {
        times.push_back(std::to_string(currentTrack()) + ":" + std::to_string(note) + "@" +
                        std::to_string(trackTimeMs()));
    }
};

TEST(MidiReader, MillisecondClockFollowsTheTempoAcrossTracks) {
    const Bytes song = SmfBuilder(1, 480)
                           .tempo(250000)
                           .track()
                           .delta(480)
                           .noteOn(0, 60, 1)
                           .delta(240)
                           .noteOn(0, 61, 1)
                           .bytes();
    ClockProbe probe(song);
    ASSERT_TRUE(probe.readFile());
    // The tempo stands in track 1 but governs track 2. At 250000 us per quarter, 480 ticks are one
    // quarter or 250 ms, and 240 more add 125 ms, giving 375.
    EXPECT_EQ(probe.times, (std::vector<std::string>{"2:60@250", "2:61@375"}));
}

TEST(MidiReader, MillisecondClockKeepsFractionsWithoutDrift) {
    // 500001 us per quarter at division 3: every tick is 166.667 ms.
    SmfBuilder song(0, 3);
    song.tempo(500001);
    for (int i = 0; i < 3000; ++i) song.delta(1).noteOn(0, i % 128, 1);
    const Bytes bytes = song.bytes();
    ClockProbe probe(bytes);
    ASSERT_TRUE(probe.readFile());
    // 3000 ticks = 1000 quarters = 500001 ms exactly.
    EXPECT_EQ(probe.times.back(), "1:55@500001");
}

// Reads the clock at every k-th note, so that the clock is sometimes asked
// at each event and sometimes after long stretches. With lookAhead, each
// delta time is first converted on scratch values, as a listing of times
// does, without asking for the clock.
class SparseClockProbe : public MidiReader {
public:
    SparseClockProbe(const Bytes& song, int every, bool lookAhead)
        : MidiReader(song), every_(every), lookAhead_(lookAhead) {}
    std::vector<std::pair<uint32_t, uint64_t>> readings;  // note number -> ms and remainder
    void deltaTime(uint32_t ticks) override {
        // Local variables receive the result, so the call must leave the reader's own clock
        // unchanged. If it did not, the time would be added twice and the readings would differ
        // from those without look-ahead.
        uint32_t ms = 0, remainder = 0;
        if (lookAhead_) advanceClock(ticks, ms, remainder);
    }
    void noteOn(int, int, int) override {
        // The test of every_ comes first and keeps 0 from reaching the modulo. seen_ counts from
        // 1, so with every_ = 7 the first reading belongs to the seventh note. Milliseconds fill
        // the upper 32 bits and the remainder the lower 32, so one comparison covers both.
        if (every_ && ++seen_ % every_ == 0)
            readings.push_back({seen_, uint64_t(trackTimeMs()) << 32 | msRemainder()});
    }

private:
    int every_;
    bool lookAhead_;
    uint32_t seen_ = 0;
};

TEST(MidiReader, MillisecondClockIsExactWhereverItIsRead) {
    // Tempo changes between notes, deltas of one and more bytes, running
    // status, meta events; the clock must equal the sum of ticks x tempo.
    for (int division : {1, 96, 480, 0x7FFF}) {
        uint32_t seed = uint32_t(division) * 2654435761u;
        // A fixed seed makes the sequence repeat on every run, so a failure can be reproduced.
        // Unsigned arithmetic wraps by definition, and the shift discards the low bits, which vary
        // least in such a generator. Results lie in 0 to n - 1.
        const auto next = [&seed](uint32_t n) {
            return ((seed = seed * 1664525u + 1013904223u) >> 8) % n;
        };
        SmfBuilder song(0, division);
        song.runningStatus(true);
        uint64_t units = 0;  // 1/(division x 1000) ms
        uint32_t tempo = 500000;
        std::vector<uint64_t> expected;
        for (int i = 0; i < 4000; ++i) {
            if (next(9) == 0) {
                // At most 2000000, which fits the three bytes of a tempo event, and at least 1, so
                // that a tick is never worth nothing.
                tempo = 1 + next(2000000);
                song.tempo(tempo);
            }
            const uint32_t ticks = next(4) == 0 ? next(20000) % (division * 4u + 1) : next(3);
            // The tempo event goes in before this delta, so these ticks already count at the new
            // tempo. The product needs 64 bits: 19999 ticks at 2000000 exceed 32 bits.
            units += uint64_t(ticks) * tempo;
            song.delta(ticks).noteOn(i % 3, 40 + i % 50, 1 + i % 100);
            const uint64_t unit = uint64_t(division) * 1000;
            // Ticks x tempo / division is microseconds, so dividing by division x 1000 gives
            // milliseconds. At division 96 and tempo 500000, one tick is 500000 / 96000 = 5 ms
            // with remainder 20000. The remainder is below 32767000 even at the largest division
            // and cannot spill into the upper half.
            expected.push_back((units / unit) << 32 | (units % unit));
        }
        const Bytes bytes = song.bytes();
        for (auto [every, lookAhead] :
             {std::pair{1, false}, {2, false}, {7, false}, {1000, false}, {1, true}, {7, true}}) {
            SparseClockProbe probe(bytes, every, lookAhead);
            ASSERT_TRUE(probe.readFile());
            // Catches missing readings, which the loop below would pass over: 4000 notes read at
            // every seventh give 571.
            ASSERT_EQ(probe.readings.size(), expected.size() / size_t(every)) << division;
            // Notes are numbered from 1 and expected from 0, hence note - 1.
            for (const auto& [note, clock] : probe.readings)
                ASSERT_EQ(clock, expected[note - 1])
                    << "division " << division << " every " << every << " look-ahead " << lookAhead
                    << " note " << note;
        }
    }
}

// Names the callback each controller number reaches.
class ControllerProbe : public MidiReader {
public:
    using MidiReader::MidiReader;
    std::map<int, std::string> reached;  // controller -> callback
    // Holds the delta of the event being read. The named callbacks get two arguments, neither of
    // which is the controller number, so they take the number from here; control() receives it
    // directly.
    int current = 0;
    void control(int, int controller, int) override { reached[controller] = "control"; }
// One override per controller callback, each noting its own name.
#define VELUTTO_PROBE(name)        \
    void name(int, int) override { \
        reached[current] = #name;  \
    }
    VELUTTO_PROBE(hbank);
    VELUTTO_PROBE(wheel);
    VELUTTO_PROBE(breath);
    VELUTTO_PROBE(foot);
    VELUTTO_PROBE(portamentoTime);
    VELUTTO_PROBE(dataEntry);
    VELUTTO_PROBE(volume);
    VELUTTO_PROBE(balance);
    VELUTTO_PROBE(expression);
    VELUTTO_PROBE(lbank);
    VELUTTO_PROBE(hold);
    VELUTTO_PROBE(reverb);
    VELUTTO_PROBE(chorus);
    VELUTTO_PROBE(dataInc);
    VELUTTO_PROBE(dataDec);
    VELUTTO_PROBE(lowRpn);
    VELUTTO_PROBE(highRpn);
#undef VELUTTO_PROBE
    // This works because the reader reports the delta before the event it belongs to. With the
    // reverse order, each name would be filed under the preceding controller.
    void deltaTime(uint32_t ticks) override {
        current = int(ticks);
    }
};

TEST(MidiReader, EachControllerReachesItsOwnCallback) {
    // The delta before each controller names it, so that the probe knows
    // which one a named callback stands for.
    SmfBuilder song(0, 96);
    // Rising order keeps 101, 100 and 6 from following one another, so they cannot merge into the
    // pitch bend range group and each reaches its own callback.
    for (int controller = 0; controller < 128; ++controller)
        song.delta(uint32_t(controller)).control(3, controller, 5).delta(0);
    const Bytes bytes = song.bytes();
    const std::map<int, std::string> named = {
        {0, "hbank"},          {1, "wheel"},     {2, "breath"},   {4, "foot"},
        {5, "portamentoTime"}, {6, "dataEntry"}, {7, "volume"},   {10, "balance"},
        {11, "expression"},    {32, "lbank"},    {64, "hold"},    {91, "reverb"},
        {93, "chorus"},        {96, "dataInc"},  {97, "dataDec"}, {100, "lowRpn"},
        {101, "highRpn"}};
    for (int32_t options : {0, int32_t(OPT_GENERIC_CONTROLS)}) {
        ControllerProbe probe(bytes);
        probe.setOptions(options);
        ASSERT_TRUE(probe.readFile());
        // A controller that reached no callback would be missing from the map, and the loop below
        // would not notice.
        ASSERT_EQ(probe.reached.size(), 128u);
        for (const auto& [controller, callback] : probe.reached) {
            const auto name = named.find(controller);
            // With the generic option, even the controllers in the table must go to control().
            // Without it, only those absent from the table do.
            const std::string expected = options || name == named.end() ? "control" : name->second;
            EXPECT_EQ(callback, expected) << controller << " options " << options;
        }
    }
}

TEST(MidiReader, ConvertsBetweenTicksAndMicroseconds) {
    const Bytes song = SmfBuilder(0, 480).bytes();
    MidiReader reader(song);
    // The conversions depend on the division, 480 here, which the reader learns from the header.
    ASSERT_TRUE(reader.readFile());
    EXPECT_EQ(reader.ticksToMicros(480, 480000), 480000u);
    EXPECT_EQ(reader.ticksToMicros(960, 480000), 960000u);
    // The smaller factor multiplies the larger one divided first: no 32-bit overflow.
    EXPECT_EQ(reader.ticksToMicros(960000, 480000), 960000000u);
    EXPECT_EQ(reader.microsToTicks(500000, 500000), 480u);
    EXPECT_EQ(reader.microsToTicks(250000, 500000), 240u);
    // 1000 x 480 / 500000 is 0.96 tick, and the fraction is cut off rather than rounded up.
    EXPECT_EQ(reader.microsToTicks(1000, 500000), 0u);
}

TEST(MidiReader, SeeksToATrackByNumber) {
    const Bytes bytes = SmfBuilder().noteOn(0, 60, 1).track().noteOn(1, 60, 1).bytes();
    MidiReader reader(bytes);
    EXPECT_EQ(reader.seekTrack(1), 14);
    // The result is the file offset of the chunk's MTrk: 14 bytes of header chunk, then 8 of track
    // header and 8 of track data, an event and an end of track at 4 bytes each.
    EXPECT_EQ(reader.seekTrack(2), 14 + 8 + 8);
    EXPECT_EQ(reader.seekTrack(3), -1);
    EXPECT_EQ(reader.seekTrack(0), -1);
    // Repeated after the two failed seeks, so that readTrack(2) starts from a successful seek to
    // its own track.
    ASSERT_EQ(reader.seekTrack(2), 30);
    EXPECT_TRUE(reader.readTrack(2));
}

TEST(MidiReader, HandsLongBodiesOverAsStreamAndOffset) {
    Bytes body(150000, 0x11);
    body.back() = 0xF7;
    Bytes meta(120000, 'a');
    const Recorded r = record(SmfBuilder().sysex(body).meta(0x7F, meta).noteOn(0, 60, 1).bytes());
    ASSERT_TRUE(r.ok);
    ASSERT_GE(r.lines.size(), 5u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that ignores the rest of the line. The note after both bodies shows that reading resumes
    // behind them even though their bytes were not handed over in memory.
    EXPECT_EQ(r.lines[2].rfind("1 0 sysexInFile [file 150000]", 0), 0u) << r.lines[2];
    EXPECT_EQ(r.lines[3].rfind("1 0 metaInFile 127 [file 120000]", 0), 0u) << r.lines[3];
    EXPECT_EQ(r.lines[4], "1 0 noteOn 0 60 1");
}

TEST(MidiReader, ReadsTheSameThroughTheWholeFileBufferAndTheWindow) {
    TempDir dir;
    SmfBuilder song;
    for (int i = 0; i < 60000; ++i) song.delta(1).noteOn(i % 16, i % 128, 1 + i % 100);
    const std::string path = song.writeTo(dir.file("a.mid"));
    EventRecorder windowed(path);
    EventRecorder whole(path);
    // Opens the same file again in the other buffer mode, which must happen before readFile(). The
    // other recorder keeps the mode its constructor chose.
    whole.open(path.c_str(), nullptr, MidiFileBuffer::kReadWhole);
    ASSERT_TRUE(windowed.readFile());
    ASSERT_TRUE(whole.readFile());
    EXPECT_EQ(whole.bufferSize(), uint32_t(whole.fileSize()));
    EXPECT_EQ(windowed.lines, whole.lines);
}

TEST(MidiReader, MapsTheWholeFileAndReadsAgainWhatItGaveBack) {
    TempDir dir;
    SmfBuilder song;
    for (int i = 0; i < 300000; ++i) song.delta(i % 300).noteOn(i % 16, i % 128, 1 + i % 100);
    const std::string path = song.writeTo(dir.file("a.mid"));
    const Bytes file = readFileBytes(path);
    EventRecorder windowed(path);
    ASSERT_TRUE(windowed.readFile());
    EventRecorder whole(path);
    whole.open(path.c_str(), nullptr, MidiFileBuffer::kReadWhole);
    ASSERT_TRUE(whole.mapped());
    EXPECT_FALSE(windowed.mapped());
    // The memory of most of the file given back, then the file read whole.
    whole.passedOver(100, whole.fileSize() - 100);
    // Asks for the whole file in one piece, including the part just given back. The bytes are
    // compared with an independent read of the file, so stale or zeroed memory would be found.
    const uint8_t* bytes = whole.window(0, uint32_t(file.size()));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), bytes));
    ASSERT_TRUE(whole.readFile());
    EXPECT_EQ(windowed.lines, whole.lines);
    whole.close();
    EXPECT_FALSE(whole.mapped());
}

TEST(MidiReader, ReadsDeltaTimesThatStraddleTheWindowEnd) {
    // Delta times of 1, 2, 3 and 4 bytes in turn, each before a note of 3:
    // 22 bytes a round. The window starts at the track, so a text of 0 to
    // 21 bytes in front puts the window end at every byte of every kind of
    // event once.
    constexpr uint32_t kDeltas[] = {0x40, 0x2000, 0x4000, 0x200000};
    for (int shift = 0; shift < 22; ++shift) {
        TempDir dir;
        SmfBuilder song;
        song.text(1, std::string(size_t(shift), 'x'));
        for (int i = 0; i < 4600 * 4; ++i) song.delta(kDeltas[i % 4]).noteOn(i % 16, i % 128, 1);
        const std::string path = song.writeTo(dir.file("a.mid"));
        EventRecorder windowed(path);
        EventRecorder whole(path);
        whole.open(path.c_str(), nullptr, MidiFileBuffer::kReadWhole);
        ASSERT_TRUE(windowed.readFile()) << shift;
        ASSERT_TRUE(whole.readFile()) << shift;
        // Without this the file might fit in one window, and no event would straddle its end.
        ASSERT_GT(windowed.fileSize(), int32_t(MidiFileBuffer::kWindowSize));
        ASSERT_EQ(windowed.lines.size(), whole.lines.size()) << shift;
        EXPECT_EQ(windowed.lines, whole.lines) << shift;
        EXPECT_EQ(windowed.messages, std::vector<std::string>()) << shift;
    }
}

TEST(MidiReader, TruncatedTrackReportsUnexpectedEndTwiceForADeltaTime) {
    const Bytes bytes = SmfBuilder().noteOn(0, 60, 1).trackLength(100).noEndOfTrack().bytes();
    const Recorded r = record(bytes);
    EXPECT_FALSE(r.ok);
    // The track claims 100 bytes but holds one note of 4, so the read fails at the next delta.
    // That single failure gives the message twice, and the exact comparison pins this down.
    const std::vector<std::string> expected = {"error: unexpected end of file",
                                               "error: unexpected end of file"};
    EXPECT_EQ(r.messages, expected);
}

}  // namespace

// A track read in two parts, the second from the place the first stopped
// at, reads as the whole track: for a cut at every byte of a track with
// running status, bodies and a pause that needs a long delta, and notes
// enough that a percentage spans many of them, read in the reader's
// quickest loop.
TEST(MidiReader, ReadsATrackInPartsFromThePlaceTheFirstStoppedAt) {
    SmfBuilder builder(0, 96);
    builder.runningStatus(true).program(1, 7).noteOn(1, 60, 90).delta(3).noteOn(1, 62, 91);
    for (int i = 0; i < 400; ++i) builder.delta(1).noteOn(1, 30 + i % 50, 1 + i % 100);
    builder.text(1, "words").delta(200).noteOn(1, 64, 92).sysex({0x41, 0x10, 0xF7});
    builder.delta(70000).noteOff(1, 60).control(1, 7, 100).pitchBend(1, 300).noteOff(1, 62);
    const Bytes song = builder.bytes();
    // 14 bytes of header chunk and 8 of track header come before the first event.
    constexpr int32_t kTrackStart = 22;
    const auto end = int32_t(song.size());

    EventRecorder whole(song);
    ASSERT_TRUE(whole.readHeader());
    // Event lines begin with the track number, so both recorders whose lines are compared need it
    // set. The stepping one below is used only for its positions.
    whole.setCurrentTrack(1);
    ASSERT_TRUE(whole.readTrackPart({kTrackStart, -1, 0}, end, end));
    // Where the events begin: read one at a time.
    std::vector<int32_t> eventStarts;
    EventRecorder stepped(song);
    ASSERT_TRUE(stepped.readHeader());
    for (MidiReader::TrackPlace place{kTrackStart, -1, 0}; place.position < end;
         place = stepped.place()) {
        eventStarts.push_back(place.position);
        // An event that begins before the limit is read to its end, so a limit one byte past the
        // start reads exactly one event.
        ASSERT_TRUE(stepped.readTrackPart(place, place.position + 1, end));
    }
    EXPECT_EQ(eventStarts.size(), 411u);  // with the end of the track
    // Gives lower_bound something to find for cuts inside the last event, where it would otherwise
    // return the end iterator, which must not be dereferenced.
    eventStarts.push_back(end);

    for (int32_t cut = kTrackStart; cut < end; ++cut) {
        SCOPED_TRACE(cut);
        EventRecorder parts(song);
        ASSERT_TRUE(parts.readHeader());
        parts.setCurrentTrack(1);
        ASSERT_TRUE(parts.readTrackPart({kTrackStart, -1, 0}, cut, end));
        const MidiReader::TrackPlace place = parts.place();
        // A cut inside an event stops at the start of the next one, and a cut on a start stops
        // right there. With a cut at kTrackStart, the first part reads nothing.
        EXPECT_EQ(place.position, *std::lower_bound(eventStarts.begin(), eventStarts.end(), cut));
        // The place must carry everything the rest depends on: the time so far, and the running
        // status when the next event omits its status byte. Losing either would change the lines.
        ASSERT_TRUE(parts.readTrackPart(place, end, end));
        EXPECT_EQ(parts.lines, whole.lines);
        EXPECT_EQ(parts.place().time, whole.place().time);
    }
}
