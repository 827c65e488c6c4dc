#include "app/core/roll_index.h"

namespace app {

RollIndex::RollIndex(const std::vector<RollNote>& notes) {
    drumLaneOf_.fill(-1);
    for (uint32_t i = 0; i < notes.size(); ++i) {
        const RollNote& note = notes[i];
        Lane& lane = note.drum() ? drums_[note.key] : keys_[note.key];
        const uint64_t reached = lane.reach.empty() ? 0 : lane.reach.back();
        lane.notes.push_back(i);
        lane.reach.push_back(std::max(reached, soundingEnd(note)));
        if (note.drum()) continue;
        if (lowestKey_ < 0 || note.key < lowestKey_) lowestKey_ = note.key;
        if (note.key > highestKey_) highestKey_ = note.key;
    }
    for (int key = 127; key >= 0; --key) {
        if (drums_[size_t(key)].notes.empty()) continue;
        drumLaneOf_[size_t(key)] = int(drumKeys_.size());
        drumKeys_.push_back(uint8_t(key));
    }
}

}  // namespace app
