// sqdump followed by sqbuild gives back every event at its tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/event_recorder.h"
#include "tests/support/random_song.h"
#include "tests/text_form/text_form_support.h"

namespace {

// What one trip through both tools left behind. roundTrip fills it in, and expectSameEvents or the
// test itself judges it. When sqbuild writes no file, after stays empty, so the failure shows in
// the events as well as in the status.
struct RoundTrip {
    ToolResult dump, build;
    std::vector<std::string> before, after;
    std::string text;
};

// dumpOptions go to sqdump alone, while readerOptions choose how songEvents reads the MIDI files.
// Both files are read with the same options, since lists made under different ones could not be
// compared.
RoundTrip roundTrip(const Bytes& song, const std::vector<std::string>& dumpOptions = {},
                    int32_t readerOptions = 0) {
    TempDir dir;
    const std::string original = dir.file("original.mid");
    const std::string text = dir.file("song.txt");
    const std::string rebuilt = dir.file("rebuilt.mid");
    writeFile(original, song);
    RoundTrip r;
    std::vector<std::string> argv{"sqdump"};
    argv.insert(argv.end(), dumpOptions.begin(), dumpOptions.end());
    argv.push_back(original);
    argv.push_back(text);
    r.dump = runTool(argv);
    r.build = runTool({"sqbuild", text, rebuilt});
    const Bytes textBytes = readFileBytes(text);
    r.text.assign(textBytes.begin(), textBytes.end());
    r.before = songEvents(original, readerOptions);
    if (fileExists(rebuilt)) r.after = songEvents(rebuilt, readerOptions);
    return r;
}

// The lists are compared whole, so a lost, added or reordered event fails. EXPECT rather than
// ASSERT lets the four checks report together, and a "Line " among sqbuild's messages counts as a
// failure even when its status is 0.
void expectSameEvents(const RoundTrip& r) {
    EXPECT_EQ(r.dump.status, 0) << r.dump.err;
    EXPECT_EQ(r.build.status, 0) << r.build.err;
    EXPECT_EQ(r.build.err.find("Line "), std::string::npos) << r.build.err << "\n" << r.text;
    EXPECT_EQ(r.after, r.before) << r.text;
}

TEST(RoundTrip, KeepsChannelMessagesOnOneChannel) {
    // The values sit at the ends and in the middle of their ranges: pan (controller 10) at 0, 64
    // and 127, bends at 0, 8192 and 16383, keys 0 and 127. The pedal (controller 64) also takes
    // 12, which a text that knew it as just on or off would lose.
    SmfBuilder song(1, 480);
    song.track()
        .text(3, "Piano")
        .program(0, 0)
        .control(0, 7, 100)
        .control(0, 10, 0)
        .control(0, 10, 127)
        .control(0, 10, 64)
        .control(0, 64, 127)
        .control(0, 64, 0)
        .control(0, 64, 12)
        .control(0, 0, 1)
        .control(0, 32, 2)
        .control(0, 1, 3)
        .control(0, 2, 4)
        .control(0, 4, 5)
        .control(0, 5, 6)
        .control(0, 6, 7)
        .control(0, 11, 8)
        .control(0, 91, 9)
        .control(0, 93, 10)
        .control(0, 96, 11)
        .control(0, 97, 12)
        .control(0, 100, 13)
        .control(0, 101, 14)
        .control(0, 74, 15)
        .control(0, 123, 0)
        .control(0, 122, 127)
        .noteOn(0, 60, 100)
        .delta(480)
        .noteOff(0, 60, 0)
        .delta(7)
        .noteOn(0, 0, 1)
        .delta(720)
        .noteOff(0, 0, 64)
        .noteOn(0, 127, 127)
        .delta(120)
        .noteOff(0, 127)
        .polyAftertouch(0, 61, 30)
        .aftertouch(0, 40)
        .pitchBend(0, 8192)
        .pitchBend(0, 16383)
        .pitchBend(0, 0);
    expectSameEvents(roundTrip(song.bytes()));
}

TEST(RoundTrip, KeepsEveryChannelOfAMultichannelTrack) {
    SmfBuilder song(0, 96);
    song.track();
    // The pauses grow with the channel, so the notes start at ticks 0, 1, 3, 6 and so on up to
    // 120. The ends then share tick 216 in falling channel order, which a dump that sorted by
    // channel would not give back.
    for (int channel = 0; channel < 16; ++channel)
        song.program(channel, channel * 8).delta(channel).noteOn(channel, 40 + channel, 90);
    song.delta(96);
    for (int channel = 15; channel >= 0; --channel) song.noteOff(channel, 40 + channel, 0);
    // Channel 9 is the drum channel of General MIDI, where a program may be written with a drum
    // name such as Dr2. The number must still survive that spelling.
    song.program(9, 16).program(9, 5).program(9, 127);
    const RoundTrip r = roundTrip(song.bytes());
    expectSameEvents(r);
    EXPECT_NE(r.text.find("program Dr2"), std::string::npos) << r.text;
}

TEST(RoundTrip, KeepsMetaEventsAndTexts) {
    // The texts hold what a quoted string must escape: quotes, backslashes, a tab, bytes above
    // 0x7F and a zero byte. The length 9 is given for "with\0zero" because a plain literal would
    // end at its zero. The tempos include 0, the three-byte maximum 16777215, and 461538 and
    // 333333, which are no whole number of beats per minute and would show any rounding.
    SmfBuilder song(1, 192);
    song.track()
        .meta(0x00, {0x01, 0x02})
        .text(1, "plain text")
        .text(2, "(c) \"quoted\" back\\slash")
        .text(3, "tab\there\x84\x94\xE1")
        .text(4, "instrument")
        .text(5, "lyric/line\\para")
        .text(6, "marker")
        .text(7, "cue")
        .text(8, "type eight")
        .text(15, "")
        .text(1, std::string("with\0zero", 9))
        .meta(0x20, {0x03})
        .meta(0x20, {0x1F})
        .meta(0x21, {0x02})
        .meta(0x21, {0x40})
        .meta(0x54, {0x61, 0x02, 0x03, 0x04, 0x05})
        .timeSignature(6, 3, 36, 8)
        .timeSignature(3, 31, 24, 8)
        .keySignature(0, 0)
        .keySignature(-3, 1)
        .keySignature(7, 0)
        .keySignature(-7, 1)
        .meta(0x59, {0x09, 0x00})
        .meta(0x7F, {0x00, 0x20, 0xFF})
        .meta(0x0F, {})
        .meta(0x90, {0x01, 0x02})
        .tempo(500000)
        .delta(100)
        .tempo(461538)
        .tempo(16777215)
        .tempo(1)
        .tempo(0)
        .tempo(333333);
    expectSameEvents(roundTrip(song.bytes()));
}

TEST(RoundTrip, KeepsSystemExclusiveAndSystemMessages) {
    Bytes big;
    // The mask keeps the data bytes below 0x80, so the 0xF7 added behind them is the one byte that
    // ends this message of 3001 bytes.
    for (int i = 0; i < 3000; ++i) big.push_back(uint8_t(i & 0x7F));
    big.push_back(0xF7);
    SmfBuilder song(1, 480);
    // The two messages starting with 0x41 carry matching checksums. In the first, 0x40 + 0x00 +
    // 0x7F + 0x00 is 0xBF, whose low seven bits, 0x3F, make 0x80 with the 0x41 before the 0xF7; in
    // the second, 0x3E and 0x42 do. The raw calls bring their own delta times, such as the 0x05
    // before 0xF3.
    song.track()
        .sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .sysex({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})
        .sysex({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7})
        .sysex({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})
        .sysex({0x43, 0x12, 0x00, 0xF7})
        .delta(10)
        .sysex(big)
        .raw({0x00, 0xF2, 0x10, 0x20})
        .raw({0x05, 0xF3, 0x07})
        .raw({0x00, 0xF6, 0x00, 0xF8, 0x00, 0xFA, 0x00, 0xFB, 0x00, 0xFC, 0x00, 0xFE})
        .delta(480)
        .raw({0x00, 0xF2, 0x7F, 0x7F});
    expectSameEvents(roundTrip(song.bytes()));
}

TEST(RoundTrip, KeepsPitchBendRangeGroups) {
    SmfBuilder song(1, 480);
    // Controllers 101 and 100 at 0 select the pitch bend range, and controller 6 sets it to 12.
    // The second group differs in controller 101 alone, which is 1 and so selects another
    // parameter; taking it for a bend range would change the song.
    song.track()
        .control(2, 101, 0)
        .control(2, 100, 0)
        .control(2, 6, 12)
        .delta(5)
        .control(2, 101, 1)
        .control(2, 100, 0)
        .control(2, 6, 12);
    expectSameEvents(roundTrip(song.bytes()));
}

// Under running status the reader does not see the group; the compiled file
// writes each status and the group is recognised: the same controllers.
TEST(RoundTrip, KeepsTheControllersOfAGroupWrittenWithRunningStatus) {
    SmfBuilder song(1, 480);
    song.track().runningStatus(true).control(2, 101, 0).control(2, 100, 0).control(2, 6, 2);
    // With OPT_GENERIC_CONTROLS both files are read as plain controllers, so the comparison does
    // not depend on which of them shows a group.
    expectSameEvents(roundTrip(song.bytes(), {}, OPT_GENERIC_CONTROLS));
}

TEST(RoundTrip, KeepsOddDataBytesAndLongPauses) {
    SmfBuilder song(1, 480);
    // 0x90, 0xC8 and 0x85 stand where data bytes belong although their top bit is set. The pause
    // 0xFFFFFF is one tick short of 1 << 24, the length that the parallel dump test counts as
    // refused.
    song.track()
        .channelEvent(0x90, {0x3C, 0x90})
        .channelEvent(0x80, {0xC8, 0x10})
        .channelEvent(0xC3, {0x85})
        .delta(0xFFFFFF)
        .noteOn(3, 1, 1)
        .delta(1)
        .noteOff(3, 1);
    song.track();  // an empty track
    expectSameEvents(roundTrip(song.bytes()));
}

TEST(RoundTrip, KeepsTracksWithoutEndOfTrackAndOddHeaders) {
    SmfBuilder song(2, 7);
    song.prefix({'R', 'I', 'F', 'F', 0, 0, 0, 0}).headerExtra({1, 2, 3});
    song.track().noteOn(4, 50, 50).delta(3).noteOff(4, 50).noEndOfTrack();
    song.track().delta(11).noteOn(4, 51, 50);
    RoundTrip r = roundTrip(song.bytes());
    // The compiler completes the track that lacked its end.
    const auto end = std::find(r.after.begin(), r.after.end(), "1 3 endOfTrack");
    // The entry must be found before it is erased, as erasing end() is undefined. Taking it out
    // leaves the lists equal if the added end of track is the sole difference.
    ASSERT_NE(end, r.after.end());
    r.after.erase(end);
    expectSameEvents(r);
    EXPECT_NE(r.text.find("garbage at beginning"), std::string::npos);
    EXPECT_NE(r.text.find("end of track meta event missing"), std::string::npos);
}

TEST(RoundTrip, KeepsASongWithoutTracks) {
    const RoundTrip r = roundTrip(SmfBuilder(0, 96).bytes());
    expectSameEvents(r);
    EXPECT_EQ(r.after.front(), "header 0 0 96");
}

TEST(RoundTrip, KeepsASingleChannelTrackLongerThanTheReadWindow) {
    SmfBuilder song(1, 480);
    song.track();
    // The 40000 pairs of four-byte events make about 320000 bytes, well below the megabyte that
    // the next test exceeds. The note on channel 5 comes after all of them, yet the text must
    // still call the track multichannel.
    for (int i = 0; i < 40000; ++i) song.noteOn(0, 60, 100).delta(1).noteOff(0, 60);
    song.noteOn(5, 61, 100);  // another channel far behind the start
    const RoundTrip r = roundTrip(song.bytes());
    expectSameEvents(r);
    EXPECT_NE(r.text.find("multichannel"), std::string::npos);
}

// A track too long to keep its text is read for its channels first.
TEST(RoundTrip, KeepsTheChannelsOfATrackTooLongToKeepItsText) {
    // With late at 5 the last note makes the track multichannel; with 0 it stays on channel 0. The
    // 0x95 event is there both times, so a message with the bad data byte 0xC8 must not count as a
    // second channel, though it must survive the trip.
    for (int late : {5, 0}) {
        SmfBuilder song(1, 480);
        song.track();
        for (int i = 0; i < 180000; ++i) song.noteOn(0, 60, 100).delta(1).noteOff(0, 60);
        song.noteOn(late, 61, 100).delta(1).channelEvent(0x95, {0xC8, 0x10});
        const Bytes bytes = song.bytes();
        // 180000 passes of eight bytes give 1440000 bytes against the limit of 1048576. The check
        // keeps the test from quietly covering a shorter track if the sizes change.
        ASSERT_GT(trackBody(bytes).size(), size_t(1) << 20);
        const RoundTrip r = roundTrip(bytes);
        expectSameEvents(r);
        EXPECT_EQ(r.text.find("multichannel") != std::string::npos, late != 0) << late;
    }
}

TEST(RoundTrip, KeepsSongsDumpedInDecimalAndWithComments) {
    SmfBuilder song(1, 96);
    song.track().timeSignature(3, 2).tempo(400000).delta(600).text(6, "m");
    song.track()
        .noteOn(10, 0, 64)
        .delta(300)
        .noteOff(10, 0, 64)
        .control(10, 10, 0)
        .control(10, 64, 127)
        .noteOn(11, 5, 1)
        .delta(13)
        .noteOff(11, 5)
        .program(9, 25);
    // These options change how the text is written, so sqbuild has to read each style back to the
    // same events.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-dec"}, {"-units", "-ms"}, {"-channel"}, {"-tact", "-dec"}})
        expectSameEvents(roundTrip(song.bytes(), options));
}

TEST(RoundTrip, KeepsMeasureMarksAcrossChangesOfMeter) {
    // 4/4, 3/4 from the second bar, 5/8 set inside a bar (which ends that bar
    // early), 4/4 again; the notes are in the second track, which is marked
    // by the first track's measures.
    SmfBuilder song(1, 96);
    // At 96 ticks per quarter the bars start at ticks 0, 384, 672 and 960. The 5/8 signature at
    // 1060 cuts the last of these to 100 ticks, and bars of 240 ticks follow at 1060, 1300 and
    // 1540, until 4/4 returns at 1780.
    song.track()
        .timeSignature(4, 2)
        .delta(384)
        .timeSignature(3, 2)
        .delta(288 * 2 + 100)
        .timeSignature(5, 3)
        .delta(240 * 3)
        .timeSignature(4, 2);
    song.track();
    for (int i = 0; i < 40; ++i)
        song.noteOn(0, 50 + i % 20, 90).delta(48).noteOff(0, 50 + i % 20).delta(48);
    const RoundTrip r = roundTrip(song.bytes(), {"-tact"});
    expectSameEvents(r);
    // The position found lies in the closing words of the first track, so whatever is found from
    // there on belongs to a later track.
    const size_t secondTrack = r.text.find("mtrk", r.text.find("end mtrk"));
    ASSERT_NE(secondTrack, std::string::npos) << r.text;
    // A mark gives the number of bars ended so far: tact 1 stands at tick 384, tact 4 at 1060 and
    // tact 8 at 2164, one 4/4 bar after the last signature.
    for (const char* mark :
         {". // tact 1\n", ". // tact 2\n", ". // tact 4\n", ". // tact 5\n", ". // tact 8\n"})
        EXPECT_NE(r.text.find(mark, secondTrack), std::string::npos) << mark << "\n" << r.text;
}

// Measure marks that end a bar early at a signature, with other events at
// that tick between the mark and the signature (as some converters write
// pickup bars), and a signature of a later track itself.
TEST(RoundTrip, KeepsMeasureMarksBeforeSignaturesAtTheirTick) {
    SmfBuilder pickup(1, 96);
    pickup.track()
        .timeSignature(4, 2)
        .tempo(500000)
        .noteOn(0, 67, 80)
        .delta(96)
        .noteOff(0, 67)
        .text(1, "bar")
        .timeSignature(3, 2);
    for (int i = 0; i < 12; ++i) pickup.noteOn(0, 60 + i, 80).delta(96).noteOff(0, 60 + i);
    // The second track reaches its own signature at tick 48 + 48 + 288 + 6 * 144 + 72 = 1320.
    pickup.track().delta(48).noteOn(1, 40, 90).delta(48).noteOff(1, 40).delta(288);
    for (int i = 0; i < 6; ++i) pickup.noteOn(1, 40 + i, 90).delta(144).noteOff(1, 40 + i);
    pickup.delta(72).timeSignature(2, 2).noteOn(1, 50, 90).delta(500).noteOff(1, 50);
    const RoundTrip r = roundTrip(pickup.bytes(), {"-tact"});
    expectSameEvents(r);
    // The 4/4 bar would last until tick 384, but the signature at tick 96 ends it. The mark
    // therefore stands on the 1/4 pause, ahead of the note end and the text that share the tick
    // with the signature.
    EXPECT_NE(r.text.find("  1/4. // tact 1\n  -g4 $00;\n  text \"bar\"\n  tact 3 / 4"),
              std::string::npos)
        << r.text;
    // The second track's 2/4 at tick 1320 ends its bar early and starts the next.
    const size_t second = r.text.find("mtrk", r.text.find("end mtrk"));
    // From tick 96 the 3/4 bars start every 288 ticks, the fifth at 1248. Tick 1320 is 72 ticks
    // further, which is 3/16 of a whole note of 384, and there the sixth mark falls.
    EXPECT_NE(r.text.find("3/16. // tact 6\n  tact 2 / 4", second), std::string::npos) << r.text;
}

// Songs with time signatures here and there in every track: the marked text
// of each compiles back.
TEST(RoundTrip, KeepsMeasureMarksOfAnySong) {
    // The seed fixes both shape and song, so the trace is enough to build a failing song again.
    // Every fourth seed also goes through the marks combined with two other options.
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SongShape shape = randomShape(seed);
        shape.meta = true;
        const Bytes song = randomSong(seed, shape);
        expectSameEvents(roundTrip(song, {"-tact"}));
        if (seed % 4 == 0) expectSameEvents(roundTrip(song, {"-tact", "-units", "-channel"}));
    }
}

// A song timed in frames: the same header bytes and every event at its tick.
TEST(RoundTrip, KeepsADivisionInFrames) {
    // The high byte is the negative number of frames per second and the low byte the ticks per
    // frame. 0xE728 is 25 frames of 40 ticks, or 1000 ticks per second, so the pause of 2000 ticks
    // lasts two seconds.
    for (int division : {0xE850, 0xE728, 0xE764, 0xE302, 0xE250, 0xFF01}) {
        SmfBuilder song(1, division);
        song.track().tempo(400000).timeSignature(3, 2).delta(2000).text(1, "two seconds at 25");
        song.track().noteOn(2, 60, 90).delta(2000).noteOff(2, 60).delta(7).noteOn(2, 61, 1);
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"-tact", "-units"}, {"-dec"}}) {
            const RoundTrip r = roundTrip(song.bytes(), options);
            expectSameEvents(r);
            // roundTrip returns events but no file, so its text is compiled once more to get at
            // the bytes. The first 14 are the whole header chunk: name, length, format, track
            // count and division.
            TempDir dir;
            writeFile(dir.file("t.txt"), Bytes(r.text.begin(), r.text.end()));
            runTool({"sqbuild", dir.file("t.txt"), dir.file("t.mid")});
            const Bytes rebuilt = readFileBytes(dir.file("t.mid"));
            const Bytes original = song.bytes();
            ASSERT_GE(rebuilt.size(), 14u) << r.build.err;
            EXPECT_EQ(hex(Bytes(rebuilt.begin(), rebuilt.begin() + 14)),
                      hex(Bytes(original.begin(), original.begin() + 14)));
        }
    }
}

// A denominator power beyond what the reader names keeps its byte.
TEST(RoundTrip, KeepsTheBytesOfATimeSignatureOfAnyDenominator) {
    // 2 to the power 31 still fits 32 bits, while the powers from 32 on do not. The track bytes
    // are compared instead of the events, because an event list may not tell such powers apart.
    for (int power : {31, 32, 33, 40, 255}) {
        SmfBuilder song(1, 96);
        song.track().timeSignature(4, power, 24, 8).delta(10).noteOn(0, 60, 1);
        const Bytes original = song.bytes();
        TempDir dir;
        writeFile(dir.file("a.mid"), original);
        for (const char* option : {"-units", "-tact"}) {
            runTool({"sqdump", option, dir.file("a.mid"), dir.file("a.txt")});
            const ToolResult build = runTool({"sqbuild", dir.file("a.txt"), dir.file("b.mid")});
            ASSERT_TRUE(fileExists(dir.file("b.mid"))) << power << option << build.err;
            EXPECT_EQ(hex(trackBody(readFileBytes(dir.file("b.mid")))), hex(trackBody(original)))
                << power << option;
        }
    }
}

// The compiled example songs survive the round trip too.
TEST(RoundTrip, KeepsTheExampleSongs) {
    const char* dir = VELUTTO_EXAMPLES_DIR;
    int songs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        SCOPED_TRACE(entry.path().string());
        // The song is copied into the trip's own folder, so the tools do not write beside the
        // examples.
        expectSameEvents(roundTrip(readFileBytes(entry.path().string())));
    }
    // Without a minimum, an empty folder would let the test pass with nothing checked.
    EXPECT_GE(songs, 5);
}

}  // namespace
