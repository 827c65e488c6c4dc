/*
 * Songs built in memory go through the sqlyric tool, and the events of the midi file it writes are
 * compared as lines of text. lyric() does the round trip: song to file, tool run, output back into
 * lines; eventsOf() then cuts these down to what a test lists. The tests cover the merge of
 * tracks, the choice of lyric events by option, the bytes of texts and sysex, and the answers to
 * bad input.
 */
#include <gtest/gtest.h>

#include "tests/support/event_recorder.h"
#include "tests/support/karaoke_song.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

struct Converted {
    ToolResult result;
    std::vector<std::string> lines;  // of the output, track lengths left out
    // Stays false when the tool left no output file; lines is empty then too.
    bool readOk = false;
};

// Options go before the file names in the order given, since a later one can override an earlier
// one.
Converted lyric(const Bytes& song, std::vector<std::string> options = {}) {
    TempDir dir;
    writeFile(dir.file("in.kar"), song);
    std::vector<std::string> argv = {"sqlyric"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dir.file("in.kar"));
    argv.push_back(dir.file("out.mid"));
    Converted c;
    c.result = runTool(argv);
    // A failed run still hands back its status and messages, so a test must check these or readOk
    // before it indexes lines.
    if (!fileExists(dir.file("out.mid"))) return c;
    c.lines = recordEvents(dir.file("out.mid"), 0, &c.readOk);
    for (std::string& line : c.lines)
        if (line.rfind("trackStart", 0) == 0) line = "trackStart";
    return c;
}

// The output's events at a tick, without the track number.
std::vector<std::string> eventsOf(const Converted& c) {
    // Header and trackStart lines do not begin with the track number and fall out here; "1 480
    // noteOn 0 60 90" becomes "480 noteOn 0 60 90".
    std::vector<std::string> out;
    for (const std::string& line : c.lines)
        if (line.rfind("1 ", 0) == 0 && line.find("endOfTrack") == std::string::npos)
            out.push_back(line.substr(2));
    return out;
}

TEST(Sqlyric, MergesAllTracksIntoOneInSongOrder) {
    SmfBuilder song(1, 480);
    song.track().text(3, "Song").tempo(500000).timeSignature(3, 2).delta(960).tempo(400000);
    song.track()
        .text(3, "Words")
        .text(1, "@KMIDI KARAOKE FILE")
        .delta(480)
        .text(1, "\\Hel")
        .delta(240)
        .text(1, "lo");
    song.track()
        .text(3, "Piano")
        .program(0, 5)
        .sysex({0x41, 0x01, 0xF7})
        .delta(480)
        .noteOn(0, 60, 90)
        .delta(240)
        .control(0, 7, 100)
        .delta(240)
        .noteOff(0, 60);
    const Converted c = lyric(song.bytes());
    ASSERT_EQ(c.result.status, 0) << c.result.err;
    ASSERT_TRUE(c.readOk);
    EXPECT_EQ(c.lines[0], "header 0 1 480");
    // At equal ticks events stand in track order: at 960 the tempo of the first track precedes the
    // note off of the third. Of the track names the first one stays, and the @ text is dropped.
    // The backslash before Hel becomes a line feed event of its own. The time signature's 2 is a
    // power of two, hence 4.
    const std::vector<std::string> expected = {"0 text 3 trackname 'Song'", "0 tempo 500000",
                                               "0 timeSignature 3 4 24 8",  "0 program 0 5",
                                               "0 sysex 41 01 F7",          "480 text 5 lyric '\n'",
                                               "480 text 5 lyric 'Hel'",    "480 noteOn 0 60 90",
                                               "720 text 5 lyric 'lo'",     "720 control 0 7 100",
                                               "960 tempo 400000",          "960 noteOff 0 60 0"};
    EXPECT_EQ(eventsOf(c), expected);
}

TEST(Sqlyric, ChoosesTheFlavourByItsOption) {
    SmfBuilder song(0, 96);
    song.track().delta(10).text(1, "/Hel");
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> events;
    };
    // The slash becomes a carriage return in an event of its own, at the same tick and ahead of
    // the syllable.
    const std::vector<std::string> cakewalk = {"10 text 5 lyric '\r'", "10 text 5 lyric 'Hel'"};
    const std::vector<std::string> cakewalk3 = {"10 text 6 marker '\r'", "10 text 6 marker 'Hel'"};
    // One letter is enough to name an option, and of two options the last one decides. With -t the
    // events equal those of -cakewalk; -f writes one sysex in place of two texts; -g marks the
    // line with a bar and ends the syllable with an underscore.
    const Case cases[] = {
        {{}, cakewalk},
        {{"-c"}, cakewalk},
        {{"-cakewalk"}, cakewalk},
        {{"-cakewalk3"}, cakewalk3},
        {{"-cakewalk3x"}, cakewalk},
        {{"-cakewalk", "-cakewalk3"}, cakewalk3},
        {{"-t"}, cakewalk},
        {{"-f"}, {"10 sysex 00 20 0B 10 7D 48 65 6C F7"}},
        {{"-g"}, {"10 text 5 lyric '|'", "10 text 5 lyric 'Hel_'"}},
        {{"-farfisa", "-cakewalk3"}, cakewalk3},
    };
    for (const Case& c : cases) {
        const Converted out = lyric(song.bytes(), c.options);
        EXPECT_EQ(out.result.status, 0);
        EXPECT_EQ(eventsOf(out), c.events) << (c.options.empty() ? "" : c.options.back());
    }
}

TEST(Sqlyric, LosesNoSyllableOfAKaraokeFileFromTheWild) {
    SmfBuilder song(1, 120);
    song.track()
        .text(3, "Soft karaoke")
        .text(1, "@KMIDI KARAOKE FILE")
        .text(1, "@V0100")
        .text(1, "@I made by hand")
        .text(1, "@");
    // Just the first character of a text is taken as a mark, so //two leaves /two, and a lone
    // slash leaves an empty lyric behind its carriage return. Marks further inside stay. An @ text
    // is dropped when the @ comes first, so the leading blank saves the last one.
    song.track()
        .text(3, "Words")
        .text(1, "@LENGL")
        .text(1, "@TSong")
        .delta(10)
        .text(1, "")
        .delta(10)
        .text(1, "/")
        .delta(10)
        .text(1, "\\")
        .delta(10)
        .text(1, "a/b\\")
        .delta(10)
        .text(1, "//two")
        .delta(10)
        .text(1, "\\/swap")
        .delta(10)
        .text(1, " @not info");
    // Ticks 15 and 25 fall between those of the words, so these events must be woven in. Text
    // types 1 and 5 both come out as lyrics, while a marker stays a marker.
    song.track()
        .text(3, "Melody")
        .delta(15)
        .text(1, "Hel")
        .text(5, "lyric")
        .delta(10)
        .text(6, "marker")
        .noteOn(0, 60, 80)
        .delta(5)
        .noteOff(0, 60);
    const Converted c = lyric(song.bytes());
    ASSERT_EQ(c.result.status, 0) << c.result.err;
    const std::vector<std::string> expected = {
        "0 text 3 trackname 'Soft karaoke'",
        "10 text 1 text ''",  // an empty text passes as it is
        "15 text 5 lyric 'Hel'",
        "15 text 5 lyric 'lyric'",
        "20 text 5 lyric '\r'",
        "20 text 5 lyric ''",
        "25 text 6 marker 'marker'",
        "25 noteOn 0 60 80",
        "30 text 5 lyric '\n'",
        "30 text 5 lyric ''",
        "30 noteOff 0 60 0",
        "40 text 5 lyric 'a/b\\'",
        "50 text 5 lyric '\r'",
        "50 text 5 lyric '/two'",
        "60 text 5 lyric '\n'",
        "60 text 5 lyric '/swap'",
        "70 text 5 lyric ' @not info'"};
    EXPECT_EQ(eventsOf(c), expected);
}

TEST(Sqlyric, KeepsTheBytesOfEveryEncoding) {
    const std::string texts[] = {"gr\xFC\xDF", "\x93quote\x94", "\x82\xA0\x88\xF7", "\xE6\x97\xA5"};
    SmfBuilder song(0, 96);
    song.track();
    // The slash puts a carriage return event before each text; the loop below looks for the text
    // alone, the third one at tick 10 * 3 = 30.
    for (const std::string& t : texts) song.delta(10).text(1, "/" + t);
    const Converted c = lyric(song.bytes());
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_NE(
            std::find(c.lines.begin(), c.lines.end(),
                      "1 " + std::to_string(10 * (i + 1)) + " text 5 lyric '" + texts[i] + "'"),
            c.lines.end())
            << i;
}

TEST(Sqlyric, CopiesSystemExclusiveBodiesWhole) {
    // Lyrics of a keyboard already in the song, with an F7 inside the text.
    SmfBuilder song(0, 96);
    // The body must be copied by its length: stopping at the first F7 would lose the last two of
    // its nine bytes.
    song.track().sysex({0x00, 0x20, 0x0B, 0x10, 0x7D, 0x88, 0xF7, 0x41, 0xF7});
    const Converted c = lyric(song.bytes());
    EXPECT_EQ(eventsOf(c), (std::vector<std::string>{"0 sysex 00 20 0B 10 7D 88 F7 41 F7"}));
}

TEST(Sqlyric, AnswersUsageErrorsAndFilesThatCannotBeOpened) {
    TempDir dir;
    SmfBuilder song(0, 96);
    song.track().text(1, "a");
    const std::string in = song.writeTo(dir.file("in.kar"));
    const std::string usage =
        "sqlyric converts a karaoke (.kar) midi file into a midi file with lyrics\n"
        "usage: sqlyric [options] file.kar file.mid\noptions:\n"
        "-cakewalk   generate CAKEWALK 4 or newer compatible midi with lyrics\n"
        "-tune1000   produce TUNE 1000 compatible midi with lyrics\n"
        "-farfisa    produce FARFISA compatible midi with lyrics\n"
        "-cakewalk3  generate older CAKEWALK 3 compatible midi with lyrics\n"
        "-generalmusic generate General Music compatible midi with lyrics\n";
    struct Case {
        std::vector<std::string> argv;
        int status;
        std::string out, err;
    };
    // Usage goes to standard output, the complaint to standard error. The path with /./ is another
    // spelling of the input, so comparing the two strings would not show that they name one file.
    const Case cases[] = {
        {{"sqlyric", "-x", in, dir.file("o.mid")}, 1, usage, "invalid option -x\n"},
        {{"sqlyric", in}, 1, usage, ""},
        {{"sqlyric", in, in}, 1, "", "sqlyric: cannot write output to same file\n"},
        {{"sqlyric", in, dir.path() + "/./in.kar"},
         1,
         "",
         "sqlyric: cannot write output to same file\n"},
        {{"sqlyric", dir.file("none.kar"), dir.file("o.mid")},
         1,
         "",
         dir.file("none.kar") + ": No such file or directory\n"},
        {{"sqlyric", in, dir.file("no/o.mid")},
         1,
         "",
         dir.file("no/o.mid") + ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = runTool(c.argv);
        EXPECT_EQ(r.status, c.status) << c.argv[1];
        EXPECT_EQ(r.out, c.out) << c.argv[1];
        EXPECT_EQ(r.err, c.err) << c.argv[1];
    }
    // Two of the runs above name o.mid, one with a wrong option and one with a missing input, and
    // neither may leave it behind.
    EXPECT_FALSE(fileExists(dir.file("o.mid")));
    const ToolResult version = runTool({"sqlyric", "-v"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err.rfind("sqlyric v1.2 ", 0), 0u);
}

TEST(Sqlyric, CompletesTheOutputOfATruncatedSong) {
    SmfBuilder song(1, 96);
    song.track().text(3, "Song").delta(10).text(1, "\\Hel").delta(10).text(1, "lo");
    song.track().noteOn(0, 60, 90).delta(100).noteOff(0, 60).delta(10).noteOn(0, 62, 90);
    Bytes bytes = song.bytes();
    bytes.resize(bytes.size() - 5);
    const Converted c = lyric(bytes);
    // The read error is reported, yet the run counts as a success and its output reads back
    // without error. The lyric at tick 20 comes from the first track, which the cut does not
    // reach, and must be there exactly once.
    EXPECT_EQ(c.result.status, 0);
    EXPECT_NE(c.result.err.find("in.kar: midi read error at "), std::string::npos) << c.result.err;
    EXPECT_TRUE(c.readOk);
    EXPECT_EQ(std::count(c.lines.begin(), c.lines.end(), "1 20 text 5 lyric 'lo'"), 1);
}

}  // namespace
