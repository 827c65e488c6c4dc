// What a status byte tells of the bytes behind it.
#pragma once

#include <cstdint>

namespace status_bytes {
inline constexpr uint32_t kChannelDataLength[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2};
}

// The data bytes of a channel message (status 0x80..0xEF): one for a program
// change or channel pressure, two for the others. Only the upper four bits
// of the status count.
constexpr uint32_t channelDataLength(uint32_t status) {
    return status_bytes::kChannelDataLength[(status >> 4) & 0x0F];
}
