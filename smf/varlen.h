// Variable-length quantities, the delta times and lengths of a MIDI file:
// 7 bits a byte, the most significant group first, the high bit set on every
// byte but the last, at most 4 bytes. Inline, so that the readers' loops
// keep their positions in registers across a decode.
#pragma once

#include <cstdint>
#include <span>

inline constexpr uint32_t kMaxVarLenBytes = 4;
inline constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;

// A quantity as far as its bytes were taken. Complete: a byte without the
// high bit ended it. NeedsMore: every byte so far had the high bit. TooLong:
// the fourth byte had it too; the value is that of the four bytes.
struct VarLen {
    enum State : uint8_t { NeedsMore, Complete, TooLong };

    uint32_t value = 0;
    uint32_t length = 0;  // bytes taken
    State state = NeedsMore;

    // Takes the next byte; true while the quantity wants another.
    constexpr bool take(uint8_t byte) {
        value = value << 7 | (byte & 0x7Fu);
        ++length;
        if (byte < 0x80)
            state = Complete;
        else if (length == kMaxVarLenBytes)
            state = TooLong;
        return state == NeedsMore;
    }
    constexpr bool needsMore() const { return state == NeedsMore; }
};

// The quantity at the start of the bytes; NeedsMore when they end before it does.
constexpr VarLen decodeVarLen(std::span<const uint8_t> bytes) {
    VarLen quantity;
    for (const uint8_t byte : bytes)
        if (!quantity.take(byte)) break;
    return quantity;
}

// Writes the quantity of v, bits above the 28th dropped, to out; returns
// its length, 1 to 4 bytes.
constexpr uint32_t encodeVarLen(uint32_t v, std::span<uint8_t, kMaxVarLenBytes> out) {
    v &= kMaxVarLen;
    if (v < 0x80) {  // most delta times
        out[0] = uint8_t(v);
        return 1;
    }
    const uint32_t length = 2 + (v > 0x3FFF) + (v > 0x1FFFFF);
    uint32_t i = length - 1;
    out[i] = uint8_t(v & 0x7F);
    while (i > 0) {
        v >>= 7;
        out[--i] = uint8_t(0x80 | (v & 0x7F));
    }
    return length;
}
