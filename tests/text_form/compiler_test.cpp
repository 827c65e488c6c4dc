// The bytes sqbuild generates, and the tool around it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/event_recorder.h"
#include "tests/text_form/text_form_support.h"

namespace {

// Checks the compiler from song text to MIDI bytes, and the sqbuild command from its arguments to
// the files it leaves on disk. The compiler cases go through compileText, which hands back the
// bytes, the messages, the first error and whether an output exists. Results are then compared at
// one of two levels. Byte cases compare hex, so running status, delta times and lengths all count.
// Event cases go through compiledEvents, which reads the bytes back, so two encodings of one event
// count as equal.
const std::string kHeader = "MThd END MThd\n";
// A delta time of 0, then the meta event FF 2F with length 0. A track without other events is just
// these four bytes.
const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// Takes the body by value, so the caller's table entry stays as it is while the copy grows. It
// lets the tables list only the bytes their statements make.
Bytes withEnd(Bytes body) {
    body.insert(body.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    return body;
}

// The events of a compiled text, as the reader reports them.
std::vector<std::string> compiledEvents(const std::string& text) {
    // A recorded line such as "1 0 noteOn 0 60 127" comes back as "0 noteOn 0 60 127": tick,
    // event, channel counted from 0, key and velocity. Lines that do not begin with "1 " are
    // dropped, so a second track would not show here.
    const Compiled compiled = compileText(text);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand
    // in a function that returns a vector. After a failure the helper carries on with whatever
    // bytes there are.
    EXPECT_TRUE(compiled.outputExists) << text << compiled.result.err;
    std::vector<std::string> lines = recordEvents(compiled.bytes);
    std::vector<std::string> events;
    for (const std::string& line : lines)
        if (line.rfind("1 ", 0) == 0 && line.find("endOfTrack") == std::string::npos)
            events.push_back(line.substr(2));
    return events;
}

TEST(Compiler, WritesADefaultHeaderAndAnEmptyTrack) {
    // With no statements in the header the text gets format 1, one track and a division of 192
    // ticks per quarter. The other tests count on that 192: 1/4 is 192 ticks and 1/1 is 768.
    const Compiled c = compileText("MThd END MThd MTrk END MTrk");
    EXPECT_EQ(hex(c.bytes), hex(Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0,    1,    0,    1,   0, 192,
                                      'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST(Compiler, WritesADivisionInFramesAsItsTwoBytes) {
    // A negative first number is stored as a two's complement byte, so -25 becomes 256 - 25 = 231
    // = E7, and 40 becomes 28. A single number fills both bytes: 59176 = 231 * 256 + 40 gives the
    // same E7 28.
    const std::pair<const char*, Bytes> cases[] = {
        {"Unit -25 40", {0xE7, 0x28}}, {"Unit -24 $50", {0xE8, 0x50}},
        {"Unit -29 2", {0xE3, 0x02}},  {"Unit -30 255", {0xE2, 0xFF}},
        {"Unit -128 0", {0x80, 0x00}}, {"Unit 59176", {0xE7, 0x28}},
    };
    for (const auto& [unit, bytes] : cases) {
        const Compiled c = compileText(std::string("MThd ") + unit + " END MThd\nMTrk END MTrk\n");
        // 14 bytes of header chunk, 8 of track head and 4 of end of track. It is an ASSERT because
        // the next line takes iterators up to byte 14, which must exist.
        ASSERT_EQ(c.bytes.size(), 26u) << unit << c.result.err;
        // Bytes 12 and 13 hold the division, the last field of the header chunk.
        EXPECT_EQ(hex(Bytes(c.bytes.begin() + 12, c.bytes.begin() + 14)), hex(bytes)) << unit;
    }
}

TEST(Compiler, GeneratesTheBytesOfEachStatement) {
    struct Case {
        std::string items;
        Bytes body;  // without the end of track
    };
    // Notes use running status: in the first row the pause of 192 ticks is 81 40 (1 * 128 + 64),
    // and the note-off follows as 3C 00, a note-on with velocity 0 and no new status byte.
    // Velocoff or an explicit off velocity brings a real 80 status instead. The controller rows
    // repeat B0 for each event, and after raw Event bytes the next note writes its status again.
    // Transpose 2 moves +c4 and -c4 to 3E, but c4 with a length stays at 3C. Values too large for
    // seven bits are cut, so AfterTouch 200 (C8) gives 48.
    const std::vector<Case> cases = {
        {"+c4 100; 1/4; -c4;", {0x00, 0x90, 0x3C, 0x64, 0x81, 0x40, 0x3C, 0x00}},
        {"c4 1/4;", {0x00, 0x90, 0x3C, 0x7F, 0x81, 0x40, 0x3C, 0x00}},
        {"c4 3/8 20;", {0x00, 0x90, 0x3C, 0x14, 0x82, 0x20, 0x3C, 0x00}},
        {"Velocon 50 Velocoff 60 +d4; -d4;", {0x00, 0x90, 0x3E, 0x32, 0x00, 0x80, 0x3E, 0x3C}},
        {"+60 100; -60 64; -0 64; +0 5;",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x80, 0x3C, 0x40, 0x00, 0x00, 0x40, 0x00, 0x90, 0x00,
          0x05}},
        {"+ 60 1;", {0x00, 0x90, 0x3C, 0x01}},
        {"Transpose 2; +c4; -c4; c4 1;",
         {0x00, 0x90, 0x3E, 0x7F, 0x00, 0x3E, 0x00, 0x00, 0x3C, 0x7F, 0x01, 0x3C, 0x00}},
        {"Transpose -12; PolyAfterTouch c5 33", {0x00, 0xA0, 0x3C, 0x21}},
        {"Program 5 Program Dr2 Program B88",
         {0x00, 0xC0, 0x05, 0x00, 0xC0, 0x10, 0x00, 0xC0, 0x7F}},
        {"Control 7 100 Hbank 1 Lbank 2",
         {0x00, 0xB0, 0x07, 0x64, 0x00, 0xB0, 0x00, 0x01, 0x00, 0xB0, 0x20, 0x02}},
        {"[2] BankA", {0x00, 0xB1, 0x00, 0x38, 0x00, 0xB1, 0x20, 0x00}},
        {"BankC BankDrum",
         {0x00, 0xB0, 0x00, 0x00, 0x00, 0xB0, 0x20, 0x01, 0x00, 0xB0, 0x00, 0x3E, 0x00, 0xB0, 0x20,
          0x00}},
        {"Balance Left Balance right Balance 3 Hold On Hold off Hold 9",
         {0x00, 0xB0, 0x0A, 0x00, 0x00, 0xB0, 0x0A, 0x7F, 0x00, 0xB0, 0x0A, 0x03,
          0x00, 0xB0, 0x40, 0x7F, 0x00, 0xB0, 0x40, 0x00, 0x00, 0xB0, 0x40, 0x09}},
        {"Reverb 1 Chorus 2 Brightness 3 Expression 4 Pitchmodulation 5",
         {0x00, 0xB0, 91,   1,    0x00, 0xB0, 93,   2,    0x00, 0xB0,
          74,   3,    0x00, 0xB0, 11,   4,    0x00, 0xB0, 1,    5}},
        {"Portamento 1 Sustain 2 SoftPedal 3 HighRPN 4",
         {0x00, 0xB0, 65, 1, 0x00, 0xB0, 64, 2, 0x00, 0xB0, 67, 3, 0x00, 0xB0, 101, 4}},
        {"PitchBendRange 12", {0x00, 0xB0, 101, 0, 0x00, 0xB0, 100, 0, 0x00, 0xB0, 6, 12}},
        {"LocalOn MonoOn", {0x00, 0xB0, 122, 127, 0x00, 0xB0, 126, 0}},
        {"AfterTouch 200 PitchBend 8192", {0x00, 0xD0, 0x48, 0x00, 0xE0, 0x00, 0x40}},
        {"SongPosition 1 2 songpos 300;", {0x00, 0xF2, 0x01, 0x02, 0x00, 0xF2, 0x2C, 0x02}},
        {"SongSelect 3 TuneRequest Stop", {0x00, 0xF3, 0x03, 0x00, 0xF6, 0x00, 0xFC}},
        {"SeqNumber 258 Text \"ab\"\nCopyright \"c\"",
         {0x00, 0xFF, 0x00, 0x02, 0x01, 0x02, 0x00, 0xFF, 0x01, 0x02, 'a', 'b', 0x00, 0xFF, 0x02,
          0x01, 'c'}},
        {"SMPTEOfs 3 4:5:6:7:8", {0x00, 0xFF, 0x54, 0x05, 0x64, 0x05, 0x06, 0x07, 0x08}},
        {"Tact 6 / 8 24 8 Tact 1 / 1 1 1",
         {0x00, 0xFF, 0x58, 0x04, 6, 3, 24, 8, 0x00, 0xFF, 0x58, 0x04, 1, 0, 1, 1}},
        {"PrefixChannel 16 PrefixPort 17",
         {0x00, 0xFF, 0x20, 0x01, 0x0F, 0x00, 0xFF, 0x21, 0x01, 0x01}},
        {"Tempo 500000 beats 120 beats 130.00013",
         {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x51, 0x03,
          0x07, 0xA1, 0x20, 0x00, 0xFF, 0x51, 0x03, 0x07, 0x0A, 0xE2}},
        {"Key \"C\"\nKey \"3b min\"\nKey \"7#Maj\"",
         {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01, 0x00, 0xFF, 0x59,
          0x02, 0x07, 0x00}},
        {"MetaEvent 127 1 \"xy\" $FF END MetaEvent",
         {0x00, 0xFF, 0x7F, 0x04, 0x01, 'x', 'y', 0xFF}},
        {"SysEvent $41 0x10 017 END SysEvent", {0x00, 0xF0, 0x04, 0x41, 0x10, 0x0F, 0xF7}},
        {"GMReset", {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"GSEnter", {0x00, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
        {"XGReset", {0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
        {"+c4; 5; Event $91 $3C $7F END Event +c4;",
         {0x00, 0x90, 0x3C, 0x7F, 0x05, 0x91, 0x3C, 0x7F, 0x00, 0x90, 0x3C, 0x7F}},
    };
    for (const Case& c : cases) {
        // A bracket sets the channel itself; everything else runs on track channel 1.
        const std::string track = c.items[0] == '[' ? "MTrk\n" : "MTrk(1)\n";
        // The newline before END matters for rows that end in a string or a number: it keeps the
        // last token apart from the closing keyword.
        const Compiled compiled = compileText(kHeader + track + c.items + "\nEND MTrk\n");
        // Comparing hex strings rather than vectors makes a failure show both byte rows in
        // readable form.
        EXPECT_EQ(hex(trackBody(compiled.bytes)), hex(withEnd(c.body)))
            << c.items << compiled.result.err;
    }
}

TEST(Compiler, RepeatsLoopsAndCopiesParts) {
    // Each round starts where the last one stopped, so the pause inside the body adds up: the note
    // starts at 0, 192 and 384. The note-off of one round and the note-on of the next share a tick
    // and must stay in this order.
    EXPECT_EQ(compiledEvents(kHeader + "MTrk(1) Loop 3 +c4; 1/4; -c4; END Loop END MTrk\n"),
              (std::vector<std::string>{"0 noteOn 0 60 127", "192 noteOff 0 60 0",
                                        "192 noteOn 0 60 127", "384 noteOff 0 60 0",
                                        "384 noteOn 0 60 127", "576 noteOff 0 60 0"}));
    // The copy starts after the pause that ended the part and leaves the
    // part's trailing pause pending.
    EXPECT_EQ(
        compiledEvents(kHeader + "MTrk(1)\nPart \"a\"\n+c4; 1/4; -c4; 1/4;\nEND Part \"a\"\n"
                                 "Copy Part \"a\" +d4;\nEND MTrk\n"),
        (std::vector<std::string>{"0 noteOn 0 60 127", "192 noteOff 0 60 0", "384 noteOn 0 60 127",
                                  "576 noteOff 0 60 0", "768 noteOn 0 62 127"}));
    // A count of 0 still writes the body once, just as 1 does: the note-on comes from the Loop 0
    // and the note-off from the Loop 1.
    EXPECT_EQ(
        compiledEvents(kHeader + "MTrk(1) Loop 0 +c4; END Loop Loop 1 -c4; END Loop END MTrk\n"),
        (std::vector<std::string>{"0 noteOn 0 60 127", "0 noteOff 0 60 0"}));
    // Counts multiply when loops nest: 2 * 2 rounds give four note-ons.
    EXPECT_EQ(compiledEvents(kHeader + "MTrk(1) Loop 2 Loop 2 +c4; 1; END Loop END Loop END MTrk\n")
                  .size(),
              4u);
}

// A body that starts under running status and ends on another status must
// not change meaning when copied.
TEST(Compiler, CopiesABodyIndependentOfTheRunningStatusBeforeIt) {
    // Inside the part +d4 needs no status byte, since +c4 has just set 90, but the part ends on
    // B0. Were its bytes copied as they stand, the d4 of the copy would be read as a controller,
    // so the copy has to bring its own note-on status.
    EXPECT_EQ(
        compiledEvents(kHeader + "MTrk(1)\n+c4;\nPart \"a\"\n+d4; Control 7 100\nEND Part \"a\"\n"
                                 "Copy Part \"a\"\nEND MTrk\n"),
        (std::vector<std::string>{"0 noteOn 0 60 127", "0 noteOn 0 62 127", "0 control 0 7 100",
                                  "0 noteOn 0 62 127", "0 control 0 7 100"}));
}

TEST(Compiler, WritesOnlyTheTracksAndChannelsThatMuteAndSoloLeave) {
    const Compiled muted =
        compileText("Mute 3\n" + kHeader + "MTrk(3) +c4; END MTrk\nMTrk(1) +c4; END MTrk\n");
    // Byte 11 is the low byte of the track count in the header chunk. It must match the tracks
    // really written, so the muted track may not be counted.
    EXPECT_EQ(muted.bytes[11], 1) << "one track counted";
    EXPECT_EQ(hex(trackBody(muted.bytes)), hex(withEnd({0x00, 0x90, 0x3C, 0x7F})));
    // The later Solo 3 replaces Solo 1 2 rather than adding to it. Of the tracks for channels 1, 3
    // and 2 just the middle one is left, seen in the status byte 92.
    const Compiled solo = compileText("Solo 1 2\n" + kHeader +
                                      "Mute 5 Solo 3\nMTrk(1) +c4; END MTrk\n"
                                      "MTrk(3) +d4; END MTrk\nMTrk(2) +e4; END MTrk\n");
    EXPECT_EQ(solo.bytes[11], 1);
    EXPECT_EQ(hex(trackBody(solo.bytes)), hex(withEnd({0x00, 0x92, 0x3E, 0x7F})));
    // In a track without a channel only the muted channel's events go; their time stays.
    EXPECT_EQ(compiledEvents("Mute 2\n" + kHeader + "MTrk [2] +c4; 10; [1] +d4; END MTrk\n"),
              std::vector<std::string>{"10 noteOn 0 62 127"});
}

TEST(Compiler, ChecksMeasuresByTheSignaturesOfTheFirstTrackAndItsOwn) {
    struct Case {
        const char* name;
        std::string text;
        // How many times "tact error" must appear in the messages. With 0 the text must also leave
        // an output file.
        int tactErrors;
    };
    // The signature changes at tick 768, and the two periods after it fall at 1344 and 1920, which
    // are 576 and 1152 ticks past it and so whole bars of 3/4. Counted from tick 0 they would be
    // off the bar, as 1344 is no multiple of 576.
    const std::string meterChange =
        "MTrk\nTact 4 / 4 24 8\n1/1. Tact 3 / 4 24 8\n3/4. 3/4.\nEND MTrk\n";
    // An off-bar period is forgiven if a signature follows at the same tick of the same track.
    // With 1/4. and then Tact both stand at 192 and the bar simply ends early, but one more 1/4;
    // puts the signature at 384 and the error stands. The end of the track also settles it.
    // Without a signature the measure is 4/4. Signatures of the first track hold for later ones,
    // while those of a later track stay there, and muted ones do not count. In "a later track's
    // own signature among the first track's" the periods at 768 and 1344 fit, but 1728 is 384
    // ticks into a 576-tick bar.
    const Case cases[] = {
        {"bars of a new meter count from its signature", kHeader + meterChange, 0},
        {"a bar of the old length after the change",
         kHeader + "MTrk\nTact 4 / 4 24 8\n1/1. Tact 3 / 4 24 8\n1/1.\nEND MTrk\n", 1},
        {"a signature inside a bar ends it early",
         kHeader + "MTrk\nTact 4 / 4 24 8\n1/4; Tact 2 / 4 24 8\n1/2. 1/2.\nEND MTrk\n", 0},
        {"a period just before a signature that ends the bar early",
         kHeader + "MTrk\nTact 4 / 4 24 8\n1/4. Tact 2 / 4 24 8\n1/2.\nEND MTrk\n", 0},
        {"a period off the bar, a signature later",
         kHeader + "MTrk\nTact 4 / 4 24 8\n1/4. 1/4; Tact 2 / 4 24 8\nEND MTrk\n", 1},
        {"events at the tick of the period before the signature",
         kHeader + "MTrk(1)\n1. Text \"a\"\nTact 4/4 24 8 4/4.\nEND MTrk\n", 0},
        {"a note-off between the period and the signature",
         kHeader + "MTrk(1)\n+c4; 1/8. -c4; Tact 3 / 4 24 8\n3/4.\nEND MTrk\n", 0},
        {"a period forgiven in a later track",
         kHeader + meterChange + "MTrk(1)\n1/8. -c4; Tact 2 / 4 24 8\n1/2.\nEND MTrk\n", 0},
        {"a period not at the signature's tick",
         kHeader + "MTrk(1)\n1. Text \"a\" 1; Tact 4/4 24 8 4/4.\nEND MTrk\n", 1},
        {"a period at the end of a track",
         kHeader + "MTrk(1)\n1/8. -c4;\nEND MTrk\nMTrk\nTact 2 / 4 24 8\nEND MTrk\n", 1},
        {"later tracks follow the first track's measures",
         kHeader + meterChange + "MTrk\n1/1. 3/4. 3/4. 1/4.\nEND MTrk\n", 1},
        {"a later track's own signature",
         kHeader + "MTrk\nEND MTrk\nMTrk\nTact 3 / 4 24 8\n3/4. 3/4.\nEND MTrk\n", 0},
        {"a later track's own signature among the first track's",
         kHeader + meterChange + "MTrk\nTact 2 / 4 24 8\n1/1. 3/4. 1/2.\nEND MTrk\n", 1},
        {"a later track's signature stays in its track",
         kHeader + "MTrk\nEND MTrk\nMTrk\nTact 3 / 4 24 8\nEND MTrk\nMTrk\n3/4.\nEND MTrk\n", 1},
        {"a signature in bytes",
         kHeader + "MTrk\nMetaEvent 88 3 2 24 8 END MetaEvent\n3/4.\nEND MTrk\n", 0},
        {"a muted track's signature",
         "Mute 2\n" + kHeader + "MTrk(2)\nTact 3 / 4 24 8\nEND MTrk\nMTrk(1)\n3/4.\nEND MTrk\n", 1},
        {"a signature on a muted channel",
         "Mute 2\n" + kHeader + "MTrk\n[2] Tact 3 / 4 24 8\n[1] +c4; 3/4.\nEND MTrk\n", 1},
        {"a period after a note's length", kHeader + "MTrk(1)\nc4 1/4; d4 3/4.\nEND MTrk\n", 0},
        {"a note's length off the bar", kHeader + "MTrk(1)\nc4 1/2.\nEND MTrk\n", 1},
    };
    for (const Case& c : cases) {
        // Without the case name a failure would point at the same few lines for all the rows.
        SCOPED_TRACE(c.name);
        const Compiled compiled = compileText(c.text);
        int errors = 0;
        // Counts all the matches, not just whether there is one, so an error reported twice for
        // one period fails too. Searching on from at + 1 always moves forward, and the loop ends
        // at npos.
        for (size_t at = compiled.result.err.find("tact error"); at != std::string::npos;
             at = compiled.result.err.find("tact error", at + 1))
            ++errors;
        EXPECT_EQ(errors, c.tactErrors) << compiled.result.err;
        // A tact error is a full error: one of them is enough to leave no output file.
        EXPECT_EQ(compiled.outputExists, c.tactErrors == 0);
    }
    // An error that waited for the next item names the line and token of its ".".
    const Compiled waited =
        compileText(kHeader + "MTrk\nTact 4 / 4 24 8\n1/4.\n1/4; foo\nEND MTrk\n");
    EXPECT_EQ(waited.firstError, "Line 4 at '.': tact error");
    // The waiting error has to come out before the one of the item that ended the wait, so that
    // messages keep the order of the text.
    EXPECT_LT(waited.result.err.find("tact error"), waited.result.err.find("unknown keyword foo"));
}

TEST(Compiler, ChecksMeasuresAtPeriods) {
    // A second period at tick 576 is still on the bar, so repeating it does no harm. The pauses
    // 1/2 and 1/4 then add up to the next bar end at 1152.
    const Compiled fine =
        compileText(kHeader + "MTrk\nTact 3 / 4 24 8\n3/4. . 1/2; 1/4.\nEND MTrk\n");
    EXPECT_TRUE(fine.outputExists) << fine.result.err;
    // Tact 0 / 0 gives a bar of no length. The period at tick 5 must neither divide by it nor
    // count as an error.
    const Compiled zero = compileText(kHeader + "MTrk\nTact 0 / 0 24 8\n5.\nEND MTrk\n");
    EXPECT_TRUE(zero.outputExists) << zero.result.err;
}

TEST(Compiler, PrintsPositionsAndTheChannelHintOnce) {
    // Print shows the position with pending pauses included: the 1/4 after the controller has put
    // it at 192, or C0 in hex, though no event has been written there yet.
    const Compiled c = compileText(kHeader + "MTrk\n[1] Control 7 1 1/4; Print;\n+c4; END MTrk\n");
    EXPECT_NE(c.result.out.find("Channel 1 at 192 (000C0h)\n"), std::string::npos) << c.result.out;
    const Compiled hint = compileText(kHeader + "MTrk\n+c4; +d4;\nEND MTrk\n");
    const std::string text =
        "Info: set track channel using `mtrk(channel)` or set event channel using [channel]\n";
    // First and last match being equal means at most one hint for the two notes. It would also
    // hold if the hint were absent, as both would be npos, so the next check is needed too.
    EXPECT_EQ(hint.result.out.find(text), hint.result.out.rfind(text));
    EXPECT_NE(hint.result.out.find(text), std::string::npos);
}

TEST(Compiler, GivesAnEmptyFileForATextOfOnlyComments) {
    // The empty text, a line comment and a block comment with blanks around it take the same path:
    // no header is asked for, and the output exists with zero bytes.
    for (const char* text : {"", "// nothing\n", "/* nothing\n at all */\n  \t\n"}) {
        const Compiled c = compileText(text);
        EXPECT_TRUE(c.outputExists);
        EXPECT_TRUE(c.bytes.empty());
        EXPECT_EQ(c.result.status, 0);
        EXPECT_EQ(c.firstError, "");
    }
}

// The compiler maps its text: files of every length around a page, with and
// without carriage returns, an include file among them, compile alike.
TEST(Compiler, ReadsTextsOfAnyLengthAndLineEnd) {
    TempDir dir;
    const std::string part = dir.file("part.inc");
    writeFile(part, Bytes{'+', 'd', '4', ';', '\r', '\n'});
    // The path of the include is part of the head, so the head's length depends on the temporary
    // directory. The padding below makes up the difference.
    const std::string head = kHeader + "MTrk(1)\n#include <" + part + ">\n+c4;";
    const Bytes expected = compileText(head + "\nEND MTrk").bytes;
    // If the reference itself failed to compile, broken results would compare equal to it below.
    ASSERT_FALSE(expected.empty());
    for (size_t length : {size_t(4095), size_t(4096), size_t(4097), size_t(8192)}) {
        for (bool returns : {false, true}) {
            std::string text = head;
            // Blanks up to the length, the track's end at the very end of the file.
            const std::string end = returns ? "\r\nEND MTrk" : "\nEND MTrk";
            // The subtraction is unsigned, so head and end together must be shorter than the
            // smallest length, 4095. The next line confirms that the padded text has exactly the
            // wanted size.
            text += std::string(length - text.size() - end.size(), ' ') + end;
            ASSERT_EQ(text.size(), length);
            const Compiled c = compileText(text);
            EXPECT_EQ(hex(c.bytes), hex(expected)) << length << returns << c.result.err;
        }
    }
}

TEST(Compiler, FollowsIncludeFilesWithTheirOwnLines) {
    TempDir dir;
    const std::string part = dir.file("part.inc");
    writeFile(part, Bytes{'+', 'c', '4', ';', '\n', 'o', 'o', 'p', 's', '\n'});
    const Compiled c = compileText(kHeader + "MTrk(1)\n#include <" + part + ">\nEND MTrk\n");
    EXPECT_EQ(c.firstError, "Line 2 at 'oops': unknown keyword oops");
    EXPECT_NE(c.result.out.find("Including " + part + "\n"), std::string::npos);
    EXPECT_NE(c.result.out.find("Compiling "), std::string::npos);
}

TEST(SqbuildTool, ChecksItsArgumentsAndFiles) {
    const ToolResult usage = runTool({"sqbuild", "only.txt"});
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.err, "usage: sqbuild [-version] textfile.txt midifile.mid\n");
    // The option may be shortened: -v is enough for -version. The version goes to the error stream
    // and still ends with status 0.
    const ToolResult version = runTool({"sqbuild", "-v"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err.rfind("sqbuild v1.9 ", 0), 0u) << version.err;
    EXPECT_NE(version.err.find("(Jun 27 1999)\n"), std::string::npos);
    const ToolResult missing = runTool({"sqbuild", "/no/such/file.txt", "/tmp/x.mid"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "/no/such/file.txt: No such file or directory\n");

    TempDir dir;
    const std::string text = dir.file("a.txt");
    // The shortest valid text, an empty header and one empty track, which compiles to the 26 bytes
    // expected at the end of this test.
    writeFile(text, Bytes{'M', 'T', 'h', 'd', ' ', 'E', 'N', 'D', ' ', 'M', 'T', 'h', 'd', ' ',
                          'M', 'T', 'r', 'k', ' ', 'E', 'N', 'D', ' ', 'M', 'T', 'r', 'k'});
    // The comparison must come before the output is opened, or the song text would be emptied
    // before it could be read.
    const ToolResult same = runTool({"sqbuild", text, text});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "input and output files are identical!\n");

    // The name ends in .mid but the content is no MIDI file, so it is the content that decides.
    // The refused file must keep its bytes.
    const std::string notMidi = dir.file("keep.mid");
    writeFile(notMidi, Bytes{'h', 'e', 'l', 'l', 'o'});
    const ToolResult keep = runTool({"sqbuild", text, notMidi});
    EXPECT_EQ(keep.status, 1);
    EXPECT_EQ(keep.err, "cannot overwrite existing file " + notMidi + "\n");
    EXPECT_EQ(readFileBytes(notMidi), (Bytes{'h', 'e', 'l', 'l', 'o'}));

    // An unknown option is reported and skipped; an existing MIDI file is overwritten.
    const std::string midi = dir.file("old.mid");
    writeFile(midi, SmfBuilder().track().noteOn(0, 1, 1).bytes());
    const ToolResult run = runTool({"sqbuild", "-x", text, midi});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("invalid option -x\n"), std::string::npos);
    EXPECT_EQ(readFileBytes(midi).size(), 26u);
}

// An error in the text removes the output even where a good file stood before, so a stale song
// cannot pass for the new one. The exit status is still 0, which means a caller has to look at the
// messages or for the file.
TEST(SqbuildTool, LeavesNoFileAfterAnErrorAndKeepsAnOldOneNeither) {
    TempDir dir;
    const std::string text = dir.file("bad.txt");
    const std::string bad = kHeader + "MTrk bad END MTrk\n";
    writeFile(text, Bytes(bad.begin(), bad.end()));
    const std::string midi = dir.file("out.mid");
    // It has to be a real MIDI file: other content would make sqbuild refuse with status 1 before
    // it compiled anything, and the file would stay.
    writeFile(midi, SmfBuilder().track().bytes());
    EXPECT_EQ(runTool({"sqbuild", text, midi}).status, 0);
    EXPECT_FALSE(fileExists(midi));
}

}  // namespace

namespace {

// The example songs of the build, each showing its feature family.
TEST(ExampleSongs, HoldWhatTheirTextsSay) {
    const std::string dir = VELUTTO_EXAMPLES_DIR;
    // Counts the lines that contain the text, not its occurrences. Note-ons with velocity 0 are
    // recorded as noteOff, so counting "noteOn" gives the notes that really start.
    auto count = [](const std::vector<std::string>& lines, const std::string& what) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(what) != std::string::npos;
        });
    };
    const auto lyrics = recordEvents(dir + "/lyrics.mid");
    EXPECT_EQ(count(lyrics, "text 5 lyric"), 7);
    EXPECT_EQ(count(lyrics, "'star\\'"), 1);
    const auto loops = recordEvents(dir + "/loops_and_parts.mid");
    EXPECT_EQ(count(loops, "noteOn 9 36"), 4);  // the drum loop, four times
    EXPECT_EQ(count(loops, "noteOn 1 41"), 1);  // c2 transposed by 5
    EXPECT_EQ(count(loops, "gmReset"), 1);      // from the included file
    const auto notes = recordEvents(dir + "/notes_and_lengths.mid");
    EXPECT_EQ(count(notes, "noteOn 0 "), 16);
    EXPECT_EQ(count(notes, "tempo 600000"), 1);
    const auto controllers = recordEvents(dir + "/controllers_and_sysex.mid");
    EXPECT_EQ(count(controllers, "gsReset"), 1);
    EXPECT_EQ(count(controllers, "sysex 41 10 42 12 40 1A 15 02 0F F7"), 1);
    EXPECT_EQ(count(controllers, "pitchBendRange 1 2"), 1);
    EXPECT_EQ(count(controllers, "keySignature -2 1"), 1);
}

}  // namespace
