// Reads a run of a song's tracks in song-time order, as the reader of all
// tracks delivers their events, for a thread that takes its share of a song.
// The millisecond clock follows the share's tempo events only: times are
// told in ticks, and the song's clock is replayed afterwards (ReplayedClock).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "smf/midi_parallel_reader.h"
#include "smf/side_by_side.h"

namespace app {

class TrackRangeReader : public MidiParallelReader {
public:
    // The reader that takes the song into memory and lays its tracks out.
    explicit TrackRangeReader(const char* path);
    struct SameSong {};
    // A reader of the song where the first reader holds it, prepared with
    // its layout: each reader of its own would map the song once more, and
    // the system maps much of the song around every byte looked at. The
    // first reader must have prepared and must outlive this one.
    TrackRangeReader(TrackRangeReader& first, SameSong);

    // The first reader, once prepared: whether the song lies wholly in its
    // memory, for the others to read there.
    bool holdsWholeSong() const;
    // The first reader, before any share is read: gives back the pages the
    // layout looked at.
    void forgetLayout();
    // The chunk lengths of the tracks, once prepared.
    std::vector<int64_t> trackLengths() const;
    // Reads the share's tracks. False when anything stopped the reading
    // early: an error, or a pause the share's clock stopped at.
    bool readShare(TrackShare share);
    // The longest time between two ticks of the share that have events, or
    // before its first: the song has no longer one.
    uint32_t longestGap() const { return longestGap_; }

    void deltaTime(uint32_t ticks) override;

private:
    bool takeLayout(const TrackRangeReader& first);
    void keepOnly(TrackShare share);
    // A reader of the first one's memory gives back what it read there.
    void giveBackPassedPages();

    TrackRangeReader* first_ = nullptr;
    TrackShare share_;
    std::vector<int32_t> givenBackTo_;  // by track of the share
    uint32_t stepsToGiveBack_ = 0;
    uint32_t longestGap_ = 0;
};

// The readers of the shares of count: the first reader itself and readers
// of its memory, made before any share is read while its layout stands
// still, its layout then given back. The others go before the first.
// Empty where one cannot be opened.
template <class Share>
std::vector<Share*> sameSongShares(Share& first, size_t count,
                                   std::vector<std::unique_ptr<Share>>& others) {
    std::vector<Share*> shares{&first};
    for (size_t index = 1; index < count; ++index) {
        others.push_back(std::make_unique<Share>(first, TrackRangeReader::SameSong{}));
        if (!others.back()->isOpen()) return {};
        shares.push_back(others.back().get());
    }
    first.forgetLayout();
    return shares;
}

}  // namespace app
