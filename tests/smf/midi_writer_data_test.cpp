/*
 * Checks that the writer cuts channel message values down to seven bits, first on the raw bytes of
 * direct calls, then by sending a damaged note through the filter and reading the copy back. In
 * both tests the writer lives in an inner block, so the file is finished before it is read.
 */
#include <gtest/gtest.h>

#include "smf/midi_filter.h"
#include "smf/midi_writer.h"
#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// Channel messages carry seven bits of data: a larger value, as a reader
// hands it on from a damaged file, must not turn into a status byte.
TEST(MidiWriter, KeepsSevenBitsOfEveryChannelMessageValue) {
    TempDir dir;
    const std::string path = dir.file("out.mid");
    {
        MidiWriter w(path.c_str());
        w.header(0, 1, 96);
        w.startTrack();
        w.noteOn(0, 0x97, 0xC8);
        w.noteOff(1, 0x80, 0x81);
        w.polyAftertouch(2, 0xFF, 0x90);
        w.control(3, 0x87, 0x90);
        w.program(4, 0xA5);
        w.aftertouch(5, 0xF0);
        w.songSelect(0x83);
    }
    const Bytes file = readFileBytes(path);
    const Bytes expected = {0x00, 0x90, 0x17, 0x48, 0x00, 0x81, 0x00, 0x01, 0x00, 0xA2,
                            0x7F, 0x10, 0x00, 0xB3, 0x07, 0x10, 0x00, 0xC4, 0x25, 0x00,
                            0xD5, 0x70, 0x00, 0xF3, 0x03, 0x00, 0xFF, 0x2F, 0x00};
    // Skips the 14-byte header chunk and the track's 8-byte tag and length. After a delta of 0,
    // 0x97 & 0x7F gives 0x17 and 0xC8 & 0x7F gives 0x48.
    EXPECT_EQ(hex(Bytes(file.begin() + 22, file.end())), hex(expected));
}

TEST(MidiFilter, CopiesOutOfRangeNoteValuesIntoAReadableFile) {
    TempDir dir;
    const std::string in = SmfBuilder(0, 96)
                               .channelEvent(0x90, {0x97, 0x75})
                               .delta(10)
                               .noteOff(0, 60)
                               .writeTo(dir.file("in.mid"));
    const std::string out = dir.file("out.mid");
    MidiFilter filter(in.c_str());
    {
        MidiWriter writer(out.c_str());
        filter.setWriter(&writer);
        ASSERT_TRUE(filter.readFile());
        // The filter outlives the writer, so it lets go before the block ends.
        filter.detachWriter();
    }
    EventRecorder copy(out);
    EXPECT_TRUE(copy.readFile());
    EXPECT_EQ(copy.messages, std::vector<std::string>{});
}

}  // namespace
