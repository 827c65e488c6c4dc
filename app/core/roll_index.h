// The notes of a song indexed by time once, in lanes: one per key for the
// melodic channels, one per sounding drum for channel 10. A picture asks each
// lane it shows for the notes of the ticks it shows.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "app/core/roll_song.h"

namespace app {

class RollIndex {
public:
    struct Lane {
        std::vector<uint32_t> notes;  // indexes into the song's notes, by start
        std::vector<uint64_t> reach;  // the latest end of the lane's notes up to each one
    };

    RollIndex() = default;
    explicit RollIndex(const std::vector<RollNote>& notes);

    const Lane& keyLane(int key) const { return keys_[size_t(key & 127)]; }
    // The drums that sound, highest key first: the lanes from top to bottom.
    const std::vector<uint8_t>& drumKeys() const { return drumKeys_; }
    const Lane& drumLane(size_t lane) const { return drums_[size_t(drumKeys_[lane])]; }
    // The lane of a drum key; -1 when it does not sound.
    int drumLaneOf(int key) const { return drumLaneOf_[size_t(key & 127)]; }
    // The melodic keys that sound; both -1 when none does.
    int lowestKey() const { return lowestKey_; }
    int highestKey() const { return highestKey_; }

    // Every note of the lane that sounds within [from, to), by start. A note
    // of no length sounds for its first tick.
    template <class Visit>
    void forEachIn(const Lane& lane, const std::vector<RollNote>& notes, uint64_t from, uint64_t to,
                   Visit&& visit) const {
        // Before the first note whose lane reached past from, every note had ended.
        const auto first = std::upper_bound(lane.reach.begin(), lane.reach.end(), from);
        for (size_t i = size_t(first - lane.reach.begin()); i < lane.notes.size(); ++i) {
            const uint32_t index = lane.notes[i];
            const RollNote& note = notes[index];
            if (note.startTick >= to) break;
            if (soundingEnd(note) > from) visit(index);
        }
    }

    static uint64_t soundingEnd(const RollNote& note) {
        return std::max<uint64_t>(note.endTick, uint64_t(note.startTick) + 1);
    }

private:
    std::array<Lane, 128> keys_;
    std::array<Lane, 128> drums_;
    std::vector<uint8_t> drumKeys_;
    std::array<int, 128> drumLaneOf_{};
    int lowestKey_ = -1;
    int highestKey_ = -1;
};

}  // namespace app
