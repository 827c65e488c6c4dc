/*
 * Mutes tracks and channels of one small song and compares the result with lines computed from the
 * input. silence() calls the library function directly and returns both songs as lines; expected()
 * rewrites the input lines of the muted voices with a predicate and a change given by the test, so
 * that whatever these do not touch has to be identical. The command tests at the end use silence()
 * as their reference, which leaves the parsing of the options as the thing they check.
 */
#include "transforms/sqsilence.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/transforms/song_lines.h"

namespace {

// Track 1 tempo; track 2 piano on channel 0 (with a sysex); track 3 bass on
// channel 1 and a piano double on channel 0; track 4 drums on channel 9.
Bytes band() {
    // Channel 0 is played in tracks 2 and 3, which lets the tests tell apart the selection of a
    // track, of a channel and of both.
    return SmfBuilder(1, 96)
        .text(3, "Tempo")
        .tempo(600000)
        .track()
        .text(3, "Piano")
        .program(0, 1)
        .control(0, 7, 100)
        .sysex({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})
        .noteOn(0, 60, 90)
        .delta(48)
        .pitchBend(0, 9000)
        .aftertouch(0, 30)
        .polyAftertouch(0, 60, 20)
        .delta(48)
        .noteOff(0, 60, 0)
        .control(0, 7, 80)
        .track()
        .text(3, "Bass")
        .program(1, 33)
        .control(1, 7, 110)
        .control(0, 7, 70)
        .noteOn(1, 40, 100)
        .noteOn(0, 64, 60)
        .delta(96)
        .noteOff(1, 40, 64)
        .noteOff(0, 64, 0)
        .track()
        .text(3, "Drums")
        .program(9, 0)
        .control(9, 10, 64)
        .noteOn(9, 36, 120)
        .delta(24)
        .noteOff(9, 36, 0)
        .noteOn(9, 42, 80)
        .delta(24)
        .noteOff(9, 42, 0)
        .bytes();
}

// Giving both lists selects their intersection, one list alone does not restrict the other kind,
// and two empty lists select nothing.
struct Selection {
    std::vector<int> tracks;
    std::vector<int> channels;  // 1-based
};

struct Silenced {
    int status = -1;
    std::string out, err;
    Lines in, result;
};

Silenced silence(int method, const Selection& selection, const Bytes& song = band()) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, song);
    // Track flags are indexed by the track number itself and channel flags from 0: track 2 sets
    // tracks[2], channel 10 sets channels[9]. The numbers in a selection must lie within these
    // arrays, since they are used directly as indices.
    bool tracks[sqsilence::kTrackFlags] = {};
    bool channels[sqsilence::kChannelFlags] = {};
    for (int t : selection.tracks) tracks[t] = true;
    for (int c : selection.channels) channels[c - 1] = true;
    Silenced s;
    StreamCapture capture;
    s.status = sqsilence::sqsilence(in.c_str(), out.c_str(), method, tracks, channels);
    capture.finish(s.out, s.err);
    s.in = songLines(in);
    s.result = songLines(out);
    return s;
}

struct Event {
    int track = 0;
    std::string kind;
    int channel = -1;
};

Event parse(const std::string& line) {
    std::istringstream in(line);
    Event e;
    long tick;
    // Lines that do not begin with two numbers, such as "trackStart 2 0", give the default event
    // with channel -1.
    if (!(in >> e.track >> tick >> e.kind)) return {};
    static const char* const kChannelKinds[] = {
        "program", "control", "noteOn", "noteOff", "pitchBend", "polyAftertouch", "aftertouch"};
    // The number after the name is read as a channel for these kinds alone; in "2 0 text 3
    // trackname 'Piano'" the 3 would otherwise pass for channel 3.
    for (const char* kind : kChannelKinds)
        if (e.kind == kind) in >> e.channel;
    return e;
}

// The input with every line of a muted voice passed through change; a change
// that returns an empty line removes it.
Lines expected(const Lines& in, const std::function<bool(const Event&)>& muted,
               const std::function<std::string(const Event&, const std::string&)>& change) {
    Lines out;
    for (const std::string& line : in) {
        const Event e = parse(line);
        // muted is not asked about events without a channel, so meta events, sysex and endOfTrack
        // lines stay even when the predicate names their track. The tick of endOfTrack stays with
        // them, so a test also fails if removing events shortens the track.
        if (e.channel < 0 || !muted(e)) {
            out.push_back(line);
            continue;
        }
        const std::string changed = change(e, line);
        if (!changed.empty()) out.push_back(changed);
    }
    return out;
}

std::string removeAll(const Event&, const std::string&) {
    return "";
}

TEST(Sqsilence, DeletingAllEventsOfTracksKeepsTheirMetaEvents) {
    const Silenced s = silence(sqsilence::kDeleteAllEvents, {{2, 3}, {}});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.result,
              expected(
                  s.in, [](const Event& e) { return e.track == 2 || e.track == 3; }, removeAll));
    EXPECT_EQ(linesWith(s.result, "trackname").size(), 4u);
    EXPECT_EQ(linesWith(s.result, "2 0 gsReset").size(), 1u);  // the sysex stays
    EXPECT_EQ(ofTrack(s.result, 4).size(), ofTrack(s.in, 4).size());
}

TEST(Sqsilence, DeletingNotesOfAChannelKeepsItsProgramsAndControllers) {
    const Silenced s = silence(sqsilence::kDeleteNotes, {{}, {10}});
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.result, expected(
                            s.in, [](const Event& e) { return e.channel == 9; },
                            [](const Event& e, const std::string& line) {
                                return e.kind == "program" || e.kind == "control" ? line : "";
                            }));
    EXPECT_EQ(linesWith(s.result, "program 9 0").size(), 1u);
    EXPECT_EQ(linesWith(s.result, "control 9 10 64").size(), 1u);
    EXPECT_TRUE(linesWith(s.result, "noteO").size() == linesWith(s.in, "noteO").size() - 4);
}

TEST(Sqsilence, VolumeZeroOnlyForTheChosenVoice) {
    const Silenced s = silence(sqsilence::kVolumeZero, {{2}, {1}});
    ASSERT_EQ(s.status, 0);
    const Lines track2 = ofTrack(s.result, 2);
    ASSERT_GE(track2.size(), 2u);
    EXPECT_EQ(track2[0], "2 0 control 0 7 0");  // at the start of the track, before its name
    EXPECT_EQ(track2[1], "2 0 text 3 trackname 'Piano'");
    EXPECT_EQ(linesWith(s.result, "2 0 control 0 7 100").size(), 0u);
    EXPECT_EQ(linesWith(s.result, "2 96 control 0 7 0").size(), 1u);
    EXPECT_EQ(linesWith(s.result, "3 0 control 0 7 70").size(), 1u);  // channel 1 elsewhere
    Lines withoutStart = s.result;
    // The volume of 100 at tick 0 has become a second, identical line. Erasing the first of the
    // two takes away the inserted one and leaves the rest comparable with the input line by line.
    withoutStart.erase(std::find(withoutStart.begin(), withoutStart.end(), "2 0 control 0 7 0"));
    EXPECT_EQ(withoutStart,
              expected(
                  s.in, [](const Event& e) { return e.track == 2 && e.channel == 0; },
                  [](const Event&, const std::string& line) {
                      // Cuts off the old value: "2 96 control 0 7 80" becomes "2 96 control 0 7
                      // 0".
                      const size_t at = line.find("control 0 7 ");
                      return at == std::string::npos ? line : line.substr(0, at) + "control 0 7 0";
                  }));
}

TEST(Sqsilence, VolumeZeroAtTheStartForEachMutedChannelInAscendingOrder) {
    // Track 3 has events for channel 1 first, yet the insertion for channel 0 is expected ahead of
    // the one for channel 1.
    const Silenced s = silence(sqsilence::kVolumeZero, {{3}, {}});
    const Lines track3 = ofTrack(s.result, 3);
    ASSERT_GE(track3.size(), 3u);
    EXPECT_EQ(track3[0], "3 0 control 0 7 0");
    EXPECT_EQ(track3[1], "3 0 control 1 7 0");
    EXPECT_EQ(track3[2], "3 0 text 3 trackname 'Bass'");
    EXPECT_EQ(linesWith(s.result, "control 0 7 0").size(), 2u);  // the start and the 70
}

TEST(Sqsilence, LowVelocityKeepsTimingAndNoteOffs) {
    const Silenced s = silence(sqsilence::kLowVelocity, {{}, {1, 10}});
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.result, expected(
                            s.in, [](const Event& e) { return e.channel == 0 || e.channel == 9; },
                            [](const Event& e, const std::string& line) {
                                // Replaces what follows the last space, so "4 24 noteOn 9 42 80"
                                // becomes "4 24 noteOn 9 42 1". The value is 1 because a note-on
                                // with velocity 0 would count as a note-off in MIDI.
                                return e.kind == "noteOn" ? line.substr(0, line.rfind(' ')) + " 1"
                                                          : line;
                            }));
    EXPECT_EQ(linesWith(s.result, "4 24 noteOn 9 42 1").size(), 1u);
}

TEST(Sqsilence, NothingSelectedCopiesTheSong) {
    for (int method = 0; method < 4; ++method) {
        const Silenced s = silence(method, {});
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(s.result, s.in) << method;
    }
    // Choices that name no existing voice change nothing either.
    EXPECT_EQ(silence(sqsilence::kDeleteAllEvents, {{1, 200}, {}}).result,
              silence(sqsilence::kDeleteAllEvents, {}).in);
    EXPECT_EQ(silence(sqsilence::kDeleteAllEvents, {{4}, {1}}).result,
              silence(sqsilence::kDeleteAllEvents, {}).in);
}

TEST(Sqsilence, RefusesWhatItCannotDo) {
    TempDir dir;
    const std::string in = dir.file("in.mid");
    writeFile(in, band());
    StreamCapture capture;
    const int badMethod =
        sqsilence::sqsilence(in.c_str(), dir.file("a.mid").c_str(), 4, nullptr, nullptr);
    const int missing = sqsilence::sqsilence(dir.file("none.mid").c_str(),
                                             dir.file("b.mid").c_str(), 0, nullptr, nullptr);
    const int same = sqsilence::sqsilence(in.c_str(), in.c_str(), 0, nullptr, nullptr);
    std::string out, err;
    capture.finish(out, err);
    EXPECT_EQ(badMethod, 1);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(same, 1);
    EXPECT_FALSE(fileExists(dir.file("a.mid")));
    EXPECT_FALSE(fileExists(dir.file("b.mid")));
    EXPECT_EQ(err, "invalid mute method 4\n" + dir.file("none.mid") +
                       ": No such file or directory\ncannot convert midi to same file\n");
    // The refused call with equal paths must have left the input as it was.
    EXPECT_EQ(readFileBytes(in), band());
}

TEST(Sqsilence, DamagedInputIsCopiedUpToTheDamage) {
    Bytes song = band();
    // Six bytes are the end-of-track event (four) and the two data bytes of the last note-off. The
    // delta of 24 before that note-off is still there, so the track is expected to end at 24 + 24
    // = 48.
    song.resize(song.size() - 6);
    const Silenced s = silence(sqsilence::kDeleteNotes, {{4}, {}}, song);
    EXPECT_EQ(s.status, 0);
    EXPECT_NE(s.err.find(": midi read error at "), std::string::npos) << s.err;
    const Lines drums = {"4 0 text 3 trackname 'Drums'", "4 0 program 9 0", "4 0 control 9 10 64",
                         "4 48 endOfTrack"};
    EXPECT_EQ(ofTrack(s.result, 4), drums);
    EXPECT_EQ(ofTrack(s.result, 2).size(), ofTrack(s.in, 2).size());
}

// The command-line form.

TEST(SqsilenceCommand, OptionsChooseTracksChannelsAndMethod) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, band());
    struct Case {
        std::vector<std::string> options;
        int method;
        Selection selection;
    };
    // Without -method the expected method is 2. The list "1,9-10" expands to 1, 9 and 10, and the
    // options may come in either order.
    const Case cases[] = {
        {{"-tracks", "2,3"}, 2, {{2, 3}, {}}},
        {{"-t", "2-4", "-c", "1", "-m", "0"}, 0, {{2, 3, 4}, {1}}},
        {{"-channels", "1,9-10", "-method", "3"}, 3, {{}, {1, 9, 10}}},
        {{"-method", "1", "-tracks", "3"}, 1, {{3}, {}}},
        {{}, 2, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{"sqsilence"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {in, out});
        const ToolResult r = runTool(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(songLines(out), silence(c.method, c.selection).result) << argv[1];
    }
}

TEST(SqsilenceCommand, RefusesBadListsAndShowsItsUsage) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid");
    writeFile(in, band());
    // A single file name makes the tool print its usage, which is checked by its start here and
    // then serves as expected text in the cases below.
    const std::string usage = runTool({"sqsilence", in}).err;
    EXPECT_EQ(usage.rfind("sqsilence mutes tracks or channels\nusage: sqsilence ", 0), 0u) << usage;
    EXPECT_NE(usage.find("-method #"), std::string::npos);
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    // A bad value gets one message that quotes the whole list, even when just its end is wrong as
    // in "2,". The usage follows an unknown option or an option without its value.
    const Case cases[] = {
        {{"-t", "0"}, "invalid track list 0, tracks are 1-255\n"},
        {{"-t", "256"}, "invalid track list 256, tracks are 1-255\n"},
        {{"-t", "3-2"}, "invalid track list 3-2, tracks are 1-255\n"},
        {{"-t", "2,"}, "invalid track list 2,, tracks are 1-255\n"},
        {{"-t", "x"}, "invalid track list x, tracks are 1-255\n"},
        {{"-c", "17"}, "invalid channel list 17, channels are 1-16\n"},
        {{"-c", "1;2"}, "invalid channel list 1;2, channels are 1-16\n"},
        {{"-c", "99999999999999"}, "invalid channel list 99999999999999, channels are 1-16\n"},
        {{"-m", "4"}, "invalid method 4, must be 0-3\n"},
        {{"-m", "1x"}, "invalid method 1x, must be 0-3\n"},
        {{"-z"}, "invalid option -z\n" + usage},
        {{"-m"}, usage},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{"sqsilence"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        // -m alone must stay the last argument, because a file name after it would stand in the
        // place of its value. The unknown -z still gets the file names.
        if (c.options.size() > 1 || c.options[0] == "-z") argv.insert(argv.end(), {in, out});
        const ToolResult r = runTool(argv);
        EXPECT_EQ(r.status, 1) << c.options[0];
        EXPECT_EQ(r.err, c.message);
        EXPECT_FALSE(fileExists(out));
    }
    const ToolResult version = runTool({"sqsilence", "-v"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err.rfind("sqsilence v1.0 ", 0), 0u);
}

}  // namespace
