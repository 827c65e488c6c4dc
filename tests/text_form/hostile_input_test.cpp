// Damaged files and hostile texts: no crash, no hang, and every file the
// reader accepts still survives the round trip.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/event_recorder.h"
#include "tests/text_form/text_form_support.h"

namespace {

// The events a reader delivers. The compiler completes every track with its
// end, and the channel guess of a track also sees bytes behind a pause too
// large to read on: both are left out.
std::vector<std::string> deliveredEvents(const std::string& path) {
    // Both the damaged song and its rebuilt copy pass through this filter, so what it drops is
    // missing on both sides of the comparison.
    std::vector<std::string> lines = songEvents(path);
    std::erase_if(lines, [](const std::string& l) {
        return l.ends_with(" endOfTrack") || l.starts_with("trackStart");
    });
    return lines;
}

const std::string kHeader = "MThd END MThd\n";

// These texts need not be accepted. The test asks that the compiler returns with status 0, which
// it also does after errors in the text, and makes no claim about messages or output.
TEST(HostileText, CompilesHugeNumbersWithoutTrouble) {
    // 4294967295 is the largest 32-bit value, so adding two such pauses, multiplying one by a note
    // length or transposing by it goes beyond 32 bits. The longer numbers do not fit even before
    // any arithmetic.
    for (const char* items :
         {"Tempo 99999999999", "c4 4294967295/1;", "4294967295; 4294967295; +c4;", "Unit 0",
          "SMPTEOfs 999 999:999:999:999:999", "Tact 255 / 4294967295 999 999 1.",
          "Control 99999 99999", "PitchBend 4294967295", "SeqNumber 4294967295",
          "MetaEvent 0 4294967295 END MetaEvent", "Transpose +4294967295; +c4;",
          "Velocon 4294967295 +c4;", "[4294967295] +c4;", "+$FFFFFFFFFFFF 1;", "-4294967295;"}) {
        const Compiled c = compileText(kHeader + "MTrk(1)\n" + items + "\nEND MTrk\n");
        EXPECT_EQ(c.result.status, 0) << items;
    }
    // Here the division is the huge number, so even short lengths are scaled by it, and the period
    // has to be checked against a bar just as large.
    const Compiled unit = compileText("MThd Unit 4294967295 END MThd MTrk(1) 1/4. 3/7; END MTrk\n");
    EXPECT_EQ(unit.result.status, 0);
}

TEST(HostileText, EndsDeepNestingOfEveryKind) {
    std::string parts = kHeader + "MTrk\n";
    // None of the parts is closed, so each one keeps its place on the parser's stack until that is
    // full. The stack has a limit and must end in a message instead of growing on.
    for (int i = 0; i < 3000; ++i) parts += "Part \"p" + std::to_string(i) + "\"\n";
    EXPECT_NE(compileText(parts).firstError.find("yacc stack overflow"), std::string::npos);
    std::string brackets = kHeader + "MTrk\n";
    // A bracket wants a channel number, so the parenthesis after it is already wrong. The rest of
    // the 200000 characters checks that a long tail after an error does no harm.
    for (int i = 0; i < 100000; ++i) brackets += "[(";
    EXPECT_NE(compileText(brackets).firstError.find("syntax error"), std::string::npos);
    // Nested loops that multiply a body beyond any sensible file size.
    std::string loops = kHeader + "MTrk(1)\n";
    // 150 levels of 1000 rounds would ask for 10 to the power of 450 copies of the body. The size
    // has to be checked while the copies are made, as no integer type could hold the total. The
    // depth also stays below the parser's own limit, or the error expected below would be the
    // stack overflow.
    for (int i = 0; i < 150; ++i) loops += "Loop 1000 ";
    loops += "+c4; -c4;";
    for (int i = 0; i < 150; ++i) loops += " END Loop";
    const Compiled c = compileText(loops + "\nEND MTrk\n");
    EXPECT_NE(c.firstError.find("midi file too large"), std::string::npos) << c.firstError;
    EXPECT_FALSE(c.outputExists);
}

TEST(HostileText, SurvivesUnterminatedConstructs) {
    // The texts break off inside a string, a comment, a byte list, a loop, a part, an include name
    // and right after a keyword. The NUL is added through std::string(1, '\0') because a plain
    // literal would be cut off at it and leave an empty text.
    for (const std::string& text :
         {kHeader + "MTrk Text \"abc\nEND MTrk\n", kHeader + "MTrk /* never closed\nEND MTrk\n",
          kHeader + "MTrk SysEvent 1 2 3", kHeader + "MTrk Loop 3 +c4;",
          kHeader + "MTrk Part \"a\"", std::string("MThd"), std::string("\""),
          std::string("#include <"), std::string("#include <x>"), kHeader + "MTrk Program",
          kHeader + "MTrk Program\n", std::string(1, '\0') + "MThd",
          std::string("\xFF\xFE\x80 MThd")}) {
        const Compiled c = compileText(text);
        // Status 0 does not mean success here. The message and the missing output are what tell a
        // caller that the text was bad.
        EXPECT_EQ(c.result.status, 0) << text;
        EXPECT_FALSE(c.firstError.empty()) << text;
        EXPECT_FALSE(c.outputExists) << text;
    }
}

TEST(HostileText, StopsAnIncludeThatIncludesItself) {
    TempDir dir;
    const std::string loop = dir.file("loop.inc");
    const std::string text = "+c4;\n#include <" + loop + ">\n";
    writeFile(loop, Bytes(text.begin(), text.end()));
    const Compiled c = compileText(kHeader + "MTrk(1)\n#include <" + loop + ">\nEND MTrk\n");
    EXPECT_EQ(c.firstError.find("Line 2 at '#include <"), 0u) << c.firstError;
    EXPECT_NE(c.firstError.find("include files nested too deeply"), std::string::npos);
    EXPECT_FALSE(c.outputExists);
}

// Random token soup: whatever it is, the compiler ends and leaves either a
// file without errors or no file.
TEST(HostileText, EndsOnRandomTokenSoup) {
    const std::vector<std::string> words = {"MThd",      "MTrk",    "END",
                                            "Version",   "Unit",    "Part",
                                            "Copy",      "Loop",    "Mute",
                                            "Solo",      "\"p\"",   "(",
                                            ")",         "[",       "]",
                                            ":",         "/",       ";",
                                            ".",         "+",       "-",
                                            "c4",        "1",       "0",
                                            "$7F",       "+5",      "Velocon",
                                            "Transpose", "Print",   "Tact",
                                            "Key",       "\"C\"",   "MetaEvent",
                                            "SysEvent",  "Event",   "Program",
                                            "Piano",     "Control", "Hold",
                                            "On",        "Balance", "songpos",
                                            "beats 1.5", "Tempo",   "PitchBend",
                                            "\n",        "/*",      "*/",
                                            "//",        "x",       "#include <nothing>\n"};
    // A fixed seed, and the standard defines the sequence of mt19937, so each run builds the same
    // 300 texts and a failure can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        // Odd rounds begin inside a valid track, so their words reach the statements of a song.
        // Even rounds begin with nothing and mostly test how a text may start.
        std::string text = round % 2 ? kHeader + "MTrk(1) " : "";
        const int count = 1 + int(random() % 40);
        // The blank after each word keeps neighbours from joining into one token, so "1" and "0"
        // stay two numbers.
        for (int i = 0; i < count; ++i) text += words[random() % words.size()] + " ";
        const Compiled c = compileText(text);
        EXPECT_EQ(c.result.status, 0) << text;
        // Checks both directions at once: an output beside an error fails, and so does a missing
        // output without one. A round of nothing but comments passes, as it gives an empty file
        // and no error.
        EXPECT_EQ(c.outputExists, c.firstError.empty()) << text;
    }
}

// Bytes of a song flipped at random: sqdump never fails hard, and where the
// reader saw no error, the text compiles back to the same events.
TEST(HostileMidi, DumpsDamagedFilesAndKeepsWhatTheReaderAccepts) {
    // The two tracks hold meta, sysex and channel events with pauses between them, so a flipped
    // byte can hit a status, a length, a delta time or plain data.
    SmfBuilder song(1, 96);
    song.track().text(3, "T").timeSignature(3, 2).tempo(400000).keySignature(-2, 0).sysex(
        {0x41, 0x10, 0x42, 0xF7});
    song.track()
        .program(1, 5)
        .noteOn(1, 60, 90)
        .delta(48)
        .noteOff(1, 60)
        .control(1, 7, 100)
        .pitchBend(1, 100)
        .delta(13)
        .noteOn(1, 64, 80)
        .delta(96)
        .noteOff(1, 64, 64)
        .meta(0x7F, {1, 2, 3})
        .text(5, "la");
    const Bytes original = song.bytes();
    std::mt19937 random(777);
    int accepted = 0;
    for (int round = 0; round < 500; ++round) {
        Bytes damaged = original;
        const int flips = 1 + int(random() % 3);
        // The offset starts at 14, so the header chunk stays whole and the damage falls on the
        // track chunks, their heads included. A byte may also be replaced by its own value or hit
        // twice, which leaves fewer changes than flips.
        for (int i = 0; i < flips; ++i)
            damaged[14 + random() % (damaged.size() - 14)] = uint8_t(random());
        // A new directory for each round, so an out.mid left by an earlier round cannot make a
        // failed compile look good.
        TempDir dir;
        const std::string in = dir.file("in.mid"), text = dir.file("in.txt"),
                          out = dir.file("out.mid");
        writeFile(in, damaged);
        const ToolResult dump = runTool({"sqdump", in, text});
        EventRecorder recorder(in);
        const bool ok = recorder.readFile();
        // A file counts as accepted if the reader got through it and reported no message that
        // begins with "error". Other messages do not rule it out. For the remaining files it is
        // enough that sqdump came back.
        bool clean = ok;
        for (const std::string& m : recorder.messages) clean = clean && m.rfind("error", 0) != 0;
        if (!clean) continue;
        ++accepted;
        EXPECT_EQ(dump.status, 0) << hex(damaged);
        // The status is not looked at, since sqbuild ends with 0 even when the text has errors.
        // Whether the output exists is what tells.
        runTool({"sqbuild", text, out});
        const Bytes textBytes = readFileBytes(text);
        ASSERT_TRUE(fileExists(out)) << hex(damaged) << "\n"
                                     << std::string(textBytes.begin(), textBytes.end());
        // Compares events, not bytes: the rebuilt file may use running status or lengths
        // differently and still be the same song.
        EXPECT_EQ(deliveredEvents(out), deliveredEvents(in))
            << hex(damaged) << "\n"
            << std::string(textBytes.begin(), textBytes.end());
    }
    // Rounds with a rejected file skip the comparison, so without this floor the test could pass
    // without having compared anything.
    EXPECT_GT(accepted, 50);
}

}  // namespace

namespace {

// The channel guess reads bytes, the reader events: here the last delta
// runs past the chunk's length into an event of channel 2, which only the
// reader sees. The track is printed again as a multichannel track.
const Bytes kDeltaBeyondTheChunk = {
    'M', 'T', 'h', 'd', 0, 0,    0,    6,    0,    1,    0,    1,    0x01, 0xE0, 'M',  'T', 'r',
    'k', 0,   0,   0,   8, 0x00, 0x90, 0x3C, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x2F, 0xD1, 0x00};
// A delta of more than four bytes: the reader stops after four, the guess does not.
const Bytes kFiveByteDelta = {
    'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0,    1,    0x01, 0xE0, 'M',
    'T',  'r',  'k',  0,    0,    0,    0x14, 0x00, 0xFF, 0x29, 0x03, 0x06, 0x1A, 0x80, 0x00,
    0x90, 0x3C, 0x84, 0x84, 0x84, 0x84, 0x84, 0x84, 0x6B, 0x4D, 0x00, 0x54, 0xFF, 0x2F, 0x00};

TEST(HostileMidi, PrintsATrackAgainWhenItHoldsAChannelTheGuessMissed) {
    // In the first song the eight bytes of the chunk end with FF. That begins a delta which goes
    // on behind the chunk as 2F, in all 127 * 128 + 47 = 16303 ticks, and D1 00 after it is an
    // aftertouch on channel 2.
    for (const Bytes& song : {kDeltaBeyondTheChunk, kFiveByteDelta}) {
        TempDir dir;
        const std::string in = dir.file("in.mid"), text = dir.file("in.txt"),
                          out = dir.file("out.mid");
        writeFile(in, song);
        const ToolResult dump = runTool({"sqdump", in, text});
        runTool({"sqbuild", text, out});
        const Bytes written = readFileBytes(text);
        const std::string printed(written.begin(), written.end());
        ASSERT_TRUE(fileExists(out)) << printed;
        EXPECT_EQ(deliveredEvents(out), deliveredEvents(in)) << printed;
        // Finding the new heading is not enough. The text must also be free of "mtrk($", the start
        // of a track head that names a channel, so the first attempt has to be gone and not just
        // followed by the second.
        EXPECT_NE(printed.find("multichannel track"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("mtrk($"), std::string::npos) << printed;
    }
}

}  // namespace
