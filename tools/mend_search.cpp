/*
 * Tests sixteen possible starts per step: one block for the pattern's first byte, another n - 1
 * bytes further on for its last, with memcmp settling the starts where both match. One-byte
 * patterns go to memchr, and starts left after the last whole block are tried singly.
 */
#include "tools/mend_search.h"

#include <cstring>

namespace mend {

namespace {

constexpr size_t kLanes = 16;  // the vector registers every x86-64 has
using Block = uint8_t __attribute__((vector_size(kLanes)));
using Words = uint64_t __attribute__((vector_size(kLanes)));

Block load(const uint8_t* bytes) {
    Block block;
    std::memcpy(&block, bytes, sizeof block);
    return block;
}

Block filled(uint8_t byte) {
    Block block;
    for (size_t i = 0; i < kLanes; ++i) block[i] = byte;
    return block;
}

template <class Lanes>
bool anySet(Lanes lanes) {
    static_assert(sizeof lanes == sizeof(Words));
    Words words;
    std::memcpy(&words, &lanes, sizeof words);
    return (words[0] | words[1]) != 0;
}

}  // namespace

long findPattern(std::span<const uint8_t> bytes, std::string_view pattern) {
    const size_t n = pattern.size();
    if (n == 0) return 0;
    if (bytes.size() < n) return -1;
    const auto* want = reinterpret_cast<const uint8_t*>(pattern.data());
    const uint8_t* at = bytes.data();
    // Has to be handled before the block loop, where n - 2 would wrap around for a single byte.
    if (n == 1) {
        const void* hit = std::memchr(at, want[0], bytes.size());
        return hit ? long(static_cast<const uint8_t*>(hit) - at) : -1;
    }
    const Block first = filled(want[0]);
    const Block last = filled(want[n - 1]);
    // Starts i with i + n - 1 + kLanes <= size: both loads stay in the bytes.
    const size_t starts = bytes.size() - n + 1;
    // With 40 bytes and n = 4 there are 37 starts: blocks at 0 and 16, then 32 to 36 singly. The
    // furthest load ends at byte 34.
    size_t i = 0;
    for (; i + kLanes <= starts; i += kLanes) {
        const auto hits = (load(at + i) == first) & (load(at + i + n - 1) == last);
        if (!anySet(hits)) continue;
        // Lanes are tried upwards, so the earliest occurrence is returned.
        for (size_t lane = 0; lane < kLanes; ++lane)
            if (hits[lane] && std::memcmp(at + i + lane + 1, want + 1, n - 2) == 0)
                return long(i + lane);
    }
    for (; i < starts; ++i)
        if (at[i] == want[0] && std::memcmp(at + i + 1, want + 1, n - 1) == 0) return long(i);
    return -1;
}

}  // namespace mend
