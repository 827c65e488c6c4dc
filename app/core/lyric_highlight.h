// Which text items are sung now: the view steps over the items by the time
// elapsed since the song started.
#pragma once

#include <cstdint>
#include <vector>

#include "app/core/playback.h"
#include "app/core/song_facts.h"

namespace app {

struct LineBand {
    int32_t firstLine = 0;
    int32_t lastLine = 0;  // both drawn two lines high
};

class LyricHighlight {
public:
    // Passes the items due by elapsedMs that come after the highlighted
    // ones; true when the range moved to them.
    bool step(const std::vector<TextItem>& items, uint32_t elapsedMs);
    void clear() { first_ = last_ = -1; }
    bool empty() const { return first_ < 0; }
    int32_t first() const { return first_; }
    int32_t last() const { return last_; }

private:
    int32_t first_ = -1;
    int32_t last_ = -1;
};

// The lines to redraw between the old and the new range.
LineBand redrawBand(const std::vector<TextItem>& items, const LyricHighlight& before,
                    const LyricHighlight& after);

// The highlight of a document follows only its own internal playback; the
// elapsed time when it does.
bool highlightElapsed(const Playback& playback, const std::string& documentPath,
                      uint32_t& elapsedMs);

}  // namespace app
