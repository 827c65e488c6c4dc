/*
 * Runs sqparts on built songs and checks how it spreads their events over tracks. parts() writes a
 * song to a temporary directory, runs the tool and returns input and output as text lines. Two
 * views of those lines carry most checks: content() ignores tracks and order to show that no event
 * is lost, added or moved in time, while tracksOf() shows which track each event went to. The rest
 * covers the listing, drum channel options, track names, messages and damaged input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/transforms/song_lines.h"

namespace {

// What one run leaves behind, as text, so that callers need no files after parts() returns.
struct Parted {
    ToolResult result;
    // out stays empty when the tool wrote no destination file, so a test has to check it before
    // indexing.
    Lines in, out;
};

Parted parts(const Bytes& song, const std::vector<std::string>& options, bool withOutput = true) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, song);
    std::vector<std::string> argv{"sqparts"};
    // Options go before the file names, as in the tool's usage line.
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(in);
    if (withOutput) argv.push_back(out);
    Parted p;
    p.result = runTool(argv);
    // Both files are turned into lines here, while dir still exists.
    p.in = songLines(in);
    if (fileExists(out)) p.out = songLines(out);
    return p;
}

// "tick what" of every event, without end of track and without the names
// the tool adds, sorted: the content of a song whatever its tracks.
Lines content(const Lines& lines, bool dropTrackNames = false) {
    Lines events;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        int track;
        std::string rest;
        // The header line does not start with a number and is skipped, so songs of different
        // format or track count can have equal content.
        if (!(in >> track)) continue;
        std::getline(in, rest);
        if (rest.find("endOfTrack") != std::string::npos) continue;
        if (dropTrackNames && rest.find("trackname") != std::string::npos) continue;
        events.push_back(rest);
    }
    // Sorting makes the order of tracks irrelevant but keeps duplicates, so an event written twice
    // still shows as a difference.
    std::sort(events.begin(), events.end());
    return events;
}

// The tracks of a song, each as its "tick what" lines without the end of track.
std::vector<Lines> tracksOf(const Lines& lines) {
    std::vector<Lines> tracks;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        int track;
        std::string rest;
        if (!(in >> track)) continue;
        std::getline(in, rest);
        // Track numbers start at 1. The list grows before the end of track is filtered out, so a
        // track holding nothing else still appears as an empty entry, which the track counts in
        // the tests rely on.
        if (size_t(track) > tracks.size()) tracks.resize(size_t(track));
        if (rest.find("endOfTrack") == std::string::npos)
            tracks[size_t(track - 1)].push_back(rest.substr(1));
    }
    return tracks;
}

// Format 0: meta events, channels 1 to 3 with controllers and notes, drums
// 36, 38 and 42 on channel 10.
Bytes format0Band() {
    return SmfBuilder(0, 96)
        .text(3, "Band")
        .tempo(500000)
        .control(0, 7, 100)
        .program(1, 33)
        .pitchBend(2, 9000)
        .noteOn(9, 36, 100)
        .noteOn(0, 60, 90)
        .noteOn(1, 40, 80)
        .delta(48)
        .noteOn(9, 42, 70)
        .noteOn(2, 72, 60)
        .delta(48)
        .noteOff(9, 36)
        .noteOff(9, 42)
        .noteOn(9, 38, 110)
        .noteOff(0, 60)
        .noteOff(1, 40)
        .noteOff(2, 72)
        .text(6, "marker")
        .delta(24)
        .noteOff(9, 38)
        .bytes();
}

TEST(Sqparts, SplitsAFormat0SongByChannelAndDrumNote) {
    const Parted p = parts(format0Band(), {});
    ASSERT_EQ(p.result.status, 0) << p.result.err;
    // One track for the meta events, two for each of the three melodic channels and one for each
    // of the three drum notes make 1 + 3 * 2 + 3 = 10.
    EXPECT_EQ(p.out[0], "header 1 10 96");
    EXPECT_EQ(content(p.out), content(p.in));  // every event once, at its tick
    const std::vector<Lines> tracks = tracksOf(p.out);
    ASSERT_EQ(tracks.size(), 10u);
    EXPECT_EQ(tracks[0],
              (Lines{"0 text 3 trackname 'Band'", "0 tempo 500000", "96 text 6 marker 'marker'"}));
    // Each melodic channel gives a track of its controllers, program changes and pitch bends,
    // followed by one of its notes. The lines count channels from 0, the tool's options and
    // listing from 1.
    EXPECT_EQ(tracks[1], Lines{"0 control 0 7 100"});
    EXPECT_EQ(tracks[2], (Lines{"0 noteOn 0 60 90", "96 noteOff 0 60 0"}));
    EXPECT_EQ(tracks[3], Lines{"0 program 1 33"});
    EXPECT_EQ(tracks[4], (Lines{"0 noteOn 1 40 80", "96 noteOff 1 40 0"}));
    EXPECT_EQ(tracks[5], Lines{"0 pitchBend 2 9000"});
    EXPECT_EQ(tracks[6], (Lines{"48 noteOn 2 72 60", "96 noteOff 2 72 0"}));
    EXPECT_EQ(tracks[7], (Lines{"0 noteOn 9 36 100", "96 noteOff 9 36 0"}));
    // Drum tracks are ordered by key, not by time: 38 comes before 42 although it is first played
    // at 96 and 42 at 48.
    EXPECT_EQ(tracks[8], (Lines{"96 noteOn 9 38 110", "120 noteOff 9 38 0"}));
    EXPECT_EQ(tracks[9], (Lines{"48 noteOn 9 42 70", "96 noteOff 9 42 0"}));
}

TEST(Sqparts, ProgramSplitOfASingleChannelTrackKeepsItsControlsWithTheMetaEvents) {
    const Bytes song = SmfBuilder(1, 96)
                           .tempo(500000)
                           .track()
                           .text(3, "Strings")
                           .control(2, 7, 100)
                           .noteOn(2, 60, 90)
                           .delta(96)
                           .noteOff(2, 60)
                           .program(2, 5)
                           .control(2, 10, 20)
                           .noteOn(2, 62, 90)
                           .delta(96)
                           .noteOff(2, 62)
                           .bytes();
    const Parted p = parts(song, {"-program"});
    ASSERT_EQ(p.result.status, 0);
    EXPECT_EQ(content(p.out), content(p.in));
    const std::vector<Lines> tracks = tracksOf(p.out);
    // The copied track 1, one track for meta events and controllers, and one each for programs 0
    // and 5 make four.
    ASSERT_EQ(tracks.size(), 4u);
    EXPECT_EQ(tracks[0], Lines{"0 tempo 500000"});  // track 1 is copied
    // The controller at 96 comes after the program change and still stays here; only the program
    // change itself goes with the notes it governs.
    EXPECT_EQ(tracks[1],
              (Lines{"0 text 3 trackname 'Strings'", "0 control 2 7 100", "96 control 2 10 20"}));
    EXPECT_EQ(tracks[2], (Lines{"0 noteOn 2 60 90", "96 noteOff 2 60 0"}));
    EXPECT_EQ(tracks[3], (Lines{"96 program 2 5", "96 noteOn 2 62 90", "192 noteOff 2 62 0"}));
}

TEST(Sqparts, AProgramChangeAsFirstEventStillListsProgram0) {
    const Bytes song = SmfBuilder(0, 96)
                           .program(4, 5)
                           .noteOn(4, 60, 90)
                           .delta(10)
                           .noteOff(4, 60)
                           .program(4, 7)
                           .noteOn(4, 61, 90)
                           .bytes();
    const Parted p = parts(song, {"-p", "-verbose"});
    ASSERT_EQ(p.result.status, 0);
    // A channel counts as playing program 0 until its first program change, even when that change
    // is the very first event. The listing shows channel 4 of the event lines as 5.
    EXPECT_EQ(p.result.out, "Track 1:\n  Channels:  5\n  Programs: [5] 0 5 7\n");
    const std::vector<Lines> tracks = tracksOf(p.out);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0], Lines{});  // program 0 plays nothing
    EXPECT_EQ(tracks[1], (Lines{"0 program 4 5", "0 noteOn 4 60 90", "10 noteOff 4 60 0"}));
    EXPECT_EQ(tracks[2], (Lines{"10 program 4 7", "10 noteOn 4 61 90"}));
}

TEST(Sqparts, ANoteHeldAcrossAProgramChangeEndsInItsOwnTrack) {
    const Bytes song = SmfBuilder(0, 96)
                           .noteOn(0, 60, 90)
                           .delta(10)
                           .program(0, 5)
                           .noteOn(0, 64, 90)
                           .delta(10)
                           .noteOff(0, 60)
                           .noteOff(0, 64)
                           .bytes();
    const Parted p = parts(song, {"-program"});
    const std::vector<Lines> tracks = tracksOf(p.out);
    ASSERT_EQ(tracks.size(), 2u);
    // A note-off follows its note-on, not the program in force: key 60 stops at 20, ten ticks
    // after the change to program 5, but stays with program 0. Otherwise the note would hang in
    // one track and its note-off stand alone in another.
    EXPECT_EQ(tracks[0], (Lines{"0 noteOn 0 60 90", "20 noteOff 0 60 0"}));
    EXPECT_EQ(tracks[1], (Lines{"10 program 0 5", "10 noteOn 0 64 90", "20 noteOff 0 64 0"}));
}

TEST(Sqparts, TracksThatNeedNoSplitAreCopiedWhole) {
    const Bytes song = SmfBuilder(1, 96)
                           .tempo(500000)
                           .track()
                           .text(3, "Bass")
                           .program(1, 33)
                           .control(1, 7, 90)
                           .noteOn(1, 40, 90)
                           .sysex({0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0xF7})
                           .delta(96)
                           .noteOff(1, 40)
                           .track()
                           .noteOn(9, 36, 100)  // one drum note only
                           .delta(5)
                           .noteOff(9, 36)
                           .bytes();
    const Parted p = parts(song, {});
    ASSERT_EQ(p.result.status, 0);
    // Whole lists are compared, so the controllers and the sysex also have to stay among the notes
    // in their old order.
    EXPECT_EQ(p.out, p.in);
    // With program split a track that plays one program without changing it is copied too.
    const Bytes plain =
        SmfBuilder(0, 96).text(3, "Lead").noteOn(3, 70, 90).delta(9).noteOff(3, 70).bytes();
    const Parted q = parts(plain, {"-both"});
    // The lines below index the first line and step past it, which needs a non-empty list.
    ASSERT_FALSE(q.out.empty());
    EXPECT_EQ(q.out[0], "header 1 1 96");  // always format 1
    // The header is left out because the input is format 0 and the output format 1.
    EXPECT_EQ(Lines(q.out.begin() + 1, q.out.end()), Lines(q.in.begin() + 1, q.in.end()));
}

TEST(Sqparts, ListsEveryTrackWhenThereIsNoDestination) {
    const Bytes song = SmfBuilder(1, 96)
                           .tempo(500000)
                           .track()
                           .control(0, 7, 90)
                           .noteOn(0, 60, 90)
                           .noteOn(9, 42, 90)
                           .noteOn(9, 36, 90)
                           .aftertouch(9, 3)
                           .track()
                           .bytes();
    TempDir dir;
    const std::string in = dir.file("in.mid");
    writeFile(in, song);
    const ToolResult r = runTool({"sqparts", in});
    EXPECT_EQ(r.status, 0);
    // A channel without a program change is listed with program 0, and aftertouch is enough to
    // list channel 10 under controls. The tempo makes track 1 say "Other"; the empty track 3 gets
    // its heading only.
    EXPECT_EQ(r.out,
              "Track 1:\nOther: yes\n"
              "Track 2:\n  Channels:  1 10\n  Drums: [10]: 36 42\n  Programs: [1] 0 [10] 0\n"
              "  Controls: [1] [10]\n"
              "Track 3:\n");
    EXPECT_EQ(r.err, "");
    // The directory still holds just in.mid, so listing creates no file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(Sqparts, DrumChannelsComeFromTheChannelOption) {
    // One track on channel 9 with three notes, so only a drum channel splits it.
    const Bytes song =
        SmfBuilder(0, 96).noteOn(8, 36, 90).noteOn(8, 38, 90).delta(10).noteOn(8, 42, 90).bytes();
    struct Case {
        std::vector<std::string> options;
        size_t tracks;
        std::string err;
    };
    // Three tracks mean that channel 9 was taken as a drum channel and its keys 36, 38 and 42 were
    // separated; one track means that it was not. An invalid number is reported and passed over:
    // with 17 and 9 the 9 still counts. None of these mistakes stops the run.
    const Case cases[] = {
        {{}, 1, ""},
        {{"-channel", "9", "10"}, 3, ""},
        {{"-c", "9"}, 3, ""},
        {{"-c", "09"}, 3, ""},
        {{"-c", "10"}, 1, ""},
        {{"-c", "17", "9"}, 3, "invalid drum channel 17, must be 1-16\n"},
        {{"-c", "0"}, 1, "invalid drum channel 0, must be 1-16\n"},
        {{"-c", "9x"}, 1, "invalid drum channel 9x, must be 1-16\n"},
        {{"-c", "-d"}, 1, "option -channel needs drum channel number(s) as parameter\n"},
    };
    for (const Case& c : cases) {
        const Parted p = parts(song, c.options);
        EXPECT_EQ(p.result.status, 0);
        // The label may use options[1] because each case with options has at least two.
        EXPECT_EQ(tracksOf(p.out).size(), c.tracks) << (c.options.empty() ? "" : c.options[1]);
        EXPECT_EQ(content(p.out), content(p.in));
        // Only the start of the error output is compared, as the line naming the output file
        // follows there.
        EXPECT_EQ(p.result.err.substr(0, c.err.size()), c.err);
    }
    // Channel 10 is no drum channel once others are named.
    const Bytes drums = SmfBuilder(0, 96).noteOn(9, 36, 90).noteOn(9, 38, 90).bytes();
    // With channel 9 named, the two keys on channel 10 stay together in one track; by default they
    // are split.
    EXPECT_EQ(tracksOf(parts(drums, {"-c", "9"}).out).size(), 1u);
    EXPECT_EQ(tracksOf(parts(drums, {}).out).size(), 2u);
}

TEST(Sqparts, NamesTheSplitTracks) {
    const Bytes song = SmfBuilder(0, 96)
                           .program(0, 40)
                           .noteOn(0, 60, 90)
                           .noteOn(9, 36, 90)
                           .noteOn(9, 35, 90)
                           .bytes();
    // Drum split names the drum tracks; a note track of any program has no name.
    const Parted p = parts(song, {"-name"});
    ASSERT_EQ(p.result.status, 0);
    // Tracks 1 and 2 hold the program change and the melodic note and get no name. Key 35 comes
    // before 36 although it is added later, as drum tracks are sorted by key.
    EXPECT_EQ(linesWith(p.out, "trackname"), (Lines{"3 0 text 3 trackname 'Acoustic Bass Drum'",
                                                    "4 0 text 3 trackname 'Bass Drum 1'"}));
    // Names are dropped from the output side only, since this song has none of its own.
    EXPECT_EQ(content(p.out, true), content(p.in));
    // With program split each program track has the program's voice name; the
    // program change at the start leaves program 0 listed too.
    const Parted q = parts(song, {"-both", "-name"});
    EXPECT_EQ(
        linesWith(q.out, "trackname"),
        (Lines{"1 0 text 3 trackname 'GrandPno'", "2 0 text 3 trackname 'Violin'",
               "3 0 text 3 trackname 'Acoustic Bass Drum'", "4 0 text 3 trackname 'Bass Drum 1'"}));
    EXPECT_EQ(content(q.out, true), content(q.in));
    // Without -name no names are added.
    EXPECT_EQ(linesWith(parts(song, {}).out, "trackname"), Lines{});
}

TEST(Sqparts, EveryEventIsKeptWithBothSplits) {
    SmfBuilder song(0, 120);
    song.text(3, "mix").tempo(400000);
    for (int i = 0; i < 40; ++i) {
        // 7 and 16 have no common factor, so every 16 rounds visit all channels once: 0, 7, 14, 5
        // and so on.
        const int channel = (i * 7) % 16;
        if (i % 5 == 0) song.program(channel, i);
        if (i % 3 == 0) song.control(channel, 7, i);
        // Every fourth delay is 0, so the mix also contains notes that start and stop on the same
        // tick.
        song.noteOn(channel, 30 + (i * 11) % 60, 50 + i).delta(uint32_t(i % 4) * 30);
        song.noteOff(channel, 30 + (i * 11) % 60);
        if (i % 6 == 0) song.pitchBend(channel, 8000 + i);
    }
    // Channels 10 and 3 are the drum channels here, 9 and 2 in the event lines, so both kinds of
    // split occur in one song.
    const Parted p = parts(song.bytes(), {"-both", "-c", "10", "3"});
    ASSERT_EQ(p.result.status, 0);
    Lines expected = content(p.in);
    // Each program number is used once in the song, so these lines are all different and can be
    // counted one by one.
    Lines programs = linesWith(expected, "program");
    // Program changes travel with every note track of their program.
    Lines got = content(p.out);
    for (const std::string& line : programs) {
        const auto n = std::count(got.begin(), got.end(), line);
        EXPECT_GE(n, 1) << line;
        // All copies but one are removed: with n = 3 two go. At least one must be there, otherwise
        // the change was lost. Erasing keeps the list sorted, so it can be compared without
        // sorting again.
        for (long extra = 1; extra < n; ++extra) got.erase(std::find(got.begin(), got.end(), line));
    }
    EXPECT_EQ(got, expected);
}

TEST(Sqparts, CommandLine) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, format0Band());
    // The text printed without arguments is kept to check below that an invalid option prints
    // exactly the same.
    const std::string usage = runTool({"sqparts"}).out;
    EXPECT_EQ(usage.rfind("usage: sqparts [-drum][-program][-both][-channel #][-name] srcfile.mid "
                          "dstfile.mid\nsplits drum instruments into separate tracks\n",
                          0),
              0u);
    EXPECT_EQ(runTool({"sqparts"}).status, 1);
    // The banner goes to the error output, while the verbose listing goes to standard output.
    ToolResult r = runTool({"sqparts", "-version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("sqparts v2.0 ", 0), 0u);
    r = runTool({"sqparts", "-v", in});  // verbose, not the banner
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Track 1:\n", 0), 0u);
    r = runTool({"sqparts", "-x", in, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "invalid option -x\n");
    EXPECT_EQ(r.out, usage);
    // Source and destination must differ; the tool refuses instead of overwriting the song it
    // reads.
    r = runTool({"sqparts", in, in});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot convert midi to same file\n");
    r = runTool({"sqparts", in, out});
    // The success line also goes to the error output, which leaves standard output empty unless a
    // listing or the usage text is asked for or needed.
    EXPECT_EQ(r.err, in + ": sqparts output written to " + out + "\n");
    EXPECT_EQ(r.out, "");
    r = runTool({"sqparts", dir.file("none.mid"), out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error reading midi file " + dir.file("none.mid") + "\n");
}

TEST(Sqparts, EveryPartRepeatsTheWarningsOfReadingItsTrack) {
    // However the parts of a track are written, each comes with what reading
    // the track says, as the reading that finds the parts does.
    const Bytes song = SmfBuilder(1, 96)
                           .track()
                           .noteOn(9, 36, 100)
                           .channelEvent(0x99, {38, 0x90})
                           .delta(10)
                           .noteOff(9, 36)
                           .noteOff(9, 38)
                           .bytes();
    const Parted p = parts(song, {});
    EXPECT_EQ(p.result.status, 0);
    const std::string warning = "warning: invalid note velocity used\n";
    // One warning comes from finding the parts and one from writing each of the two drum tracks.
    // The slash begins the input path in the success line, so it rules out a fourth warning.
    EXPECT_EQ(p.result.err.rfind(warning + warning + warning + "/", 0), 0u) << p.result.err;
    const std::vector<Lines> tracks = tracksOf(p.out);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0], Lines({"0 noteOn 9 36 100", "10 noteOff 9 36 0"}));
    EXPECT_EQ(tracks[1], Lines({"0 noteOn 9 38 16", "10 noteOff 9 38 0"}));
}

TEST(Sqparts, DamagedInputEndsWithAMessage) {
    Bytes song = format0Band();
    song.resize(song.size() - 10);
    const Parted p = parts(song, {});
    EXPECT_EQ(p.result.status, 1);
    EXPECT_NE(p.result.err.find("error reading midi file "), std::string::npos) << p.result.err;
    // The header promises three tracks but only one follows, so reading fails after a complete
    // track.
    const Bytes missingTrack = SmfBuilder(1, 96).announceTracks(3).noteOn(0, 60, 90).bytes();
    const Parted q = parts(missingTrack, {});
    EXPECT_EQ(q.result.status, 1);
    EXPECT_NE(q.result.err.find("error reading midi file "), std::string::npos);
    // The status is 1, yet the track read before the failure is in the destination.
    EXPECT_EQ(linesWith(q.out, "noteOn 0 60 90").size(), 1u);  // what was read is kept
    Bytes garbage = format0Band();
    // Header and track chunk header take 14 + 8 = 22 bytes, so from byte 30 on only event data is
    // changed and the chunk structure stays intact.
    for (size_t i = 30; i < garbage.size(); i += 7) garbage[i] ^= 0x5A;
    // The result is left open, as the changed bytes may form other events; the run only has to
    // come back without a fatal failure.
    EXPECT_NO_FATAL_FAILURE(parts(garbage, {"-both", "-name"}));
}

}  // namespace
