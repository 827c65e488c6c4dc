/*
 * Runs the sqroute tool on small generated songs and checks the written song, the exit status and
 * the text on standard error. The command line counts channels from 1 to 16, while the builder and
 * the song lines count from 0, so option value 3 appears as channel 2. noteOnEveryChannel() picks
 * note numbers that name their source channel, and channelsOfNotes() uses them to read the applied
 * map back out of the result. The input has to be written before the tool is run on it.
 */
#include <gtest/gtest.h>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/transforms/song_lines.h"

namespace {

constexpr const char* kTwoChannels = "option -mapchannel expects two channel numbers 1-16\n";
constexpr const char* kUsage =
    "SqRoute maps channel numbers\n"
    "usage: SqRoute [-q][-map #[-#] #] input.mid output.mid\n"
    "-version\t\tget program version\n"
    "-q\t\t\tbe quiet\n"
    "-mapchannel c[-d] e\tmap events of channels c..d to channel e (1..16)\n";

// One note on every channel; note 60 + c is played on channel c.
Bytes noteOnEveryChannel() {
    SmfBuilder song(0, 96);
    for (int channel = 0; channel < 16; ++channel)
        song.delta(10).noteOn(channel, 60 + channel, 100);
    return song.bytes();
}

// The output channel of the note first played on each channel.
std::vector<int> channelsOfNotes(const std::string& path) {
    // -1 is no channel, so a note that is lost from the output shows up as a difference from the
    // expected map.
    std::vector<int> channels(16, -1);
    for (const std::string& line : linesWith(songLines(path), "noteOn")) {
        int track, tick, channel, note, velocity;
        // A line such as "1 10 noteOn 9 60 100" sets element 0 to 9, since note 60 stands for
        // source channel 0. The range check on the note keeps the index within the 16 elements.
        if (std::sscanf(line.c_str(), "%d %d noteOn %d %d %d", &track, &tick, &channel, &note,
                        &velocity) == 5 &&
            note >= 60 && note < 76)
            channels[size_t(note - 60)] = channel;
    }
    return channels;
}

std::vector<int> identity() {
    std::vector<int> map(16);
    for (int c = 0; c < 16; ++c) map[size_t(c)] = c;
    return map;
}

// Channels that moved does not list are expected to stay where they are. The options use 1-based
// numbers, and message is the whole text expected on standard error.
struct MapCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::pair<int, int>> moved;  // 0-based channel -> 0-based target
    std::string message;
};

TEST(Sqroute, MapsChannelsAsTheOptionsSay) {
    // Options do not build on each other: in the swap, "10 1" followed by "1 10" sends channel 10
    // to 1, and it is not sent back to 10. For 8-11 onto 10 the moved list leaves out 9 (0-based),
    // which is the target itself. A refused source range gives a message, yet the run goes on and
    // ends with status 0.
    const MapCase cases[] = {
        {"range onto a channel inside it stays", {"-m", "1-3", "10"}, {{0, 9}, {1, 9}, {2, 9}}, ""},
        {"two options swap", {"-m", "10", "1", "-m", "1", "10"}, {{0, 9}, {9, 0}}, ""},
        {"range containing the target",
         {"-mapchannel", "8-11", "10"},
         {{7, 9}, {8, 9}, {10, 9}},
         ""},
        {"channel onto itself", {"-m", "5", "5"}, {}, ""},
        {"whole range",
         {"-m", "1-16", "16"},
         {{0, 15},
          {1, 15},
          {2, 15},
          {3, 15},
          {4, 15},
          {5, 15},
          {6, 15},
          {7, 15},
          {8, 15},
          {9, 15},
          {10, 15},
          {11, 15},
          {12, 15},
          {13, 15},
          {14, 15}},
         ""},
        {"reversed range",
         {"-m", "9-3", "1"},
         {},
         "9-3: first channel number must be less than second one\n"},
        {"range below 1", {"-m", "0-3", "1"}, {}, "channel number 0-3 out of range 1-16\n"},
        {"range above 16", {"-m", "3-17", "1"}, {}, "channel number 3-17 out of range 1-16\n"},
        {"single channel above 16", {"-m", "17", "1"}, {}, "channel number 17 out of range 1-16\n"},
        {"single channel 0", {"-m", "0", "1"}, {}, "channel number 0 out of range 1-16\n"},
        {"refused range, later option still applies",
         {"-m", "9-3", "1", "-m", "2", "3"},
         {{1, 2}},
         "9-3: first channel number must be less than second one\n"},
    };
    TempDir dir;
    const std::string in = dir.file("in.mid");
    writeFile(in, noteOnEveryChannel());
    for (const MapCase& c : cases) {
        const std::string out = dir.file("out.mid");
        // -q keeps the progress output off standard error, so that the text can be compared
        // exactly with the message.
        std::vector<std::string> argv{"sqroute", "-q"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {in, out});
        const ToolResult r = runTool(argv);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, c.message) << c.name;
        std::vector<int> expected = identity();
        for (const auto& [from, to] : c.moved) expected[size_t(from)] = to;
        EXPECT_EQ(channelsOfNotes(out), expected) << c.name;
    }
}

TEST(Sqroute, MovesEveryChannelEventAndCopiesTheRest) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    // Builder channel 2 is channel 3 on the command line. The notes on channel 3, the sysex and
    // the meta events are there to show that they come through unchanged.
    SmfBuilder(1, 120)
        .tempo(500000)
        .text(3, "Tempo")
        .track()
        .program(2, 5)
        .control(2, 7, 90)
        .sysex({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})
        .delta(5)
        .noteOn(2, 60, 100)
        .pitchBend(2, 9000)
        .polyAftertouch(2, 60, 30)
        .aftertouch(2, 20)
        .delta(120)
        .noteOff(2, 60, 0)
        .noteOn(3, 64, 80)
        .delta(7)
        .noteOff(3, 64, 0)
        .writeTo(in);
    const ToolResult r = runTool({"sqroute", "-q", "-m", "3", "16", in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    Lines expected;
    for (const std::string& line : songLines(in)) {
        std::string moved = line;
        // The search starts at the first letter, where the event name begins, because a tick of 2
        // in front of it would match as well. "2 5 noteOn 2 60 100" has to become "2 5 noteOn 15
        // 60 100".
        const size_t at = moved.find(" 2 ", moved.find_first_of("abcdefghijklmnopqrstuvwxyz"));
        const bool channelEvent = line.find("noteO") != std::string::npos ||
                                  line.find("program") != std::string::npos ||
                                  line.find("control") != std::string::npos ||
                                  line.find("ftertouch") != std::string::npos ||
                                  line.find("pitchBend") != std::string::npos;
        if (channelEvent && at != std::string::npos) moved.replace(at, 3, " 15 ");
        expected.push_back(moved);
    }
    EXPECT_EQ(songLines(out), expected);
    // A count made by hand, independent of the loop above: program, control, note-on, pitch bend,
    // both kinds of aftertouch and note-off on channel 2 make 7.
    EXPECT_EQ(linesWith(songLines(out), " 15 ").size(), 7u);
}

TEST(Sqroute, RefusesMissingOrWrongNumbersWithUsage) {
    // Unlike a refused source range, a target outside 1-16 or a value that is no number ends the
    // run with status 1. In the two short cases the input file name stands where a number is
    // expected.
    const std::vector<std::vector<std::string>> cases = {
        {"-m", "3", "x"},
        {"-m", "3", "0"},
        {"-m", "3", "17"},
        {"-m", "x", "3"},
        {"-m", "3", "-2"},
        {"-m", "3"},
        {"-m"},
        {"-m", "1-3", "99999999999"},
    };
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, noteOnEveryChannel());
    for (const auto& options : cases) {
        std::vector<std::string> argv{"sqroute"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {in, out});
        const ToolResult r = runTool(argv);
        EXPECT_EQ(r.status, 1) << options[1];
        EXPECT_EQ(r.err, std::string(kTwoChannels) + kUsage);
        EXPECT_FALSE(fileExists(out));
    }
}

TEST(Sqroute, CommonFrameTexts) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, noteOnEveryChannel());

    ToolResult r = runTool({"sqroute", "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("sqroute v1.0 ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("(Jun 27 1999)\n"), std::string::npos);

    r = runTool({"sqroute", "-x", in, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("invalid option -x\n") + kUsage);

    r = runTool({"sqroute", "-quiet", in, out});  // -q is matched whole
    EXPECT_EQ(r.status, 1);

    r = runTool({"sqroute", in});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kUsage);

    r = runTool({"sqroute", in, in});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot convert midi to same file\n");

    r = runTool({"sqroute", dir.file("missing.mid"), out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.mid: No such file or directory"), std::string::npos);
}

TEST(Sqroute, PrintsProgressUnlessQuiet) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, noteOnEveryChannel());
    EXPECT_NE(runTool({"sqroute", in, out}).err.find("100%\r"), std::string::npos);
    EXPECT_EQ(runTool({"sqroute", "-q", in, out}).err, "");
}

TEST(Sqroute, EachRunStartsFromTheIdentityMap) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, noteOnEveryChannel());
    // A map left over from this run would move channel 1 again in the next one: element 0 would be
    // 1 instead of 0.
    ASSERT_EQ(runTool({"sqroute", "-q", "-m", "1", "2", in, out}).status, 0);
    ASSERT_EQ(runTool({"sqroute", "-q", in, out}).status, 0);
    EXPECT_EQ(channelsOfNotes(out), identity());
}

TEST(Sqroute, TruncatedInputKeepsWhatWasReadWithStatus0) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    Bytes song = SmfBuilder(0, 96)
                     .noteOn(0, 60, 100)
                     .delta(10)
                     .noteOff(0, 60)
                     .delta(5)
                     .noteOn(0, 62, 100)
                     .bytes();
    // The end-of-track event takes the last four bytes (00 FF 2F 00), and the fifth one cut is the
    // velocity of the note-on for 62. That event is then incomplete, while the two before it are
    // whole and must reach the output.
    song.resize(song.size() - 5);
    writeFile(in, song);
    const ToolResult r = runTool({"sqroute", "-q", "-m", "1", "4", in, out});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(": midi read error at "), std::string::npos) << r.err;
    const Lines lines = songLines(out);
    EXPECT_EQ(linesWith(lines, "noteOn 3 60 100").size(), 1u);
    EXPECT_EQ(linesWith(lines, "noteOff 3 60 0").size(), 1u);
}

}  // namespace
