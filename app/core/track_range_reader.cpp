#include "app/core/track_range_reader.h"

#include <algorithm>
#include <span>

namespace app {

namespace {

constexpr int32_t kSmallestStep = 64 << 10;
// Steps of the song between two looks at the pages a share has passed.
constexpr uint32_t kStepsBetweenGivingBack = 1024;

std::span<const uint8_t> songOf(const TrackRangeReader& first, const uint8_t* bytes) {
    return first.holdsWholeSong() ? std::span(bytes, size_t(first.fileSize()))
                                  : std::span<const uint8_t>();
}

}  // namespace

TrackRangeReader::TrackRangeReader(const char* path) : MidiParallelReader(path, nullptr) {}

TrackRangeReader::TrackRangeReader(TrackRangeReader& first, SameSong)
    : MidiParallelReader(songOf(first, first.buffer_), kReadWhole) {
    if (!first.holdsWholeSong() || !takeLayout(first)) close();
    first_ = &first;
}

bool TrackRangeReader::holdsWholeSong() const {
    return isOpen() && buffer_ && fileSize_ > 0 && windowOffset_ == 0 &&
           windowLength_ == uint32_t(fileSize_) && bufferSize_ >= uint32_t(fileSize_);
}

void TrackRangeReader::forgetLayout() {
    passedOver(0, fileSize_);
}

std::vector<int64_t> TrackRangeReader::trackLengths() const {
    std::vector<int64_t> lengths;
    lengths.reserve(tracks_.size());
    for (const TrackCursor& cursor : tracks_)
        lengths.push_back(std::max<int64_t>(0, int64_t(cursor.chunkEnd) - cursor.dataPosition));
    return lengths;
}

// As prepare leaves a reader, without reading the header and the tracks'
// heads again.
bool TrackRangeReader::takeLayout(const TrackRangeReader& first) {
    if (!stream_ || !tracksAllocated_ || numTracks_ != first.numTracks_) return false;
    format_ = first.format_;
    setDivision(first.division_);
    tracks_ = first.tracks_;
    longestTrack_ = first.longestTrack_;
    longestLength_ = first.longestLength_;
    passStep_ = first.passStep_;
    due_.reset(tracks_.size());
    stopTrack_ = abort_ = false;
    lastProgress_ = 0;
    resetTrackClock();
    return true;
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

bool TrackRangeReader::readShare(TrackShare share) {
    if (!isOpen() || tracks_.size() != size_t(numTracks_) || share.count <= 0 ||
        share.first + share.count > numTracks_)
        return false;
    keepOnly(share);
    share_ = share;
    givenBackTo_.clear();
    for (int32_t index = share.first; index < share.first + share.count; ++index)
        givenBackTo_.push_back(tracks_[size_t(index)].passedTo);
    // The shares hold their parts of the song at once, on top of what the
    // threads themselves take: each gives its pages back in half the steps
    // of a reader of all tracks.
    passStep_ = std::max(kSmallestStep, passStep_ / 2);
    while (!stopTrack_ && !abort_ && step()) {
    }
    return !stopTrack_ && !abort_;
}

void TrackRangeReader::deltaTime(uint32_t ticks) {
    longestGap_ = std::max(longestGap_, ticks);
    if (first_ && ++stepsToGiveBack_ == kStepsBetweenGivingBack) giveBackPassedPages();
}

// The first reader's memory is a mapping it gives back pages of; this
// reader's own passing over does nothing there.
void TrackRangeReader::giveBackPassedPages() {
    stepsToGiveBack_ = 0;
    for (size_t i = 0; i < givenBackTo_.size(); ++i) {
        const int32_t at = tracks_[size_t(share_.first) + i].dataPosition;
        if (at - givenBackTo_[i] < passStep_) continue;
        first_->passedOver(givenBackTo_[i], at);
        givenBackTo_[i] = at;
    }
}

}  // namespace app
