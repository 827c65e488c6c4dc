/*
 * Moves a range of text items forward with the playing time and works out which lines to repaint.
 * highlightElapsed supplies the time if the document is the one playing, step advances the range,
 * and redrawBand covers the old and new ranges together. Items must be sorted by time, since step
 * stops at the first one not yet due.
 */
#include "app/core/lyric_highlight.h"

#include <algorithm>

namespace app {

bool LyricHighlight::step(const std::vector<TextItem>& items, uint32_t elapsedMs) {
    const int32_t count = int32_t(items.size());
    int32_t next = last_ + 1;
    const int32_t begin = next;
    while (next < count && items[size_t(next)].time <= elapsedMs) ++next;
    // With last_ at 2 and items 3 and 4 due, the range becomes 3 to 4; with none due it stays as
    // it was.
    if (next == begin) return false;
    first_ = begin;
    last_ = next - 1;
    return true;
}

LineBand redrawBand(const std::vector<TextItem>& items, const LyricHighlight& before,
                    const LyricHighlight& after) {
    LineBand band;
    int32_t low = -1, high = -1;
    for (const LyricHighlight* range : {&before, &after}) {
        if (range->empty()) continue;
        low = low < 0 ? range->first() : std::min(low, range->first());
        high = std::max(high, range->last());
    }
    if (low < 0 || high >= int32_t(items.size())) return band;
    band.firstLine = items[size_t(low)].line;
    band.lastLine = items[size_t(low)].line;
    for (int32_t i = low; i <= high; ++i) {
        band.firstLine = std::min(band.firstLine, items[size_t(i)].line);
        band.lastLine = std::max(band.lastLine, items[size_t(i)].line);
    }
    return band;
}

bool highlightElapsed(const Playback& playback, const std::string& documentPath,
                      uint32_t& elapsedMs) {
    const auto start = playback.startTime();
    if (!start || playback.currentPlayingPath() != documentPath) return false;
    elapsedMs = playback.now() - *start;
    return true;
}

}  // namespace app
