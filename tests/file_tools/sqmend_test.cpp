/*
 * Runs sqmend on valid and damaged MIDI files and compares its messages and its output byte for
 * byte. The fixture works in a temporary directory, where mend() writes the input to in.mid and
 * asks for the result in out.mid. A valid file must leave no output, while a repaired one ends
 * with the message from fixed(). Single faults are listed in a table with their expected messages
 * and bytes; the last test damages a song at each offset and asks only that the results can be
 * read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "tests/file_tools/working_dir.h"
#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// A two-track song without any fault.
SmfBuilder songBuilder(int format = 1) {
    // The first track has 20 bytes of events and the second 15, each including 4 for the end of
    // track, so the whole file is 14 + 8 + 20 + 8 + 15 = 65 bytes long. Several offsets and byte
    // counts below rest on this.
    SmfBuilder song(format, 96);
    song.track().tempo(500000).text(3, "Tempo");
    song.track().program(0, 5).noteOn(0, 60, 100).delta(96).noteOff(0, 60);
    return song;
}

// Gives the first match only, or -1. A pattern for an expected message must therefore not occur
// earlier in the file.
long offsetOf(const Bytes& bytes, const Bytes& pattern) {
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    return at == bytes.end() ? -1 : long(at - bytes.begin());
}

// Writes an offset the way the messages of sqmend do, as eight upper-case hex digits: 62 becomes
// 0000003E.
std::string offsetText(long offset) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", offset);
    return text;
}

Bytes inserted(Bytes bytes, long at, const Bytes& extra) {
    bytes.insert(bytes.begin() + at, extra.begin(), extra.end());
    return bytes;
}

// Reads a file the way every tool does; the messages of the reader, if any.
std::vector<std::string> readerErrors(const std::string& path) {
    EventRecorder recorder(path);
    const bool ok = recorder.readFile();
    std::vector<std::string> errors;
    // Only messages that begin with "error" count. A failed read adds an entry of its own, so an
    // empty list means that the file was read through without a complaint.
    for (const std::string& m : recorder.messages)
        if (m.rfind("error", 0) == 0) errors.push_back(m);
    if (!ok) errors.push_back("read failed");
    return errors;
}

class SqmendTest : public testing::Test {
protected:
    // Passes bare file names, so the messages begin with "in.mid:" whatever the temporary
    // directory is called. An out.mid from an earlier call is not removed here; a test that calls
    // this repeatedly has to do so itself where it matters.
    ToolResult mend(const Bytes& input, const std::vector<std::string>& options = {}) {
        writeFile(dir_.file("in.mid"), input);
        std::vector<std::string> argv = {"sqmend"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("in.mid");
        argv.push_back("out.mid");
        return runTool(argv);
    }
    std::string fixed() const {
        return "in.mid contains errors. Fixed output written to out.mid\n";
    }

    // Must be declared before cwd_, which is built from its path. Members are destroyed in reverse
    // order, so cwd_ is also gone before the directory is.
    TempDir dir_;
    WorkingDir cwd_{dir_.path()};
};

TEST_F(SqmendTest, AValidFileIsReportedOkAndLeavesNoOutput) {
    const ToolResult r = mend(songBuilder().bytes());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "in.mid is ok.\n");
    EXPECT_FALSE(fileExists("out.mid"));

    const ToolResult quiet = mend(songBuilder().bytes(), {"-quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_FALSE(fileExists("out.mid"));
}

TEST_F(SqmendTest, AValidFileWithRunningStatusSysexAndLongMetaIsOk) {
    SmfBuilder song(0, 480);
    // The length 3000 of the text needs two bytes in the file, 0x97 0x38.
    song.runningStatus(true).sysex({0x41, 0x10, 0x42, 0x12, 0xF7}).text(1, std::string(3000, 'a'));
    for (int i = 0; i < 50; ++i) song.noteOn(1, 40 + i, 90).delta(60).noteOff(1, 40 + i);
    const ToolResult r = mend(song.bytes());
    EXPECT_EQ(r.out, "in.mid is ok.\n");
    EXPECT_FALSE(fileExists("out.mid"));
}

// Event data that looks like structure must not be taken for it: the meta event holds the bytes of
// an end of track, and the texts hold chunk names.
TEST_F(SqmendTest, AValidFileWhoseEventsHoldChunkNamesAndEndPatternsIsOk) {
    SmfBuilder song(1, 96);
    song.track().meta(0x7F, {0x00, 0xFF, 0x2F, 0x00, 0x01}).text(1, "MTrk and MThd");
    // The delta 0x3FAF is stored as FF 2F. With running status the next byte is the controller
    // number 00, so the file holds FF 2F 00, the bytes of an end of track, in the middle of its
    // events.
    song.track().runningStatus(true).control(0, 0, 1).delta(0x3FAF).control(0, 0, 2);
    song.noteOn(0, 60, 100).text(5, "SNio").delta(10).noteOff(0, 60);
    const ToolResult r = mend(song.bytes());
    EXPECT_EQ(r.out, "in.mid is ok.\n");
    EXPECT_FALSE(fileExists("out.mid"));
}

// One fault with all that sqmend must make of it. The messages are computed from the damaged input
// because many of them name an offset in it, and the output is compared as whole files.
struct RepairCase {
    const char* what;
    std::function<Bytes()> input;
    std::function<std::string(const Bytes& input)> messages;  // before the final line
    std::function<Bytes()> output;
};

// The expected output of most repairs, which must give back the undamaged song byte for byte.
Bytes valid() {
    return songBuilder().bytes();
}

// The offset of the nth "MTrk" (from 1).
long trackOffset(const Bytes& bytes, int n) {
    // Starting at -1 lets the first search begin at offset 0, and each further one begins just
    // behind the last match. For valid() this gives 14 and 42. The bytes must hold at least n
    // tracks: a failed search adds 1 - 1 = 0 and leaves the previous offset standing.
    long at = -1;
    for (int i = 0; i < n; ++i) {
        const Bytes rest(bytes.begin() + (at + 1), bytes.end());
        at += 1 + offsetOf(rest, {'M', 'T', 'r', 'k'});
    }
    return at;
}

// The name has to be four bytes long to replace "MTrk" exactly. The track is looked up before the
// change, while its name can still be found.
Bytes renamedTrack(Bytes bytes, int track, const std::string& name) {
    std::copy(name.begin(), name.end(), bytes.begin() + trackOffset(bytes, track));
    return bytes;
}

const RepairCase kRepairs[] = {
    {"a RIFF wrapper is dropped without a message",
     [] {
         // The wrapper is 20 bytes long. The sizes in it, 16 and 8, do not fit the 65 bytes behind
         // it, and it still has to go without a message.
         return songBuilder()
             .prefix({'R', 'I', 'F', 'F', 0x10, 0,   0,    0, 'R', 'M',
                      'I', 'D', 'd', 'a', 't',  'a', 0x08, 0, 0,   0})
             .bytes();
     },
     [](const Bytes&) { return std::string(); }, valid},
    {"a track length 10 bytes too large is set behind the end of track",
     [] {
         // Offset 21 is the low byte of the first track's length, behind 14 bytes of header, 4 of
         // name and 3 higher length bytes. The length grows from 20 to 30 and so reaches into the
         // second track.
         Bytes b = valid();
         b[21] += 10;
         return b;
     },
     [](const Bytes&) { return std::string("in.mid: length of track 1 updated\n"); }, valid},
    {"garbage between two tracks is removed",
     [] {
         const Bytes b = valid();
         // The track starts at 14 and has 8 bytes of name and length and 20 of events, so the
         // garbage goes in at 42, right before the second "MTrk".
         return inserted(b, offsetOf(b, {'M', 'T', 'r', 'k'}) + 8 + b[21], {1, 2, 3, 4, 5});
     },
     [](const Bytes&) { return std::string("in.mid: remove garbage at end of track (5 bytes)\n"); },
     valid},
    {"one byte of garbage is one byte",
     [] {
         const Bytes b = valid();
         return inserted(b, offsetOf(b, {'M', 'T', 'r', 'k'}) + 8 + b[21], {0x42});
     },
     [](const Bytes&) { return std::string("in.mid: remove garbage at end of track (1 byte)\n"); },
     valid},
    {"a missing track is counted", [] { return songBuilder().announceTracks(3).bytes(); },
     [](const Bytes&) {
         // Three tracks are announced and two are found, so one is missing.
         return std::string("in.mid: 1 track missing\nin.mid: number of tracks updated: 2\n");
     },
     valid},
    {"tracks beyond the announced number are counted",
     [] { return songBuilder().announceTracks(0).bytes(); },
     [](const Bytes&) {
         return std::string("in.mid: 2 new tracks found\nin.mid: number of tracks updated: 2\n");
     },
     valid},
    {"format 0 with two tracks becomes format 1", [] { return songBuilder(0).bytes(); },
     [](const Bytes&) {
         return std::string(
             "in.mid: wrong midi type 0 used together with 2 tracks\n"
             "in.mid: midi type updated: 1\n");
     },
     valid},
    {"an SNio header becomes MThd",
     [] {
         Bytes b = valid();
         std::copy_n("SNio", 4, b.begin());
         return b;
     },
     [](const Bytes&) { return std::string("in.mid: SNio changed to MThd\n"); }, valid},
    {"a missing end of track is added", [] { return songBuilder().noEndOfTrack().bytes(); },
     [](const Bytes&) { return std::string("in.mid: Missing end of track added.\n"); }, valid},
    {"an invalid control value becomes 127",
     [] {
         SmfBuilder b = songBuilder();
         // 0x90 has its top bit set and cannot be a data byte. Only the value is replaced;
         // controller 7 stays.
         return b.channelEvent(0xB0, {7, 0x90}).bytes();
     },
     [](const Bytes& in) {
         // The offset named is that of the status byte, not of the delta before it or the bad
         // value behind it.
         return "in.mid: invalid control value used at " + offsetText(offsetOf(in, {0xB0, 7})) +
                "\n";
     },
     [] { return songBuilder().control(0, 7, 127).bytes(); }},
    {"an invalid program becomes 0",
     [] { return songBuilder().channelEvent(0xC0, {0x85}).bytes(); },
     [](const Bytes& in) {
         return "in.mid: invalid program number changed at " +
                offsetText(offsetOf(in, {0xC0, 0x85})) + "\n";
     },
     [] { return songBuilder().program(0, 0).bytes(); }},
    {"an invalid aftertouch becomes 127",
     [] { return songBuilder().channelEvent(0xD0, {0xFF}).bytes(); },
     [](const Bytes& in) {
         return "in.mid: invalid aftertouch command changed at " +
                offsetText(offsetOf(in, {0xD0, 0xFF})) + "\n";
     },
     [] { return songBuilder().aftertouch(0, 127).bytes(); }},
    {"an invalid note ends the track's events",
     [] {
         return songBuilder().channelEvent(0x90, {0x3C, 0xC8}).delta(5).noteOff(0, 60).bytes();
     },
     [](const Bytes& in) {
         // The 12 bytes are the bad note, the note-off and the end of track with 4 bytes each,
         // deltas included. Nothing behind the bad note is kept, not even the valid note-off, so a
         // new end of track is needed.
         return "in.mid: removing invalid note command at " +
                offsetText(offsetOf(in, {0x90, 0x3C, 0xC8})) +
                "\nin.mid: Warning - 12 bytes lost.\nin.mid: Missing end of track added.\n";
     },
     valid},
    {"an undefined command ends the track's events",
     [] {
         // The raw bytes bring their own end of track, which is lost with the undefined command.
         // noEndOfTrack keeps the builder from adding another, so exactly 6 bytes are lost.
         return songBuilder().raw({0x00, 0xF4, 0x00, 0xFF, 0x2F, 0x00}).noEndOfTrack().bytes();
     },
     [](const Bytes& in) {
         return "in.mid: removing invalid command F4 at " + offsetText(offsetOf(in, {0xF4})) +
                "\nin.mid: Warning - 6 bytes lost.\nin.mid: Missing end of track added.\n";
     },
     valid},
    {"a data byte without running status ends the track's events",
     [] {
         SmfBuilder b(1, 96);
         // The track has only meta events before the 0x3C, and these set no running status that
         // the byte could belong to.
         b.track().tempo(500000).text(3, "Tempo").raw({0x00, 0x3C}).noEndOfTrack();
         b.track().program(0, 5).noteOn(0, 60, 100).delta(96).noteOff(0, 60);
         return b.bytes();
     },
     [](const Bytes& in) {
         return "in.mid: removing invalid midi command at " +
                offsetText(offsetOf(in, {0x3C, 'M', 'T', 'r', 'k'})) +
                "\nin.mid: Warning - 2 bytes lost.\nin.mid: Missing end of track added.\n";
     },
     valid},
    {"an event cut off by the end of the file is removed",
     [] {
         return songBuilder().raw({0x00, 0x90, 0x3C}).noEndOfTrack().bytes();
     },
     [](const Bytes& in) {
         // For an incomplete event the message names the offset of its delta, 3 bytes before the
         // end, where the messages for invalid events name the command byte.
         return "in.mid: removing incomplete midi command at " + offsetText(long(in.size()) - 3) +
                "\nin.mid: Warning - 3 bytes lost.\nin.mid: Missing end of track added.\n";
     },
     valid},
    {"a delta time of five bytes: four make the delta, the fifth is read as a command",
     [] {
         SmfBuilder b(1, 96);
         b.track().tempo(500000).text(3, "Tempo");
         // A delta time has at most four bytes. The fifth, 0x7F, is a data byte in a track without
         // running status, so it fails as a command at offset + 4, and all 6 raw bytes are lost.
         b.track().raw({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}).noEndOfTrack();
         return b.bytes();
     },
     [](const Bytes& in) {
         return "in.mid: removing invalid midi command at " +
                offsetText(offsetOf(in, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) + 4) +
                "\nin.mid: Warning - 6 bytes lost.\nin.mid: Missing end of track added.\n";
     },
     [] {
         // The second track loses its whole content but is kept, with nothing in it except the
         // added end of track.
         SmfBuilder b(1, 96);
         b.track().tempo(500000).text(3, "Tempo");
         b.track();
         return b.bytes();
     }},
    {"a delta time cut off by the end of its track is removed",
     [] {
         // Both bytes have the continuation bit set, so the delta is still unfinished when the
         // track ends.
         return SmfBuilder(0, 96).program(0, 5).raw({0x81, 0x81}).noEndOfTrack().bytes();
     },
     [](const Bytes& in) {
         return "in.mid: removing incomplete midi command at " + offsetText(long(in.size()) - 2) +
                "\nin.mid: Warning - 2 bytes lost.\nin.mid: Missing end of track added.\n";
     },
     [] { return SmfBuilder(0, 96).program(0, 5).bytes(); }},
    {"a sysex without its F7 goes with its delta and the bytes up to the next F7",
     [] {
         SmfBuilder b(1, 96);
         b.track().tempo(500000).text(3, "Tempo");
         b.track().program(0, 5).noteOn(0, 60, 100);
         // The length 5 covers 41 10 42 12 00, which does not end in F7, so the removal runs on to
         // the F7 three bytes later. The delta of 10 goes as well: the note-off must keep its own
         // delta of 96 for the result to equal valid().
         b.raw({0x0A, 0xF0, 0x05, 0x41, 0x10, 0x42, 0x12, 0x00, 0x01, 0x02, 0xF7});
         return b.delta(96).noteOff(0, 60).bytes();
     },
     [](const Bytes&) { return std::string("in.mid: remove incomplete sysex command\n"); }, valid},
    {"a sysex without any F7 behind it ends the track's events",
     [] {
         return songBuilder().raw({0x00, 0xF0, 0x03, 0x41, 0x10, 0x42}).noEndOfTrack().bytes();
     },
     [](const Bytes&) {
         // No count of lost bytes is printed here, unlike for the other events that end a track.
         return std::string(
             "in.mid: remove incomplete sysex command\nin.mid: Missing end of track added.\n");
     },
     valid},
    {"a meta event longer than its track ends the track's events",
     [] {
         // The text claims 0x40 = 64 bytes but only two follow. The 6 lost bytes are the delta,
         // FF, the type, the length and the two letters.
         return songBuilder().raw({0x00, 0xFF, 0x01, 0x40, 'a', 'b'}).noEndOfTrack().bytes();
     },
     [](const Bytes&) {
         return std::string(
             "in.mid: Warning - 6 bytes lost.\nin.mid: Missing end of track added.\n");
     },
     valid},
    {"events too long for the event buffer are copied whole",
     [] {
         // The missing end of track is what makes sqmend write a file at all; without a fault
         // there would be no output in which to check the 3001 and 2000 bytes of data.
         Bytes body(3000, 0x11);
         body.push_back(0xF7);
         return songBuilder().sysex(body).text(1, std::string(2000, 't')).noEndOfTrack().bytes();
     },
     [](const Bytes&) { return std::string("in.mid: Missing end of track added.\n"); },
     [] {
         Bytes body(3000, 0x11);
         body.push_back(0xF7);
         return songBuilder().sysex(body).text(1, std::string(2000, 't')).bytes();
     }},
    {"bytes between the header and the first track lengthen the header",
     [] {
         const Bytes b = valid();
         // The header chunk is 14 bytes long, so the two bytes land right behind it. They are kept
         // as part of the header, whose length goes from 6 to 8.
         return inserted(b, 14, {0, 0});
     },
     [](const Bytes&) { return std::string("in.mid: length of header updated\n"); },
     [] {
         return songBuilder().headerExtra({0, 0}).bytes();
     }},
    {"a track name off in case is taken as the track",
     [] { return renamedTrack(valid(), 2, "MTrK"); },
     [](const Bytes&) { return std::string("in.mid: MTrK changed to MTrk in track 2\n"); }, valid},
    {"a track name one byte off is taken as the track",
     [] { return renamedTrack(valid(), 1, std::string("MTr\0", 4)); },
     [](const Bytes&) { return std::string("in.mid: MTr\\x00 changed to MTrk in track 1\n"); },
     valid},
    {"a damaged track name is no track when its length does not hold",
     [] {
         Bytes b = renamedTrack(valid(), 2, "mTrk");
         // The length of track 2 goes from 15 to 18, 3 bytes past the end of the file. The offset
         // is taken from valid() because the damaged copy no longer holds a second "MTrk".
         b[trackOffset(valid(), 2) + 7] += 3;
         return b;
     },
     [](const Bytes& in) {
         // The garbage runs from the damaged name to the end of the file, 65 - 42 = 23 bytes.
         return "in.mid: 1 track missing\nin.mid: number of tracks updated: 1\n"
                "in.mid: remove garbage at end of midi (" +
                std::to_string(long(in.size()) - trackOffset(valid(), 2)) + " bytes)\n";
     },
     [] {
         SmfBuilder b(1, 96);
         b.track().tempo(500000).text(3, "Tempo");
         return b.bytes();
     }},
    {"a format beyond 2 is set by the number of tracks",
     [] {
         Bytes b = valid();
         // Offset 9 is the low byte of the format. With two tracks the format becomes 1, and
         // unlike for format 0 no message about a wrong type comes first.
         b[9] = 7;
         return b;
     },
     [](const Bytes&) { return std::string("in.mid: midi type updated: 1\n"); }, valid},
};

TEST_F(SqmendTest, RepairsEachListedFaultIntoAReadableFile) {
    for (const RepairCase& c : kRepairs) {
        SCOPED_TRACE(c.what);
        const Bytes input = c.input();
        const ToolResult r = mend(input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.messages(input) + fixed());
        // Compared as hex text, so that a failure shows the differing bytes in readable form.
        EXPECT_EQ(hex(readFileBytes("out.mid")), hex(c.output()));
        EXPECT_EQ(readerErrors("out.mid"), std::vector<std::string>{});
        // Keeps a row that writes nothing from being checked against the file of the row before.
        std::remove("out.mid");
    }
}

// A warning alone leaves the file valid: the last line still says ok and nothing is written.
TEST_F(SqmendTest, WarnsOfAShortPauseAfterGmOnWithoutCountingItAsARepair) {
    SmfBuilder song(0, 96);
    song.sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7}).delta(5).noteOn(0, 60, 100).delta(5).noteOff(0, 60);
    const ToolResult r = mend(song.bytes());
    EXPECT_EQ(r.out,
              "in.mid: Warning - pause might be too small after \"GM ON sysex\"\n"
              "in.mid is ok.\n");
    EXPECT_FALSE(fileExists("out.mid"));
}

// The ticks between a GM-on and the next channel event, as the deltas of
// events of every kind add up to them, in one track or across two.
struct GmPauseCase {
    const char* what;
    // Adds the events that follow right behind the GM-on sysex, and may open another track for
    // them.
    std::function<void(SmfBuilder&)> behindGmOn;
    bool warns;
};

// The limit lies between 12 and 13 ticks. A text does not end the pause, so 10 ticks before it and
// 3 behind it add up to 13 and give no warning. The count also goes on into the next track.
const GmPauseCase kGmPauses[] = {
    {"a note at the same tick", [](SmfBuilder& s) { s.noteOn(0, 60, 100); }, true},
    {"a note 12 ticks later", [](SmfBuilder& s) { s.delta(12).noteOn(0, 60, 100); }, true},
    {"a note 13 ticks later", [](SmfBuilder& s) { s.delta(13).noteOn(0, 60, 100); }, false},
    {"a controller 200 ticks later, its delta in two bytes",
     [](SmfBuilder& s) { s.delta(200).control(0, 7, 100); }, false},
    {"a text 10 ticks later, then a note 3 more",
     [](SmfBuilder& s) { s.delta(10).text(1, "x").delta(3).noteOn(0, 60, 100); }, false},
    {"a program change 13 ticks later in the next track",
     [](SmfBuilder& s) { s.track().delta(13).program(0, 1); }, false},
    {"a program change 12 ticks later in the next track",
     [](SmfBuilder& s) { s.track().delta(12).program(0, 1); }, true},
};

TEST_F(SqmendTest, WarnsOfAPauseAfterGmOnShorterThan13Ticks) {
    for (const GmPauseCase& c : kGmPauses) {
        SCOPED_TRACE(c.what);
        SmfBuilder song(1, 96);
        song.track().sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7});
        c.behindGmOn(song);
        // Events behind, so that the ones tested are not a track's last bytes.
        for (int i = 0; i < 5; ++i)
            song.delta(100).noteOn(0, 50 + i, 90).delta(10).noteOff(0, 50 + i);
        const ToolResult r = mend(song.bytes());
        const std::string warning =
            c.warns ? "in.mid: Warning - pause might be too small after \"GM ON sysex\"\n" : "";
        EXPECT_EQ(r.out, warning + "in.mid is ok.\n");
    }
}

TEST_F(SqmendTest, WarnsOnceOfATrackMixingChannelsInFormat1) {
    SmfBuilder song(1, 96);
    // Two changes of channel in one track must still give a single warning.
    song.track().noteOn(0, 60, 100).noteOn(1, 60, 100).noteOn(2, 60, 100);
    const ToolResult r = mend(song.bytes());
    EXPECT_EQ(r.out,
              "in.mid: Warning - format 1 track contains different channel commands\n"
              "in.mid is ok.\n");
}

// Each further file that begins with MThd goes unchanged into a file of its own, numbered in the
// order found, while the output holds only the first song.
TEST_F(SqmendTest, WritesAnAppendedFileToExtraFilesInTheCurrentDirectory) {
    const Bytes first = valid();
    const Bytes second = SmfBuilder(0, 120).noteOn(3, 50, 60).delta(10).noteOff(3, 50).bytes();
    const Bytes third = SmfBuilder(0, 240).noteOn(4, 50, 60).bytes();
    Bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    all.insert(all.end(), third.begin(), third.end());
    const ToolResult r = mend(all);
    EXPECT_EQ(r.out,
              "in.mid: Extra midi file found. Written to extra1.mid\n"
              "in.mid: Extra midi file found. Written to extra2.mid\n" +
                  fixed());
    EXPECT_EQ(hex(readFileBytes("out.mid")), hex(first));
    EXPECT_EQ(hex(readFileBytes("extra1.mid")), hex(second));
    EXPECT_EQ(hex(readFileBytes("extra2.mid")), hex(third));
}

TEST_F(SqmendTest, TreatsAnSnioHeaderBehindTheFirstFileAsAnotherFile) {
    // The length 20 instead of 15 lets track 2 reach into the second file, so its end has to be
    // found from its events.
    const Bytes first = songBuilder().trackLength(20).bytes();  // 5 bytes too many
    Bytes second = SmfBuilder(0, 120).noteOn(3, 50, 60).bytes();
    // As the very first header SNio is repaired to MThd, but behind the first song it does not
    // start a file. Its bytes count as garbage, and the third song becomes extra1.mid.
    std::copy_n("SNio", 4, second.begin());
    const Bytes third = SmfBuilder(0, 240).noteOn(4, 50, 60).bytes();
    Bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    all.insert(all.end(), third.begin(), third.end());
    const ToolResult r = mend(all);
    EXPECT_EQ(r.out, "in.mid: length of track 2 updated\nin.mid: remove garbage at end of midi (" +
                         std::to_string(second.size()) +
                         " bytes)\nin.mid: Extra midi file found. Written to extra1.mid\n" +
                         fixed());
    EXPECT_EQ(hex(readFileBytes("out.mid")), hex(valid()));
    EXPECT_EQ(hex(readFileBytes("extra1.mid")), hex(third));
}

TEST_F(SqmendTest, NeverWritesAnExtraFileOverTheOutput) {
    const Bytes second = SmfBuilder(0, 120).noteOn(3, 50, 60).bytes();
    Bytes all = valid();
    all.insert(all.end(), second.begin(), second.end());
    writeFile("in.mid", all);
    // The second spelling names the same file by another path, so comparing the names as text
    // would not be enough to spare the output.
    for (const char* output : {"extra1.mid", "./extra1.mid"}) {
        SCOPED_TRACE(output);
        const ToolResult r = runTool({"sqmend", "in.mid", output});
        EXPECT_EQ(r.out,
                  "in.mid: Extra midi file found. Written to extra2.mid\n"
                  "in.mid contains errors. Fixed output written to " +
                      std::string(output) + "\n");
        EXPECT_EQ(hex(readFileBytes("extra1.mid")), hex(valid()));
        EXPECT_EQ(hex(readFileBytes("extra2.mid")), hex(second));
        // extra2.mid is left in place, and the second pass must use that name again: an extra file
        // that merely exists is overwritten, not skipped.
        std::remove("extra1.mid");
    }
}

// Here the input itself has the name of the first extra file, so the numbering has to skip to 2
// and leave the input as it was.
TEST_F(SqmendTest, NeverWritesAnExtraFileOverTheInput) {
    const Bytes first = valid();
    const Bytes second = SmfBuilder(0, 120).noteOn(3, 50, 60).bytes();
    Bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    writeFile("extra1.mid", all);
    const ToolResult r = runTool({"sqmend", "extra1.mid", "out.mid"});
    EXPECT_EQ(r.out,
              "extra1.mid: Extra midi file found. Written to extra2.mid\n"
              "extra1.mid contains errors. Fixed output written to out.mid\n");
    EXPECT_EQ(readFileBytes("extra1.mid"), all);
    EXPECT_EQ(hex(readFileBytes("extra2.mid")), hex(second));
}

TEST_F(SqmendTest, DropsGarbageBehindTheLastTrack) {
    Bytes input = valid();
    input.insert(input.end(), {9, 9, 9});
    const ToolResult r = mend(input);
    EXPECT_EQ(r.out, "in.mid: remove garbage at end of midi (3 bytes)\n" + fixed());
    EXPECT_EQ(hex(readFileBytes("out.mid")), hex(valid()));
}

TEST_F(SqmendTest, WrapsFormat0EventsWhoseTrackHeaderIsLost) {
    // Notes enough for the track to be recognised. With 30 notes and a text
    // the track is 0xFB bytes long: the last byte of its length would pass
    // for a real-time message that starts a stream of events.
    const struct {
        int notes;
        const char* text;
    } songs[] = {{40, nullptr}, {30, "abc"}};
    for (const auto& s : songs) {
        SmfBuilder song(0, 96);
        for (int i = 0; i < s.notes; ++i) song.noteOn(0, 40 + i, 100).delta(24).noteOff(0, 40 + i);
        if (s.text) song.text(1, s.text);
        const Bytes intact = song.bytes();
        // Shows the four length bytes of the track in a failure, which tell the two songs apart:
        // 40 notes of 8 bytes and the end of track make 324, while 30 notes, 7 bytes of text and
        // the end of track make 251 = 0xFB.
        SCOPED_TRACE(hex(Bytes(intact.begin() + 18, intact.begin() + 22)));
        Bytes damaged = intact;
        // Only the track's name is overwritten and its length stays, yet the tool has to rebuild
        // the header so that the result equals the intact file.
        std::copy_n("XXXX", 4, damaged.begin() + 14);
        const ToolResult r = mend(damaged);
        EXPECT_EQ(r.out, fixed());
        EXPECT_EQ(hex(readFileBytes("out.mid")), hex(intact));
        std::remove("out.mid");
    }
}

TEST_F(SqmendTest, LeavesAFileNamedAsTheOutputAloneUnlessItWritesARepair) {
    const Bytes existing = {'k', 'e', 'e', 'p'};
    const struct {
        const char* what;
        Bytes input;
        int status;
        std::string out;
        Bytes output;  // what out.mid holds afterwards
    } cases[] = {
        {"a valid file", valid(), 0, "in.mid is ok.\n", existing},
        {"no midi data", {'t', 'e', 'x', 't'}, 1, "in.mid: No midi data found.\n", existing},
        {"a damaged file", songBuilder().announceTracks(3).bytes(), 0,
         "in.mid: 1 track missing\nin.mid: number of tracks updated: 2\n" + fixed(), valid()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("out.mid", existing);
        // A mode unlike the usual default shows whether the file was replaced by a new one or kept
        // its permissions.
        ASSERT_EQ(::chmod("out.mid", 0640), 0);
        const ToolResult r = mend(c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(hex(readFileBytes("out.mid")), hex(c.output));
        struct stat info {};
        ASSERT_EQ(::stat("out.mid", &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        // Lists the whole directory, so a temporary file left behind by the tool fails the test
        // too.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"in.mid", "out.mid"}));
    }

    // Without an output name the same holds for sqmend.mid.
    writeFile("in.mid", valid());
    writeFile("sqmend.mid", existing);
    EXPECT_EQ(runTool({"sqmend", "in.mid"}).out, "in.mid is ok.\n");
    EXPECT_EQ(readFileBytes("sqmend.mid"), existing);
}

// The link must survive and the repair must land in its target, so the output may not be put in
// place by replacing the link with a new file.
TEST_F(SqmendTest, WritesARepairThroughALinkNamedAsTheOutput) {
    writeFile("target.mid", {'o', 'l', 'd'});
    ASSERT_EQ(::symlink("target.mid", "out.mid"), 0);
    mend(songBuilder().announceTracks(3).bytes());
    EXPECT_TRUE(std::filesystem::is_symlink("out.mid"));
    EXPECT_EQ(hex(readFileBytes("target.mid")), hex(valid()));
}

TEST_F(SqmendTest, TracksOnlyMendsTheStructureAndCopiesEventsAsTheyAre) {
    Bytes input = songBuilder().channelEvent(0xB0, {7, 0x90}).bytes();
    // Taken before the two garbage bytes are added: the garbage is structure and goes, while the
    // invalid control value 0x90 must come through untouched.
    const Bytes expected = input;
    input.insert(input.end(), {7, 7});
    const ToolResult r = mend(input, {"-tracksonly"});
    EXPECT_EQ(r.out, "in.mid: remove garbage at end of midi (2 bytes)\n" + fixed());
    EXPECT_EQ(hex(readFileBytes("out.mid")), hex(expected));
}

TEST_F(SqmendTest, HintsAtLineEndProblemsWhenTheFileHoldsCrLf) {
    // The wrong track count makes this a repair, and the hint follows the line that reports it.
    const Bytes input = songBuilder().text(1, "a\r\nb").announceTracks(3).bytes();
    const ToolResult r = mend(input);
    EXPECT_EQ(r.out, "in.mid: 1 track missing\nin.mid: number of tracks updated: 2\n" + fixed() +
                         "if the results are not sufficient then try sqnewline,\n"
                         "because this file might contain cr/lf problems\n");
}

TEST_F(SqmendTest, FailsWithoutMidiDataAndLeavesNoOutput) {
    const ToolResult r = mend({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "in.mid: No midi data found.\n");
    EXPECT_FALSE(fileExists("out.mid"));

    // The header name is right, but the file ends in the middle of the format field, which must
    // count as no MIDI data.
    const ToolResult cut = mend({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.out, "in.mid: No midi data found.\n");
    EXPECT_FALSE(fileExists("out.mid"));
}

TEST_F(SqmendTest, ReportsAnInputThatCannotBeOpened) {
    const ToolResult r = runTool({"sqmend", "missing.mid", "out.mid"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "missing.mid: No such file or directory\n");
    EXPECT_FALSE(fileExists("out.mid"));
}

TEST_F(SqmendTest, WritesToSqmendMidWhenNoOutputIsNamed) {
    writeFile("in.mid", songBuilder().announceTracks(3).bytes());
    const ToolResult r = runTool({"sqmend", "in.mid"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(readFileBytes("sqmend.mid")), hex(valid()));
}

TEST_F(SqmendTest, NeverWritesOverItsInput) {
    const Bytes damaged = songBuilder().announceTracks(3).bytes();
    writeFile("in.mid", damaged);
    // The input has to be recognised in another letter case and through another path. In each case
    // the output moves to sqmend.mid and the repair goes on.
    for (const char* output : {"in.mid", "IN.MID", "./in.mid"}) {
        SCOPED_TRACE(output);
        const ToolResult r = runTool({"sqmend", "in.mid", output});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out,
                  "Cannot change input file. Write output to sqmend.mid!\n"
                  "in.mid: 1 track missing\nin.mid: number of tracks updated: 2\n"
                  "in.mid contains errors. Fixed output written to sqmend.mid\n");
        EXPECT_EQ(readFileBytes("in.mid"), damaged);
        EXPECT_EQ(hex(readFileBytes("sqmend.mid")), hex(valid()));
    }

    // When the input is sqmend.mid itself, the default name cannot serve as a way out, so the run
    // fails and the input stays as it was, whether an output is named or not.
    writeFile("sqmend.mid", damaged);
    for (const std::vector<std::string>& argv : {std::vector<std::string>{"sqmend", "sqmend.mid"},
                                                 {"sqmend", "sqmend.mid", "SQMEND.mid"},
                                                 {"sqmend", "./sqmend.mid"}}) {
        const ToolResult r = runTool(argv);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Cannot write to sqmend.mid. Must specify alternate outputname!\n");
        EXPECT_EQ(readFileBytes("sqmend.mid"), damaged);
    }
}

TEST_F(SqmendTest, GoesOnAfterUnknownOptionsAndTheBanner) {
    writeFile("in.mid", valid());
    const ToolResult r = runTool({"sqmend", "-x", "-v", "in.mid"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Invalid option -x.\n");
    // Compares only the beginning, so the rest of the version number may change.
    EXPECT_EQ(r.out.substr(0, 10), "sqmend v1.");
    EXPECT_NE(r.out.find("(Jun 27 1999)\nin.mid is ok.\n"), std::string::npos);

    // A request for the version without a file prints the usage too and ends with status 1.
    const ToolResult alone = runTool({"sqmend", "-version"});
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.out.find("usage: sqmend [-tracksonly] filename.mid [result.mid]\n"),
              std::string::npos);
}

// Damage of every kind at every offset: the tool never crashes, writes only
// where it may, and what it writes is a file the reader takes.
TEST_F(SqmendTest, EveryRepairOfDamagedBytesIsReadable) {
    SmfBuilder song(1, 96);
    song.track().tempo(400000).text(3, "Song").sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7});
    song.track().program(1, 7).control(1, 7, 100).noteOn(1, 60, 100).delta(48);
    song.pitchBend(1, 9000).aftertouch(1, 20).delta(48).noteOff(1, 60);
    song.track().runningStatus(true).noteOn(2, 62, 90).delta(30).noteOn(2, 62, 0);
    const Bytes intact = song.bytes();
    std::vector<Bytes> damaged;
    // Every proper beginning of the song, from 1 byte to all but the last.
    for (size_t cut = 1; cut < intact.size(); ++cut)
        damaged.emplace_back(intact.begin(), intact.begin() + long(cut));
    // Puts each value at each offset, among them the lowest and highest data byte, the lowest
    // status byte and the bytes that open sysex and meta events. Where the song already holds the
    // value, the input stays intact, and no output is a correct result as well.
    for (size_t at = 0; at < intact.size(); ++at)
        for (uint8_t value : {0x00, 0x2F, 0x7F, 0x80, 0xF0, 0xF7, 0xFF}) {
            Bytes b = intact;
            b[at] = value;
            damaged.push_back(b);
        }
    for (const Bytes& input : damaged) {
        const ToolResult r = mend(input);
        ASSERT_TRUE(r.status == 0 || r.status == 1) << hex(input);
        // Valid input and input without MIDI data leave no output, so the file is read only if it
        // exists. Removing it keeps the next input from being judged by this result.
        if (fileExists("out.mid")) {
            ASSERT_EQ(readerErrors("out.mid"), std::vector<std::string>{}) << hex(input);
            std::remove("out.mid");
        }
        std::remove("extra1.mid");
        // out.mid and extra1.mid are gone by now, so anything besides in.mid is a file the tool
        // should not have written or left behind.
        for (const auto& entry : std::filesystem::directory_iterator("."))
            ASSERT_EQ(entry.path().filename(), "in.mid") << hex(input);
    }
}

}  // namespace
