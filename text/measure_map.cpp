#include "text/measure_map.h"

MeasureMap::MeasureMap(const char* name, FILE* stream) : MidiReader(name, stream) {
    setOptions(OPT_RAW_POLY_AFTERTOUCH | OPT_RAW_CONTROLS | OPT_RAW_AFTERTOUCH | OPT_RAW_PITCHBEND);
}

void MeasureMap::trackStart(int32_t track, uint32_t, int32_t) {
    if (track != 1) setStopTrack();
}

void MeasureMap::timeSignature(int numerator, uint32_t denominator, int, int) {
    signatures_.push_back({trackTime(), uint32_t(numerator), denominator});
}

uint64_t MeasureMap::measureLength(uint32_t numerator, uint32_t denominator) const {
    const uint64_t division = uint64_t(division_ > 0 ? division_ : 0);
    const uint64_t length = denominator ? numerator * division * 4 / denominator : 0;
    if (length) return length;
    return division ? division * 4 : 1;
}

MeasureMap::Measure MeasureMap::measureAt(uint32_t tick) const {
    uint64_t start = 0;
    uint32_t index = 0, numerator = 4, denominator = 4;
    size_t i = 0;
    while (start <= tick) {
        if (i < signatures_.size() && signatures_[i].tick == start) {
            numerator = signatures_[i].numerator;
            denominator = signatures_[i].denominator;
            ++i;
            continue;
        }
        // A signature inside a measure ends that measure early; the measure
        // containing tick is decided by that early end as well.
        uint64_t next = start + measureLength(numerator, denominator);
        if (i < signatures_.size() && signatures_[i].tick < next) next = signatures_[i].tick;
        if (next > tick) break;
        ++index;
        start = next;
    }
    return {index, uint32_t(start), numerator, denominator};
}

uint32_t MeasureMap::measureStart(int64_t k) const {
    uint64_t start = 0;
    uint32_t numerator = 4, denominator = 4;
    size_t i = 0;
    for (int64_t count = 0; count < k && start <= UINT32_MAX;) {
        if (i < signatures_.size() && signatures_[i].tick == start) {
            numerator = signatures_[i].numerator;
            denominator = signatures_[i].denominator;
            ++i;
            continue;
        }
        const uint64_t next = start + measureLength(numerator, denominator);
        ++count;
        start = i < signatures_.size() && signatures_[i].tick < next ? signatures_[i].tick : next;
    }
    return start > UINT32_MAX ? UINT32_MAX : uint32_t(start);
}

uint32_t MeasureMap::measureEnd(uint32_t tick) const {
    return measureStart(int64_t(measureAt(tick).index) + 1);
}
