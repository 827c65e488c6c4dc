/*
 * Runs the sqprime command on small songs built in memory and checks the output file, the exit
 * status and the message streams. Most tests go through prime(), which writes the song to a
 * temporary directory, runs the tool and returns input and output as text lines of the form "track
 * tick event values" behind a header line. Expected output is often derived from the input lines
 * by filtering, shifting or prepending, so unwanted changes to other events show up too. Where the
 * stored encoding matters, the raw bytes of the first track are compared as well.
 */
#include <gtest/gtest.h>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/transforms/song_lines.h"

namespace {

// These bodies leave out the leading 0xF0 and the length, but keep the closing 0xF7, which counts
// towards that length.
const Bytes kGmOn = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
const Bytes kXgOn = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
const Bytes kGsReset = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes kGsExit = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7};
// Shares its first three bytes with kXgOn, so a removal that looked no further than those would
// wrongly take this one too.
const Bytes kOtherSysex = {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0xF7};

struct Primed {
    ToolResult result;
    Lines in, out;
    // Stays empty if the run left no output file, so tests check the size before they take a range
    // from it.
    Bytes bytes;
};

Primed prime(const Bytes& song, const std::vector<std::string>& options) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, song);
    std::vector<std::string> argv{"sqprime"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {in, out});
    Primed p;
    p.result = runTool(argv);
    // Both files have to be read while dir is still in scope. The paths are local to this call, so
    // the tests get contents instead of names.
    p.in = songLines(in);
    p.out = songLines(out);
    if (fileExists(out)) p.bytes = readFileBytes(out);
    return p;
}

// Matches by substring, not by whole word: "Reset" drops gmReset, xgReset and gsReset at once, but
// gsExit has to be named separately.
Lines without(const Lines& lines, const std::vector<std::string>& texts) {
    Lines kept;
    for (const std::string& line : lines) {
        bool drop = false;
        for (const std::string& text : texts) drop = drop || line.find(text) != std::string::npos;
        if (!drop) kept.push_back(line);
    }
    return kept;
}

// Spreads the resets over both tracks and over ticks 0 and 96, with the GM one in each track, so
// that removal is tested beyond the start of the song. The tempo, the notes and kOtherSysex have
// to survive.
Bytes songWithResets() {
    return SmfBuilder(1, 96)
        .sysex(kGmOn)
        .tempo(500000)
        .sysex(kOtherSysex)
        .track()
        .sysex(kXgOn)
        .noteOn(0, 60, 90)
        .delta(96)
        .sysex(kGsReset)
        .noteOff(0, 60)
        .sysex(kGsExit)
        .sysex(kGmOn)
        .bytes();
}

// The leading zero is the delta time. A single length byte is enough only for bodies below 128
// bytes, because the format stores lengths in groups of seven bits. kGmOn becomes 00 F0 05
// followed by its five bytes.
Bytes sysexEvent(const Bytes& body) {
    Bytes event{0x00, 0xF0, uint8_t(body.size())};
    event.insert(event.end(), body.begin(), body.end());
    return event;
}

// The events of the first track chunk, which starts behind the 14 header bytes.
Bytes firstTrackEvents(const Bytes& file) {
    // The track chunk has 8 bytes of type and length of its own, so events begin at 14 + 8 = 22.
    // The result runs to the end of the file, including later tracks, which is why callers compare
    // only a prefix.
    if (file.size() < 22) return {};
    return Bytes(file.begin() + 22, file.end());
}

TEST(Sqprime, WithoutOptionsTheResetsOfTheSongAreRemoved) {
    const Primed p = prime(songWithResets(), {});
    ASSERT_EQ(p.result.status, 0) << p.result.err;
    EXPECT_EQ(p.out, without(p.in, {"gmReset", "xgReset", "gsReset", "gsExit"}));
    EXPECT_EQ(linesWith(p.out, "sysex").size(), 1u);  // other system exclusive stays
    // The note-off shares tick 96 with three removed resets and must keep its time when they go.
    EXPECT_EQ(linesWith(p.out, "2 96 noteOff 0 60 0").size(), 1u);
}

TEST(Sqprime, ResetsAreWrittenGmXgGsWhateverTheOrderOfTheOptions) {
    // Collects the three events in the one order the tool may write: 8 + 11 + 13 = 32 bytes, each
    // with delta time 0.
    Bytes start;
    for (const Bytes& body : {kGmOn, kXgOn, kGsReset}) {
        const Bytes event = sysexEvent(body);
        start.insert(start.end(), event.begin(), event.end());
    }
    for (const auto& options : std::vector<std::vector<std::string>>{
             {"-gm", "-gs", "-xg"}, {"-gs", "-xg", "-gm"}, {"-xg", "-gm", "-gs"}}) {
        const Primed p = prime(songWithResets(), options);
        ASSERT_EQ(p.result.status, 0);
        const Bytes events = firstTrackEvents(p.bytes);
        // Without this check the range below could reach past the end of a short or absent output.
        ASSERT_GE(events.size(), start.size());
        EXPECT_EQ(Bytes(events.begin(), events.begin() + long(start.size())), start) << hex(events);
        EXPECT_EQ(linesWith(p.out, "Reset").size(), 3u);  // the song's own are gone
        EXPECT_EQ(ofTrack(p.out, 1)[0], "1 0 gmReset");
    }
}

TEST(Sqprime, OneResetAlone) {
    const Primed p = prime(songWithResets(), {"-gs"});
    // The song's own GS reset sits in track 2 at tick 96, so a line for track 1 at tick 0 can only
    // be the added one.
    EXPECT_EQ(linesWith(p.out, "Reset"), Lines{"1 0 gsReset"});
}

TEST(Sqprime, SetupMeasureMovesEveryTrackAndOnlyTheFirstGetsFourFour) {
    const Bytes song = SmfBuilder(1, 120)
                           .tempo(500000)
                           .delta(240)
                           .tempo(400000)
                           .track()
                           .text(3, "Piano")
                           .noteOn(0, 60, 90)
                           .delta(120)
                           .noteOff(0, 60)
                           .track()
                           .program(1, 3)
                           .delta(5)
                           .noteOn(1, 40, 90)
                           .bytes();
    const Primed p = prime(song, {"-setup"});
    ASSERT_EQ(p.result.status, 0);
    // One 4/4 measure is four quarters, here 4 * 120 = 480 ticks. Events in all three tracks move
    // by that amount.
    Lines expected = shifted(p.in, 480);
    // Index 1 is the place right behind the header line, ahead of the first track's own events.
    expected.insert(expected.begin() + 1, "1 0 timeSignature 4 4 24 8");
    EXPECT_EQ(p.out, expected);
    EXPECT_EQ(linesWith(p.out, "timeSignature").size(), 1u);
    const Bytes events = firstTrackEvents(p.bytes);
    // The denominator is stored as a power of two, so 0x02 stands for 4, and 0x18 is the 24 of the
    // text line.
    const Bytes timeSignature = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};
    ASSERT_GE(events.size(), timeSignature.size());
    EXPECT_EQ(Bytes(events.begin(), events.begin() + 8), timeSignature);
}

TEST(Sqprime, SetupMeasureComesBeforeTheResetsAndTheInitialValues) {
    const Bytes song = SmfBuilder(0, 96).noteOn(0, 60, 90).noteOn(1, 62, 90).bytes();
    // Also shows that -s and -i are accepted as short forms. The options' order again has no
    // influence: the time signature comes first, then the reset, then the start values.
    const Primed p = prime(song, {"-s", "-gm", "-i"});
    const Lines first = ofTrack(p.out, 1);
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first[0], "1 0 timeSignature 4 4 24 8");
    EXPECT_EQ(first[1], "1 0 gmReset");
    EXPECT_EQ(first[2], "1 0 control 0 101 0");
    // The inserted measure is 4 * 96 = 384 ticks long, and both notes move behind it.
    EXPECT_EQ(linesWith(p.out, "noteOn"), (Lines{"1 384 noteOn 0 60 90", "1 384 noteOn 1 62 90"}));
}

// The start values written for a channel that sets none of them itself.
Lines startValues(int track, int channel) {
    const std::string at = std::to_string(track) + " 0 ";
    const std::string c = std::to_string(channel) + " ";
    // The order matters: controllers 101 and 100 select the bend range, and only then does
    // controller 6 set it to 2. 8192 is the centre of the pitch bend and 64 the centre of the pan.
    Lines lines = {at + "control " + c + "101 0", at + "control " + c + "100 0",
                   at + "control " + c + "6 2",   at + "pitchBend " + c + "8192",
                   at + "control " + c + "7 100", at + "control " + c + "10 64"};
    // Channel 9, counted from 0, is the drum channel and gets no program, so its block has six
    // lines instead of seven.
    if (channel != 9) lines.push_back(at + "program " + c + "0");
    return lines;
}

TEST(Sqprime, InitGivesEveryChannelOfAMultiChannelTrackItsMissingStartValues) {
    SmfBuilder song(0, 96);
    song.control(2, 7, 90)   // channel 2 sets its volume before its first note
        .control(3, 10, 30)  // channel 3 its pan
        .program(4, 7)       // channel 4 its program
        .pitchBend(5, 8000)  // channel 5 its bend
        .control(6, 101, 0)  // channel 6 its bend range
        .control(6, 100, 0)
        .control(6, 6, 12)
        .noteOn(0, 60, 90)
        .noteOn(2, 60, 90)
        .delta(96)
        .control(0, 7, 50);  // after the first note: does not count
    // Gives each of the 16 channels a note, since channels are expected to get start values only
    // where they play.
    for (int c = 0; c < 16; ++c) song.noteOn(c, 64, 80);
    const Primed p = prime(song.bytes(), {"-init"});
    ASSERT_EQ(p.result.status, 0);
    Lines expected;
    // Blocks follow in channel order. That makes 15 * 7 + 6 = 111 lines, less the 7 that the song
    // sets itself: 104. Channel 0 keeps its volume line, as its own volume comes after its first
    // note.
    for (int c = 0; c < 16; ++c)
        for (const std::string& line : startValues(1, c)) {
            const bool setBySong = (c == 2 && line.find(" 7 100") != std::string::npos) ||
                                   (c == 3 && line.find(" 10 64") != std::string::npos) ||
                                   (c == 4 && line.find("program") != std::string::npos) ||
                                   (c == 5 && line.find("pitchBend") != std::string::npos) ||
                                   (c == 6 && (line.find(" 101 0") != std::string::npos ||
                                               line.find(" 100 0") != std::string::npos ||
                                               line.find(" 6 2") != std::string::npos));
            if (!setBySong) expected.push_back(line);
        }
    expected.insert(expected.begin(), "header 0 1 96");
    // Drops the input's header, which was already put in front of the start values.
    Lines rest(p.in.begin() + 1, p.in.end());
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(p.out, expected);
}

TEST(Sqprime, InitFollowsTheChannelOfEachTrack) {
    const Bytes song = SmfBuilder(1, 96)
                           .tempo(500000)
                           .track()
                           .text(3, "Strings")
                           .noteOn(2, 60, 90)
                           .delta(10)
                           .noteOff(2, 60)
                           .track()
                           .control(9, 7, 127)
                           .noteOn(9, 36, 90)
                           .bytes();
    const Primed p = prime(song, {"-init"});
    ASSERT_EQ(p.result.status, 0);
    EXPECT_EQ(ofTrack(p.out, 1), ofTrack(p.in, 1));  // the tempo track gets none
    Lines track2 = startValues(2, 2);
    // Start values go ahead of everything in the track, even its name text.
    for (const std::string& line : ofTrack(p.in, 2)) track2.push_back(line);
    EXPECT_EQ(ofTrack(p.out, 2), track2);
    Lines track3 = without(startValues(3, 9), {" 7 100"});
    for (const std::string& line : ofTrack(p.in, 3)) track3.push_back(line);
    EXPECT_EQ(ofTrack(p.out, 3), track3);  // and no program on the drum channel
}

TEST(Sqprime, AValueSetInAnotherTrackBeforeItsFirstNoteCounts) {
    // Track 1 plays channel 1 but sets nothing, while track 2 sets program and pan at the same
    // tick 0. Neither track may then get a default for those two.
    const Bytes song = SmfBuilder(1, 96)
                           .noteOn(1, 60, 90)
                           .track()
                           .program(1, 20)
                           .control(1, 10, 0)
                           .noteOn(1, 62, 90)
                           .bytes();
    const Primed p = prime(song, {"-init"});
    EXPECT_EQ(linesWith(p.out, "program"), Lines{"2 0 program 1 20"});
    EXPECT_EQ(linesWith(p.out, "control 1 10 "), Lines{"2 0 control 1 10 0"});
    // Both tracks play channel 1, so each starts with what the song leaves unset.
    EXPECT_EQ(linesWith(p.out, "control 1 7 100"),
              (Lines{"1 0 control 1 7 100", "2 0 control 1 7 100"}));
}

TEST(Sqprime, OptionsAndCommandLine) {
    const std::string usage =
        "sqprime adds a sysex reset commands and setup measure to beginning of a midi file\n"
        "usage: sqprime [-xg][-gs][-gm][-setup][-init] input.mid output.mid\n"
        "-version\tget program version\n"
        "-xg\t\tadd XG reset command\n"
        "-gs\t\tadd GS reset command\n"
        "-gm\t\tadd GM reset command\n"
        "-setup\t\tinsert setup 4/4 measure\n"
        "-init\t\tinit channel settings\n";
    // The reset options must match exactly; neither a longer nor a shorter spelling passes. The
    // complaint goes to the error stream and the usage to standard output.
    for (const char* exactOnly : {"-gmx", "-g", "-x", "-xgs"}) {
        const Primed p = prime(songWithResets(), {exactOnly});
        EXPECT_EQ(p.result.status, 1);
        EXPECT_EQ(p.result.err, std::string("invalid option ") + exactOnly + "\n");
        EXPECT_EQ(p.result.out, usage);
    }
    // Unlike the resets, -setup and -init tolerate extra letters behind the name.
    EXPECT_EQ(prime(songWithResets(), {"-setupmeasure"}).result.status, 0);
    EXPECT_EQ(prime(songWithResets(), {"-initialize"}).result.status, 0);
    EXPECT_EQ(runTool({"sqprime", "only.mid"}).out, usage);
    const ToolResult version = runTool({"sqprime", "-ver"});
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 tests for a prefix, which leaves the rest of the version
    // line open.
    EXPECT_EQ(version.err.rfind("sqprime v1.2 ", 0), 0u);
    EXPECT_EQ(runTool({"sqprime", "a.mid", "a.mid"}).err, "cannot convert midi to same file\n");
    // Each run starts without the options of the last one.
    EXPECT_EQ(prime(songWithResets(), {}).out,
              without(prime(songWithResets(), {}).in, {"Reset", "gsExit"}));
}

TEST(Sqprime, DamagedInputKeepsWhatWasRead) {
    Bytes song = songWithResets();
    // Cuts into the end of track 2, well behind its first note.
    song.resize(song.size() - 9);
    const Primed p = prime(song, {"-init", "-setup", "-gm"});
    EXPECT_EQ(p.result.status, 0);
    EXPECT_NE(p.result.err.find(": midi read error at "), std::string::npos);
    // The run still counts as a success, and the note read before the damage is written with its
    // shift of 384 ticks.
    EXPECT_EQ(linesWith(p.out, "2 384 noteOn 0 60 90").size(), 1u);
}

}  // namespace
