// The measures of a song from the time signatures of its first track, for
// the measure marks of the text writer.
#pragma once

#include <cstdint>
#include <vector>

#include "smf/midi_reader.h"

class MeasureMap : public MidiReader {
public:
    struct Signature {
        uint32_t tick;
        uint32_t numerator;
        uint32_t denominator;
    };
    struct Measure {
        uint32_t index;  // counted from 0
        uint32_t start;
        uint32_t numerator;
        uint32_t denominator;
    };

    MeasureMap(const char* name, FILE* stream);

    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;

    Measure measureAt(uint32_t tick) const;
    uint32_t measureStart(int64_t k) const;
    uint32_t measureEnd(uint32_t tick) const;
    const std::vector<Signature>& signatures() const { return signatures_; }

private:
    // Never 0, so that every walk ends: a signature without a length lasts a
    // 4/4 measure (or one tick without a division).
    uint64_t measureLength(uint32_t numerator, uint32_t denominator) const;

    std::vector<Signature> signatures_;
};
