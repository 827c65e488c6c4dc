#include "analysis/chord_song_order.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "smf/loser_tree.h"
#include "smf/side_by_side.h"

namespace {

// Where the last item stood in the song.
struct Place {
    size_t track;
    size_t index;
    uint32_t start;
};

// A run of the song's ticks, each track's items in it from .. to.
struct TickRun {
    std::vector<size_t> from, to;
    size_t begin = 0;  // in the song's order
};

uint64_t dueKey(std::span<const ChordItem> items, size_t next, size_t track) {
    if (next >= items.size()) return LoserTree::kNone;
    return uint64_t(items[next].start) << 32 | track;
}

size_t firstAtOrBehind(const ChordTrack& track, uint32_t tick) {
    return size_t(
        std::lower_bound(track.items.begin(), track.items.end(), tick,
                         [](const ChordItem& item, uint32_t t) { return item.start < t; }) -
        track.items.begin());
}

// Runs about equal in items, cut at ticks of the track with the most: no
// tick lies in two runs, so each run is merged on its own.
std::vector<TickRun> cutIntoRuns(std::span<const ChordTrack> tracks, size_t most) {
    const auto fullest = std::max_element(tracks.begin(), tracks.end(), [](auto& a, auto& b) {
        return a.items.size() < b.items.size();
    });
    const size_t count = fullest == tracks.end() ? 0 : fullest->items.size();
    std::vector<std::vector<size_t>> cuts{std::vector<size_t>(tracks.size(), 0)};
    for (size_t run = 1; run < most && count > 0; ++run) {
        const uint32_t tick = fullest->items[run * count / most].start;
        std::vector<size_t> cut;
        for (const ChordTrack& track : tracks) cut.push_back(firstAtOrBehind(track, tick));
        cuts.push_back(std::move(cut));
    }
    std::vector<size_t> ends;
    for (const ChordTrack& track : tracks) ends.push_back(track.items.size());
    cuts.push_back(std::move(ends));
    std::vector<TickRun> runs;
    size_t begin = 0;
    for (size_t run = 0; run + 1 < cuts.size(); ++run) {
        runs.push_back({cuts[run], cuts[run + 1], begin});
        for (size_t t = 0; t < tracks.size(); ++t) begin += cuts[run + 1][t] - cuts[run][t];
    }
    return runs;
}

// At one tick the tracks in their order, each track's items as they came.
void mergeRun(std::span<const ChordTrack> tracks, const TickRun& run, ChordItem* out) {
    LoserTree due;
    due.reset(tracks.size());
    std::vector<std::span<const ChordItem>> items;
    for (size_t t = 0; t < tracks.size(); ++t) {
        items.push_back(std::span(tracks[t].items).subspan(run.from[t], run.to[t] - run.from[t]));
        due.set(t, dueKey(items[t], 0, t));
    }
    due.build();
    std::vector<size_t> next(tracks.size(), 0);
    while (due.top() != LoserTree::kNone) {
        const size_t t = due.topSlot();
        *out++ = items[t][next[t]];
        due.replaceTop(dueKey(items[t], ++next[t], t));
    }
}

void feedItem(ChordSegments& segments, const ChordItem& item) {
    segments.advanceTo(item.start);
    if (item.meter)
        segments.timeSignature(uint32_t(item.noteOrNumerator), item.stopOrDenominator);
    else
        segments.note(item.stopOrDenominator, item.noteOrNumerator);
}

std::optional<Place> lastItem(std::span<const ChordTrack> tracks) {
    std::optional<Place> last;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const std::vector<ChordItem>& items = tracks[t].items;
        if (!items.empty() && (!last || items.back().start >= last->start))
            last = Place{t, items.size() - 1, items.back().start};
    }
    return last;
}

// Whether the track's last passing of time comes behind the place in song
// order: at one tick the tracks come in their order.
bool passesBehind(const ChordTrack& track, size_t number, const Place& last) {
    if (!track.passes) return false;
    if (number < last.track) return track.lastPassTick > last.start;
    if (number > last.track) return track.lastPassTick >= last.start;
    return track.itemsBeforeLastPass > last.index;
}

void passLastTime(ChordSegments& segments, std::span<const ChordTrack> tracks) {
    const std::optional<Place> last = lastItem(tracks);
    std::optional<uint32_t> passed;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const ChordTrack& track = tracks[t];
        if (last ? !passesBehind(track, t, *last) : !track.passes) continue;
        passed = std::max(passed.value_or(0), track.lastPassTick);
    }
    if (passed) segments.advanceTo(*passed);
}

}  // namespace

bool feedInSongOrder(ChordSegments& segments, std::span<const ChordTrack> tracks, int threads) {
    std::unique_ptr<ChordItem[]> song;
    size_t count = 0;
    try {
        const std::vector<TickRun> runs = cutIntoRuns(tracks, size_t(std::max(threads, 1)));
        for (const ChordTrack& track : tracks) count += track.items.size();
        // Left unwritten here: each run's thread touches its own pages.
        song.reset(new ChordItem[count]);
        std::atomic<bool> failed{false};
        runSideBySide(int(runs.size()), [&](int run) {
            try {
                mergeRun(tracks, runs[size_t(run)], song.get() + runs[size_t(run)].begin);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        });
        if (failed) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) feedItem(segments, song[i]);
    passLastTime(segments, tracks);
    return true;
}
