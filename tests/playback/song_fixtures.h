// Songs for the playback tests and the times they must play at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/playback/recording_midi_out.h"
#include "tests/support/smf_builder.h"

namespace fixtures {

constexpr int kDivision = 96;

// A tempo change at a tick, in microseconds per quarter note.
struct TempoChange {
    uint32_t tick;
    uint32_t micros;
};

// Milliseconds at a tick, from the exact sum of the tempo segments.
uint32_t msAt(uint32_t tick, const std::vector<TempoChange>& tempi, int division = kDivision);

// Three tracks: tempo changes in the first, notes on channels 1 and 4 in
// the second, a system-exclusive message and drums on channel 10 in the
// third. Events at one tick come track by track.
struct ThreeTrackSong {
    Bytes bytes;
    // Every message in song order, at its time.
    std::vector<playback::RecordedMessage> expected;
    uint32_t lengthMs = 0;
};
ThreeTrackSong threeTrackSong();

}  // namespace fixtures
