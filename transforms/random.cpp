/*
 * Starts each default-made generator from the fixed seed if there is one, otherwise from the
 * clock.
 */
#include "transforms/random.h"

#include <ctime>

namespace {
std::optional<uint32_t> fixedSeed;
}

ToolRandom::ToolRandom() : state_(fixedSeed ? *fixedSeed : uint32_t(std::time(nullptr))) {}

void ToolRandom::fixSeed(std::optional<uint32_t> seed) {
    fixedSeed = seed;
}
