// The random numbers of the tools that add chance to a song: a linear
// congruential generator, seeded from the clock at the start of each run.
#pragma once

#include <cstdint>
#include <optional>

class ToolRandom {
public:
    static constexpr int kMax = 32767;

    // Seeded with the current time in seconds, or with the seed a test fixed.
    ToolRandom();
    explicit ToolRandom(uint32_t seed) : state_(seed) {}

    // 0..32767
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return int((state_ >> 16) & 0x7FFF);
    }

    // Test hook: every generator made afterwards starts from this seed;
    // nullopt returns to the clock.
    static void fixSeed(std::optional<uint32_t> seed);

private:
    uint32_t state_;
};
