// The order in which sqorder writes the tracks of a file: position p holds
// the number of the track written there. Every step moves one track and
// shifts the tracks between its old and its new place by one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class TrackOrder {
public:
    // channels[t - 1] is the channel guess of track t (kNoChannel, kMultiChannel, 0..15).
    explicit TrackOrder(std::vector<int32_t> channels);

    // The requested tracks to the front in the given order; a track named
    // twice counts where it is named last, and track 1 only as the first one.
    void applyRequested(const std::vector<int32_t>& requested, FILE* messages = stderr);
    // Tracks without channel events behind all others; the first stays first.
    void moveEmptyToEnd();
    // Single-channel tracks by channel, from the second position on.
    void sortByChannel();

    bool unchanged() const;
    const std::vector<int32_t>& tracks() const { return tracks_; }

private:
    void move(size_t from, size_t to);
    int32_t channelAt(size_t position) const { return channels_[size_t(tracks_[position] - 1)]; }
    size_t positionOf(int32_t track) const;

    std::vector<int32_t> channels_;
    std::vector<int32_t> tracks_;
};
