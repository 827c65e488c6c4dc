// What the piano roll reads from a song: every note with its start and end in
// ticks and in the reader's milliseconds, the time signatures, and the points
// that tie ticks to milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

constexpr int kDrumChannel = 9;  // channel 10

// A song holds millions of these: its times are ticks alone, the clock of
// the model gives their milliseconds.
struct RollNote {
    uint32_t startTick = 0;
    uint32_t endTick = 0;
    int32_t track = 0;     // 1-based
    uint8_t channel = 0;   // 0..15
    uint8_t key = 0;       // 0..127
    uint8_t velocity = 0;  // 1..127
    bool drum() const { return channel == kDrumChannel; }
};

struct RollMeter {
    uint32_t tick = 0;
    int32_t numerator = 4;
    int32_t denominator = 4;  // the note value, 4 for a quarter
};

// A tick and the reader's millisecond clock at it.
struct TimeAnchor {
    uint32_t tick = 0;
    uint32_t ms = 0;
};

struct RollSong {
    int32_t division = 0;  // the header's: ticks per quarter, or SMPTE frames with the high bit
    uint32_t endTick = 0;
    uint32_t endMs = 0;
    // Ticks in a minute at the last tempo, for times beyond the end.
    uint32_t ticksPerMinuteAtEnd = 0;
    std::vector<RollNote> notes;        // by start, in song order
    std::vector<RollMeter> meters;      // in song order
    std::vector<TimeAnchor> anchors;    // at every tempo change and at the end
    std::vector<TimeAnchor> textTimes;  // of every text event, in song order

    bool smpte() const { return (division & 0x8000) != 0; }
};

// Reads the song in song order; none when it cannot be read.
std::optional<RollSong> readRollSong(const std::string& path);
std::optional<RollSong> readRollSong(std::span<const uint8_t> bytes);

}  // namespace app
