#include "app/core/track_range_reader.h"

#include <algorithm>

namespace app {

namespace {

constexpr int32_t kSmallestStep = 64 << 10;

}  // namespace

std::vector<int64_t> TrackRangeReader::trackLengths() const {
    std::vector<int64_t> lengths;
    lengths.reserve(tracks_.size());
    for (const TrackCursor& cursor : tracks_)
        lengths.push_back(std::max<int64_t>(0, int64_t(cursor.chunkEnd) - cursor.dataPosition));
    return lengths;
}

// The other tracks count as finished, so the merge passes them by.
void TrackRangeReader::keepOnly(TrackShare share) {
    for (int32_t index = 0; index < int32_t(tracks_.size()); ++index) {
        TrackCursor& cursor = tracks_[size_t(index)];
        if (index < share.first || index >= share.first + share.count) cursor.finished = true;
        due_.set(size_t(index), cursor.finished
                                    ? LoserTree::kNone
                                    : uint64_t(cursor.nextTime) << 32 | uint32_t(index));
    }
    due_.build();
}

// Laying out the tracks touched the head of every one; what the share does
// not read is given back at once, else every share would hold the heads of
// all tracks and the pages the system mapped around them.
void TrackRangeReader::giveBackOthers(TrackShare share) {
    const TrackCursor& first = tracks_[size_t(share.first)];
    const TrackCursor& last = tracks_[size_t(share.first + share.count - 1)];
    passedOver(0, int64_t(first.passedTo) - 8);
    passedOver(last.chunkEnd, fileSize());
}

bool TrackRangeReader::readShare(TrackShare share) {
    if (tracks_.size() != size_t(numTracks_) || share.count <= 0 ||
        share.first + share.count > numTracks_)
        return false;
    keepOnly(share);
    giveBackOthers(share);
    // The shares' readers of a song hold their parts of it at once, on top
    // of what the threads themselves take: each gives its pages back in
    // half the steps of a reader of all tracks.
    passStep_ = std::max(kSmallestStep, passStep_ / 2);
    while (!stopTrack_ && !abort_ && step()) {
    }
    return !stopTrack_ && !abort_;
}

void TrackRangeReader::deltaTime(uint32_t ticks) {
    longestGap_ = std::max(longestGap_, ticks);
}

}  // namespace app
