/*
 * Cuts time ranges and channels out of built songs with sqslice and checks the resulting events,
 * messages and status. A range is given in seconds, which have to be converted by way of the tempo
 * events, or directly in ticks with -units; times in the output count from the start of the part.
 * The cases also show which errors end the run and which are reported while the song is still
 * copied, and that sounding notes are closed where the part or a damaged track ends.
 */
#include <gtest/gtest.h>

#include "tests/support/event_recorder.h"
#include "tests/transforms/transform_run.h"

namespace {

// 120 beats per minute at 480 ticks: one second is 960 ticks.
SmfBuilder richSong() {
    SmfBuilder song(1, 480);
    song.tempo(500000).timeSignature(3, 2).keySignature(-2, 1).text(3, "tempo track");
    song.delta(480).text(5, "before").delta(1920).text(5, "after");
    song.track().text(3, "piano").program(0, 5).control(0, 7, 100).sysex({0x43, 0x10, 0xF7});
    // In ticks, note 60 sounds from 480 to 1200, note 62 from 960 to 1440, note 64 from 1500 to
    // 2400 and note 65 from 2200 to 2300.
    song.delta(480).noteOn(0, 60, 100).delta(120).pitchBend(0, 100);
    song.delta(360).noteOn(0, 62, 100).delta(40).pitchBend(0, 9000).aftertouch(0, 30);
    song.delta(200).noteOff(0, 60).delta(240).noteOff(0, 62).polyAftertouch(0, 62, 20);
    song.delta(60).noteOn(0, 64, 90).delta(500).control(0, 10, 64);
    song.delta(200).noteOn(0, 65, 80).delta(100).noteOff(0, 65).delta(100).noteOff(0, 64);
    song.track().program(1, 33).delta(1000).noteOn(1, 40, 70).delta(100).noteOff(1, 40);
    return song;
}

TEST(Sqslice, WithoutARangeCopiesEverythingAsItIs) {
    Transform t("sqslice", richSong(), {"-q"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    EXPECT_EQ(t.output(), t.input());
    EXPECT_EQ(t.result.err, "");
}

TEST(Sqslice, PartStartsWithTheStateBeforeItAndCutsNotesAtItsEnd) {
    // Note 62 starts exactly at 960 and belongs to the part. Note 64 is still on at 1920 and gets
    // its note-off there, which is tick 960 of the output. Note 60 is dropped together with its
    // note-off at 1200, although that lies inside the range.
    Transform t("sqslice", richSong(), {"-q", "-from", "1", "-till", "2"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    // The part is ticks 960..1920: a note begun before it is left out, one
    // sounding at its end stops there, and nothing starts after it.
    const std::vector<std::string> expected = {"header 1 3 480",
                                               "trackStart 1 -1",
                                               "1 0 tempo 500000",
                                               "1 0 timeSignature 3 4 24 8",
                                               "1 0 keySignature -2 1",
                                               "1 0 text 3 trackname 'tempo track'",
                                               "1 0 text 5 lyric 'before'",
                                               "1 960 text 5 lyric 'after'",
                                               "1 960 endOfTrack",
                                               "trackEnd 1",
                                               "trackStart 2 0",
                                               "2 0 text 3 trackname 'piano'",
                                               "2 0 program 0 5",
                                               "2 0 control 0 7 100",
                                               "2 0 sysex 43 10 F7",
                                               "2 0 noteOn 0 62 100",
                                               "2 40 pitchBend 0 9000",
                                               "2 40 aftertouch 0 30",
                                               "2 480 noteOff 0 62 0",
                                               "2 480 polyAftertouch 0 62 20",
                                               "2 540 noteOn 0 64 90",
                                               "2 960 noteOff 0 64 0",
                                               "2 960 endOfTrack",
                                               "trackEnd 2",
                                               "trackStart 3 1",
                                               "3 0 program 1 33",
                                               "3 40 noteOn 1 40 70",
                                               "3 140 noteOff 1 40 0",
                                               "3 140 endOfTrack",
                                               "trackEnd 3",
                                               "endOfFile"};
    // Meta events from outside the part are kept and moved to its edges: 'before' from tick 480 to
    // 0, 'after' from 2400 to 960. Programs, controllers and the sysex from before the start
    // appear at 0, but the pitch bend of 100 at tick 600 does not, nor does the controller at tick
    // 2000.
    EXPECT_EQ(t.output(), expected);
}

TEST(Sqslice, SecondsFollowTheTempoTrackAndAreExtrapolatedBeyondIt) {
    SmfBuilder song(1, 480);
    // One second at 120 bpm, then twice as fast; the track ends there, so
    // 1.5 s lies 960 ticks further at the last tempo.
    song.tempo(500000).delta(960).tempo(250000);
    // The tempo in this second track must not count for the conversion. At 250000 microseconds per
    // quarter a second is 1920 ticks, so the part starts at 960 + 0.5 * 1920 = 1920, exactly where
    // note 60 begins. With the 1000000 found here, 1.5 s would be tick 720 and note 50 would be
    // included.
    song.track().tempo(1000000).delta(1800).noteOn(0, 50, 1).delta(10).noteOff(0, 50);
    song.delta(110).noteOn(0, 60, 1).delta(100).noteOff(0, 60);
    Transform t("sqslice", song, {"-q", "-from", "1.5"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    const std::vector<std::string> expected = {"2 0 tempo 1000000", "2 0 noteOn 0 60 1",
                                               "2 100 noteOff 0 60 0", "2 100 endOfTrack"};
    EXPECT_EQ(trackLines(t.output(), 2), expected);
}

TEST(Sqslice, UnitsGiveTheRangeInTicks) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> notes;  // note-ons of the output
        std::string err;
    };
    SmfBuilder song(0, 100);
    // Note 60 + i sounds from tick 100 * i to 100 * (i + 1), so a limit such as 100 falls on a
    // note-off and the next note-on together.
    for (int i = 0; i < 4; ++i) song.noteOn(0, 60 + i, 1).delta(100).noteOff(0, 60 + i);
    const std::string rangeMessage = "option -units needs range parameter (units from-till)\n";
    // The end is exclusive for note-ons: with 100-300, note 63 starting at 300 is left out, while
    // note 62 still gets its note-off there. A single number means from that tick to the end of
    // the song. A reversed or empty range is reported and ignored, and the whole song is copied
    // with status 0.
    const Case cases[] = {
        {{"-units", "100"},
         {"1 0 noteOn 0 61 1", "1 100 noteOn 0 62 1", "1 200 noteOn 0 63 1"},
         ""},
        {{"-units", "100-300"}, {"1 0 noteOn 0 61 1", "1 100 noteOn 0 62 1"}, ""},
        {{"-units", "100-50"},
         {"1 0 noteOn 0 60 1", "1 100 noteOn 0 61 1", "1 200 noteOn 0 62 1", "1 300 noteOn 0 63 1"},
         rangeMessage},
        {{"-units", "50-50"},
         {"1 0 noteOn 0 60 1", "1 100 noteOn 0 61 1", "1 200 noteOn 0 62 1", "1 300 noteOn 0 63 1"},
         rangeMessage},
        // Ticks win over seconds, whatever the order.
        {{"-units", "200", "-from", "0.1"}, {"1 0 noteOn 0 62 1", "1 100 noteOn 0 63 1"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.insert(options.begin(), "-q");
        Transform t("sqslice", song, options);
        ASSERT_EQ(t.result.status, 0) << c.options[1];
        EXPECT_EQ(linesWith(t.output(), "noteOn"), c.notes) << c.options[1];
        EXPECT_EQ(linesWith(t.output(), "noteOff").size(), c.notes.size()) << c.options[1];
        EXPECT_EQ(t.result.err, c.err) << c.options[1];
    }
}

TEST(Sqslice, ChannelsChooseWhatIsCopied) {
    SmfBuilder song(0, 96);
    song.program(0, 1).program(1, 2).program(2, 3).noteOn(0, 60, 1).noteOn(1, 61, 1);
    song.noteOn(2, 62, 1).delta(10).noteOff(0, 60).noteOff(1, 61).noteOff(2, 62).text(1, "t");
    struct Case {
        std::vector<std::string> options;
        std::vector<int> channels;
        std::string err;
    };
    // Repeated -channel options add up. A refused value gives its message and selects nothing, and
    // then the three channels are all copied. Equal ends are accepted, 3-3 being channel 3, unlike
    // in -units.
    const Case cases[] = {
        {{"-channel", "2"}, {1}, ""},
        {{"-channel", "2-3"}, {1, 2}, ""},
        {{"-ch", "1", "-ch", "3"}, {0, 2}, ""},
        {{"-channel", "0"}, {0, 1, 2}, "channel number 0 out of range 1-16\n"},
        {{"-channel", "17"}, {0, 1, 2}, "channel number 17 out of range 1-16\n"},
        {{"-channel", "9-3"},
         {0, 1, 2},
         "9-3: first channel number must be less than second one\n"},
        {{"-channel", "3-3"}, {2}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.insert(options.begin(), "-q");
        Transform t("sqslice", song, options);
        ASSERT_EQ(t.result.status, 0) << c.options[1];
        EXPECT_EQ(t.result.err, c.err) << c.options[1];
        std::vector<std::string> expected;
        for (int ch : c.channels)
            expected.push_back("1 0 program " + std::to_string(ch) + " " + std::to_string(ch + 1));
        EXPECT_EQ(linesWith(t.output(), "program"), expected) << c.options[1];
        EXPECT_EQ(linesWith(t.output(), "noteOff").size(), c.channels.size()) << c.options[1];
        // The text event belongs to no channel and is copied whatever the selection.
        EXPECT_EQ(linesWith(t.output(), "text").size(), 1u) << c.options[1];
    }
}

TEST(Sqslice, RefusesBadOptionsWithTheirMessages) {
    SmfBuilder song(0, 96);
    song.noteOn(0, 60, 1).delta(10).noteOff(0, 60);
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string messageStart;
        bool output;
    };
    // A bad channel value or an unknown option ends the run with status 1 and no output file,
    // while a time option without a number is reported and the run goes on. -end is reported under
    // the name -till.
    const Case cases[] = {
        {{"-channel"}, 1, "option -channel expects channel number 1-16\nsqslice copies", false},
        {{"-channel", "x"},
         1,
         "option -channel expects channel number 1-16\nsqslice copies",
         false},
        {{"-x"}, 1, "invalid option -x\nsqslice copies", false},
        // A time option without a number is ignored; the next argument is an option again.
        {{"-from", "-q"}, 0, "option -from needs a time parameter (seconds)\n", true},
        {{"-end", "-q"}, 0, "option -till needs a time parameter (seconds)\n", true},
        {{"-units", "-q"}, 0, "option -units needs range parameter (units from-till)\n", true},
    };
    for (const Case& c : cases) {
        Transform t("sqslice", song, c.options);
        EXPECT_EQ(t.result.status, c.status) << c.options[0];
        EXPECT_EQ(t.result.err.substr(0, c.messageStart.size()), c.messageStart) << c.options[0];
        EXPECT_EQ(fileExists(t.out), c.output) << c.options[0];
    }
    TempDir dir;
    const std::string path = song.writeTo(dir.file("a.mid"));
    const ToolResult same = runTool({"sqslice", path, path});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "cannot convert midi to same file\n");
}

TEST(Sqslice, QuietOnlySilencesTheProgress) {
    SmfBuilder song(0, 96);
    song.noteOn(0, 60, 1).delta(10).noteOff(0, 60);
    Transform loud("sqslice", song);
    EXPECT_NE(loud.result.err.find("100%\r"), std::string::npos);
    Transform quiet("sqslice", song, {"-q"});
    EXPECT_EQ(quiet.result.err, "");
    EXPECT_EQ(loud.output(), quiet.output());
}

TEST(Sqslice, DamagedInputStillGivesACompleteFileWithoutHangingNotes) {
    SmfBuilder song(0, 96);
    song.noteOn(0, 60, 1).delta(10).noteOn(0, 61, 1).delta(10).noteOff(0, 61).delta(5);
    Bytes bytes = song.bytes();
    // Four of the bytes are the end-of-track event with its delta, and the fifth is the velocity
    // of the note-off for 61. Note 60 has no note-off to begin with, so both notes are open when
    // the reading stops at tick 10 + 10 = 20, and both need a closing note-off there.
    bytes.resize(bytes.size() - 5);  // the track stops in the middle
    TempDir dir;
    writeFile(dir.file("in.mid"), bytes);
    const ToolResult r = runTool({"sqslice", "-q", dir.file("in.mid"), dir.file("out.mid")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(": midi read error at"), std::string::npos) << r.err;
    bool ok = false;
    // ok starts as false, so the check below passes only if recordEvents reports success.
    const std::vector<std::string> lines = recordEvents(dir.file("out.mid"), 0, &ok);
    EXPECT_TRUE(ok);
    // The note whose note-off was lost is closed where the track ends.
    EXPECT_EQ(linesWith(lines, "noteOff"),
              (std::vector<std::string>{"1 20 noteOff 0 60 0", "1 20 noteOff 0 61 0"}));
}

}  // namespace
