// sqdump: the layout of the full form, its options and reduced modes.
#include <gtest/gtest.h>

#include "tests/text_form/text_form_support.h"
#include "text/measure_map.h"

namespace {

// The text without its first line (the file name, which holds a temporary path).
std::string body(const ToolResult& r) {
    // An output without a line feed comes back whole.
    const size_t newline = r.out.find('\n');
    return newline == std::string::npos ? r.out : r.out.substr(newline + 1);
}

bool has(const ToolResult& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

TEST(Sqdump, PrintsTheFullFormOfASong) {
    SmfBuilder song(1, 480);
    // The tempo is in microseconds a quarter: 60,000,000 / 500,000 gives the 120 beats. The
    // meter's second number is a power of two, so 2 stands for quarters.
    song.track().text(3, "Tempo").timeSignature(4, 2, 24, 8).tempo(500000);
    // Channels count from 0 here and from 1 in the text, so channel 0 prints as $1. Note 60 is c4,
    // velocity 100 is $64, and 480 ticks at 480 a quarter are the 1/4 before the note ends.
    song.track().text(3, "Piano").program(0, 0).noteOn(0, 60, 100).delta(480).noteOff(0, 60, 0);
    const ToolResult r = dumpSong(song.bytes());
    EXPECT_EQ(r.status, 0);
    // A search backwards from position 0 can only match at the very beginning, so a result of 0
    // means the output starts with this text.
    EXPECT_EQ(r.out.rfind("// ", 0), 0u);
    EXPECT_EQ(body(r),
              "mthd\n"
              "  version 1 // several tracks with seperated channels to play all at once\n"
              "  // 2 tracks\n"
              "  unit 480 // is 1/4\n"
              "end mthd\n"
              "\n"
              "mtrk  // track 1\n"
              "  trackname \"Tempo\"\n"
              "  tact 4 / 4 24 8\n"
              "  beats 120.00000\n"
              "\n"
              "end mtrk\n"
              "\n"
              "mtrk($1)  // track 2\n"
              "  trackname \"Piano\"\n"
              "  program Piano\n"
              "  +c4 $64;\n"
              "  1/4;-c4 $00;\n"
              "\n"
              "end mtrk\n");
}

// A division in frames keeps its two bytes; its pauses are ticks, and it has
// no measures to mark.
TEST(Sqdump, PrintsADivisionInFramesAsFramesAndUnits) {
    struct Case {
        int division;
        const char* line;
    };
    // With the top bit set, the high byte is a negative frame count and the low byte the units in
    // a frame. 0xE850 has 0xE8, which is -24 as a signed byte, and 0x50, which is 80. 0x8000 and
    // 0x7FFF are the two values on either side of that border.
    const Case cases[] = {
        {0xE850, "  unit -24 80 // 24 frames per second, 80 units per frame\n"},
        {0xE728, "  unit -25 40 // 25 frames per second, 40 units per frame\n"},
        {0xE302, "  unit -29 2 // 29.97 frames per second (drop frame), 2 units per frame\n"},
        {0xE2FF, "  unit -30 255 // 30 frames per second, 255 units per frame\n"},
        {0x8000, "  unit -128 0 // 128 frames per second, 0 units per frame\n"},
        {0x7FFF, "  unit 32767 // is 1/4\n"},
    };
    for (const Case& c : cases) {
        SmfBuilder song(1, c.division);
        // The second pause is as long as the division. Read as ticks a quarter it would be printed
        // as 1/4, so finding the plain number shows that frames are treated differently.
        song.track().delta(80).noteOn(0, 60, 64).delta(c.division).noteOff(0, 60);
        for (const char* option : {"-units", "-tact"}) {
            const ToolResult r = dumpSong(song.bytes(), {option});
            EXPECT_TRUE(has(r, c.line)) << c.line << r.out;
            // 0x7FFF is an ordinary division, where pauses may be fractions and measures exist, so
            // the checks below do not apply to it.
            if (c.division < 0x8000) continue;
            EXPECT_TRUE(has(r, "  80;")) << r.out;
            EXPECT_TRUE(has(r, "  " + std::to_string(c.division) + ";")) << r.out;
            EXPECT_FALSE(has(r, "// tact")) << r.out;
        }
    }
}

TEST(Sqdump, PrintsPausesAsFractionsWhereTheyDivide) {
    struct Case {
        uint32_t ticks;
        std::vector<std::string> options;
        const char* line;
    };
    // A whole note has 4 * 480 = 1920 ticks. 720 of them are 3/8 and 600 are 5/16, while 960 stays
    // 2/4 and is not shortened to 1/2. No fraction fits 7 ticks, so they print as they are. With
    // -dec the pause is in ticks and the note and velocity are decimal numbers.
    const std::vector<Case> cases = {
        {480, {}, "  1/4;+c4 $40;\n"},      {720, {}, "  3/8;+c4 $40;\n"},
        {120, {}, "  1/16;+c4 $40;\n"},     {7, {}, "  7;+c4 $40;\n"},
        {960, {}, "  2/4;+c4 $40;\n"},      {600, {}, "  5/16;+c4 $40;\n"},
        {480, {"-dec"}, "  480;+60 64;\n"},
    };
    for (const Case& c : cases) {
        SmfBuilder song(1, 480);
        song.track().delta(c.ticks).noteOn(0, 60, 64);
        EXPECT_TRUE(has(dumpSong(song.bytes(), c.options), c.line)) << c.line;
    }
}

TEST(Sqdump, MarksMeasureEndsWithTact) {
    SmfBuilder song(1, 96);
    // Without a signature the measure is 4/4, here 4 * 96 = 384 ticks. The pause of 600 is split
    // there, and the 216 left are nine sixteenths of 24 ticks.
    song.track().delta(600).noteOn(0, 60, 64);
    const ToolResult r = dumpSong(song.bytes(), {"-tact"});
    EXPECT_TRUE(has(r, "  4/4. // tact 1\n  9/16;+c4 $40;\n")) << r.out;
    // A signature inside a measure ends it early; the map counts from there.
    SmfBuilder three(1, 96);
    // The signature comes after one quarter, so the first measure ends with 1/4. The next 288
    // ticks are 3 * 96, a full 3/4 measure, so the mark comes directly before the text and no
    // pause is left over.
    three.track().delta(96).timeSignature(3, 2).delta(288).text(1, "x");
    const ToolResult t = dumpSong(three.bytes(), {"-tact"});
    EXPECT_TRUE(has(t, "  1/4. // tact 1\n  tact 3 / 4 24 8\n  3/4. // tact 2\n  text \"x\"\n"))
        << t.out;
}

TEST(Sqdump, PrintsPositionCommentsInTicksAndMilliseconds) {
    SmfBuilder song(1, 480);
    song.track().noteOn(0, 60, 64).delta(480).noteOff(0, 60).noteOn(0, 62, 64);
    const ToolResult units = dumpSong(song.bytes(), {"-units"});
    EXPECT_TRUE(has(units, " /* U0 */   +c4 $40;\n")) << units.out;
    // The position is that of the event, so it stands behind the pause that leads to it. The
    // second note begins at the same tick and shows the same position without a pause.
    EXPECT_TRUE(has(units, "  1/4; /* U480 */ -c4 $00;\n /* U480 */   +d4 $40;\n")) << units.out;
    const ToolResult ms = dumpSong(song.bytes(), {"-ms"});
    // The song sets no tempo, so the usual 120 beats a minute apply and a quarter lasts 500 ms.
    EXPECT_TRUE(has(ms, "  1/4; /* 500ms */ -c4 $00;\n")) << ms.out;

    // A tempo change outside the first track leaves the times of the other tracks unknown.
    SmfBuilder format1(1, 480);
    format1.track().delta(480).text(1, "one");
    // The tempo change stands at tick 480 of the second track, the same tick at which the other
    // two tracks have their text.
    format1.track().delta(480).tempo(250000).delta(480).text(1, "two");
    format1.track().delta(480).text(1, "three");
    const ToolResult r = dumpSong(format1.bytes(), {"-ms"});
    EXPECT_TRUE(has(r, "  1/4; /* 500ms */ text \"one\"\n")) << r.out;
    EXPECT_FALSE(has(r, "three\"\n  1/4; /*")) << r.out;
    // The same pause as before "one" in the first track, but without a time.
    EXPECT_TRUE(has(r, "  1/4;text \"three\"\n")) << r.out;
}

TEST(Sqdump, PrintsChannelsOnlyWhereTheyChange) {
    SmfBuilder single(1, 480);
    // All events use one channel, so it goes into the track line and the events stay bare.
    single.track().noteOn(2, 60, 64).noteOff(2, 60);
    const ToolResult s = dumpSong(single.bytes());
    EXPECT_TRUE(has(s, "mtrk($3)  // track 1\n  +c4 $40;\n  -c4 $00;\n")) << s.out;
    SmfBuilder multi(1, 480);
    // Channels 0, 10 and 15 print as 1, $B and $10. The second note on channel 10 needs no channel
    // of its own, since nothing changed. Note 1 lies a half tone above the lowest c, which is c-1.
    multi.track().noteOn(0, 60, 64).noteOn(10, 61, 64).noteOn(10, 62, 64).noteOn(15, 1, 1);
    const ToolResult m = dumpSong(multi.bytes());
    EXPECT_TRUE(has(m,
                    "mtrk // multichannel track  // track 1\n  [1]+c4 $40;\n  [$B]+c#4 $40;\n"
                    "  +d4 $40;\n  [$10]+c#-1 $01;\n"))
        << m.out;
    // Options may be shortened: -cha is taken as -channel and, below, -d as -dec.
    const ToolResult every = dumpSong(single.bytes(), {"-cha"});
    EXPECT_TRUE(has(every, "  [3]+c4 $40;\n  [3]-c4 $00;\n")) << every.out;
    const ToolResult decimal = dumpSong(multi.bytes(), {"-d"});
    EXPECT_TRUE(has(decimal, "  [11]+61 64;\n")) << decimal.out;
}

TEST(Sqdump, PrintsEachKindOfEvent) {
    SmfBuilder song(1, 480);
    song.track()
        .text(1, "tab\tand \"quote\" \\ \xE1\x01")
        .text(9, "nine")
        .keySignature(0, 1)
        .keySignature(-3, 1)
        .keySignature(2, 0)
        .meta(0x54, {0x61, 2, 3, 4, 5})
        .meta(0x00, {1, 2})
        .control(1, 10, 0)
        .control(1, 10, 127)
        .control(1, 64, 5)
        .control(1, 7, 90)
        .control(1, 0, 0x12)
        .control(1, 120, 0)
        .control(1, 1, 3)
        .polyAftertouch(1, 61, 9)
        .pitchBend(1, 8192)
        .aftertouch(1, 4)
        .raw({0x00, 0xF2, 0x10, 0x01})
        .tempo(0);
    const ToolResult r = dumpSong(song.bytes());
    // Controls with a word of their own use it; 120 has none and prints as $78. In the SMPTE
    // offset 0x61 holds the rate code 3 in bits 5 and 6 and the hour 1 below them. The sequence
    // number is 1 * 256 + 2 = 258, and the song position, low seven bits first, is 0x10 + 1 * 128
    // = 144. A tempo of 0 cannot be turned into beats a minute, so its raw value is printed.
    for (const char* line :
         {"  text \"tab\\x09and \\\"quote\\\" \\\\ \xE1\\x01\"\n",
          "  metaevent 9 \"nine\" end metaevent\n", "  key \"Cmin\"\n", "  key \"3b min\"\n",
          "  key \"2# maj\"\n", "  smpteofs 3 01:02:03:4:5\n", "  seqnumber 258\n",
          "  balance  left\n", "  balance  right\n", "  hold  5\n", "  volume 90\n",
          "  hbank $12\n", "  control $78 0\n", "  wheel 3\n", "  polyaftertouch c#4 9\n",
          "  pitchbend 8192\n", "  aftertouch 4\n", "  songpos 144;\n", "  tempo 0\n"})
        EXPECT_TRUE(has(r, line)) << line << "\n" << r.out;
}

TEST(Sqdump, BreaksLongByteListsAfterSixteenBytes) {
    Bytes body;
    for (int i = 1; i <= 19; ++i) body.push_back(uint8_t(i));
    // The closing 0xF7 is not listed as a byte; "end sysevent" stands for it. The 19 bytes before
    // it give one full line of 16 and a second of 3.
    body.push_back(0xF7);
    SmfBuilder song(1, 480);
    song.track().sysex(body);
    const ToolResult r = dumpSong(song.bytes());
    // The full first line keeps the blank behind its last byte, so the expected text needs it too.
    EXPECT_TRUE(has(r,
                    "  sysevent $01 $02 $03 $04 $05 $06 $07 $08 $09 $0A $0B $0C $0D $0E $0F $10 \n"
                    "    $11 $12 $13 end sysevent\n"))
        << r.out;
}

TEST(Sqdump, PrintsOnlyLyricsInLyricMode) {
    SmfBuilder song(1, 480);
    song.track()
        .text(1, "@TMy song")
        .text(5, "Hello/World\\")
        .text(3, "not a lyric")
        .text(5, "end\r");
    // The title comes from the text event marked @T. In lyrics a slash, a backslash and a return
    // each become a line feed, and nothing else separates events, which is why "Hello" follows
    // directly on the title. The track name is left out.
    const ToolResult r = dumpSong(song.bytes(), {"-lyric"});
    EXPECT_EQ(body(r), "\nTitle: My songHello\nWorld\nend\n");
}

TEST(Sqdump, PrintsReducedFormsInItsModes) {
    SmfBuilder song(1, 480);
    // One event for each level of detail: -short keeps the name and the program, -info also the
    // volume, and neither shows control 91 or the note. The track has no end event, so there is a
    // warning to look for as well.
    song.track()
        .text(3, "Name")
        .program(0, 1)
        .control(0, 7, 80)
        .control(0, 91, 10)
        .noteOn(0, 60, 1)
        .noEndOfTrack();
    // The chunk form does not print events, and the warning about the end of the track does not
    // appear either.
    const ToolResult chunk = dumpSong(song.bytes(), {"-chunk"});
    EXPECT_EQ(body(chunk),
              "mthd\n  version 1 // several tracks with seperated channels to play all at once\n"
              "  // 1 track\n  unit 480 // is 1/4\nend mthd\n\nmtrk  // track 1\nend mtrk\n");
    const ToolResult shortForm = dumpSong(song.bytes(), {"-short"});
    EXPECT_EQ(body(shortForm),
              "  trackname \"Name\"\n  program BritePiano\n"
              " // Warning: end of track meta event missing\n");
    const ToolResult info = dumpSong(song.bytes(), {"-info"});
    EXPECT_TRUE(
        has(info,
            "mtrk($1)  // track 1\n  trackname \"Name\"\n  program BritePiano\n  volume 80\n"
            " // Warning: end of track meta event missing\nend mtrk\n"))
        << info.out;
    // Nothing but the warning is left, without header or track lines.
    const ToolResult error = dumpSong(song.bytes(), {"-error"});
    EXPECT_EQ(body(error), " // Warning: end of track meta event missing\n");
}

TEST(Sqdump, ReportsGarbageAndErrors) {
    Bytes song = SmfBuilder(1, 480).track().noteOn(0, 60, 1).bytes();
    // The zeros lie behind the last track chunk. The full form reports them and lists their values
    // in a comment, while the error form gives the warning alone.
    song.insert(song.end(), {0, 0, 0});
    const ToolResult full = dumpSong(song);
    EXPECT_TRUE(has(full, " // Warning: 3 bytes garbage at end of file\n// 00 00 00\n"))
        << full.out;
    const ToolResult error = dumpSong(song, {"-e"});
    EXPECT_EQ(body(error), " // Warning: 3 bytes garbage at end of file\n");

    // A header without any track is reported even when only errors are asked for.
    const ToolResult empty = dumpSong(SmfBuilder(1, 480).bytes(), {"-error"});
    EXPECT_EQ(body(empty), "// error: no track found\n");

    // The track claims 40 bytes, far more than one note and an end of track take, so reading runs
    // out of data inside the track.
    const Bytes broken = SmfBuilder(1, 480).track().noteOn(0, 60, 1).trackLength(40).bytes();
    const ToolResult bad = dumpSong(broken);
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(has(bad, "// error: ")) << bad.out;
    EXPECT_NE(bad.out.find(": midi error at 0x"), std::string::npos) << bad.out;

    // Two bytes are too few even for the chunk name, and the message is the one for a file that
    // does not begin with MThd.
    const ToolResult notMidi = dumpSong(Bytes{'n', 'o'});
    EXPECT_EQ(notMidi.status, 1);
    EXPECT_TRUE(has(notMidi, "// error: missing midi header MThd\n")) << notMidi.out;
}

TEST(Sqdump, ChecksItsArguments) {
    const ToolResult none = runTool({"sqdump"});
    EXPECT_EQ(none.status, 1);
    // The usage goes to standard output, although the status is 1. Only its beginning is compared
    // here.
    EXPECT_EQ(none.out.rfind(
                  "usage: sqdump [-error][-chunk][-short][-info][-lyric][-tact][-units][-ms][-dec]"
                  "[-channel] file.mid [file.txt]\noptions:\n-error\tchecks file only.",
                  0),
              0u);
    EXPECT_NE(none.out.find("-channel\tprint channel before every event\n"), std::string::npos);
    const ToolResult bad = runTool({"sqdump", "-zz", "a.mid"});
    EXPECT_EQ(bad.status, 1);
    // The line naming the wrong option comes first and the usage follows it.
    EXPECT_EQ(bad.out.rfind("invalid option -zz\nusage: sqdump", 0), 0u);
    const ToolResult version = runTool({"sqdump", "-version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("sqdump v1.10 ", 0), 0u);
    const ToolResult missing = runTool({"sqdump", "/no/such.mid"});
    EXPECT_EQ(missing.status, 1);
    // Errors in opening a file go to standard error, as the path followed by the system's own
    // message. The same form is used for an output that cannot be created.
    EXPECT_EQ(missing.err, "/no/such.mid: No such file or directory\n");
    TempDir dir;
    writeFile(dir.file("a.mid"), SmfBuilder().track().bytes());
    const ToolResult unwritable = runTool({"sqdump", dir.file("a.mid"), "/no/such/dir/a.txt"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "/no/such/dir/a.txt: No such file or directory\n");
    const ToolResult toFile = runTool({"sqdump", dir.file("a.mid"), dir.file("a.txt")});
    EXPECT_EQ(toFile.status, 0);
    // With an output file named, the text goes there and standard output stays empty. Standard
    // error then begins with the path of the song.
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.err.rfind(dir.file("a.mid") + "\n", 0), 0u);
    EXPECT_TRUE(fileExists(dir.file("a.txt")));
}

TEST(MeasureMap, WalksMeasuresOfChangingSignatures) {
    TempDir dir;
    // 4/4 at 0 (96 ticks a quarter: 384), 3/4 at 768 (288), 6/8 at 1000 inside a measure.
    SmfBuilder song(1, 96);
    song.track()
        .timeSignature(4, 2)
        .delta(768)
        .timeSignature(3, 2)
        .delta(232)
        .timeSignature(6, 3)
        .delta(10)
        .timeSignature(0, 2);
    writeFile(dir.file("m.mid"), song.bytes());
    MeasureMap reader(dir.file("m.mid").c_str(), nullptr);
    // The map is filled by reading the file, so this comes before any question about measures.
    ASSERT_TRUE(reader.readFile());
    const textform::Measures map = reader.measuresOf(1);
    // Measures count from 0 and a tick on a border belongs to the measure that begins there: 383
    // is still in the first, 384 in the second.
    EXPECT_EQ(map.measureAt(0).index, 0u);
    EXPECT_EQ(map.measureAt(383).index, 0u);
    EXPECT_EQ(map.measureAt(384).index, 1u);
    EXPECT_EQ(map.measureAt(768).numerator, 3u);
    EXPECT_EQ(map.measureAt(999).start, 768u);
    EXPECT_EQ(map.measureAt(1000).start, 1000u);
    // Measures begin at 0, 384, 768 and 1000, so the 6/8 begins measure 3.
    EXPECT_EQ(map.measureAt(1000).index, 3u);
    EXPECT_EQ(map.measureStart(0), 0u);
    // A number below 0 gives the start of the first measure.
    EXPECT_EQ(map.measureStart(-4), 0u);
    EXPECT_EQ(map.measureStart(2), 768u);
    EXPECT_EQ(map.measureStart(3), 1000u);
    // A full 3/4 measure would last to 768 + 288 = 1056, but the signature at 1000 cuts it short.
    EXPECT_EQ(map.measureEnd(768), 1000u);
    // A signature without a length still ends measures.
    EXPECT_GT(map.measureEnd(1010), 1010u);
    EXPECT_GT(map.measureAt(100000).index, 4u);
}

TEST(MeasureMap, GivesEachTrackTheSignaturesOfTheFirstAndItsOwn) {
    TempDir dir;
    SmfBuilder song(1, 96);
    song.track().timeSignature(3, 2).delta(576).timeSignature(2, 2);  // 3/4, 2/4 at bar 3
    song.track().delta(100).timeSignature(5, 3);                      // 5/8 inside bar 1
    song.track().noteOn(0, 60, 1);
    // At the tick of one of the first track a track's own signature comes after it.
    song.track().delta(576).timeSignature(7, 3);
    writeFile(dir.file("m.mid"), song.bytes());
    MeasureMap reader(dir.file("m.mid").c_str(), nullptr);
    ASSERT_TRUE(reader.readFile());
    // Tracks count from 1. Three quarters of 96 ticks make 288, and after two such measures the
    // 2/4 from 576 on makes measures of 192, so the one around 600 ends at 768.
    EXPECT_EQ(reader.measuresOf(1).measureEnd(0), 288u);
    EXPECT_EQ(reader.measuresOf(1).measureEnd(600), 768u);
    // The track's own signature at 100 ends the first measure before its 288 ticks are over. From
    // there 5/8 lasts 5 * 48 = 240 ticks, so measures begin at 100 and 340, and the second would
    // last to 580.
    EXPECT_EQ(reader.measuresOf(2).measureEnd(0), 100u);
    EXPECT_EQ(reader.measuresOf(2).measureEnd(100), 100u + 240);
    EXPECT_EQ(reader.measuresOf(2).measureEnd(400), 576u);  // 2/4 ends the second 5/8 early
    EXPECT_EQ(reader.measuresOf(2).measureEnd(600), 768u);
    // This track has only notes, so the first track's measures apply unchanged.
    EXPECT_EQ(reader.measuresOf(3).measureEnd(100), 288u);
    // Both signatures fall on 576. The 7/8 gives 7 * 48 = 336 ticks, while the 2/4 of the first
    // track would give 192.
    EXPECT_EQ(reader.measuresOf(4).measureEnd(576), 576u + 336);
    EXPECT_EQ(reader.measuresOf(9).measureEnd(0), 288u);  // no such track: the first's
}

}  // namespace
