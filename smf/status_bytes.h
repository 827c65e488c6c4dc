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

// The data bytes of the system messages a track may hold: two for a song
// position, one for a song select, none for tune request and the real-time
// messages; -1 for every other status from 0xF0 on, which no track event has.
constexpr int systemDataLength(uint32_t status) {
    switch (status) {
        case 0xF2:
            return 2;
        case 0xF3:
            return 1;
        case 0xF6:
        case 0xF8:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFE:
            return 0;
        default:
            return -1;
    }
}
