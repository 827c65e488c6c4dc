#include "app/core/roll_range.h"

#include "transforms/time_point.h"

namespace app {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "12" or "12.5": whole milliseconds, the rest of the fraction dropped.
std::optional<uint64_t> secondsForm(const char* text) {
    const char* p = text;
    uint64_t ms = 0;
    if (!isDigit(*p)) return std::nullopt;
    for (; isDigit(*p); ++p)
        if ((ms = ms * 10 + uint64_t(*p - '0')) > UINT32_MAX) return std::nullopt;
    ms *= 1000;
    if (*p == '.') {
        uint64_t scale = 100;
        for (++p; isDigit(*p); ++p, scale /= 10) ms += uint64_t(*p - '0') * scale;
    }
    if (*p != 0) return std::nullopt;
    return ms;
}

}  // namespace

std::optional<double> rollTimeTick(const RollModel& model, const char* text, FILE* messages) {
    if (const std::optional<uint64_t> ms = secondsForm(text))
        return model.clock().tickAt(double(*ms));
    const TimePoint point = TimePoint::parse(text, messages);
    if (!point.valid()) return std::nullopt;
    // The song's own clock: the tempo changes as read, real time for a song timed in frames.
    if (const std::optional<uint64_t> micros = point.micros())
        return model.clock().tickAt(double(*micros) / 1000);
    return double(point.toTicks(TempoMap(), model.song().division));
}

}  // namespace app
