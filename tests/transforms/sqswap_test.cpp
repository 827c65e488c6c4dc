/*
 * Runs the sqswap tool on small MIDI files in a temporary directory and compares the events before
 * and after as text lines. Most tests go through swapWith, which writes the song and a rule file,
 * runs the tool and returns its result with both line lists. The expected output is made from the
 * input lines by replaced, so events that must stay as they are get checked too. Rules count
 * channels from 1 and event lines from 0: the rule side 10:36 matches "noteOn 9 36". Tests with
 * several rule files, other options or a damaged song build the command line themselves.
 */
#include <gtest/gtest.h>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/transforms/song_lines.h"

namespace {

constexpr const char* kUsage =
    "sqswap replaces notes and/or their channels\n"
    "usage: sqswap [-repl file.rpl] file.mid replfile.mid\n"
    "-repl file.rpl\tload patch from file.rpl (default is sqswap.rpl)\n";

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Notes 36, 38 and 42 on the drum channel, 60 and 62 on channel 1, and a
// poly aftertouch of note 60.
Bytes drumsAndPiano() {
    return SmfBuilder(0, 96)
        .text(3, "song")
        .noteOn(9, 36, 100)
        .noteOn(9, 42, 90)
        .noteOn(0, 60, 80)
        .polyAftertouch(0, 60, 40)
        .delta(48)
        .noteOff(9, 36, 0)
        .noteOff(9, 42, 64)
        .noteOn(0, 62, 70)
        .delta(48)
        .noteOff(0, 60, 0)
        .noteOn(0, 62, 0)
        .noteOn(9, 38, 110)
        .delta(10)
        .noteOff(9, 38, 0)
        .bytes();
}

struct Swapped {
    ToolResult result;
    Lines in, out;
};

// The lines are read before returning because the directory belongs to this call. The exit status
// is not checked here; it is left in result for the caller.
Swapped swapWith(const std::string& rules) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid"), rpl = dir.file("r.rpl");
    writeFile(in, drumsAndPiano());
    writeFile(rpl, bytesOf(rules));
    Swapped s;
    s.result = runTool({"sqswap", "-repl", rpl, in, out});
    s.in = songLines(in);
    s.out = songLines(out);
    return s;
}

// The input lines with the listed replacements of whole event texts.
Lines replaced(Lines lines, const std::vector<std::pair<std::string, std::string>>& changes) {
    for (std::string& line : lines)
        for (const auto& [from, to] : changes) {
            const size_t at = line.find(from);
            // The text must reach the end of the line, so "noteOn 9 36 10" would not match inside
            // "noteOn 9 36 100". What stands before the event stays.
            if (at != std::string::npos && at + from.size() == line.size()) {
                line.replace(at, from.size(), to);
                // One change per line. Without this, a swap would undo itself: "noteOff 0 60 0"
                // becomes "noteOff 0 62 0", which a later pair would turn back.
                break;
            }
        }
    return lines;
}

TEST(Sqswap, ABassDrumRuleWithCommentTurnsEveryBassDrumIntoASnare) {
    const Swapped s = swapWith("; kit\n10:36 -> 10:38 ; bass drum to snare\n");
    ASSERT_EQ(s.result.status, 0);
    EXPECT_EQ(s.result.err, "");
    EXPECT_EQ(s.out, replaced(s.in, {{"noteOn 9 36 100", "noteOn 9 38 100"},
                                     {"noteOff 9 36 0", "noteOff 9 38 0"}}));
}

TEST(Sqswap, HexadecimalNoteNumbers) {
    // 0x24 is 2 * 16 + 4 = 36 and $26 is 38. The last rule writes the channel in hexadecimal too:
    // $A and 0xa are 10.
    for (const char* rules : {"10:$24 -> 10:38\n", "10:0x24 -> 10:$26\n", "$A:0X24 -> 0xa:38\n"}) {
        const Swapped s = swapWith(rules);
        EXPECT_EQ(s.out, replaced(s.in, {{"noteOn 9 36 100", "noteOn 9 38 100"},
                                         {"noteOff 9 36 0", "noteOff 9 38 0"}}))
            << rules;
    }
}

TEST(Sqswap, OnlyTheFirstMatchingRuleApplies) {
    const Swapped s = swapWith("1:60 -> 2:60\n1:60 -> 3:60\n");
    EXPECT_EQ(s.out, replaced(s.in, {{"noteOn 0 60 80", "noteOn 1 60 80"},
                                     {"noteOff 0 60 0", "noteOff 1 60 0"}}));
}

TEST(Sqswap, TwoRulesSwapTwoNotesWithoutChaining) {
    const Swapped s = swapWith("1:60 -> 1:62\n1:62 -> 1:60\n");
    // If rules chained, note 60 would become 62 and then 60 again. The song ends note 62 with a
    // note on of velocity 0, which is expected here as "noteOff 0 62 0".
    EXPECT_EQ(s.out, replaced(s.in, {{"noteOn 0 60 80", "noteOn 0 62 80"},
                                     {"noteOff 0 60 0", "noteOff 0 62 0"},
                                     {"noteOn 0 62 70", "noteOn 0 60 70"},
                                     {"noteOff 0 62 0", "noteOff 0 60 0"}}));
    // The aftertouch of note 60 is not a note: it stays.
    EXPECT_EQ(linesWith(s.out, "polyAftertouch 0 60 40").size(), 1u);
}

TEST(Sqswap, BadLinesChangeNothing) {
    // In turn: channel 0, channel 17, note 128, no colon, no arrow. The song has note 36 on
    // channel 10, so reading one of the last two lines leniently would show in the output. The
    // lines get no message of their own, only the warning that no rule is left.
    const Swapped s = swapWith(
        "0:36 -> 10:38\n17:36 -> 10:38\n10:128 -> 10:38\n10 36 -> 10:38\n"
        "10:36 10:38\n");
    EXPECT_EQ(s.result.status, 0);
    EXPECT_EQ(s.result.err, "Warning: no replacements defined, use option -repl\n");
    EXPECT_EQ(s.out, s.in);
}

TEST(Sqswap, WithoutRulesWarnsAndCopiesUnchanged) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, drumsAndPiano());
    const ToolResult r = runTool({"sqswap", in, out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Warning: no replacements defined, use option -repl\n");
    EXPECT_EQ(songLines(out), songLines(in));
}

TEST(Sqswap, SeveralReplFilesAddTheirRulesInOrderAndAMissingOneIsReported) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, drumsAndPiano());
    writeFile(dir.file("a.rpl"), bytesOf("1:60 -> 5:61\n"));
    writeFile(dir.file("b.rpl"), bytesOf("1:60 -> 6:61\n10:42 -> 10:46\n"));
    // Three spellings of the same option. The rule from a.rpl comes first and wins for note 60,
    // giving channel 5 and not 6; note 42 changes only if b.rpl is still loaded after the missing
    // file.
    const ToolResult r =
        runTool({"sqswap", "-repl", dir.file("a.rpl"), "-r", dir.file("missing.rpl"),
                 "-replacements", dir.file("b.rpl"), in, out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, dir.file("missing.rpl") + ": No such file or directory\n" +
                         "could not load replacement definitions from " + dir.file("missing.rpl") +
                         "\n");
    EXPECT_EQ(songLines(out), replaced(songLines(in), {{"noteOn 0 60 80", "noteOn 4 61 80"},
                                                       {"noteOff 0 60 0", "noteOff 4 61 0"},
                                                       {"noteOn 9 42 90", "noteOn 9 46 90"},
                                                       {"noteOff 9 42 64", "noteOff 9 46 64"}}));
}

TEST(Sqswap, CommandLineErrors) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, drumsAndPiano());

    // The option stands last, without its file name.
    ToolResult r = runTool({"sqswap", "-repl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kUsage);

    r = runTool({"sqswap", "-x", in, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "invalid option -x\n");
    EXPECT_EQ(r.out, kUsage);

    r = runTool({"sqswap", in});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kUsage);

    r = runTool({"sqswap", in, in});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot convert midi to same file\n");

    r = runTool({"sqswap", "-version"});
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest open.
    EXPECT_EQ(r.err.rfind("sqswap v1.0 ", 0), 0u) << r.err;
    // None of the runs above may create the output, not even the one with the invalid option,
    // which names it.
    EXPECT_FALSE(fileExists(out));
}

TEST(Sqswap, ReadErrorsGoToStandardOutputAndTheCopyIsKept) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, SmfBuilder(0, 96).noteOn(9, 36, 100).delta(4).raw({0x40, 0x40}).bytes());
    writeFile(dir.file("r.rpl"), bytesOf("10:36 -> 10:38\n"));
    // The note before the damaged bytes is already converted when the error comes, and the status
    // stays 0.
    const ToolResult r = runTool({"sqswap", "-repl", dir.file("r.rpl"), in, out});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("error: "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(": midi read error at "), std::string::npos) << r.err;
    EXPECT_EQ(linesWith(songLines(out), "noteOn 9 38 100").size(), 1u);
}

}  // namespace
