// The four SMPTE frame rates as songs timed in frames write them in the
// header, and the real time of a tick from the length of a frame.
#pragma once

#include <cstdint>

struct SmpteRate {
    const char* name;
    int division;  // the header's two bytes: minus the frame rate, units per frame
    int unitsPerFrame;
    // One frame lasts numerator / denominator seconds.
    uint64_t frameNumerator;
    uint64_t frameDenominator;

    // Whole milliseconds and microseconds from the start at a tick.
    uint32_t msAt(uint64_t tick) const {
        return uint32_t(tick * frameNumerator * 1000 / (frameDenominator * unitsPerFrame));
    }
    uint64_t microsAt(uint64_t tick) const {
        return tick * frameNumerator * 1000000 / (frameDenominator * unitsPerFrame);
    }
    // The last tick whose exact time is not after the millisecond.
    uint32_t lastTickAtMs(uint64_t ms) const {
        return uint32_t(ms * frameDenominator * unitsPerFrame / (frameNumerator * 1000));
    }
    uint32_t ticksOfFrames(uint32_t frames) const { return frames * uint32_t(unitsPerFrame); }
};

// 24, 25, 29.97 (drop frame, written as 29) and 30 frames per second.
inline constexpr SmpteRate kSmpteRates[] = {
    {"24 frames", 0xE804, 4, 1, 24},
    {"25 frames", 0xE728, 40, 1, 25},
    {"29.97 frames", 0xE350, 80, 1001, 30000},
    {"30 frames", 0xE264, 100, 1, 30},
};
