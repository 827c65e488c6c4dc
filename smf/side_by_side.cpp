/*
 * Cuts a list of tracks into runs of similar size and runs numbered shares of work on threads, the
 * caller's included.
 */
#include "smf/side_by_side.h"

#include <algorithm>
#include <exception>
#include <thread>

std::vector<TrackShare> shareTracks(std::span<const int64_t> lengths, int most) {
    std::vector<TrackShare> shares;
    const auto count = int32_t(lengths.size());
    if (count == 0) return shares;
    const int64_t wanted = std::clamp<int64_t>(most, 1, count);
    // A track of no bytes still costs its reading.
    int64_t total = 0;
    for (const int64_t length : lengths) total += length + 1;
    int64_t done = 0;
    int32_t first = 0;
    for (int32_t track = 0; track < count; ++track) {
        done += lengths[size_t(track)] + 1;
        const auto made = int64_t(shares.size()) + 1;
        // A share closes once the running sum reaches its part of the total. Lengths 9, 9, 19 with
        // most 2 count as 10, 10, 20: after the second track 20 * 2 >= 40 * 1, giving tracks 0..1
        // and 2.
        if (track == count - 1 || done * wanted >= total * made) {
            shares.push_back({first, track - first + 1});
            first = track + 1;
        }
    }
    return shares;
}

void runSideBySide(int shares, const std::function<void(int share)>& work) {
    std::vector<std::thread> threads;
    std::vector<int> unstarted;
    threads.reserve(size_t(std::max(shares, 0)));
    // Reserved ahead so that noting a share in the catch block needs no allocation.
    unstarted.reserve(size_t(std::max(shares, 0)));
    for (int share = 1; share < shares; ++share) {
        try {
            threads.emplace_back(work, share);
        } catch (const std::exception&) {
            unstarted.push_back(share);
        }
    }
    if (shares > 0) work(0);
    for (const int share : unstarted) work(share);
    for (std::thread& thread : threads) thread.join();
}
