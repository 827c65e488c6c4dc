// The notes of a song indexed by time once, in lanes: one per key for the
// melodic channels, one per sounding drum for channel 10. The notes lie lane
// after lane, each lane's by start, so that a picture reads the notes of a
// row in one sweep through memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "app/core/roll_song.h"

namespace app {

class RollIndex {
public:
    // A lane's notes: [first, end) of the notes in lane order.
    struct Lane {
        uint32_t first = 0;
        uint32_t end = 0;
        bool empty() const { return first == end; }
    };

    RollIndex() = default;
    // The notes in lane order, as orderByLane leaves them.
    explicit RollIndex(const std::vector<RollNote>& notes);

    // Puts the notes lane after lane, keeping song order within each lane.
    static void orderByLane(std::vector<RollNote>& notes);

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
        const auto begin = reach_.begin() + lane.first;
        const auto first = std::upper_bound(begin, reach_.begin() + lane.end, from);
        for (uint32_t i = uint32_t(first - reach_.begin()); i < lane.end; ++i) {
            const RollNote& note = notes[i];
            if (note.startTick >= to) break;
            if (soundingEnd(note) > from) visit(i);
        }
    }

    static uint64_t soundingEnd(const RollNote& note) {
        return std::max<uint64_t>(note.endTick, uint64_t(note.startTick) + 1);
    }

private:
    std::array<Lane, 128> keys_{};
    std::array<Lane, 128> drums_{};
    std::vector<uint64_t> reach_;  // the latest end of its lane's notes up to each note
    std::vector<uint8_t> drumKeys_;
    std::array<int, 128> drumLaneOf_{};
    int lowestKey_ = -1;
    int highestKey_ = -1;
};

}  // namespace app
