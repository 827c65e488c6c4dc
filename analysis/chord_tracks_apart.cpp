#include "analysis/chord_tracks_apart.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "smf/held_messages.h"
#include "smf/side_by_side.h"

namespace {

// The threads' shared state: the tracks still to read, longest first, so
// that no long track starts last.
class TrackQueue {
public:
    TrackQueue(std::span<const uint8_t> song, std::span<const int32_t> starts)
        : song_(song), starts_(starts), tracks_(starts.size()) {
        for (size_t t = 0; t < starts.size(); ++t) order_.push_back(t);
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return lengthOf(a) > lengthOf(b); });
    }

    // Reads tracks until none is left or one failed.
    void run();
    bool failed() const { return failed_; }
    // False where the song's reading in song time could stop at a pause its
    // clock counts as an hour: no gap between ticks of the song is longer
    // than the longest pause of a track, and no tempo of the song makes an
    // hour shorter than the shortest the threads' readings had.
    bool fitsSongClock() const { return pauses_.noneAnHour(); }
    std::vector<ChordTrack> take() { return std::move(tracks_); }

private:
    int64_t lengthOf(size_t track) const {
        const int64_t end = track + 1 < starts_.size() ? starts_[track + 1] : int64_t(song_.size());
        return end - starts_[track];
    }
    void readTracks(ChordTrackReader& reader, const HeldMessages& held);

    std::span<const uint8_t> song_;
    std::span<const int32_t> starts_;
    std::vector<ChordTrack> tracks_;
    std::vector<size_t> order_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::mutex pausesLock_;
    HeldPauses pauses_;  // of all threads
};

void TrackQueue::run() {
    // What the song has to tell is the song's reader's to tell in its turn.
    HeldMessages held;
    try {
        ChordTrackReader reader(song_);
        if (!reader.readHeader()) failed_ = true;
        readTracks(reader, held);
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
    const std::lock_guard lock(pausesLock_);
    pauses_.add(held);
}

// The header's messages are the song's reader's own: it tells them anyway.
void TrackQueue::readTracks(ChordTrackReader& reader, const HeldMessages& held) {
    const int messages = held.messages();
    for (size_t i; !failed_ && (i = next_++) < order_.size();) {
        const size_t track = order_[i];
        reader.setPosition(starts_[track]);
        reader.setCurrentTrack(int32_t(track + 1));
        const bool read = reader.readTrack(int32_t(track + 1)) && !reader.aborted();
        tracks_[track] = reader.take();
        if (!read || held.messages() != messages) failed_ = true;
    }
}

}  // namespace

std::optional<std::vector<ChordTrack>> readChordTracksApart(std::span<const uint8_t> song,
                                                            std::span<const int32_t> chunkStarts,
                                                            int threads) {
    if (chunkStarts.size() < 2 || threads < 2) return std::nullopt;
    try {
        TrackQueue queue(song, chunkStarts);
        runSideBySide(std::min(threads, int(chunkStarts.size())), [&](int) { queue.run(); });
        if (queue.failed() || !queue.fitsSongClock()) return std::nullopt;
        return queue.take();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
