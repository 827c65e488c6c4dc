/*
 * Checks that the GM, GS and XG reset messages are recognised and written correctly. Bodies are
 * given without the leading F0 but with the closing F7. Recognition is tested against a table, and
 * the bodies the code writes are then fed back to the recogniser.
 */
#include "smf/reset_messages.h"

#include <gtest/gtest.h>

#include "tests/support/smf_builder.h"

namespace {

TEST(ResetMessages, AreRecognisedForEveryDeviceNumberAndNothingElse) {
    struct Case {
        const char* what;
        Bytes body;
        int message;  // -1: none
    };
    // For GS, devices 0x10 and 0x1F pass and 0x20 does not, while GM on is accepted only with 0x7F
    // in that place. A missing or extra byte at the end is enough to refuse a message.
    const Case cases[] = {
        {"GM on", {0x7E, 0x7F, 0x09, 0x01, 0xF7}, int(ResetMessage::GmOn)},
        {"GM on for one device", {0x7E, 0x10, 0x09, 0x01, 0xF7}, -1},
        {"GS reset",
         {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
         int(ResetMessage::GsReset)},
        {"GS reset, device 0x1F",
         {0x41, 0x1F, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
         int(ResetMessage::GsReset)},
        {"GS reset, device 0x20", {0x41, 0x20, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, -1},
        {"GS exit",
         {0x41, 0x13, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7},
         int(ResetMessage::GsExit)},
        {"XG reset, device 0x12",
         {0x43, 0x12, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
         int(ResetMessage::XgReset)},
        {"XG reset without its F7", {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00}, -1},
        {"XG reset with a byte more", {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7, 0xF7}, -1},
        {"empty", {}, -1},
    };
    for (const Case& c : cases) {
        // Each body is tried against every message, so it must match its own and no other; with -1
        // all must refuse it.
        for (int m = 0; m < kResetMessageCount; ++m)
            EXPECT_EQ(isResetMessage(ResetMessage(m), c.body), m == c.message)
                << c.what << " " << m;
    }
}

TEST(ResetMessages, AreWrittenForTheFirstDeviceNumberAndEndWithF7) {
    for (int m = 0; m < kResetMessageCount; ++m) {
        const std::span<const uint8_t> body = resetBody(ResetMessage(m));
        // Must stop the test on failure, because the lines below read the first, second and last
        // byte.
        ASSERT_GE(body.size(), 5u);
        EXPECT_EQ(body.back(), 0xF7);
        EXPECT_TRUE(isResetMessage(ResetMessage(m), body));
        // The body starting with 0x7E carries 0x7F in second place instead of a device number.
        if (body[0] != 0x7E) {
            EXPECT_EQ(body[1], 0x10);
        }
    }
}

}  // namespace
