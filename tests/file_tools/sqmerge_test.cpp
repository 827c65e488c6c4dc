/*
 * Runs sqmerge on songs built in memory and checks the events it writes, its exit status and its
 * messages. Most tests go through Merge, which writes a song into its own temporary folder, runs
 * the tool there and keeps the paths and the result. songEvents then turns the output into text
 * lines, which are compared with a list written by hand or worked out while the song was built.
 * The rule behind those lists is that events come by tick, at equal ticks by track, and that one
 * endOfTrack closes the song at the latest tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <thread>
#include <tuple>

#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tools/frame/tool_frame.h"

namespace {

// Events of a file without track boundaries, tick first: what a merge keeps.
std::vector<std::string> songEvents(const std::string& path) {
    std::vector<std::string> lines = recordEvents(path, 0, nullptr, false);
    // remove_if only moves the kept lines to the front, so erase has to cut off the rest. The
    // endOfTrack line stays in the list, which lets the tests check where the song ends.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) {
                                   // rfind from position 0 can match only at the very start, so
                                   // this asks whether the line begins with "header" without
                                   // searching the rest of it.
                                   return l.rfind("header", 0) == 0 || l == "endOfFile";
                               }),
                lines.end());
    return lines;
}

// The constructor runs the tool, so result is complete as soon as the object exists. dir must stay
// declared before in and out, because members are initialised in that order and both paths are
// made from it.
struct Merge {
    TempDir dir;
    ToolResult result;
    std::string in = dir.file("in.mid");
    std::string out = dir.file("out.mid");

    Merge(const SmfBuilder& song, std::vector<std::string> options = {}) {
        song.writeTo(in);
        // The caller gives only the switches. {"-q"} becomes sqmerge, -q, the input path, the
        // output path.
        options.insert(options.begin(), "sqmerge");
        options.push_back(in);
        options.push_back(out);
        result = runTool(options);
    }
};

TEST(Sqmerge, InterleavesTracksByTimeLowerTrackFirst) {
    SmfBuilder song(1, 96);
    song.tempo(500000).delta(96).text(6, "B");
    song.track().noteOn(0, 60, 100).delta(96).noteOff(0, 60).noteOn(0, 62, 100);
    song.track().noteOn(1, 40, 90).delta(96).noteOff(1, 40).delta(10).noteOff(1, 41);
    Merge m(song);
    ASSERT_EQ(m.result.status, 0) << m.result.err;
    const std::string done = "output written to " + m.out + "\n";
    // Without this stop, a shorter message would make the subtraction below wrap round, and substr
    // would throw instead of reporting a failed check. Only the end is compared, since the
    // percentages come before it.
    ASSERT_GE(m.result.err.size(), done.size());
    EXPECT_EQ(m.result.err.substr(m.result.err.size() - done.size()), done);
    // Three tracks meet at tick 96: the marker of the first, then both events of the second in
    // their file order, then the note-off of the third.
    const std::vector<std::string> expected = {
        "0 tempo 500000",       "0 noteOn 0 60 100",  "0 noteOn 1 40 90",
        "96 text 6 marker 'B'", "96 noteOff 0 60 0",  "96 noteOn 0 62 100",
        "96 noteOff 1 40 0",    "106 noteOff 1 41 0", "106 endOfTrack"};
    EXPECT_EQ(songEvents(m.out), expected);
    const Bytes out = readFileBytes(m.out);
    // The header must now say format 0 and one track, while the division is kept: 00 60 is the 96
    // the song was built with.
    EXPECT_EQ(hex(Bytes(out.begin(), out.begin() + 14)),
              "4D 54 68 64 00 00 00 06 00 00 00 01 00 60");
}

TEST(Sqmerge, EndsWhereTheLongestEndOfTrackLies) {
    SmfBuilder song(1, 96);
    // This track ends at 10 + 480 = 490, long after the last note-off at 100, so the output must
    // end at 490 and not at its last event.
    song.noteOn(0, 60, 1).delta(10).noteOff(0, 60).delta(480).endOfTrack();
    song.track().noteOn(1, 60, 1).delta(100).noteOff(1, 60);
    song.track().endOfTrack();  // contributes nothing
    Merge m(song);
    ASSERT_EQ(m.result.status, 0);
    const std::vector<std::string> expected = {"0 noteOn 0 60 1", "0 noteOn 1 60 1",
                                               "10 noteOff 0 60 0", "100 noteOff 1 60 0",
                                               "490 endOfTrack"};
    EXPECT_EQ(songEvents(m.out), expected);
}

TEST(Sqmerge, RefusesWhatItDoesNotConvert) {
    SmfBuilder tooMany(1, 96);
    for (int i = 0; i < 256; ++i) tooMany.track();
    struct Case {
        const char* name;
        SmfBuilder song;
        std::vector<std::string> options;
        std::string err;  // "%s" stands for the input path
    };
    // Each refusal has status 1 and leaves no output file. The quiet switch silences the note
    // about format 0 but not the one about format 2.
    Case cases[] = {
        {"format 0", SmfBuilder(0).noteOn(0, 60, 1), {}, "%s is already format 0\n"},
        {"format 0 quietly", SmfBuilder(0).noteOn(0, 60, 1), {"-quiet"}, ""},
        {"format 2",
         SmfBuilder(2).noteOn(0, 60, 1),
         {"-q"},
         "%s is format 2. This program does not convert it to 0.\n"},
        {"256 tracks", tooMany, {}, "too many tracks\n"},
    };
    for (Case& c : cases) {
        Merge m(c.song, c.options);
        EXPECT_EQ(m.result.status, 1) << c.name;
        std::string err = c.err;
        // The path is known only once Merge has made its folder, so it is filled in here. Only the
        // first "%s" is replaced.
        if (const size_t at = err.find("%s"); at != std::string::npos) err.replace(at, 2, m.in);
        EXPECT_EQ(m.result.err, err) << c.name;
        EXPECT_FALSE(fileExists(m.out)) << c.name;
    }
}

TEST(Sqmerge, ReportsFilesItCannotOpenOrCreate) {
    TempDir dir;
    const std::string in = SmfBuilder(1).track().writeTo(dir.file("in.mid"));
    const ToolResult missing = runTool({"sqmerge", dir.file("none.mid"), dir.file("o.mid")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, dir.file("none.mid") + ": No such file or directory\n");
    // The folder "no" is never made, so the input opens and creating the output is what fails.
    const ToolResult create = runTool({"sqmerge", in, dir.file("no/o.mid")});
    EXPECT_EQ(create.status, 1);
    EXPECT_EQ(create.err, "cannot create " + dir.file("no/o.mid") + "\n");
    const ToolResult same = runTool({"sqmerge", in, in});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "cannot convert midi to same file\n");
}

// With -exact, a note must sound with the controller values its own track set. The second track
// sets controller 7 to 50 at tick 10, so 100 is sent again before the note at 96. Controller 10 is
// not sent again, as the track of the note never gave it a value.
TEST(Sqmerge, ExactRefreshesChannelStateAnotherTrackChanged) {
    SmfBuilder song(1, 96);
    song.control(0, 7, 100).program(0, 5).delta(96).noteOn(0, 60, 1).delta(96).noteOff(0, 60);
    song.track().delta(10).control(0, 7, 50).control(0, 10, 20);
    Merge exact(song, {"-exact"});
    ASSERT_EQ(exact.result.status, 0);
    const std::vector<std::string> expected = {
        "0 control 0 7 100",  "0 program 0 5",      "10 control 0 7 50", "10 control 0 10 20",
        "96 control 0 7 100",  // refreshed; balance was never set by track 1
        "96 noteOn 0 60 1",   "192 noteOff 0 60 0", "192 endOfTrack"};
    EXPECT_EQ(songEvents(exact.out), expected);

    Merge plain(song);
    std::vector<std::string> withoutRefresh = expected;
    // Index 4 is the refresh at tick 96, the one line that a run without -exact leaves out. The
    // index must follow if lines are added before it.
    withoutRefresh.erase(withoutRefresh.begin() + 4);
    EXPECT_EQ(songEvents(plain.out), withoutRefresh);
}

TEST(Sqmerge, CompletesTheOutputWhenATrackIsCutOff) {
    SmfBuilder song(1, 96);
    song.noteOn(0, 60, 1).delta(50).noteOff(0, 60);
    song.track().noteOn(1, 61, 1);
    song.track().delta(20).noteOn(2, 62, 1).delta(40).noteOn(2, 63, 1).noEndOfTrack();
    Bytes bytes = song.bytes();
    bytes.pop_back();  // the last note-on loses its velocity
    // This first run on an empty song serves only to get the folder and the paths. The damaged
    // bytes then replace the input, and the tool is run again by hand.
    Merge m(SmfBuilder(1, 96));
    writeFile(m.in, bytes);
    const ToolResult r = runTool({"sqmerge", "-q", m.in, m.out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "error: unexpected end of file\n");
    // The broken note-on is dropped, but its delta had been read, so the song still ends at 20 +
    // 40 = 60. The events of the other tracks are all kept.
    const std::vector<std::string> expected = {"0 noteOn 0 60 1", "0 noteOn 1 61 1",
                                               "20 noteOn 2 62 1", "50 noteOff 0 60 0",
                                               "60 endOfTrack"};
    EXPECT_EQ(songEvents(m.out), expected);
}

TEST(Sqmerge, ShowsProgressUnlessQuiet) {
    SmfBuilder song(1, 96);
    song.noteOn(0, 60, 1);
    song.track().noteOn(1, 60, 1);
    Merge loud(song);
    // 16 bytes of track data: the two first deltas are read before the loop,
    // each pass takes a note and the next delta (4 bytes), and the last pass
    // finds no track left.
    EXPECT_EQ(loud.result.err, "12%\r37%\r62%\routput written to " + loud.out + "\n");
    Merge quiet(song, {"-q"});
    EXPECT_EQ(quiet.result.err, "");
}

// A song is read at once when small and through a window per track when
// large; both must give every event in the order of tick, then track, then
// file, also where tracks use running status and the window moves.
TEST(Sqmerge, OrdersEventsByTickThenTrackAtAnySize) {
    for (const int eventsPerTrack : {300, 90000}) {
        SCOPED_TRACE(eventsPerTrack);
        std::mt19937 random(11);
        SmfBuilder song(1, 120);
        // The third field is a running number, so sorting keeps the file order within a track and
        // never gets as far as comparing the text.
        std::vector<std::tuple<uint32_t, int, size_t, std::string>> expected;
        uint32_t longest = 0;
        for (int t = 0; t < 6; ++t) {
            song.track().runningStatus(t % 2 == 1);
            uint32_t tick = 0;
            for (int i = 0; i < eventsPerTrack; ++i) {
                // About a quarter of the deltas are forced to 0, so that many events of a track
                // share a tick and their order is really tested.
                const uint32_t delta = random() % 4 == 0 ? 0 : random() % 300;
                tick += delta;
                const int channel = int(random() % 16);
                const int value = int(random() % 128);
                std::string line;
                song.delta(delta);
                switch (random() % 3) {
                    case 0:
                        // The velocity stays within 1 to 127, since MIDI takes a note-on of
                        // velocity 0 as a note-off. Value 126 gives 127, and value 127 gives 1.
                        song.noteOn(channel, value, 1 + value % 127);
                        line = "noteOn " + std::to_string(channel) + " " + std::to_string(value) +
                               " " + std::to_string(1 + value % 127);
                        break;
                    case 1:
                        song.control(channel, 7, value);
                        line = "control " + std::to_string(channel) + " 7 " + std::to_string(value);
                        break;
                    default:
                        song.program(channel, value);
                        line = "program " + std::to_string(channel) + " " + std::to_string(value);
                }
                expected.emplace_back(tick, t, expected.size(), std::to_string(tick) + " " + line);
            }
            longest = std::max(longest, tick);
        }
        Merge m(song, {"-q"});
        ASSERT_EQ(m.result.status, 0);
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> lines;
        for (const auto& event : expected) lines.push_back(std::get<3>(event));
        lines.push_back(std::to_string(longest) + " endOfTrack");
        EXPECT_EQ(songEvents(m.out), lines);
    }
}

// A text or system-exclusive body larger than the reader's window is handed
// over in a stream over the song: one the track readers share when the song
// was read at once, the file when it is read through the window.
TEST(Sqmerge, CopiesBodiesLargerThanTheWindow) {
    for (const int notes : {10, 300000}) {
        SCOPED_TRACE(notes);
        Bytes body(150000);
        // Values run from 0 to 126 and start over, so no byte inside the body has its high bit
        // set, and the F7 put last is the only one that can end the message.
        for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i % 0x7F);
        body.back() = 0xF7;
        SmfBuilder song(1, 96);
        song.meta(0x01, Bytes(120000, 'a')).delta(5).sysex(body).delta(3).tempo(400000);
        song.track();
        for (int i = 0; i < notes; ++i) song.delta(1).noteOn(i % 16, 60, 1 + i % 100);
        Merge m(song, {"-q"});
        ASSERT_EQ(m.result.status, 0);
        // Every event of the two tracks by tick, the first track's first at a tick.
        std::vector<std::string> source = recordEvents(m.in, 0, nullptr, false);
        std::vector<std::pair<uint32_t, std::string>> events;
        uint32_t last = 0;
        for (const std::string& line : source) {
            const size_t space = line.find(' ');
            if (space == std::string::npos || !std::isdigit(uint8_t(line[0]))) continue;
            const uint32_t tick = uint32_t(std::stoul(line.substr(0, space)));
            // This comes before the endOfTrack lines are dropped below, so a track's end counts
            // towards the last tick too.
            last = std::max(last, tick);
            if (line.find("endOfTrack") == std::string::npos) events.emplace_back(tick, line);
        }
        // The recording lists one track after the other, and a stable sort by tick alone leaves
        // events of equal tick in that order.
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> expected;
        for (const auto& event : events) expected.push_back(event.second);
        expected.push_back(std::to_string(last) + " endOfTrack");
        EXPECT_EQ(songEvents(m.out), expected);
        // Makes sure the body was big enough to be handed over as a stream. If it were held in
        // memory, the comparison above would pass without testing that path.
        EXPECT_NE(std::find_if(expected.begin(), expected.end(),
                               [](const std::string& line) {
                                   return line.find("sysexInFile [file 150000]") !=
                                          std::string::npos;
                               }),
                  expected.end());
    }
}

// A batch runs many merges at once, where nobody reads their percentages.
TEST(Sqmerge, ShowsNoProgressOnAThreadThatSilencesIt) {
    SmfBuilder song(1, 96);
    song.noteOn(0, 60, 1);
    song.track().noteOn(1, 60, 1);
    TempDir dir;
    const std::string in = song.writeTo(dir.file("in.mid"));
    ToolResult silent;
    std::thread([&] {
        // The object needs a name so that it lives until the run is over; a bare temporary would
        // be gone before runTool starts. The later run outside this thread must show its
        // percentages again.
        const tool::SilentProgress unseen;
        silent = runTool({"sqmerge", in, dir.file("silent.mid")});
    }).join();
    EXPECT_EQ(silent.status, 0);
    EXPECT_EQ(silent.err, "output written to " + dir.file("silent.mid") + "\n");
    const ToolResult shown = runTool({"sqmerge", in, dir.file("shown.mid")});
    EXPECT_EQ(shown.err, "12%\r37%\r62%\routput written to " + dir.file("shown.mid") + "\n");
    EXPECT_EQ(readFileBytes(dir.file("silent.mid")), readFileBytes(dir.file("shown.mid")));
}

// Checks only that each note lies at its tick, whatever the order within a tick, and leaves the
// velocity out of the comparison.
TEST(Sqmerge, KeepsEveryEventOfARandomSongAtItsTick) {
    std::mt19937 random(7);
    SmfBuilder song(1, 120);
    std::multimap<uint32_t, std::string> expected;
    for (int t = 0; t < 6; ++t) {
        song.track();
        uint32_t tick = 0;
        for (int i = 0; i < 300; ++i) {
            const uint32_t delta = random() % 40;
            tick += delta;
            const int channel = int(random() % 16);
            const int note = int(random() % 128);
            song.delta(delta).noteOn(channel, note, 1 + int(random() % 127));
            expected.emplace(tick,
                             "noteOn " + std::to_string(channel) + " " + std::to_string(note));
        }
    }
    Merge m(song, {"-q"});
    ASSERT_EQ(m.result.status, 0);
    std::multimap<uint32_t, std::string> merged;
    for (const std::string& line : songEvents(m.out)) {
        if (line.find("noteOn") == std::string::npos) continue;
        const size_t space = line.find(' ');
        // Takes what lies between the first and the last space, without tick and velocity: "96
        // noteOn 0 60 1" gives "noteOn 0 60".
        const std::string what = line.substr(space + 1, line.rfind(' ') - space - 1);
        merged.emplace(std::stoul(line.substr(0, space)), what);
    }
    // A multimap keeps equal keys in the order they were inserted, which differs by how the two
    // were filled, so the pairs are sorted by text as well.
    auto sorted = [](const std::multimap<uint32_t, std::string>& events) {
        std::vector<std::pair<uint32_t, std::string>> v(events.begin(), events.end());
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(merged), sorted(expected));
}

}  // namespace
