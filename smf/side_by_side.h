// Work on a song cut into shares of its tracks, each share on a thread of
// its own, for readers that take a song apart and put the results together
// in track order afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Tracks first .. first + count - 1, 0-based.
struct TrackShare {
    int32_t first = 0;
    int32_t count = 0;
};

// Runs of neighbouring tracks about equal in bytes, at most `most` of them,
// none empty; none for no tracks.
std::vector<TrackShare> shareTracks(std::span<const int64_t> lengths, int most);

// Runs work(0) .. work(shares - 1) side by side, work(0) on the calling
// thread, and returns when all are done. A share that gets no thread of its
// own runs on the calling thread, after the first.
void runSideBySide(int shares, const std::function<void(int share)>& work);
