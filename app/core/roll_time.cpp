/*
 * Translates between ticks, milliseconds and measures with beats. The clock joins the song's
 * anchors by straight lines, which msAt and tickAt read in opposite directions, and goes on at a
 * fixed rate after the last one. The meter map cuts the song into segments of one meter each and
 * works out positions, measure lines and beat lines from the start and lengths of a segment. Both
 * are prepared in their constructors, so later calls only search and calculate. The functions at
 * the end write such times as text.
 */
#include "app/core/roll_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

// ---- the clock ---------------------------------------------------------------

SongClock::SongClock(const RollSong& song) {
    points_.push_back({0, 0});
    // The reader's milliseconds count in 32 bits; a song of more than 49 days
    // wraps them, and time never runs back.
    double wraps = 0;
    uint32_t last = 0;
    for (const TimeAnchor& anchor : song.anchors) {
        // Ticks must rise strictly, since msAt divides by their difference. An anchor at tick 0 is
        // dropped too, as the point for it is already there.
        if (anchor.tick <= points_.back().tick) continue;
        // After 4294967000 a reading of 500 means the counter has wrapped, and the point gets
        // 4294967796.
        if (anchor.ms < last) wraps += 4294967296.0;
        last = anchor.ms;
        points_.push_back({double(anchor.tick), wraps + anchor.ms});
    }
    // At 57600 ticks a minute this is 0.96 ticks a millisecond.
    ticksPerMsAtEnd_ = song.ticksPerMinuteAtEnd / 60000.0;
    if (ticksPerMsAtEnd_ > 0) return;
    // A song without a usable tempo at its end runs on as its last stretch did.
    const size_t n = points_.size();
    // Each way out leaves a rate above zero, which msAt divides by: ticks rise from point to
    // point, and the milliseconds are tested here.
    if (n >= 2 && points_[n - 1].ms > points_[n - 2].ms)
        ticksPerMsAtEnd_ =
            (points_[n - 1].tick - points_[n - 2].tick) / (points_[n - 1].ms - points_[n - 2].ms);
    else
        ticksPerMsAtEnd_ = 1;
}

// Interpolates between the points around the tick. With points at 480 ticks, 500 ms and 960 ticks,
// 1500 ms, tick 720 gives 500 + 240 * 1000 / 480 = 1000 ms.
double SongClock::msAt(double tick) const {
    const auto after = std::upper_bound(points_.begin(), points_.end(), tick,
                                        [](double t, const Point& p) { return t < p.tick; });
    const Point& a = after == points_.begin() ? points_.front() : *(after - 1);
    if (after == points_.end()) return a.ms + (tick - a.tick) / ticksPerMsAtEnd_;
    const Point& b = *after;
    return a.ms + (tick - a.tick) * (b.ms - a.ms) / (b.tick - a.tick);
}

// The inverse of msAt. Points may share a millisecond; the search then takes the last of them, so
// the next point is later and the division holds.
double SongClock::tickAt(double ms) const {
    const auto after = std::upper_bound(points_.begin(), points_.end(), ms,
                                        [](double m, const Point& p) { return m < p.ms; });
    const Point& a = after == points_.begin() ? points_.front() : *(after - 1);
    if (after == points_.end()) return a.tick + (ms - a.ms) * ticksPerMsAtEnd_;
    const Point& b = *after;
    return a.tick + (ms - a.ms) * (b.tick - a.tick) / (b.ms - a.ms);
}

// ---- measures ----------------------------------------------------------------

MeterMap::MeterMap(const std::vector<RollMeter>& meters, int32_t division) {
    // A song timed in frames has no quarter notes to count by. It keeps no segments, which the
    // methods below test for.
    if (division <= 0 || (division & 0x8000)) return;
    const uint32_t quarter = uint32_t(division);
    auto lengths = [quarter](const RollMeter& m, Segment& s) {
        if (m.numerator <= 0 || m.denominator <= 0) return false;
        // With 480 ticks a quarter, 6/8 gives beats of 240 ticks and measures of 1440. The least
        // of 1 keeps tiny divisions from giving a beat of no length.
        const uint32_t beat = std::max<uint32_t>(1, quarter * 4 / uint32_t(m.denominator));
        s.beatTicks = beat;
        s.measureTicks = beat * uint32_t(m.numerator);
        return true;
    };
    // 4/4 holds from tick 0 until the song says otherwise, so a segment covers every tick.
    segments_.push_back({0, 0, quarter * 4, quarter});
    for (const RollMeter& meter : meters) {
        Segment& last = segments_.back();
        // A later signature at the same tick replaces the lengths in place; an unusable one leaves
        // them as they were.
        if (meter.tick == last.tick) {
            lengths(meter, last);
            continue;
        }
        // A change inside a measure starts a new one there.
        const uint64_t passed = meter.tick - last.tick;
        // A measure cut short still counts, so the division rounds up. With measures of 1920
        // ticks, a change at 2400 has two measures before it and begins measure 3; firstMeasure
        // counts from 0 and holds 2.
        Segment next{
            meter.tick,
            last.firstMeasure + uint32_t((passed + last.measureTicks - 1) / last.measureTicks), 0,
            0};
        // An unusable signature is passed over and the meter before it goes on.
        if (lengths(meter, next)) segments_.push_back(next);
    }
}

// Needs at least one segment. The first begins at tick 0, so there is one at or before any tick.
const MeterMap::Segment& MeterMap::segmentAt(uint32_t tick) const {
    const auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                        [](uint32_t t, const Segment& s) { return t < s.tick; });
    return *(after - 1);
}

// With 480 ticks a quarter in 4/4, tick 2000 is 80 ticks into the second measure: measure 2, beat
// 1, tick 80.
MusicalTime MeterMap::at(uint32_t tick) const {
    if (segments_.empty()) return {1, 1, tick};
    const Segment& s = segmentAt(tick);
    const uint32_t offset = tick - s.tick;
    const uint32_t inMeasure = offset % s.measureTicks;
    return {s.firstMeasure + offset / s.measureTicks + 1, inMeasure / s.beatTicks + 1,
            inMeasure % s.beatTicks};
}

uint32_t MeterMap::beatTicks(uint32_t tick) const {
    return segments_.empty() ? 0 : segmentAt(tick).beatTicks;
}

uint32_t MeterMap::measureTicks(uint32_t tick) const {
    return segments_.empty() ? 0 : segmentAt(tick).measureTicks;
}

namespace {

// A picture never needs more lines than this; a caller's wrong stride cannot hang it.
constexpr size_t kMostMarks = 20000;

// The first multiple of step at or after from - start, as an offset from start.
uint64_t firstOffset(uint64_t start, uint64_t from, uint64_t step) {
    // Rounds up: from 2000 with a start of 0 and a step of 1920 gives 3840.
    return from <= start ? 0 : (from - start + step - 1) / step * step;
}

}  // namespace

std::vector<MeasureMark> MeterMap::measuresIn(uint32_t from, uint32_t to, uint32_t stride) const {
    std::vector<MeasureMark> marks;
    stride = std::max<uint32_t>(1, stride);
    for (size_t i = 0; i < segments_.size() && segments_[i].tick < to; ++i) {
        const Segment& s = segments_[i];
        // A segment stops before the next one begins, so a line on the border is given once, by
        // the later segment. The last one runs to the end of the 32-bit ticks, counted in 64 bits
        // so that the loop can pass it.
        const uint64_t end = std::min<uint64_t>(
            to, i + 1 < segments_.size() ? segments_[i + 1].tick : uint64_t(UINT32_MAX) + 1);
        // The first measure at or after from whose number is one of the stride's.
        uint64_t k = firstOffset(s.tick, from, s.measureTicks) / s.measureTicks;
        const uint64_t wanted = (stride - s.firstMeasure % stride) % stride;
        // Moves k up until firstMeasure + k is a multiple of the stride, across meter changes too.
        // With a stride of 4, firstMeasure 2 and k 1, wanted is 2 and k becomes 2: measure number
        // 5, in line with 1 and 9.
        k += (wanted + stride - k % stride) % stride;
        for (uint64_t t = s.tick + k * s.measureTicks; t < end;
             t += uint64_t(stride) * s.measureTicks) {
            marks.push_back(
                {uint32_t(t), s.firstMeasure + uint32_t((t - s.tick) / s.measureTicks) + 1});
            if (marks.size() >= kMostMarks) return marks;
        }
    }
    return marks;
}

std::vector<uint32_t> MeterMap::beatsIn(uint32_t from, uint32_t to) const {
    std::vector<uint32_t> beats;
    for (size_t i = 0; i < segments_.size() && segments_[i].tick < to; ++i) {
        const Segment& s = segments_[i];
        const uint64_t end = std::min<uint64_t>(
            to, i + 1 < segments_.size() ? segments_[i + 1].tick : uint64_t(UINT32_MAX) + 1);
        for (uint64_t t = s.tick + firstOffset(s.tick, from, s.beatTicks); t < end;
             t += s.beatTicks) {
            // Beats that begin a measure are left to measuresIn, so no line comes twice.
            if ((t - s.tick) % s.measureTicks != 0) beats.push_back(uint32_t(t));
            if (beats.size() >= kMostMarks) return beats;
        }
    }
    return beats;
}

// ---- texts -------------------------------------------------------------------

std::string clockText(double ms) {
    // Rounded before it is split, so that a carry reaches every part: 59999.6 becomes 1:00.000,
    // and 3725042 becomes 1:02:05.042. Negative times show as zero.
    const uint64_t whole = uint64_t(std::max(0.0, std::round(ms)));
    const uint64_t seconds = whole / 1000;
    char text[48];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%03llu",
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60),
                      static_cast<unsigned long long>(whole % 1000));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu.%03llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60),
                      static_cast<unsigned long long>(whole % 1000));
    return text;
}

std::string rulerTimeText(double ms, double stepMs) {
    // Rounding to tenths absorbs small errors from adding up steps: 59999.99 still reads 1:00.
    const uint64_t tenths = uint64_t(std::max(0.0, std::round(ms / 100)));
    const uint64_t seconds = tenths / 10;
    char text[48];
    int n;
    if (seconds >= 3600)
        n = std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                          static_cast<unsigned long long>(seconds / 3600),
                          static_cast<unsigned long long>(seconds / 60 % 60),
                          static_cast<unsigned long long>(seconds % 60));
    else
        n = std::snprintf(text, sizeof text, "%llu:%02llu",
                          static_cast<unsigned long long>(seconds / 60),
                          static_cast<unsigned long long>(seconds % 60));
    // Steps under a second need the tenth to tell labels apart: 65500 with a step of 500 reads
    // 1:05.5.
    if (stepMs < 1000 && n > 0)
        std::snprintf(text + n, sizeof text - size_t(n), ".%llu",
                      static_cast<unsigned long long>(tenths % 10));
    return text;
}

std::string musicalText(const MusicalTime& time) {
    return std::to_string(time.measure) + ":" + std::to_string(time.beat) + ":" +
           std::to_string(time.tick);
}

}  // namespace app
