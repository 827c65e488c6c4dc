// The measures of a song from a list of time signatures: a measure lasts
// numerator x 4 / denominator quarters, and a time signature inside a measure
// ends that measure early. The writer marks measure ends by it and the
// compiler checks them by it, so that every marked text compiles back.
#pragma once

#include <cstdint>
#include <vector>

namespace textform {

class Measures {
public:
    struct Signature {
        uint32_t tick;
        uint32_t numerator;
        uint32_t denominator;  // a value such as 4 or 8
    };
    struct Measure {
        uint32_t index;  // counted from 0
        uint32_t start;
        uint32_t numerator;
        uint32_t denominator;
    };

    explicit Measures(uint32_t ticksPerQuarter = 0) : ticksPerQuarter_(ticksPerQuarter) {}
    void setTicksPerQuarter(uint32_t ticks) { ticksPerQuarter_ = ticks; }
    // Signatures come in the order of their ticks; one at the tick of the last
    // comes after it.
    void add(Signature signature);
    void clear() { signatures_.clear(); }

    Measure measureAt(uint32_t tick) const;
    uint32_t measureStart(int64_t k) const;  // k <= 0 gives 0
    uint32_t measureEnd(uint32_t tick) const;
    // Ticks of a measure under a signature; 0 when the signature gives none.
    uint64_t nominalLength(uint32_t numerator, uint32_t denominator) const;
    const std::vector<Signature>& signatures() const { return signatures_; }

private:
    // Never 0, so that every walk ends: a signature without a length lasts a
    // 4/4 measure (or one tick without a division).
    uint64_t length(uint32_t numerator, uint32_t denominator) const;

    uint32_t ticksPerQuarter_;
    std::vector<Signature> signatures_;
};

}  // namespace textform
