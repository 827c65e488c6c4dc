/*
 * Runs sqclick on small built songs and checks that one measure of hi-hat beats comes before the
 * music and that the music moves later by that measure. Each test builds a song, and click runs
 * the tool and returns the input and output files as lines. The output is then checked in two
 * parts: the hi-hat lines against countIn, the others against the input as changed by
 * movedByOneMeasure. The parts are told apart by key 42 on channel 9, so a test song must not play
 * that note itself.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/transforms/song_lines.h"

namespace {

struct Clicked {
    ToolResult result;
    Lines in, out;
};

// A failed run is not reported here; the caller has to look at result. The lines are read before
// the function returns, because the files live in its own temporary directory.
Clicked click(const Bytes& song) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, song);
    Clicked c;
    c.result = runTool({"sqclick", in, out});
    c.in = songLines(in);
    c.out = songLines(out);
    return c;
}

// The count-in as the recorder shows it: a hi-hat on every beat, half a beat long.
Lines countIn(int track, int beats, uint32_t beat) {
    Lines lines;
    const std::string t = std::to_string(track) + " ";
    for (int i = 0; i < beats; ++i) {
        const uint32_t at = uint32_t(i) * beat;
        // The first beat is louder than the others, 127 against 100. With beats of 480 the notes
        // start at 0, 480, 960 and so on.
        lines.push_back(t + std::to_string(at) + " noteOn 9 42 " + (i == 0 ? "127" : "100"));
        // The half is rounded down: a beat of 101 ends after 50 ticks, and a beat of 1 ends on the
        // tick where it starts.
        lines.push_back(t + std::to_string(at + beat / 2) + " noteOff 9 42 0");
    }
    return lines;
}

bool isCountIn(const std::string& line) {
    return line.find(" 9 42 ") != std::string::npos;
}

Lines withoutCountIn(const Lines& lines) {
    Lines kept;
    for (const std::string& line : lines)
        if (!isCountIn(line)) kept.push_back(line);
    return kept;
}

// What must come out apart from the count-in: in every track the events at
// tick 0 before its first note stay, everything from there on moves one measure.
Lines movedByOneMeasure(const Lines& in, uint32_t measure) {
    Lines out;
    // No track has this number, so the first event line already starts a new track.
    int track = -1;
    bool moving = false;
    for (const std::string& line : in) {
        std::istringstream fields(line);
        int t;
        unsigned long tick;
        std::string kind;
        // The header and trackEnd lines begin with a word, so reading the track number fails and
        // they are kept as they are.
        if (!(fields >> t >> tick >> kind)) {
            out.push_back(line);
            continue;
        }
        // Each track decides anew which of its first events stay. This relies on the lines of a
        // track standing together.
        if (t != track) track = t, moving = false;
        // Once set, this holds to the end of the track, so an event at tick 0 behind the first
        // note moves too. The end of a track moves even from tick 0, which makes an empty track
        // one measure long.
        if (tick != 0 || kind == "noteOn" || kind == "endOfTrack") moving = true;
        out.push_back(moving ? shifted({line}, measure)[0] : line);
    }
    return out;
}

// With the default channel, track 4 is the drum track. With another channel that tracks 2 and 3 do
// not use, no track plays drums and each plays a single channel.
Bytes fourFourBand(int drumTrackChannel = 9) {
    return SmfBuilder(1, 480)
        .timeSignature(4, 2)
        .tempo(500000)
        .delta(960)
        .tempo(400000)
        .track()
        .text(3, "Piano")
        .program(0, 4)
        .noteOn(0, 60, 90)
        .delta(480)
        .noteOff(0, 60)
        .track()
        .control(1, 7, 100)
        .delta(240)
        .noteOn(1, 40, 90)
        .delta(240)
        .noteOff(1, 40)
        .track()
        .text(3, "Drums")
        .noteOn(drumTrackChannel, 36, 100)
        .delta(120)
        .noteOff(drumTrackChannel, 36)
        .bytes();
}

TEST(Sqclick, FourFourCountInGoesToTheDrumTrackAndEverythingMovesOneMeasure) {
    const Clicked c = click(fourFourBand());
    ASSERT_EQ(c.result.status, 0) << c.result.err;
    // A measure of 4/4 has 4 * 480 = 1920 ticks, so the tempo change at tick 960 must come out at
    // 2880 while the first tempo stays at 0.
    EXPECT_EQ(withoutCountIn(c.out), movedByOneMeasure(c.in, 1920));
    EXPECT_EQ(linesWith(c.out, " 9 42 "), countIn(4, 4, 480));
    // The track name at tick 0 stays before the count-in.
    EXPECT_EQ(ofTrack(c.out, 4)[0], "4 0 text 3 trackname 'Drums'");
    EXPECT_EQ(c.out[0], "header 1 4 480");
}

TEST(Sqclick, MeasureAndBeatsFollowTheTimeSignature) {
    struct Case {
        int numerator, power;
        uint32_t measure;
        int beats;
        uint32_t beat;
    };
    // A beat lasts 4 * 480 ticks divided by 2 to the given power, and a measure has numerator
    // beats: 6/8 gives 1920 / 8 = 240 and 6 * 240 = 1440.
    const Case cases[] = {{3, 2, 1440, 3, 480},
                          {6, 3, 1440, 6, 240},
                          {2, 1, 1920, 2, 960},
                          {5, 2, 2400, 5, 480},
                          {7, 3, 1680, 7, 240}};
    for (const Case& k : cases) {
        const Bytes song = SmfBuilder(0, 480)
                               .timeSignature(k.numerator, k.power)
                               .noteOn(0, 60, 90)
                               .delta(100)
                               .noteOff(0, 60)
                               .bytes();
        const Clicked c = click(song);
        EXPECT_EQ(withoutCountIn(c.out), movedByOneMeasure(c.in, k.measure)) << k.numerator;
        EXPECT_EQ(linesWith(c.out, " 9 42 "), countIn(1, k.beats, k.beat)) << k.numerator;
    }
}

TEST(Sqclick, ABeatThatDoesNotDivideTheMeasureLeavesTheRestAsAPause) {
    struct Case {
        int division, numerator, power;
        uint32_t measure, beat;
    };
    // The measure is rounded down from its full length and not added up from rounded beats: 5/16
    // at 10 is 12.5 ticks, cut to 12, while its five beats of 2 fill only 10.
    const Case cases[] = {
        {3, 3, 3, 4, 1},    // 3/8 at 3: 4.5 ticks cut to 4, beats of 1, 1 left
        {10, 5, 4, 12, 2},  // 5/16 at 10: 12, beats of 2, 2 left
        {101, 3, 2, 303, 101},
    };
    for (const Case& k : cases) {
        const Bytes song = SmfBuilder(0, k.division)
                               .timeSignature(k.numerator, k.power)
                               .noteOn(0, 60, 90)
                               .delta(10)
                               .noteOff(0, 60)
                               .bytes();
        const Clicked c = click(song);
        EXPECT_EQ(withoutCountIn(c.out), movedByOneMeasure(c.in, k.measure)) << k.division;
        EXPECT_EQ(linesWith(c.out, " 9 42 "), countIn(1, k.numerator, k.beat)) << k.division;
    }
}

TEST(Sqclick, ASongWithoutTimeSignatureCountsInFourFour) {
    const Bytes song = SmfBuilder(0, 96).noteOn(3, 60, 90).delta(96).noteOff(3, 60).bytes();
    const Clicked c = click(song);
    EXPECT_EQ(withoutCountIn(c.out), movedByOneMeasure(c.in, 384));
    EXPECT_EQ(linesWith(c.out, " 9 42 "), countIn(1, 4, 96));
}

TEST(Sqclick, ALaterTimeSignatureDoesNotChangeTheCountIn) {
    // The 3/4 stands at tick 96, behind the note. If it counted, three beats would come out
    // instead of four.
    const Bytes song =
        SmfBuilder(0, 96).noteOn(3, 60, 90).delta(96).noteOff(3, 60).timeSignature(3, 2).bytes();
    EXPECT_EQ(linesWith(click(song).out, " 9 42 "), countIn(1, 4, 96));
}

TEST(Sqclick, EveryTrackMovesByTheMeasureOfATimeSignatureInALaterTrack) {
    // The 3/4 is in track 2, yet track 1 must already move by 3 * 96 = 288. The measure therefore
    // has to be known before the first track is written.
    const Bytes song = SmfBuilder(1, 96)
                           .tempo(500000)
                           .delta(96)
                           .tempo(400000)
                           .track()
                           .timeSignature(3, 2)
                           .noteOn(9, 60, 90)
                           .delta(96)
                           .noteOff(9, 60)
                           .bytes();
    const Clicked c = click(song);
    EXPECT_EQ(withoutCountIn(c.out), movedByOneMeasure(c.in, 288));
    EXPECT_EQ(linesWith(c.out, " 9 42 "), countIn(2, 3, 96));
}

TEST(Sqclick, TheCountInGoesToTheFirstDrumOrMultiChannelTrack) {
    // Tracks 2 and 3 play one channel each, track 4 is the drum track.
    Clicked c = click(fourFourBand());
    EXPECT_EQ(linesWith(c.out, " 9 42 "), countIn(4, 4, 480));

    // Track 3 plays on two channels and comes before the drum track, so it gets the count-in.
    // Track 2 has a single channel other than 9 and is passed over.
    const Bytes mixed = SmfBuilder(1, 96)
                            .tempo(500000)
                            .track()
                            .noteOn(2, 60, 90)
                            .track()
                            .noteOn(0, 60, 90)
                            .noteOn(1, 62, 90)
                            .delta(10)
                            .noteOff(0, 60)
                            .noteOff(1, 62)
                            .track()
                            .noteOn(9, 36, 90)
                            .bytes();
    c = click(mixed);
    EXPECT_EQ(withoutCountIn(c.out), movedByOneMeasure(c.in, 384));
    EXPECT_EQ(linesWith(c.out, " 9 42 "), countIn(3, 4, 96));
}

TEST(Sqclick, WithoutADrumTrackTheCountInIsAnExtraLastTrack) {
    const Clicked c = click(fourFourBand(5));
    ASSERT_EQ(c.result.status, 0);
    EXPECT_EQ(c.out[0], "header 1 5 480");
    const Lines extra = ofTrack(c.out, 5);
    // The extra track holds nothing but the beats and ends with the measure at 1920, not with the
    // last note at 1680.
    Lines expected = countIn(5, 4, 480);
    expected.push_back("5 1920 endOfTrack");
    EXPECT_EQ(extra, expected);
    Lines rest = c.out;
    // The extra track is taken out and the track count in the header set back, so that the other
    // four tracks can be compared as usual.
    rest.erase(std::remove_if(
                   rest.begin(), rest.end(),
                   [](const std::string& l) { return l.rfind("5 ", 0) == 0 || l == "trackEnd 5"; }),
               rest.end());
    rest[0] = "header 1 4 480";
    EXPECT_EQ(rest, movedByOneMeasure(c.in, 1920));
}

TEST(Sqclick, AFormat0SongCountsInInItsOnlyTrackEvenWithoutNotes) {
    // The format 0 track needs neither drums nor notes to be chosen. Its tempo and text stay at
    // tick 0, and only its end moves, to 384.
    const Bytes song = SmfBuilder(0, 96).tempo(500000).text(1, "only meta").bytes();
    const Clicked c = click(song);
    EXPECT_EQ(c.out[0], "header 0 1 96");
    EXPECT_EQ(linesWith(c.out, " 9 42 "), countIn(1, 4, 96));
    EXPECT_EQ(withoutCountIn(c.out), movedByOneMeasure(c.in, 384));
}

TEST(Sqclick, OddTimeSignaturesNeverBreakTheRun) {
    // numerator 0; denominator 2^31 (measure 0); denominator exponent 40 (reads as 0)
    for (const Bytes& meta :
         {Bytes{0, 2, 24, 8}, Bytes{4, 31, 24, 8}, Bytes{4, 40, 24, 8}, Bytes{255, 0, 24, 8}}) {
        // 0x7FFF is the largest division in ticks per beat. With the last signature, 255/1, the
        // measure reaches 255 * 4 * 32767 = 33422340 ticks.
        const Bytes song = SmfBuilder(0, 0x7FFF)
                               .meta(0x58, meta)
                               .noteOn(0, 60, 90)
                               .delta(5)
                               .noteOff(0, 60)
                               .bytes();
        const Clicked c = click(song);
        EXPECT_EQ(c.result.status, 0) << hex(meta);
        // Only the survival of the note is checked here, not its tick, as the measure differs from
        // one signature to the next.
        EXPECT_EQ(linesWith(c.out, "noteOn 0 60 90").size(), 1u) << hex(meta);
    }
    const Clicked zero =
        click(SmfBuilder(0, 96).meta(0x58, {0, 2, 24, 8}).noteOn(0, 60, 90).bytes());
    EXPECT_EQ(zero.out, zero.in);  // no beats, no measure
}

TEST(Sqclick, CommandLineAndDamagedInput) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    const std::string usage =
        "sqclick inserts a tact that counts in the tempo\n"
        "usage: sqclick input.mid output.mid\n"
        "-version\tget program version\n";
    Bytes song = fourFourBand();
    writeFile(in, song);
    ToolResult r = runTool({"sqclick", "-q", in, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "invalid option -q\n" + usage);
    r = runTool({"sqclick", in});
    EXPECT_EQ(r.err, usage);
    EXPECT_EQ(runTool({"sqclick", in, in}).err, "cannot convert midi to same file\n");
    // Together with file names, -v prints the banner and the conversion still runs, as the
    // progress up to 100% shows.
    r = runTool({"sqclick", "-v", in, out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("sqclick v1.1 ", 0), 0u);
    EXPECT_NE(r.err.find("100%\r"), std::string::npos);

    // The last three bytes are the end of track event, so the drum track stops short of the length
    // its chunk gives.
    song.resize(song.size() - 3);
    writeFile(in, song);
    r = runTool({"sqclick", in, out});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(": midi read error at "), std::string::npos);
    // Four beats with an on and an off line each make 8. The read error is reported, but the
    // count-in is written in full and the status stays 0.
    EXPECT_EQ(linesWith(songLines(out), " 9 42 ").size(), 8u);
}

}  // namespace
