/*
 * Keeps a permutation of track numbers and rearranges it by requests, by emptiness or by channel.
 * The steps work through move, so no track is lost or doubled, and each starts from the order the
 * previous one left.
 */
#include "tools/track_order.h"

#include <algorithm>
#include <numeric>

#include "smf/midi_reader.h"

namespace {
bool isSingleChannel(int32_t channel) {
    return channel >= 0 && channel <= 15;
}
}  // namespace

TrackOrder::TrackOrder(std::vector<int32_t> channels)
    : channels_(std::move(channels)), tracks_(channels_.size()) {
    // Track numbers start at 1 while positions start at 0.
    std::iota(tracks_.begin(), tracks_.end(), 1);
}

// The place "to" is counted after the track has been taken out.
void TrackOrder::move(size_t from, size_t to) {
    const int32_t track = tracks_[from];
    tracks_.erase(tracks_.begin() + std::ptrdiff_t(from));
    tracks_.insert(tracks_.begin() + std::ptrdiff_t(to), track);
}

size_t TrackOrder::positionOf(int32_t track) const {
    return size_t(std::find(tracks_.begin(), tracks_.end(), track) - tracks_.begin());
}

void TrackOrder::applyRequested(const std::vector<int32_t>& requested, FILE* messages) {
    size_t next = 0;
    for (size_t r = 0; r < requested.size(); ++r) {
        const int32_t track = requested[r];
        // Skips a track that is named again later: 3, 2, 3 acts like 2, 3.
        if (std::find(requested.begin() + std::ptrdiff_t(r + 1), requested.end(), track) !=
            requested.end())
            continue;
        if (track == 1 && r != 0) {
            std::fputs("track 1 cannot be moved!\n", messages);
            continue;
        }
        if (track < 1 || size_t(track) > tracks_.size()) continue;
        // Only a track that is really moved uses up a front position.
        move(positionOf(track), next++);
    }
}

void TrackOrder::moveEmptyToEnd() {
    for (size_t j = 1; j < tracks_.size(); ++j) {
        size_t k = j;
        while (k < tracks_.size() && channelAt(k) == kNoChannel) ++k;
        if (k == tracks_.size()) return;
        // The nearest track with events moves up, so both groups keep their inner order.
        move(k, j);
    }
}

void TrackOrder::sortByChannel() {
    for (size_t j = 1; j < tracks_.size(); ++j) {
        if (!isSingleChannel(channelAt(j))) continue;
        size_t lowest = j;
        // The strict comparison takes the first of equal channels, so their tracks keep their
        // order.
        for (size_t k = j + 1; k < tracks_.size(); ++k)
            if (isSingleChannel(channelAt(k)) && channelAt(k) < channelAt(lowest)) lowest = k;
        move(lowest, j);
    }
}

bool TrackOrder::unchanged() const {
    for (size_t p = 0; p < tracks_.size(); ++p)
        if (tracks_[p] != int32_t(p + 1)) return false;
    return true;
}
