// The division of a file's header: ticks per quarter note, or, when its high
// byte is negative, SMPTE frames per second times units per frame.
#pragma once

#include <cstdint>
#include <string>

// Frames per second of a division timed in frames: 24, 25, 29 (29.97, drop
// frame) or 30; 0 for a division in ticks per quarter note. Other negative
// high bytes name no frame rate and stay ticks per quarter note, as they
// always were read.
constexpr int smpteFramesPerSecond(int32_t division) {
    if ((division & 0x8000) == 0) return 0;
    const int rate = 256 - ((division >> 8) & 0xFF);
    return rate == 24 || rate == 25 || rate == 29 || rate == 30 ? rate : 0;
}

constexpr bool isSmpteDivision(int32_t division) {
    return smpteFramesPerSecond(division) != 0;
}

constexpr int smpteUnitsPerFrame(int32_t division) {
    return isSmpteDivision(division) ? int(division & 0xFF) : 0;
}

// What the millisecond clock counts in: `micros` microseconds for every
// `ticks` ticks. For ticks per quarter note that is the division at the tempo
// of the song, 500000 until its first tempo event. A song timed in frames has
// a fixed rate that no tempo event changes: its ticks per second, or for
// 29.97 frames the ticks of 30 frames per 1.001 s, so that every conversion
// stays exact in integers.
struct ClockRate {
    uint32_t ticks;
    uint32_t micros;
    bool fixed;
};

constexpr ClockRate clockRateOf(int32_t division) {
    const int rate = smpteFramesPerSecond(division);
    if (rate == 0) return {uint32_t(division), 500000, false};
    const uint32_t units = uint32_t(smpteUnitsPerFrame(division));
    if (rate == 29) return {30 * units, 1001000, true};
    return {uint32_t(rate) * units, 1000000, true};
}

// "25 frames per second, 40 units per frame"; for 29.97 frames "29.97 frames
// per second (drop frame), 40 units per frame".
std::string smpteDivisionText(int32_t division);
