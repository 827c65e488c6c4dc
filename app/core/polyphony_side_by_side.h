// The polyphony count of a song whose tracks are read in shares side by
// side, while the calling thread counts their notes in song order.
#pragma once

#include <cstdint>
#include <optional>

namespace app {

struct PolyphonyPeak {
    int maximum = 0;
    uint32_t tick = 0;  // where the maximum was first reached
    uint32_t ms = 0;
};

// None when the threads cannot be had, when the tracks make one share only,
// or when the reading in shares might not count as PolyphonyCounter does:
// an error, a pause the clock of all tracks could stop at. PolyphonyCounter
// reads the song then.
std::optional<PolyphonyPeak> countPolyphonySideBySide(const char* path, int threads);

}  // namespace app
