/*
 * Checks that sqsplit turns a format 0 song into a format 1 file with a tempo track and one track
 * for each channel used. Most tests write a source to in.mid, run the tool and read out.mid back
 * as event lines, which begin with the track number and the tick. One test merges the result again
 * with sqmerge and expects the events of the source. Others cover refused sources, read errors,
 * little memory and the command line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <sstream>

#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// Channels 1, 4 and 10 (indexes 0, 3, 9), meta and system events, running
// status, events of several channels at one tick, a pause before the end.
Bytes busySong() {
    SmfBuilder song(0, 192);
    song.tempo(600000).timeSignature(3, 2).keySignature(-2, 0).text(3, "Busy");
    song.sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7}).meta(0x20, {9});
    // Longer than the reader's window: copied from the file, not from memory.
    Bytes longSysex(150000, 0x15);
    // The filler bytes are below 0x80, as data bytes must be, and 0xF7 ends the message.
    longSysex.push_back(0xF7);
    song.sysex(longSysex).text(1, std::string(120000, 'w'));
    song.program(0, 4).control(0, 7, 90).program(9, 0).program(3, 30);
    song.runningStatus(true);
    // A bar takes 96 + 48 + 48 = 192 ticks. Four bars and the pause of 500 put the end of the song
    // at tick 1268, long after the last event of any channel.
    for (int bar = 0; bar < 4; ++bar) {
        song.delta(96).noteOn(9, 36, 100).noteOn(0, 60 + bar, 80).noteOn(3, 48, 70);
        song.delta(48).noteOff(9, 36).pitchBend(0, 8192 + bar * 100).aftertouch(3, 40);
        song.text(6, "beat").delta(48).noteOff(0, 60 + bar).polyAftertouch(3, 48, 20);
        song.noteOff(3, 48);
    }
    song.delta(500);
    return song.bytes();
}

// Takes a line without its track number: "96 noteOn 9 36 100" gives "channel 9", with channels
// counted from 0. Lines with fewer words leave the strings empty and give "other", like meta and
// system events.
std::string channelOf(const std::string& line) {
    static const char* const kChannelEvents[] = {"program",        "control",   "pitchBendRange",
                                                 "noteOn",         "noteOff",   "pitchBend",
                                                 "polyAftertouch", "aftertouch"};
    std::istringstream words(line);
    std::string tick, what, channel;
    words >> tick >> what >> channel;
    for (const char* name : kChannelEvents)
        if (what == name) return "channel " + channel;
    return "other";
}

// The events of a song as time-stamped lines, one list per channel and one
// for everything else, each in the order of the file.
std::map<std::string, std::vector<std::string>> eventsByChannel(const std::string& path) {
    bool ok = false;
    // The last argument leaves out the track number, so that lines of a one-track song and of a
    // merged one can be equal and channelOf finds its words in place.
    const std::vector<std::string> lines = recordEvents(path, 0, &ok, false);
    // ASSERT macros need a function that returns void, so a failed reading is only noted here and
    // the lines read so far are still returned.
    EXPECT_TRUE(ok) << path;
    std::map<std::string, std::vector<std::string>> events;
    // The header describes the file, not an event of the song, so it takes no part in the
    // comparison.
    for (const std::string& line : lines)
        if (line.rfind("header", 0) != 0 && line != "endOfFile")
            events[channelOf(line)].push_back(line);
    return events;
}

// Callers asking for a track include the space after its number, as "1" alone would also match
// track 10.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines,
                                           const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

class SqsplitTest : public testing::Test {
protected:
    // Every call replaces in.mid, but an out.mid from an earlier call stays, so a test that
    // expects no output must not have made one before.
    ToolResult split(const Bytes& source) {
        writeFile(dir_.file("in.mid"), source);
        return runTool({"sqsplit", dir_.file("in.mid"), dir_.file("out.mid")});
    }
    std::vector<std::string> outputLines() { return recordEvents(dir_.file("out.mid")); }

    TempDir dir_;
};

TEST_F(SqsplitTest, WritesATempoTrackAndOneTrackPerChannelInChannelOrder) {
    // The note on channel 10 comes first in the source, yet its track must come last. The messages
    // count channels from 1, while the event lines count them from 0.
    const Bytes song = SmfBuilder(0, 120)
                           .text(3, "Two")
                           .noteOn(9, 36, 100)
                           .noteOn(0, 60, 100)
                           .delta(60)
                           .noteOff(0, 60)
                           .noteOff(9, 36)
                           .bytes();
    const ToolResult r = split(song);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "write tempo track\nwrite track (channel 1)\nwrite track (channel 10)\n"
              "output written to " +
                  dir_.file("out.mid") + "\n");
    const std::vector<std::string> lines = outputLines();
    EXPECT_EQ(lines.at(0), "header 1 3 120");
    const std::vector<std::string> expected = {
        "1 0 text 3 trackname 'Two'", "1 60 endOfTrack", "2 0 noteOn 0 60 100",
        "2 60 noteOff 0 60 0",        "2 60 endOfTrack", "3 0 noteOn 9 36 100",
        "3 60 noteOff 9 36 0",        "3 60 endOfTrack"};
    std::vector<std::string> events;
    // Event lines start with their track number, so this drops the header and the other lines that
    // begin with a word.
    for (const std::string& line : lines)
        if (line[0] >= '1' && line[0] <= '9') events.push_back(line);
    EXPECT_EQ(events, expected);
}

TEST_F(SqsplitTest, EveryTrackEndsWhereTheSourceEnds) {
    const ToolResult r = split(busySong());
    ASSERT_EQ(r.status, 0);
    const std::vector<std::string> source = recordEvents(dir_.file("in.mid"));
    const std::vector<std::string> sourceEnd = linesStartingWith(source, "1 ");
    // Cuts the tick out of the last line: from "1 1268 endOfTrack" it takes the characters from
    // position 2 up to the next space, 1268.
    const std::string endTick = sourceEnd.back().substr(2, sourceEnd.back().find(' ', 2) - 2);
    const std::vector<std::string> lines = outputLines();
    // The four tracks are the tempo track and those of channels 1, 4 and 10.
    EXPECT_EQ(lines.at(0), "header 1 4 192");
    for (int track = 1; track <= 4; ++track) {
        const std::vector<std::string> own = linesStartingWith(lines, std::to_string(track) + " ");
        ASSERT_FALSE(own.empty());
        EXPECT_EQ(own.back(), std::to_string(track) + " " + endTick + " endOfTrack");
    }
}

TEST_F(SqsplitTest, MetaAndSystemEventsGoToTheTempoTrackOnly) {
    ASSERT_EQ(split(busySong()).status, 0);
    for (const std::string& line : outputLines()) {
        // The track number is cut off first, since channelOf expects the tick in front. A line
        // without a space stays whole, because npos + 1 wraps around to 0.
        const bool channelEvent = channelOf(line.substr(line.find(' ') + 1)) != "other";
        if (line[0] == '1') {
            EXPECT_FALSE(channelEvent) << line;
        }
        // A channel's track may hold one thing besides its channel events, its own end of track.
        if (line[0] >= '2' && line[0] <= '4') {
            const bool endOfTrack = line.find("endOfTrack") != std::string::npos;
            EXPECT_TRUE(channelEvent || endOfTrack) << line;
        }
    }
}

TEST_F(SqsplitTest, MergingTheSplitFileGivesBackEveryEventAtItsTick) {
    ASSERT_EQ(split(busySong()).status, 0);
    const ToolResult merged =
        runTool({"sqmerge", "-quiet", dir_.file("out.mid"), dir_.file("merged.mid")});
    ASSERT_EQ(merged.status, 0);
    const auto original = eventsByChannel(dir_.file("in.mid"));
    // Three channels and one list for everything else. This also guards the next comparison, which
    // two empty maps would pass.
    EXPECT_EQ(original.size(), 4u);
    // The lists are compared per channel because splitting loses the order between different
    // channels at one tick. Within a channel the order must survive.
    EXPECT_EQ(eventsByChannel(dir_.file("merged.mid")), original);
}

TEST_F(SqsplitTest, ASongWithoutChannelEventsGetsOnlyTheTempoTrack) {
    const ToolResult r = split(SmfBuilder(0, 96).tempo(500000).delta(10).text(1, "x").bytes());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "write tempo track\noutput written to " + dir_.file("out.mid") + "\n");
    EXPECT_EQ(outputLines().at(0), "header 1 1 96");
}

TEST_F(SqsplitTest, SplitsOnlyTheFirstChunkOfAFormat0FileWithSeveralTracks) {
    SmfBuilder song(0, 96);
    // The second chunk uses another channel, so if it were read too, a third track would appear in
    // the output.
    song.track().noteOn(0, 60, 100).delta(10).noteOff(0, 60);
    song.track().noteOn(1, 62, 100).delta(10).noteOff(1, 62);
    ASSERT_EQ(split(song.bytes()).status, 0);
    bool ok = false;
    const std::vector<std::string> lines = recordEvents(dir_.file("out.mid"), 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(lines.at(0), "header 1 2 96");
    EXPECT_EQ(linesStartingWith(lines, "3 "), std::vector<std::string>{});
}

TEST_F(SqsplitTest, RefusesSourcesThatAreNotFormat0WithoutWritingAnything) {
    struct Case {
        Bytes source;
        std::string err;
    };
    // The name can be put into the expected messages beforehand, as split() writes each source to
    // this same path.
    const std::string in = dir_.file("in.mid");
    const Case cases[] = {
        {SmfBuilder(1, 96).track().noteOn(0, 1, 1).bytes(),
         "file " + in + " is already format 1\n"},
        {SmfBuilder(2, 96).track().noteOn(0, 1, 1).bytes(),
         in + ": cannot convert midi format 2 to format 1\n"},
        {{'n', 'o', ' ', 'm', 'i', 'd', 'i'},
         "error: missing midi header MThd\nfile " + in + " is not a valid standard midi file\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = split(c.source);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fileExists(dir_.file("out.mid")));
    }
}

TEST_F(SqsplitTest, ReportsFilesThatCannotBeOpenedOrCreated) {
    const ToolResult missing = runTool({"sqsplit", dir_.file("none.mid"), dir_.file("out.mid")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, dir_.file("none.mid") + ": No such file or directory\n");

    writeFile(dir_.file("in.mid"), busySong());
    // The folder does not exist, so creating the output fails after the source was found. The
    // message must name the output path.
    const std::string out = dir_.file("no/such/folder.mid");
    const ToolResult r = runTool({"sqsplit", dir_.file("in.mid"), out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, out + ": No such file or directory\n");
}

TEST_F(SqsplitTest, AReadErrorEndsTheRunWithStatus1) {
    // Cut inside the text event: the end of track and two letters are missing.
    Bytes song = SmfBuilder(0, 96).noteOn(0, 60, 100).delta(10).text(1, "cut short").bytes();
    song.resize(song.size() - 6);
    const ToolResult r = split(song);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "// error: unexpected end of file\n");
    // The run stops while the tempo track is being written: no channel track is announced, and the
    // line about the written output is missing too.
    EXPECT_EQ(r.err, "write tempo track\n");
}

TEST_F(SqsplitTest, EveryTrackRepeatsTheWarningsOfReadingTheSource) {
    // Written in one reading or in one reading per track, each track comes
    // with what reading the source says.
    const Bytes song = SmfBuilder(0, 96)
                           .channelEvent(0x90, {60, 0x80})
                           .delta(10)
                           .noteOn(9, 36, 1)
                           .delta(10)
                           .noteOff(0, 60)
                           .bytes();
    const ToolResult r = split(song);
    EXPECT_EQ(r.status, 0);
    const std::string warning = "warning: invalid note velocity used\n";
    // One warning follows each of the three announcements, although the source has the bad note
    // only once and on channel 1.
    EXPECT_EQ(r.err, "write tempo track\n" + warning + "write track (channel 1)\n" + warning +
                         "write track (channel 10)\n" + warning + "output written to " +
                         dir_.file("out.mid") + "\n");
    const std::vector<std::string> lines = outputLines();
    EXPECT_EQ(linesStartingWith(lines, "trackStart").size(), 3u);
    // The note after the bad one must keep its tick and land in the track of its own channel.
    EXPECT_EQ(linesStartingWith(lines, "3 10 noteOn 9 36 1").size(), 1u);
}

TEST_F(SqsplitTest, WithoutTheMemoryToHoldTheTracksItReadsTheSourceForEach) {
    if (!memoryLimitsReachTheTool()) GTEST_SKIP() << "the sanitizer's allocator ignores the limit";
    SmfBuilder song(0, 96);
    // This makes 400000 events on three channels. Each needs at least a delta byte and two data
    // bytes, so together they exceed the 1 MiB limit set below.
    for (int i = 0; i < 200000; ++i) song.noteOn(i % 3, 60, 100).delta(1).noteOff(i % 3, 60);
    writeFile(dir_.file("in.mid"), song.bytes());
    const std::vector<std::string> argv = {"sqsplit", dir_.file("in.mid"), dir_.file("out.mid")};
    const ToolResult read = runToolWithMemoryLeft(argv, 1 << 20);
    EXPECT_EQ(read.status, 0);
    const Bytes written = readFileBytes(dir_.file("out.mid"));
    // The first result is removed so that the second run has to produce the file compared at the
    // end.
    std::remove(dir_.file("out.mid").c_str());
    const ToolResult held = runTool(argv);
    ASSERT_EQ(held.status, 0);
    EXPECT_EQ(read.err, held.err);
    // The number of readings must not show: messages and bytes have to be the same either way.
    EXPECT_EQ(readFileBytes(dir_.file("out.mid")), written);
}

TEST_F(SqsplitTest, FollowsTheCommonArgumentRules) {
    const ToolResult banner = runTool({"sqsplit", "-version"});
    EXPECT_EQ(banner.status, 0);
    // The version goes to standard output, whereas the usage text below is expected on the error
    // stream.
    EXPECT_EQ(banner.out.rfind("sqsplit v1.3 ", 0), 0u);
    EXPECT_EQ(banner.err, "");

    const std::string usage =
        "usage: sqsplit srcfile.mid dstfile.mid\nsplit channels into separate tracks\n"
        "This program only converts format 0 midi files.\n";
    const ToolResult invalid = runTool({"sqsplit", "-x", "a.mid", "b.mid"});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.err, "invalid option -x\n" + usage);
    const ToolResult few = runTool({"sqsplit", "a.mid"});
    EXPECT_EQ(few.status, 1);
    EXPECT_EQ(few.err, usage);
    // Equal names are refused before anything is opened, so a.mid need not exist.
    const ToolResult same = runTool({"sqsplit", "a.mid", "a.mid"});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "cannot convert midi to same file\n");
}

}  // namespace
