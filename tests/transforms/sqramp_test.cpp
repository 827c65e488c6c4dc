/*
 * Runs the sqramp command, which scales note velocities linearly between two points of a song, and
 * checks the result event by event. A Transform takes a song and options, and the tests then read
 * its status, messages, input and output lines. velocities() reduces the lines to the part that
 * should change, while withoutVelocities() keeps the part that should not, so comparing both
 * covers a whole file. Further tests cover the time formats, the listing of played stretches,
 * option parsing and damaged input.
 */
#include <gtest/gtest.h>

#include "tests/transforms/transform_run.h"

namespace {

// Four notes of a quarter each on channel 1 (reader channel 0), with a
// controller, a text and a second channel between them.
SmfBuilder fourNotes() {
    // At 480 ticks per quarter the song ends at tick 1920. Note-ons have velocity 100 and
    // note-offs 64, so the two scale to different, easily told numbers.
    SmfBuilder song(0, 480);
    song.text(3, "song").control(0, 7, 90);
    for (int i = 0; i < 4; ++i) {
        song.noteOn(0, 60 + i, 100).noteOn(1, 40, 100);
        song.delta(480).noteOff(0, 60 + i, 64).noteOff(1, 40, 64);
    }
    return song;
}

// The velocities of the note events of one channel, in order.
std::vector<std::string> velocities(const std::vector<std::string>& lines, int channel) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        const auto e = parseEventLine(line);
        // The first value of a note event is its channel, counted from 0, and the third its
        // velocity. Lines that do not parse, such as non-events, are passed over.
        if (!e || !e->isNote() || e->values[0] != channel) continue;
        found.push_back(std::to_string(e->tick) + (e->name == "noteOn" ? " on " : " off ") +
                        std::to_string(e->values[2]));
    }
    return found;
}

// Lines with the velocities taken out: what the fade must not touch.
std::vector<std::string> withoutVelocities(std::vector<std::string> lines) {
    // The velocity is the last word of a note line, so cutting at the last space keeps track,
    // tick, channel and key.
    for (std::string& line : lines)
        if (const auto e = parseEventLine(line); e && e->isNote())
            line = line.substr(0, line.rfind(' '));
    return lines;
}

TEST(Sqramp, FadesInOverTheWholeSongByDefault) {
    // Without options the range runs from tick 0 to the last note-off and the percentage from 0 to
    // 100. At tick 480 that gives 25%: the note-off 64 becomes 16 and the note-on 100 becomes 25.
    Transform t("sqramp", fourNotes());
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    EXPECT_EQ(t.result.err,
              "fade all channels between unit 0 and unit 1920 from velocity 0% to 100%\n"
              "output written to " +
                  t.out + "\n");
    // 1% per 19.2 ticks; a note-on never falls to 0.
    const std::vector<std::string> expected = {"0 on 1",     "480 off 16", "480 on 25",
                                               "960 off 32", "960 on 50",  "1440 off 48",
                                               "1440 on 75", "1920 off 64"};
    EXPECT_EQ(velocities(t.output(), 0), expected);
    EXPECT_EQ(withoutVelocities(t.output()), withoutVelocities(t.input()));
}

TEST(Sqramp, ChosenChannelsOnlyAndOtherEventsUntouched) {
    // The command line counts channels from 1, so "2" is reader channel 1. Equal start and end
    // percentages turn the fade into a constant factor: 100 becomes 50 and 64 becomes 32.
    Transform t("sqramp", fourNotes(), {"-channels", "2", "-sv", "50", "-ev", "50"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    EXPECT_EQ(t.result.err.substr(0, 40), "fade channels 2 between unit 0 and unit ");
    EXPECT_EQ(velocities(t.output(), 0), velocities(t.input(), 0));
    const std::vector<std::string> halved = velocities(t.output(), 1);
    ASSERT_EQ(halved.size(), 8u);
    for (const std::string& v : halved)
        EXPECT_TRUE(v.ends_with(" on 50") || v.ends_with(" off 32")) << v;
    EXPECT_EQ(withoutVelocities(t.output()), withoutVelocities(t.input()));
}

TEST(Sqramp, ClockTimesFollowTheTempoChanges) {
    SmfBuilder song(1, 480);
    // The first 960 ticks take 1 s at 500000 microseconds per quarter. The next 960 take only 0.5
    // s, so a conversion that ignored the second tempo would put the end at tick 1440.
    song.tempo(500000).delta(960).tempo(250000);  // 1 s, then twice as fast
    song.track();
    for (int i = 0; i < 5; ++i) song.noteOn(0, 60, 100).delta(480).noteOff(0, 60);
    // From 1 s (tick 960) to 1.5 s (tick 1920): 100% down to 50%.
    Transform t("sqramp", song, {"-sv", "100", "-ev", "50", "-st", "0:01", "-et", "0:01.500000"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    EXPECT_EQ(t.result.err.substr(0, 81),
              "fade all channels between unit 960 and unit 1920 from velocity 100% to 50%\n"
              "output");
    // Tick 1440 is halfway through the range and gets 75%. Note-offs with velocity 0 stay at 0,
    // since the minimum of 1 holds for note-ons only.
    const std::vector<std::string> expected = {
        "0 on 100",   "480 off 0",  "480 on 100", "960 off 0",  "960 on 100",
        "1440 off 0", "1440 on 75", "1920 off 0", "1920 on 50", "2400 off 0"};
    EXPECT_EQ(velocities(trackLines(t.output(), 2), 0), expected);
}

TEST(Sqramp, TicksAndBeatsGiveTheRangeDirectly) {
    // The suffix u means ticks and b means quarters: 2b is 2 * 480 = 960, so both pairs must give
    // the same output.
    for (const auto& [from, to] : {std::pair{"960u", "1920u"}, std::pair{"2b", "4b"}}) {
        Transform t("sqramp", fourNotes(), {"-sv", "100", "-ev", "200", "-st", from, "-et", to});
        ASSERT_EQ(t.result.status, 0) << t.result.err;
        // Notes before the range keep their velocity. At tick 1440 the factor is 150%, which takes
        // 64 to 96 but 100 to 150, so the note-on is capped at 127. At 1920, 64 doubles to 128 and
        // is capped too.
        const std::vector<std::string> expected = {"0 on 100",    "480 off 64",  "480 on 100",
                                                   "960 off 64",  "960 on 100",  "1440 off 96",
                                                   "1440 on 127", "1920 off 127"};
        EXPECT_EQ(velocities(t.output(), 0), expected) << from;
    }
}

TEST(Sqramp, FadeOutKeepsTheLastNoteOnANoteOn) {
    SmfBuilder song(0, 480);
    song.noteOn(0, 60, 100).delta(480).noteOff(0, 60).noteOn(0, 61, 100).delta(480);
    song.noteOn(0, 62, 100).noteOff(0, 61).delta(1).noteOff(0, 62);
    // The last note-off is at 961; the note-on at 960 gets 0% and becomes 1.
    Transform t("sqramp", song, {"-fadeout", "-et", "960u"});
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    // A note-on with velocity 0 would be read as a note-off, so the one at tick 960 stops at 1.
    // The note-off at the same tick may reach 0.
    const std::vector<std::string> expected = {"0 on 100", "480 off 0", "480 on 50",
                                               "960 on 1", "960 off 0", "961 off 0"};
    EXPECT_EQ(velocities(t.output(), 0), expected);
}

TEST(Sqramp, ListsWhereNotesArePlayed) {
    SmfBuilder song(1, 100);
    song.tempo(500000);
    // Channel 2 is printed as 3, because the listing counts from 1. At 100 ticks per quarter, the
    // note ends at tick 100, or 0.5 s.
    song.track().noteOn(2, 60, 1).delta(100).noteOff(2, 60);
    // Twenty quarter notes of silence begin a new stretch; a sounding note bridges them.
    song.delta(2000).noteOn(2, 60, 1).noteOn(2, 61, 1).delta(50).noteOff(2, 60);
    // Key 61 sounds from 2100 to 4650. Although 2500 ticks pass without a new note, the stretch
    // therefore goes on until key 62 ends at 4660.
    song.delta(2500).noteOn(2, 62, 1).noteOff(2, 61).delta(10).noteOff(2, 62);
    // Two channels play in this track, so its line leaves the channel blank. 120000 ticks are 1200
    // quarters of half a second each, or 10 minutes.
    song.track().noteOn(3, 1, 1).noteOn(4, 1, 1).delta(120000).noteOff(3, 1);
    Transform t("sqramp", song, {"-time"}, false);
    ASSERT_EQ(t.result.status, 0) << t.result.err;
    EXPECT_EQ(t.result.out,
              "song:      \t       units      0 - 120000   time 0:00.000000 - 10:00.000000\n"
              "track 2  (channel  3): units      0 -    100   time 0:00.000000 - 0:00.500000\n"
              "track 2  (channel  3): units   2100 -   4660   time 0:10.500000 - 0:23.300000\n"
              "track 3             : units      0 - 120000   time 0:00.000000 - 10:00.000000\n");
    // With -time the tool only reports and writes no song.
    EXPECT_FALSE(fileExists(t.out));

    Transform songOnly("sqramp", song, {"-time", "-songtime"}, false);
    EXPECT_EQ(songOnly.result.out,
              "song:      \t       units      0 - 120000   time 0:00.000000 - 10:00.000000\n");
    // -so is accepted as a short form of -songtime. A song without notes gets a message of its own
    // in place of a range.
    Transform silent("sqramp", SmfBuilder(0, 96), {"-so"}, false);
    EXPECT_EQ(silent.result.out, "No notes played!\n");
}

TEST(Sqramp, RefusesRangesThatCannotBeFaded) {
    struct Case {
        std::vector<std::string> options;
        SmfBuilder song;
    };
    // Apart from "abc", which the option itself turns down, each case ends up with an end that is
    // not behind the start. All of them must fail with the usage text and leave no output file.
    const Case cases[] = {
        {{}, SmfBuilder(0, 96)},          // no notes, no end time
        {{"-et", "abc"}, fourNotes()},    // not a time: refused by the option
        {{"-et", "5"}, fourNotes()},      // invalid: counts as tick 0
        {{"-st", "1920u"}, fourNotes()},  // start at the end
    };
    for (const Case& c : cases) {
        Transform t("sqramp", c.song, c.options);
        EXPECT_EQ(t.result.status, 1) << t.result.out << t.result.err;
        EXPECT_FALSE(fileExists(t.out));
        EXPECT_NE(t.result.err.find("usage: sqramp"), std::string::npos);
    }
    Transform none("sqramp", SmfBuilder(0, 96));
    // The reason goes to standard output, while the usage text goes to the error stream.
    EXPECT_EQ(none.result.out, "invalid time range specified\n");
    Transform word("sqramp", fourNotes(), {"-et", "abc"});
    EXPECT_EQ(word.result.err.substr(0, 48), "option -et needs end time value in a timeformat\n");
}

TEST(Sqramp, AnInvalidStartCountsAsTheBeginning) {
    // The same "5" that makes an end time unusable is harmless here: tick 0 is a valid start, so
    // the run only warns and carries on.
    Transform t("sqramp", fourNotes(), {"-st", "5"});
    ASSERT_EQ(t.result.status, 0);
    EXPECT_EQ(t.result.err.substr(0, 22), "invalid time format 5\n");
    EXPECT_NE(t.result.err.find("fade all channels between unit 0 and unit 1920"),
              std::string::npos);
}

TEST(Sqramp, ParsesItsOptionsAsDocumented) {
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string err;  // a part of the message stream
    };
    // Wrong channel numbers are reported and dropped, and with none left the fade covers all
    // channels. Status 0 means the run went on after its complaint, status 1 that it gave up.
    const Case cases[] = {
        {{"-channels", "0", "17"},
         0,
         "invalid channel number: 0 (should be 1-16)\ninvalid channel number: 17 (should be "
         "1-16)\nfade all channels"},
        {{"-channels", "-fadein"},
         0,
         "option -channels needs one or more channel numbers (1-16)\nfade all"},
        // A missing percentage lets the next argument try the later options only.
        {{"-sv", "-fadein"}, 0, "option -sv needs start velocity percentage (0-100)\nfade"},
        {{"-sv", "-time"},
         1,
         "option -sv needs start velocity percentage (0-100)\ninvalid option -time\n"},
        {{"-ev", "x"}, 1, "option -ev needs end velocity value (0-100)\ninvalid option x\n"},
        {{"-sv", "9999999999"}, 0, "invalid start velocity value 9999999999 (should be 0-100)\n"},
        {{"-st"}, 1, "option -st needs start time value in a timeformat\nsqramp changes"},
        {{"-bogus"}, 1, "invalid option -bogus\n"},
    };
    for (const Case& c : cases) {
        Transform t("sqramp", fourNotes(), c.options);
        EXPECT_EQ(t.result.status, c.status) << c.options[0] << " " << t.result.err;
        // Looks for the text anywhere in the stream, as the cases list only the part that matters.
        EXPECT_NE(t.result.err.find(c.err), std::string::npos) << c.options[0] << "\n"
                                                               << t.result.err;
    }
}

TEST(Sqramp, AFileNameAfterTheChannelsCountsAsAChannel) {
    TempDir dir;
    const std::string in = fourNotes().writeTo(dir.file("3in.mid"));
    // The name begins with a digit and is taken as channel 3. Only one file name then remains, so
    // the tool prints its usage and stops.
    const ToolResult r = runTool({"sqramp", "-channels", "2", "3in.mid", dir.file("out.mid")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("sqramp changes linear velocity\n", 0), 0u) << r.err;
}

TEST(Sqramp, StopsAtAReadErrorWithoutClaimingSuccess) {
    Bytes bytes = fourNotes().bytes();
    // Shortens the last track at its end, so the reader runs out of data after most notes have
    // been handled.
    bytes.resize(bytes.size() - 6);
    TempDir dir;
    writeFile(dir.file("in.mid"), bytes);
    const ToolResult r =
        runTool({"sqramp", "-et", "960u", dir.file("in.mid"), dir.file("out.mid")});
    // Unlike a complete run, this one fails and must not print its closing message. The output
    // file is nevertheless there, so its existence alone is no sign of success.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("// error: "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("output written"), std::string::npos);
    EXPECT_TRUE(fileExists(dir.file("out.mid")));
}

}  // namespace
