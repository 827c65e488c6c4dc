/*
 * Checks writing and reading of MIDI chunks through plain stdio streams. A chunk is opened with
 * beginChunk, filled with big-endian and variable-length values, and closed with endChunk, which
 * needs the value beginChunk returned. The written files are compared byte by byte, and the
 * readers are run over good and truncated input.
 */
#include "smf/plain_stream.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

TEST(PlainStream, WritesChunksWithTheirLengthAndReadsTheHeaderBack) {
    TempDir dir;
    const std::string path = dir.file("a.mid");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The length stands in front of the data but is known only at endChunk, so the returned value
    // must be kept until then. Here the three 16-bit fields give length 6.
    const long header = beginChunk(out, "MThd");
    writeBE16(out, 1);
    writeBE16(out, 2);
    writeBE16(out, 480);
    endChunk(out, header);
    const long track = beginChunk(out, "MTrk");
    // 0x4000 takes three bytes (81 80 00); with the three bytes of the event head and the 24-bit
    // tempo the track length is 9.
    writeVarLenTo(out, 0x4000);
    writeByteTo(out, 0xFF);
    writeByteTo(out, 0x51);
    writeByteTo(out, 3);
    writeBE24(out, 500000);
    endChunk(out, track);
    // Closing flushes the buffered bytes, so it has to come before the file is read back.
    std::fclose(out);

    const Bytes expected = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,   1, 0,
                            2,    0x01, 0xE0, 'M',  'T',  'r',  'k',  0,    0,   0, 9,
                            0x81, 0x80, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    EXPECT_EQ(hex(readFileBytes(path)), hex(expected));

    FILE* in = std::fopen(path.c_str(), "rb");
    uint32_t format = 0, tracks = 0, division = 0;
    ASSERT_TRUE(readHeaderChunk(in, format, tracks, division));
    EXPECT_EQ(format, 1u);
    EXPECT_EQ(tracks, 2u);
    EXPECT_EQ(division, 480u);
    // 4 bytes of tag, 4 of length and 6 of data: the reader must stop exactly where the track
    // chunk begins.
    EXPECT_EQ(std::ftell(in), 14);
    EXPECT_EQ(readBE32(in), 0x4D54726Bu);  // "MTrk"
    EXPECT_EQ(readBE32(in), 9u);
    EXPECT_EQ(readVarLenFrom(in), 0x4000u);
    EXPECT_EQ(readBE16(in), 0xFF51u);
    std::fclose(in);
}

TEST(PlainStream, ChunksOfTwoStreamsWrittenAtOnceEachGetTheirOwnLength) {
    TempDir dir;
    FILE* first = std::fopen(dir.file("first").c_str(), "wb");
    FILE* second = std::fopen(dir.file("second").c_str(), "wb");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    writeBE16(second, 0xABCD);  // the second chunk starts later in its file
    // Both chunks are open at the same time and start at different offsets, 0 and 2, so mixing up
    // their state would spoil a length.
    const long firstStart = beginChunk(first, "MTrk");
    const long secondStart = beginChunk(second, "MTrk");
    writeByteTo(first, 0x01);
    writeBE24(second, 0x020304);
    endChunk(first, firstStart);
    endChunk(second, secondStart);
    std::fclose(first);
    std::fclose(second);
    EXPECT_EQ(hex(readFileBytes(dir.file("first"))), hex({'M', 'T', 'r', 'k', 0, 0, 0, 1, 0x01}));
    EXPECT_EQ(hex(readFileBytes(dir.file("second"))),
              hex({0xAB, 0xCD, 'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x02, 0x03, 0x04}));
}

TEST(PlainStream, ReadsZeroAtTheEndAndRejectsAMissingHeader) {
    TempDir dir;
    writeFile(dir.file("short"), {'M', 'T', 'r', 'k', 0x81});
    FILE* in = std::fopen(dir.file("short").c_str(), "rb");
    uint32_t format = 9, tracks = 9, division = 9;
    EXPECT_FALSE(readHeaderChunk(in, format, tracks, division));
    // Moves to the lone 0x81 wherever the failed header read stopped. Its top bit asks for another
    // byte, but the file ends, leaving the low seven bits, 1.
    std::fseek(in, 4, SEEK_SET);
    EXPECT_EQ(readVarLenFrom(in), 1u);  // stops early at the end of the file
    EXPECT_EQ(readBE16(in), 0u);
    EXPECT_EQ(readBE32(in), 0u);
    std::fclose(in);
}

}  // namespace
