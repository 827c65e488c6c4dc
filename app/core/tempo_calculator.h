// Tapping the beat: the tempo of each interval and the rounded average, in
// beats per minute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

class TempoCalculator {
public:
    struct Tap {
        std::optional<std::string> entry;  // "%3.2lf bpm" for the list, when counted
        std::string result;                // "%d bpm", empty before the first count
    };

    // A tap at the tick count nowMs; tempoMayChange is the check box.
    Tap tap(uint32_t nowMs, bool tempoMayChange);
    int tempo() const { return tempo_; }

private:
    uint32_t lastTap_ = 0;
    int32_t counted_ = 0;
    uint32_t total_ = 0;
    int tempo_ = 0;
    std::string result_;
};

}  // namespace app
