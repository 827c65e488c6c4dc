/*
 * Runs sqchain on small songs built in a temporary folder, then compares its messages and the
 * events of the joined file with exact lists. The expected ticks follow one rule: a song begins
 * one quarter note after the last sounding event of the song before, counted in the output's
 * resolution. Helpers turn the output file into lines of text and strip progress reports, so that
 * a test names just the lines it is about. Further tests cover refused inputs, an output that
 * already exists and the command line.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

const std::string kMarker = "text 6 marker '-- midi file added by sqchain --'";

// Drops the progress lines ("42 %\r") from what a tool wrote.
std::string withoutProgress(const std::string& text) {
    // The text is taken apart at each carriage return. A piece goes when it ends in a percent sign
    // and a carriage return closes it, so "42 %\rdone" leaves "done". Other pieces keep their
    // carriage return, and a tail without one stays even if it ends in a percent sign.
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\r', start);
        const std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
        const bool progress = end != std::string::npos && !piece.empty() && piece.back() == '%';
        if (!progress) kept += piece + (end == std::string::npos ? "" : "\r");
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return kept;
}

// The lines of a file's events that hold one of the words, without the
// track number.
std::vector<std::string> eventsWith(const std::string& path,
                                    const std::vector<std::string>& words) {
    // Words match anywhere in a line, so "note" finds both noteOn and noteOff. Lines stay in file
    // order.
    std::vector<std::string> found;
    for (const std::string& line : recordEvents(path, 0, nullptr, false))
        for (const std::string& word : words)
            if (line.find(word) != std::string::npos) {
                found.push_back(line);
                // A line that holds two of the words is still listed once.
                break;
            }
    return found;
}

// What precedes every song, at the song's first tick.
std::vector<std::string> songStart(uint32_t tick) {
    // The order matters, since the lists are compared element by element: marker, time signature
    // and tempo first, then channel by channel the program and four controllers. Channel 9 gets
    // its controllers but no program change, which makes 82 lines in all.
    const std::string t = std::to_string(tick) + " ";
    std::vector<std::string> lines = {t + kMarker, t + "timeSignature 4 4 24 8",
                                      t + "tempo 500000"};
    for (int channel = 0; channel < 16; ++channel) {
        const std::string c = std::to_string(channel);
        if (channel != 9) lines.push_back(t + "program " + c + " 0");
        for (const char* setting : {" 7 127", " 10 64", " 91 13", " 93 13"})
            lines.push_back(t + "control " + c + setting);
    }
    return lines;
}

// GoogleTest builds a new fixture for each test, so files written by one test are not in the
// folder object of the next. Inputs are written through song(), whose returned path is handed to
// chain(), and the result is read back from out().
class SqchainTest : public testing::Test {
protected:
    std::string song(const std::string& name, const SmfBuilder& builder) {
        return builder.writeTo(dir_.file(name));
    }
    ToolResult chain(const std::vector<std::string>& inputs) {
        // The inputs keep their order, which is the order of playing, and the output comes last.
        std::vector<std::string> argv = {"sqchain"};
        argv.insert(argv.end(), inputs.begin(), inputs.end());
        argv.push_back(out());
        return runTool(argv);
    }
    std::string out() const { return dir_.file("out.mid"); }

    TempDir dir_;
};

// The least common multiple of 96 and 120 is 480, so ticks of the first song are multiplied by 5
// and those of the second by 4. The first note ends at 96 * 5 = 480, a quarter of pause follows,
// and the second song runs from 960 to 960 + 120 * 4 = 1440.
TEST_F(SqchainTest, ConvertsSongsToTheLeastCommonResolution) {
    const std::string a =
        song("a.mid", SmfBuilder(0, 96).noteOn(0, 60, 100).delta(96).noteOff(0, 60));
    const std::string b =
        song("b.mid", SmfBuilder(0, 120).noteOn(1, 62, 100).delta(120).noteOff(1, 62));
    const ToolResult r = chain({a, b});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, a + ": format 0, 1 tracks, resolution 96\n" + b +
                         ": format 0, 1 tracks, resolution 120\noutput written to " + out() +
                         ":\n" + out() + ": format 0, 1 tracks, resolution 480\n");
    EXPECT_EQ(withoutProgress(r.err), "");
    const std::vector<std::string> expected = {"header 0 1 480", "0 noteOn 0 60 100",
                                               "480 noteOff 0 60 0", "960 noteOn 1 62 100",
                                               "1440 noteOff 1 62 0"};
    EXPECT_EQ(eventsWith(out(), {"header", "note"}), expected);
}

// With 96 and 125 the output takes 125 ticks per quarter, and ticks of the first song no longer
// convert to whole numbers. Scaling each delta of 1 alone would round it to 1 and put the tenth
// note at tick 9; scaled from its absolute time it lands at 9 * 125 / 96 = 11.
TEST_F(SqchainTest, ScalesFromTheAbsoluteTimeWhenResolutionsShareNoFactor) {
    SmfBuilder first(0, 96);
    for (int i = 0; i < 10; ++i) first.noteOn(0, 60 + i, 100).delta(1);
    // Ten steps of 1 and this 86 make 96 ticks, one quarter, so the note-off falls on exactly 125.
    first.delta(86).noteOff(0, 60);
    const std::string a = song("a.mid", first);
    const std::string b =
        song("b.mid", SmfBuilder(0, 125).noteOn(1, 62, 100).delta(7).noteOff(1, 62));
    ASSERT_EQ(chain({a, b}).status, 0);
    std::vector<std::string> expected = {"header 0 1 125"};
    // Integer division cuts the fraction off, as the output is expected to: tick 4 becomes 500 /
    // 96 = 5.
    for (int i = 0; i < 10; ++i)
        expected.push_back(std::to_string(i * 125 / 96) + " noteOn 0 " + std::to_string(60 + i) +
                           " 100");
    expected.push_back("125 noteOff 0 60 0");
    expected.push_back("250 noteOn 1 62 100");
    expected.push_back("257 noteOff 1 62 0");
    EXPECT_EQ(eventsWith(out(), {"header", "note"}), expected);
}

// The text at tick 3000 and the silence up to 3840 do not delay the second song: it starts at 1920
// + 480 = 2400.
TEST_F(SqchainTest, DropsWhatFollowsTheLastSoundingEventAndPausesOneQuarter) {
    SmfBuilder first(0, 480);
    first.noteOn(0, 60, 100).delta(1920).noteOff(0, 60).delta(1080).text(1, "late").delta(840);
    const std::string a = song("a.mid", first);
    const std::string b =
        song("b.mid", SmfBuilder(0, 480).noteOn(1, 62, 100).delta(10).noteOff(1, 62));
    ASSERT_EQ(chain({a, b}).status, 0);
    const std::vector<std::string> expected = {"0 " + kMarker,         "0 noteOn 0 60 100",
                                               "1920 noteOff 0 60 0",  "2400 " + kMarker,
                                               "2400 noteOn 1 62 100", "2410 noteOff 1 62 0"};
    // Searching for "text" finds the markers and would also find the late text, had it been
    // copied.
    EXPECT_EQ(eventsWith(out(), {"note", "text"}), expected);
    bool ok = false;
    const std::vector<std::string> all = recordEvents(out(), 0, &ok);
    EXPECT_TRUE(ok);
    // The pause follows the last song too: 2410 + 480 = 2890.
    EXPECT_EQ(all.at(all.size() - 3), "1 2890 endOfTrack");
}

TEST_F(SqchainTest, PrecedesEverySongWithAMarkerAndDefaultSettings) {
    SmfBuilder first(0, 96);
    first.tempo(400000).keySignature(2, 0).meta(0x20, {3}).meta(0x21, {1}).meta(0x00, {0, 1});
    // The key signature and the four raw meta events are missing from the expected list, which is
    // compared whole, so copying one of them would fail the test.
    first.meta(0x54, {0x60, 0, 0, 0, 0}).noteOn(4, 60, 100).delta(96).noteOff(4, 60);
    const std::string a = song("a.mid", first);
    ASSERT_EQ(chain({a, a}).status, 0);
    std::vector<std::string> expected = {"header 0 1 96"};
    // The song ends at 96 and pauses for 96, so its second copy starts at 192 and the track ends
    // at 192 + 96 + 96 = 384.
    for (const uint32_t start : {0u, 192u}) {
        for (const std::string& line : songStart(start)) expected.push_back(line);
        // The song's own tempo comes behind the default one at the same tick and therefore is the
        // one that holds.
        expected.push_back(std::to_string(start) + " tempo 400000");
        expected.push_back(std::to_string(start) + " noteOn 4 60 100");
        expected.push_back(std::to_string(start + 96) + " noteOff 4 60 0");
    }
    expected.push_back("384 endOfTrack");
    expected.push_back("endOfFile");
    EXPECT_EQ(recordEvents(out(), 0, nullptr, false), expected);
}

// The sysex at tick 100, not the note-off at 10, ends the song. The copy starts at 100 + 96 = 196
// and has its sysex at 296; counted from the note-off it would come at 206.
TEST_F(SqchainTest, SysexCountsAsSoundingAndIsCopied) {
    SmfBuilder first(0, 96);
    first.noteOn(0, 60, 100).delta(10).noteOff(0, 60).delta(90).sysex({0x43, 0x10, 0xF7});
    const std::string a = song("a.mid", first);
    ASSERT_EQ(chain({a, a}).status, 0);
    const std::vector<std::string> expected = {"100 sysex 43 10 F7", "296 sysex 43 10 F7"};
    EXPECT_EQ(eventsWith(out(), {"sysex"}), expected);
}

TEST_F(SqchainTest, LeavesAnExistingOutputUntouched) {
    const std::string a = song("a.mid", SmfBuilder(0, 96).noteOn(0, 60, 100));
    writeFile(out(), {1, 2, 3});
    const ToolResult r = chain({a, a});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "output file " + out() + " already existing. aborting...\n");
    // The three bytes are no MIDI song, so any writing to the file would show.
    EXPECT_EQ(readFileBytes(out()), (Bytes{1, 2, 3}));
}

TEST_F(SqchainTest, RefusesInputsItCannotJoinWithoutWritingAnything) {
    const std::string a = song("a.mid", SmfBuilder(0, 96).noteOn(0, 60, 100));
    const std::string one = song("one.mid", SmfBuilder(1, 96).track().noteOn(0, 60, 100));
    writeFile(dir_.file("text.mid"), {'t', 'e', 'x', 't', ' ', 'f', 'i', 'l', 'e'});
    const std::string text = dir_.file("text.mid");
    const std::string missing = dir_.file("missing.mid");

    struct Case {
        std::vector<std::string> inputs;
        std::string err;
    };
    const Case cases[] = {
        {{a, one}, one + " is format 1 midi!\nConvert it to format 0 using sqmerge\n"},
        {{text, a}, text + " is not a correct midi\n"},
        {{a, missing}, missing + ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = chain(c.inputs);
        EXPECT_EQ(r.status, 1);
        // Progress is stripped because a readable song may be reported on before the bad one is
        // reached.
        EXPECT_EQ(withoutProgress(r.err), c.err);
        EXPECT_FALSE(fileExists(out()));
    }
    // One more than the limit. The same file may be named repeatedly, as other tests do, so the
    // count alone is what is refused.
    const ToolResult many = chain(std::vector<std::string>(53, a));
    EXPECT_EQ(many.status, 1);
    EXPECT_EQ(many.err, "too many input files (at most 52)\n");
    EXPECT_FALSE(fileExists(out()));

    // The output is named among the inputs while no such file exists, and the message is about the
    // clash of names, not about a missing file.
    const ToolResult same = runTool({"sqchain", a, out(), out()});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "cannot convert midi to one of the input files\n");
}

TEST_F(SqchainTest, FollowsTheCommonArgumentRules) {
    const std::string usage =
        "SqChain concatenates midi format 0 files to play sequentially\n"
        "usage: SqChain file1.mid file2.mid ... result.mid\n";
    // A single name cannot be both input and output, so the usage text is shown.
    const ToolResult few = runTool({"sqchain", "a.mid"});
    EXPECT_EQ(few.status, 1);
    EXPECT_EQ(few.err, usage);
    const ToolResult invalid = runTool({"sqchain", "-q", "a.mid", "b.mid"});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.err, "invalid option -q\n" + usage);
    const ToolResult banner = runTool({"sqchain", "-ver"});
    EXPECT_EQ(banner.status, 0);
    // Searching backwards from position 0 can match just at the start, so this checks the
    // beginning of the banner and leaves the rest open.
    EXPECT_EQ(banner.out.rfind("sqchain v1.1 ", 0), 0u);
}

}  // namespace
