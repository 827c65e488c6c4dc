/*
 * Checks the variable-length quantities of MIDI files, seven bits to a byte with the top bit set
 * on all but the last. Decoding is tested both over a whole span and byte by byte, and the two
 * must agree. Encoding is tested against fixed bytes and by decoding the result again.
 */
#include "smf/varlen.h"

#include <gtest/gtest.h>

#include "tests/support/smf_builder.h"

namespace {

TEST(VarLen, DecodesTheStandardTableAndSaysWhereAQuantityStops) {
    struct Case {
        Bytes bytes;
        uint32_t value;
        uint32_t length;
        VarLen::State state;
    };
    // Each byte shifts the value left by seven and adds its low seven bits: 81 82 83 gives 1 *
    // 0x4000 + 2 * 0x80 + 3 = 0x4103. TooLong means that the fourth byte still has its top bit
    // set; value and length then cover those four bytes.
    const Case cases[] = {
        {{0x00}, 0, 1, VarLen::Complete},
        {{0x7F}, 0x7F, 1, VarLen::Complete},
        {{0x81, 0x00}, 0x80, 2, VarLen::Complete},
        {{0xFF, 0x7F}, 0x3FFF, 2, VarLen::Complete},
        {{0x81, 0x80, 0x00}, 0x4000, 3, VarLen::Complete},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4, VarLen::Complete},
        {{0x00, 0x81}, 0, 1, VarLen::Complete},  // the bytes behind it are left alone
        // a 5-byte run: four bytes are the most, the fifth is not touched
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4, VarLen::TooLong},
        {{0x81, 0x80, 0x80, 0x80}, 0x00200000, 4, VarLen::TooLong},
        // truncated: the value of the bytes there are
        {{}, 0, 0, VarLen::NeedsMore},
        {{0x81}, 1, 1, VarLen::NeedsMore},
        {{0x81, 0x82, 0x83}, 0x00004103, 3, VarLen::NeedsMore},
    };
    for (const Case& c : cases) {
        const VarLen q = decodeVarLen(c.bytes);
        EXPECT_EQ(q.value, c.value) << hex(c.bytes);
        EXPECT_EQ(q.length, c.length) << hex(c.bytes);
        EXPECT_EQ(q.state, c.state) << hex(c.bytes);
        EXPECT_EQ(q.needsMore(), c.state == VarLen::NeedsMore) << hex(c.bytes);
    }
}

TEST(VarLen, TakesBytesOneAtATimeAsTheSpanDecoderDoes) {
    // Readers of streams feed the bytes singly; they must stop where the span decoder does.
    const Bytes run = {0x83, 0xFF, 0x80, 0x7F, 0x55};
    // A fresh quantity must already need more, or the loop would feed nothing.
    VarLen q;
    size_t fed = 0;
    while (q.needsMore() && fed < run.size()) q.take(run[fed++]);
    // 0x7F is the first byte with a clear top bit, so 0x55 stays unread.
    EXPECT_EQ(fed, 4u);
    const VarLen whole = decodeVarLen(run);
    EXPECT_EQ(q.value, whole.value);
    EXPECT_EQ(q.length, whole.length);
    EXPECT_EQ(q.state, whole.state);
}

TEST(VarLen, EncodesTheStandardTableMostSignificantGroupFirst) {
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    // Rows sit on both sides of each step in length, such as 0x7F in one byte and 0x80 in two.
    // Only the low 28 bits count, so 0x10000000 encodes like 0.
    const Case cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x1FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},  // bits above the 28th dropped
        {0x10000000, {0x00}},
    };
    for (const Case& c : cases) {
        uint8_t out[kMaxVarLenBytes] = {};
        const uint32_t n = encodeVarLen(c.value, out);
        EXPECT_EQ(hex(Bytes(out, out + n)), hex(c.bytes)) << c.value;
        // Larger values are compared with the row alone; the others must also match what the song
        // builder writes.
        if (c.value <= kMaxVarLen) {
            EXPECT_EQ(hex(c.bytes), hex(SmfBuilder::varLen(c.value)));
        }
    }
}

TEST(VarLen, EveryEncodedValueDecodesToItself) {
    for (uint32_t value :
         {0u, 1u, 0x7Fu, 0x80u, 0x3FFFu, 0x4000u, 0x1FFFFFu, 0x200000u, 0x0FFFFFFEu, 0x0FFFFFFFu}) {
        uint8_t out[kMaxVarLenBytes] = {};
        const uint32_t n = encodeVarLen(value, out);
        // Only the n written bytes are passed, so a missing end byte shows up as NeedsMore and
        // isn't hidden by the zero filling.
        const VarLen q = decodeVarLen({out, n});
        EXPECT_EQ(q.value, value);
        EXPECT_EQ(q.length, n);
        EXPECT_EQ(q.state, VarLen::Complete);
    }
}

}  // namespace
