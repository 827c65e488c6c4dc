/*
 * Converts between microseconds and ticks along a list of tempo changes, and reads times given as
 * text. Tempo changes may be added in any order, but sort has to run before ticksAt or microsAt,
 * which walk the list once from the front. A parsed time keeps its unit until toTicks, which needs
 * the map only for the minutes form. Tick results beyond 32 bits become UINT32_MAX instead of
 * wrapping.
 */
#include "transforms/time_point.h"

#include <algorithm>

namespace {

uint64_t microsOf(uint64_t ticks, uint32_t tempo, int32_t division) {
    return division > 0 ? ticks * tempo / uint32_t(division) : 0;
}

// A tempo of 0 (damaged file) lets no ticks pass.
uint64_t ticksOf(uint64_t micros, uint32_t tempo, int32_t division) {
    return tempo > 0 && division > 0 ? micros * uint32_t(division) / tempo : 0;
}

uint32_t clamped32(uint64_t value) {
    return uint32_t(std::min<uint64_t>(value, UINT32_MAX));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading decimal digits; none gives 0. Stops growing at 2^32.
uint64_t readNumber(const char*& p) {
    uint64_t n = 0;
    // The cap exceeds each limit that parse checks, yet leaves room for another digit without
    // overflowing 64 bits.
    for (; isDigit(*p); ++p) n = std::min<uint64_t>(n * 10 + uint64_t(*p - '0'), 1ull << 32);
    return n;
}

}  // namespace

TempoMap TempoMap::fixedAt(uint32_t tempo) {
    TempoMap map;
    map.entries_.front().tempo = tempo;
    map.fixed_ = true;
    return map;
}

void TempoMap::add(uint32_t tick, uint32_t tempo) {
    if (fixed_) return;
    // The whole list is searched because it need not be sorted yet. A tempo at tick 0 replaces the
    // initial 500000.
    for (Entry& entry : entries_)
        if (entry.tick == tick) {
            entry.tempo = tempo;
            return;
        }
    entries_.push_back({tick, tempo});
}

void TempoMap::sort() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.tick < b.tick; });
}

uint32_t TempoMap::ticksAt(uint64_t micros, int32_t division) const {
    uint64_t position = 0;
    uint64_t ticks = 0;
    uint32_t tempo = 500000;
    for (const Entry& entry : entries_) {
        if (position >= micros) break;
        if (entry.tick > ticks) {
            // With division 480 and tempo 250000 from tick 960, 1250000 microseconds use 1000000
            // up to tick 960; the remaining 250000 give 480 ticks more, so 1440.
            const uint64_t next = position + microsOf(entry.tick - ticks, tempo, division);
            if (next > micros) {
                ticks += ticksOf(micros - position, tempo, division);
                // Marks the time as used up, which ends the loop and skips the remainder after it.
                position = micros;
            } else {
                position = next;
                ticks = entry.tick;
            }
        }
        tempo = entry.tempo;
    }
    if (position < micros) ticks += ticksOf(micros - position, tempo, division);
    return clamped32(ticks);
}

uint64_t TempoMap::microsAt(uint32_t ticks, int32_t division) const {
    uint64_t micros = 0;
    uint32_t reached = 0;
    uint32_t tempo = 500000;
    for (const Entry& entry : entries_) {
        if (entry.tick >= ticks) break;
        // Unsigned, so entries out of order would wrap here.
        micros += microsOf(entry.tick - reached, tempo, division);
        reached = entry.tick;
        tempo = entry.tempo;
    }
    return micros + microsOf(ticks - reached, tempo, division);
}

TimePoint TimePoint::parse(const char* text, FILE* messages) {
    const char* p = text;
    uint64_t number = readNumber(p);
    switch (*p) {
        case 'u':
        case 'U':
            return {Unit::Ticks, number};
        case 'b':
        case 'B':
            return {Unit::Beats, number};
        case ':':
            break;
        default:
            std::fprintf(messages, "invalid time format %s\n", text);
            return {Unit::Invalid, 0};
    }
    if (number >= 70) {
        std::fprintf(messages, "timeformat %s is too large (> 70 min)\n", text);
        number = 70;
    }
    // Steps over the colon; at least one digit of seconds must follow.
    if (!isDigit(*++p)) {
        std::fprintf(messages, "invalid time format %s\n", text);
        return {Unit::Invalid, 0};
    }
    uint64_t seconds = readNumber(p);
    if (seconds >= 60) {
        std::fputs("time format second parameter is too large\n", messages);
        seconds = 59;
    }
    uint64_t micros = 0;
    if (*p == '.') {
        micros = readNumber(++p);
        if (micros >= 1000000) {
            std::fputs("time format microsecond parameter too large\n", messages);
            micros = 999999;
        }
    }
    // "1:30.250000" gives 60000000 + 30000000 + 250000 = 90250000.
    return {Unit::Micros, number * 60000000 + seconds * 1000000 + micros};
}

uint32_t TimePoint::toTicks(const TempoMap& map, int32_t division) const {
    switch (unit_) {
        case Unit::Ticks:
            return clamped32(value_);
        case Unit::Beats:
            return clamped32(value_ * uint64_t(std::max(division, 0)));
        case Unit::Micros:
            return map.ticksAt(value_, division);
        case Unit::Invalid:
            break;
    }
    return 0;
}
