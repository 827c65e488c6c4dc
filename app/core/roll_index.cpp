#include "app/core/roll_index.h"

#include <utility>

namespace app {

namespace {

// Keys of the melodic channels first, then the drums.
size_t laneNumber(const RollNote& note) {
    return (note.drum() ? 128 : 0) + size_t(note.key & 127);
}

}  // namespace

void RollIndex::orderByLane(std::vector<RollNote>& notes) {
    // Counting by lane gives each note its place, each lane in song order;
    // the notes then move along the cycles of that order, so that a song of
    // millions of notes needs four bytes a note beside them, not a copy.
    std::array<uint32_t, 257> starts{};
    for (const RollNote& note : notes) ++starts[laneNumber(note) + 1];
    for (size_t lane = 1; lane < starts.size(); ++lane) starts[lane] += starts[lane - 1];
    std::vector<uint32_t> place(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) place[i] = starts[laneNumber(notes[i])]++;
    for (uint32_t i = 0; i < notes.size(); ++i) {
        while (place[i] != i) {
            const uint32_t target = place[i];
            std::swap(notes[i], notes[target]);
            std::swap(place[i], place[target]);
        }
    }
}

RollIndex::RollIndex(const std::vector<RollNote>& notes) : reach_(notes.size()) {
    drumLaneOf_.fill(-1);
    for (uint32_t i = 0; i < notes.size(); ++i) {
        const RollNote& note = notes[i];
        Lane& lane = note.drum() ? drums_[note.key & 127] : keys_[note.key & 127];
        if (lane.empty()) lane.first = i;
        reach_[i] =
            lane.first == i ? soundingEnd(note) : std::max(reach_[i - 1], soundingEnd(note));
        lane.end = i + 1;
        if (note.drum()) continue;
        if (lowestKey_ < 0 || note.key < lowestKey_) lowestKey_ = note.key;
        if (note.key > highestKey_) highestKey_ = note.key;
    }
    for (int key = 127; key >= 0; --key) {
        if (drums_[size_t(key)].empty()) continue;
        drumLaneOf_[size_t(key)] = int(drumKeys_.size());
        drumKeys_.push_back(uint8_t(key));
    }
}

}  // namespace app
