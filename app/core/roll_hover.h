// What lies under the pointer in the piano roll: a note, described for the
// status bar, or a legend entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/roll_scene.h"

namespace app {

// The note under the point, the one drawn last where several are; a note
// too thin to hit is found within a few pixels. Hidden tracks have none.
std::optional<uint32_t> noteAt(const RollModel& model, const RollGeometry& geometry,
                               const RollState& state, double x, double y);

// %1 the note's name, %2 its track, %3 channel, %4 velocity, %5 start as
// measure:beat:tick, %6 start in song time, %7 length in ticks, %8 length in
// song time.
constexpr const char* kNoteDescription =
    "%1, track %2, channel %3, velocity %4, start %5 (%6), length %7 ticks (%8)";
std::string noteDescription(const RollModel& model, uint32_t note,
                            const std::string& format = kNoteDescription);

// The track of the legend entry at the point.
std::optional<int32_t> legendTrackAt(const RollScene& scene, double x, double y);

// Replaces %1 to %9 by the values in turn.
std::string fillIn(const std::string& format, const std::vector<std::string>& values);

}  // namespace app
