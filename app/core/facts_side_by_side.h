// The facts InfoCollector gathers, read in shares of the song's tracks side
// by side and put together in song order.
#pragma once

#include <optional>

#include "app/core/song_facts.h"

namespace app {

// None when the song has fewer tracks than make shares worth it, or when
// its reading in shares might not give InfoCollector's facts: an error, a
// pause the clock of all tracks could stop at. InfoCollector reads it then.
std::optional<SongFacts> readFactsSideBySide(const char* path, int threads);

}  // namespace app
