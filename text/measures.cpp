/*
 * Converts between ticks and measure numbers, both counted from 0, by walking the time signatures
 * in tick order. 4/4 holds until the first signature, and each signature starts a new measure,
 * even inside a running one.
 */
#include "text/measures.h"

#include <algorithm>

namespace textform {

void Measures::add(Signature signature) {
    // upper_bound places a signature behind those of the same tick, so the one added last takes
    // effect.
    const auto later =
        std::upper_bound(signatures_.begin(), signatures_.end(), signature.tick,
                         [](uint32_t tick, const Signature& s) { return tick < s.tick; });
    signatures_.insert(later, signature);
}

uint64_t Measures::nominalLength(uint32_t numerator, uint32_t denominator) const {
    // With 96 ticks per quarter, 6/8 gives 6 * 96 * 4 / 8 = 288.
    return denominator ? uint64_t(numerator) * ticksPerQuarter_ * 4 / denominator : 0;
}

uint64_t Measures::length(uint32_t numerator, uint32_t denominator) const {
    // A length of 0 is replaced, because both walks divide by the result.
    if (const uint64_t nominal = nominalLength(numerator, denominator)) return nominal;
    return ticksPerQuarter_ ? uint64_t(ticksPerQuarter_) * 4 : 1;
}

// Both walks go from signature to signature; between two, the measures are
// alike but for the last, which the next signature may end early.
Measures::Measure Measures::measureAt(uint32_t tick) const {
    uint64_t start = 0;
    uint32_t index = 0, numerator = 4, denominator = 4;
    size_t i = 0;
    for (;;) {
        for (; i < signatures_.size() && signatures_[i].tick == start; ++i) {
            numerator = signatures_[i].numerator;
            denominator = signatures_[i].denominator;
        }
        const uint64_t measure = length(numerator, denominator);
        const uint64_t next = i < signatures_.size() ? signatures_[i].tick : UINT64_MAX;
        if (tick < next) {
            const uint64_t k = (tick - start) / measure;
            return {uint32_t(index + k), uint32_t(start + k * measure), numerator, denominator};
        }
        // Rounding up counts the shortened measure: with measures of 384 ticks and a signature at
        // 500, two have passed and index 2 starts at 500.
        index += uint32_t((next - start + measure - 1) / measure);
        start = next;
    }
}

uint32_t Measures::measureStart(int64_t k) const {
    uint64_t start = 0;
    uint32_t numerator = 4, denominator = 4;
    size_t i = 0;
    for (uint64_t left = k > 0 ? uint64_t(k) : 0; left > 0;) {
        for (; i < signatures_.size() && signatures_[i].tick == start; ++i) {
            numerator = signatures_[i].numerator;
            denominator = signatures_[i].denominator;
        }
        const uint64_t measure = length(numerator, denominator);
        const uint64_t inSegment = i < signatures_.size()
                                       ? (signatures_[i].tick - start + measure - 1) / measure
                                       : UINT64_MAX;
        if (left < inSegment) {
            // Checked before multiplying; a start beyond 32 bits is returned as UINT32_MAX.
            if (left > (UINT32_MAX - start) / measure) return UINT32_MAX;
            return uint32_t(start + left * measure);
        }
        left -= inSegment;
        // A next signature exists here, since without one inSegment exceeds any left.
        start = signatures_[i].tick;
    }
    return uint32_t(start);
}

uint32_t Measures::measureEnd(uint32_t tick) const {
    return measureStart(int64_t(measureAt(tick).index) + 1);
}

}  // namespace textform
