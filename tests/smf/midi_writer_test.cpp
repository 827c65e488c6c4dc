/*
 * Tests MidiWriter by the bytes it leaves on disk, and MidiFilter by copying songs and comparing
 * the events read from input and copy. Small cases go through trackBytes, which wraps the calls
 * under test in a one-track song; large ones fill the output window many times over. Files are
 * read after the writer's block has closed, because that completes them with the last end of
 * track, the chunk lengths and the track count.
 */
#include "smf/midi_writer.h"

#include <gtest/gtest.h>

#include <functional>

#include "smf/midi_filter.h"
#include "smf/track_buffer.h"
#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// The bytes of the single track of a file written by `body`.
Bytes trackBytes(const std::function<void(MidiWriter&)>& body) {
    TempDir dir;
    const std::string path = dir.file("out.mid");
    {
        MidiWriter writer(path.c_str());
        writer.header(0, 1, 96);
        writer.startTrack();
        body(writer);
    }
    const Bytes file = readFileBytes(path);
    // Skips the header chunk of 8 + 6 bytes and the track's 8-byte tag and length, so the result
    // starts at the first delta.
    return Bytes(file.begin() + 22, file.end());
}

TEST(MidiWriter, EncodesEventsWithRunningStatusForNotesOnly) {
    struct Case {
        const char* name;
        std::function<void(MidiWriter&)> body;
        Bytes expected;
    };
    // The closing FF 2F 00 comes from the writer, not from the bodies. Time signatures store the
    // denominator as a power of two: 8 gives 3, while 3 is no such power and falls back to 2, a
    // quarter.
    const Case cases[] = {
        {"two note-ons share a status",
         [](MidiWriter& w) {
             w.noteOn(0, 60, 100);
             w.noteOn(0, 64, 100);
         },
         {0x00, 0x90, 60, 100, 0x00, 64, 100, 0x00, 0xFF, 0x2F, 0x00}},
        {"two controllers keep their statuses",
         [](MidiWriter& w) {
             w.volume(0, 100);
             w.balance(0, 64);
         },
         {0x00, 0xB0, 7, 100, 0x00, 0xB0, 10, 64, 0x00, 0xFF, 0x2F, 0x00}},
        {"note-off with velocity 0 after a note-on",
         [](MidiWriter& w) {
             w.noteOn(0, 60, 100);
             w.addDelta(96);
             // With velocity 0 this can be written as a note-on that shares the 0x90 before it:
             // delta 0x60, then 60 and 0 without a status.
             w.noteOff(0, 60, 0);
         },
         {0x00, 0x90, 60, 100, 0x60, 60, 0, 0x00, 0xFF, 0x2F, 0x00}},
        {"note-off with velocity 0 after a controller",
         [](MidiWriter& w) {
             w.control(0, 7, 1);
             // After a controller there is no note-on status to share, so this becomes a real
             // note-off with its own 0x80.
             w.noteOff(0, 60, 0);
         },
         {0x00, 0xB0, 7, 1, 0x00, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}},
        {"a meta event between note-ons",
         [](MidiWriter& w) {
             w.noteOn(1, 60, 1);
             // A meta event ends running status, so the next note-on repeats 0x91 although the
             // channel is the same.
             w.meta(1, 1, reinterpret_cast<const uint8_t*>("x"));
             w.noteOn(1, 61, 1);
         },
         {0x00, 0x91, 60, 1, 0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x91, 61, 1, 0x00, 0xFF, 0x2F,
          0x00}},
        {"pending delta becomes the end of track's delta",
         [](MidiWriter& w) { w.addDelta(96); },
         {0x60, 0xFF, 0x2F, 0x00}},
        {"a raw end of track is not written twice",
         [](MidiWriter& w) {
             const uint8_t eot[] = {0x2F, 0x00};
             // The end of track is held back, not written at once, so the delta of 5 added
             // afterwards still lands in front of the single FF 2F 00.
             w.rawEvent(0xFF, 2, eot);
             w.addDelta(5);
         },
         {0x05, 0xFF, 0x2F, 0x00}},
        {"a delta beyond 28 bits becomes the longest one",
         [](MidiWriter& w) {
             // The longest delta is 0x0FFFFFFF. Dropping the high bits would leave a delta of 5,
             // so the value is clamped instead.
             w.addDelta(0x10000005);
             w.noteOn(0, 60, 1);
         },
         {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 0x00}},
        {"time signature 6/8",
         [](MidiWriter& w) { w.timeSignature(6, 8, 24, 8); },
         {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00}},
        {"odd denominator becomes a quarter",
         [](MidiWriter& w) { w.timeSignature(3, 3, 24, 8); },
         {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00}},
        {"pitch bend range carries the delta once",
         [](MidiWriter& w) {
             w.addDelta(3);
             // Controllers 101 and 100 at 0 select the pitch bend range and 6 sets it to 12. The
             // pending 3 goes to the first; the others follow at delta 0.
             w.pitchBendRange(2, 12);
         },
         {0x03, 0xB2, 101, 0, 0x00, 0xB2, 100, 0, 0x00, 0xB2, 6, 12, 0x00, 0xFF, 0x2F, 0x00}},
        {"data bytes keep to 7 bits, channels to 4",
         [](MidiWriter& w) {
             w.noteOn(17, 0x90, 0x85);
             // Channel 17 was masked to 1, so this note shares its 0x91 and starts with 0xBC cut
             // to 0x3C.
             w.noteOn(1, 0xBC, 1);
             const uint8_t raw[] = {0x3C, 0xFF};
             w.rawEvent(0x81, 2, raw);
         },
         {0x00, 0x91, 0x10, 0x05, 0x00, 0x3C, 0x01, 0x00, 0x81, 0x3C, 0x7F, 0x00, 0xFF, 0x2F,
          0x00}},
        {"tempo and pitch bend",
         [](MidiWriter& w) {
             // 500000 is 0x07A120, written highest byte first. The bend goes low seven bits first:
             // 8192 is 64 * 128, hence 0x00, 0x40.
             w.tempo(500000);
             w.pitchBend(0, 8192);
         },
         {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xFF, 0x2F,
          0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(trackBytes(c.body)), hex(c.expected)) << c.name;
}

// All four calls must give the same event. The length 5 counts the closing F7 but not the leading
// F0, so a body without F7 gets one added and a body that brings its own F0 has it taken off.
TEST(MidiWriter, WritesSysexBodiesWithTheirLength) {
    const uint8_t closed[] = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const uint8_t open[] = {0x7E, 0x7F, 0x09, 0x01};
    const uint8_t withStatus[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const Bytes expected = {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(hex(trackBytes([&](MidiWriter& w) { w.sysex(5, closed); })), hex(expected));
    EXPECT_EQ(hex(trackBytes([&](MidiWriter& w) { w.sysex(4, open); })), hex(expected));
    EXPECT_EQ(hex(trackBytes([&](MidiWriter& w) { w.sysex(6, withStatus); })), hex(expected));
    EXPECT_EQ(hex(trackBytes([](MidiWriter& w) { w.gmReset(); })), hex(expected));
}

// Each byte takes seven bits, highest group first, with the top bit set on all but the last: 0x80
// splits into 1 and 0 and becomes 81 00.
TEST(MidiWriter, EncodesVariableLengthQuantities) {
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    const Case cases[] = {{0, {0x00}},
                          {0x7F, {0x7F}},
                          {0x80, {0x81, 0x00}},
                          {0x3FFF, {0xFF, 0x7F}},
                          {0x4000, {0x81, 0x80, 0x00}},
                          {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
                          {0x1FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};  // bits above 28 dropped
    for (const Case& c : cases) {
        const Bytes track = trackBytes([&](MidiWriter& w) { w.writeVarLen(c.value); });
        EXPECT_EQ(hex(Bytes(track.begin(), track.begin() + c.bytes.size())), hex(c.bytes));
    }
}

TEST(MidiWriter, FixesTrackLengthsAndTheTrackCount) {
    TempDir dir;
    const std::string path = dir.file("out.mid");
    {
        MidiWriter writer(path.c_str());
        // Announces 0 tracks although two follow; the writer has to put in the real count for the
        // file to match the builder's.
        writer.header(1, 0, 480);
        writer.startTrack();
        writer.tempo(500000);
        writer.startTrack();  // ends the first
        writer.noteOn(0, 60, 1);
    }
    const Bytes file = readFileBytes(path);
    const Bytes expected = SmfBuilder(1, 480).tempo(500000).track().noteOn(0, 60, 1).bytes();
    EXPECT_EQ(hex(file), hex(expected));
}

TEST(MidiWriter, WarnsOfAnUnrealisticPauseAndKeepsIt) {
    class Probe : public MidiWriter {
    public:
        using MidiWriter::MidiWriter;
        int warnings = 0;
        void warning(const char*) override { ++warnings; }
    };
    TempDir dir;
    Probe writer(dir.file("a.mid").c_str());
    writer.header(0, 1, 96);
    writer.startTrack();
    // addDelta returns the tick reached so far, here the full 2^24, so the pause was reported but
    // not shortened.
    EXPECT_EQ(writer.addDelta(16777216), 16777216u);
    EXPECT_EQ(writer.warnings, 1);
}

TEST(MidiWriter, ReportsACreateFailure) {
    // The folder does not exist. The constructor still returns, and the caller learns of the
    // failure from isOpen and openErrno.
    MidiWriter writer("/nonexistent-folder/out.mid");
    EXPECT_FALSE(writer.isOpen());
    EXPECT_NE(writer.openErrno(), 0);
}

TEST(MidiWriter, WritesLargeFilesAcrossManyWindows) {
    TempDir dir;
    const std::string path = dir.file("big.mid");
    {
        MidiWriter writer(path.c_str());
        writer.header(0, 1, 96);
        writer.startTrack();
        for (int i = 0; i < 200000; ++i) {
            writer.addDelta(1);
            writer.control(i % 16, 7, i % 128);
        }
    }
    bool ok = false;
    const std::vector<std::string> lines = recordEvents(path, 0, &ok);
    ASSERT_TRUE(ok);
    // The five extra lines are header and track start in front, and end of track, track end and
    // end of file behind. The last event is therefore fourth from the end: i = 199999 gives
    // channel 15, value 63 and tick 200000.
    EXPECT_EQ(lines.size(), 200000u + 5);
    EXPECT_EQ(lines[lines.size() - 4], "1 200000 control 15 7 63");
}

// A span of a window or more goes to the file without the window; the file
// must read as if it had been written byte by byte, the window's bytes before
// it and the events after it in place, and a full disk told once.
TEST(MidiWriter, WritesLongSpansAsByteByByte) {
    Bytes span(250000);
    // Values stay below 0x80 and neighbours differ, so a dropped byte shows in the comparison.
    for (size_t i = 0; i < span.size(); ++i) span[i] = uint8_t(i * 7 % 0x80);
    const auto write = [&](MidiWriter& writer, bool whole) {
        writer.header(0, 1, 96);
        writer.startTrack();
        for (int round = 0; round < 3; ++round) {
            writer.addDelta(5);
            // Each round uses another channel, so no status is shared and the note takes 4 bytes
            // with its delta.
            writer.noteOn(round, 60, 100);
            const uint32_t length = uint32_t(span.size()) - 40000 * uint32_t(round);
            if (whole)
                writer.writeBytes(span.data(), length);
            else
                for (uint32_t i = 0; i < length; ++i) writer.writeByte(span[i]);
        }
        writer.addDelta(7);
        writer.noteOn(9, 61, 90);
    };
    TempDir dir;
    const std::string whole = dir.file("whole.mid"), bytes = dir.file("bytes.mid");
    {
        MidiWriter a(whole.c_str()), b(bytes.c_str());
        write(a, true);
        write(b, false);
    }
    EXPECT_EQ(readFileBytes(whole), readFileBytes(bytes));
    // Headers, three notes, spans of 250000, 210000 and 170000 bytes, the last note and the end of
    // track with its delta: 630042 bytes.
    EXPECT_EQ(readFileBytes(whole).size(), 22 + 3 * 4 + 3 * 250000 - 120000 + 4 + 4u);

    std::string out, err;
    StreamCapture capture;
    {
        // /dev/full opens normally but fails writes for lack of space. The capture is finished
        // after the writer is gone, so that errors on closing count too.
        MidiWriter full("/dev/full");
        ASSERT_TRUE(full.isOpen());
        write(full, true);
    }
    capture.finish(out, err);
    EXPECT_EQ(err, "error: write error (maybe disk full)\n");
}

TEST(MidiWriter, WritesEveryEventWhereverTheWindowEnds) {
    // Events of 1 to 9 bytes with deltas of 1 to 3 bytes, in a pattern that
    // does not divide the window, so that its end falls into every one of
    // them somewhere; read back, each is where it was written.
    TempDir dir;
    const std::string path = dir.file("big.mid");
    std::vector<std::string> expected;
    {
        MidiWriter writer(path.c_str());
        writer.header(0, 1, 96);
        writer.startTrack();
        uint32_t tick = 0;
        const uint8_t text[] = {'a', 'b', 'c', 'd'};
        for (int i = 0; i < 90000; ++i) {
            // Multiples of 7 take 200, a two-byte delta, other multiples of 11 take 20000, three
            // bytes, and the rest 0 to 2. For i = 77 the first test wins and gives 200.
            const uint32_t delta = i % 7 == 0 ? 200 : i % 11 == 0 ? 20000 : uint32_t(i % 3);
            // The returned tick is absolute, so the sum leaves tick equal to it.
            tick += writer.addDelta(delta) - tick;
            const int channel = i % 16, value = i % 128;
            const std::string at = "1 " + std::to_string(tick) + " ";
            switch (i % 5) {
                case 0:
                    // The velocity runs from 1 to 100, because a note-on with velocity 0 stands
                    // for a note-off and would be read back as one.
                    writer.noteOn(channel, value, 1 + i % 100);
                    expected.push_back(at + "noteOn " + std::to_string(channel) + " " +
                                       std::to_string(value) + " " + std::to_string(1 + i % 100));
                    break;
                case 1:
                    writer.noteOff(channel, value, 0);
                    expected.push_back(at + "noteOff " + std::to_string(channel) + " " +
                                       std::to_string(value) + " 0");
                    break;
                case 2:
                    writer.program(channel, value);
                    expected.push_back(at + "program " + std::to_string(channel) + " " +
                                       std::to_string(value));
                    break;
                case 3:
                    writer.pitchBend(channel, value * 100);
                    expected.push_back(at + "pitchBend " + std::to_string(channel) + " " +
                                       std::to_string(value * 100));
                    break;
                default:
                    writer.meta(1, 1 + uint32_t(i % 4), text);
                    expected.push_back(at + "text 1 text '" + std::string(text, text + 1 + i % 4) +
                                       "'");
                    break;
            }
        }
    }
    bool ok = false;
    std::vector<std::string> lines = recordEvents(path, 0, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), expected.size() + 5);
    lines.erase(lines.begin(), lines.begin() + 2);  // header, track start
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);
}

TEST(MidiWriter, AppendsATrackMadeInMemoryAsItWouldHaveWrittenIt) {
    // Notes at their ticks, a pause too long for one byte among them.
    struct Note {
        uint32_t tick;
        int note;
        int velocity;
    };
    const Note notes[] = {{10, 60, 100}, {10, 64, 100}, {310, 60, 0}, {20310, 64, 0}};
    TempDir dir;
    const std::string direct = dir.file("direct.mid"), appended = dir.file("appended.mid");
    const auto startSong = [](MidiWriter& writer) {
        writer.header(1, 0, 96);
        writer.startTrack();
        writer.tempo(500000);
    };
    {
        MidiWriter writer(direct.c_str());
        startSong(writer);
        writer.startTrack();
        uint32_t tick = 0;
        for (const Note& n : notes) {
            writer.addDelta(n.tick - tick);
            tick = n.tick;
            writer.noteOn(1, n.note, n.velocity);
        }
        writer.addDelta(5);
    }
    {
        TrackBuffer buffer;
        ASSERT_TRUE(buffer.isOpen());
        // The buffer takes absolute ticks, where the direct version above has to pass the
        // distances 10, 0, 300 and 20000.
        for (const Note& n : notes) buffer.at(n.tick).noteOn(1, n.note, n.velocity);
        EXPECT_FALSE(buffer.finished());
        // The last note's 20310 plus the 5 that the direct version adds before closing.
        buffer.finish(20315);
        ASSERT_TRUE(buffer.finished());
        MidiWriter writer(appended.c_str());
        startSong(writer);
        // The tempo track is still open here; for the files to match, the writer must end it and
        // count the new one, as startTrack does.
        writer.appendTrack(buffer.chunk());
    }
    EXPECT_EQ(hex(readFileBytes(appended)), hex(readFileBytes(direct)));
}

// ---- filter ----------------------------------------------------------------

std::vector<std::string> copyThroughFilter(const std::string& in, const std::string& out,
                                           const std::function<void(MidiFilter&)>& setup = {}) {
    MidiFilter filter(in.c_str());
    // Options and channel maps must be in place before readFile, during which the events are
    // copied.
    if (setup) setup(filter);
    {
        MidiWriter writer(out.c_str());
        filter.setWriter(&writer);
        EXPECT_TRUE(filter.readFile());
        // Detached while the writer still exists, so the filter, which lives longer, is not left
        // with a destroyed object.
        filter.detachWriter();
    }
    return withoutChunkLengths(recordEvents(out));
}

SmfBuilder everyKindOfEvent() {
    SmfBuilder song(1, 192);
    song.text(3, "Tempo")
        .tempo(600000)
        .timeSignature(3, 2)
        .keySignature(-2, 0)
        .meta(0x21, {1})
        .meta(0x00, {0, 5})
        .meta(0x54, {0x60, 1, 2, 3, 4})
        .text(2, "(c)")
        .meta(0x7F, {0x43, 0x00});
    // Controllers 101 and 100 select the parameter that 6 then sets, so a copy must keep their
    // order even at the same tick.
    song.track()
        .text(3, "Piano")
        .meta(0x20, {0})
        .program(0, 1)
        .control(0, 0, 1)
        .control(0, 32, 2)
        .control(0, 7, 100)
        .control(0, 10, 64)
        .control(0, 91, 40)
        .control(0, 93, 0)
        .control(0, 101, 0)
        .control(0, 100, 0)
        .control(0, 6, 2)
        .control(0, 64, 127)
        .control(0, 74, 5);
    // One note ends with a note-off of velocity 64, the other with a note-on of velocity 0, so
    // both forms pass through the copy.
    song.delta(10)
        .noteOn(0, 60, 100)
        .delta(5)
        .polyAftertouch(0, 60, 30)
        .aftertouch(0, 20)
        .pitchBend(0, 100)
        .delta(100)
        .noteOff(0, 60, 64)
        .noteOn(0, 62, 90)
        .delta(50)
        .noteOn(0, 62, 0);
    // The raw bytes carry their own deltas of 0: a song position F2, low part first (0x10 + 1 *
    // 128 = 144), a song select F3 and a clock F8.
    song.track()
        .sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .sysex({0x43, 0x10, 0x4C, 0, 0, 0x7E, 0, 0xF7})
        .sysex({0x01, 0x02, 0xF7})
        .raw({0x00, 0xF2, 0x10, 0x01, 0x00, 0xF3, 0x02, 0x00, 0xF8})
        .delta(7)
        .noteOn(9, 36, 127)
        .delta(1)
        .noteOff(9, 36);
    return song;
}

TEST(MidiFilter, CopiesEveryEventAtItsTick) {
    TempDir dir;
    const std::string in = everyKindOfEvent().writeTo(dir.file("in.mid"));
    const std::string out = dir.file("out.mid");
    EXPECT_EQ(copyThroughFilter(in, out), withoutChunkLengths(recordEvents(in)));
}

TEST(MidiFilter, CopiesEveryEventUnderEveryOptionCombination) {
    TempDir dir;
    const std::string in = everyKindOfEvent().writeTo(dir.file("in.mid"));
    // The copy must come out the same under each of these. 2047 sets the low eleven bits, from
    // which OPT_SKIP_EVENTS is removed.
    const int32_t options[] = {
        OPT_GENERIC_CONTROLS, OPT_GENERIC_META,
        OPT_PLAIN_SYSEX,      OPT_RAW_NOTES | OPT_RAW_CONTROLS | OPT_RAW_PROGRAMS,
        OPT_RAW_SYSTEM,       2047 & ~OPT_SKIP_EVENTS};
    for (int32_t option : options) {
        const std::string out = dir.file("out" + std::to_string(option) + ".mid");
        EXPECT_EQ(copyThroughFilter(in, out, [&](MidiFilter& f) { f.setOptions(option); }),
                  withoutChunkLengths(recordEvents(in)))
            << "options " << option;
    }
}

TEST(MidiFilter, KeepsTheTrackCountAndALongerHeader) {
    TempDir dir;
    const std::string in =
        SmfBuilder(1, 96).headerExtra({0xAB, 0xCD}).track().track().writeTo(dir.file("in.mid"));
    const std::string out = dir.file("out.mid");
    copyThroughFilter(in, out);
    // Compares whole files, since the two extra header bytes and the length that covers them are
    // checked here, not just the events.
    EXPECT_EQ(hex(readFileBytes(out)), hex(readFileBytes(in)));
}

TEST(MidiFilter, DropsAMappedOutChannelButKeepsMetaAndSystemEvents) {
    TempDir dir;
    const std::string in = SmfBuilder(0, 96)
                               .meta(0x20, {9})
                               .noteOn(9, 36, 100)
                               .control(9, 7, 1)
                               .noteOn(0, 60, 1)
                               .tempo(400000)
                               .sysex({0x01, 0xF7})
                               .writeTo(dir.file("in.mid"));
    const std::vector<std::string> lines = copyThroughFilter(
        dir.file("in.mid"), dir.file("out.mid"), [](MidiFilter& f) { f.mapChannel(9, -1); });
    // Meta 0x20 with data 9 is a channel prefix and goes with the channel it names, as do that
    // channel's note and controller. Tempo and sysex belong to no channel and stay.
    const std::vector<std::string> expected = {
        "header 0 1 96",   "trackStart 1 0", "1 0 noteOn 0 60 1", "1 0 tempo 400000",
        "1 0 sysex 01 F7", "1 0 endOfTrack", "trackEnd 1",        "endOfFile"};
    EXPECT_EQ(lines, expected);
    (void)in;
}

TEST(MidiFilter, RenumbersChannelsByItsMap) {
    TempDir dir;
    const std::string in =
        SmfBuilder(0, 96).noteOn(0, 60, 1).program(0, 5).writeTo(dir.file("in.mid"));
    const std::vector<std::string> lines =
        copyThroughFilter(in, dir.file("out.mid"), [](MidiFilter& f) { f.mapChannel(0, 15); });
    // Entries 0 and 1 are the header and the track start.
    EXPECT_EQ(lines[2], "1 0 noteOn 15 60 1");
    EXPECT_EQ(lines[3], "1 0 program 15 5");
}

}  // namespace
