// The system-exclusive messages that reset a sound module, one table for
// every place that writes or recognises them.
#pragma once

#include <cstdint>
#include <span>

enum class ResetMessage : uint8_t { GmOn, GsReset, GsExit, XgReset };
inline constexpr int kResetMessageCount = 4;

namespace reset_messages {
// Bodies behind the F0 status, closing F7 included. The second byte of the
// GS and XG bodies is the device number: 0x10 as written, any of 0x10..0x1F
// when read.
inline constexpr uint8_t kGmOn[] = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
inline constexpr uint8_t kGsReset[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
inline constexpr uint8_t kGsExit[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7};
inline constexpr uint8_t kXgReset[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
inline constexpr std::span<const uint8_t> kBodies[kResetMessageCount] = {kGmOn, kGsReset, kGsExit,
                                                                         kXgReset};
}  // namespace reset_messages

// The body of a reset message as it is written.
constexpr std::span<const uint8_t> resetBody(ResetMessage message) {
    return reset_messages::kBodies[int(message)];
}

// Whether a system-exclusive body is the message, for any device number.
constexpr bool isResetMessage(ResetMessage message, std::span<const uint8_t> body) {
    const std::span<const uint8_t> pattern = resetBody(message);
    if (body.size() != pattern.size()) return false;
    for (size_t i = 0; i < body.size(); ++i) {
        const bool device = i == 1 && (pattern[i] & 0xF0) == 0x10;
        if (device ? (body[i] & 0xF0) != 0x10 : body[i] != pattern[i]) return false;
    }
    return true;
}
