// The measure walk against a walk one measure at a time, and on songs whose
// measures a walk of that kind could not finish.
#include "text/measures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using textform::Measures;

// One measure after the other from tick 0, as the measures are defined.
struct SlowWalk {
    const Measures& measures;
    uint32_t ticksPerQuarter;

    uint64_t length(uint32_t numerator, uint32_t denominator) const {
        const uint64_t nominal =
            denominator ? uint64_t(numerator) * ticksPerQuarter * 4 / denominator : 0;
        return nominal ? nominal : ticksPerQuarter ? ticksPerQuarter * 4u : 1;
    }
    // Start ticks of the first n measures.
    std::vector<uint64_t> starts(size_t n) const {
        std::vector<uint64_t> out;
        uint64_t start = 0;
        uint32_t numerator = 4, denominator = 4;
        size_t i = 0;
        const auto& s = measures.signatures();
        while (out.size() < n) {
            for (; i < s.size() && s[i].tick == start; ++i) {
                numerator = s[i].numerator;
                denominator = s[i].denominator;
            }
            out.push_back(start);
            const uint64_t next = start + length(numerator, denominator);
            start = i < s.size() && s[i].tick < next ? s[i].tick : next;
        }
        return out;
    }
};

TEST(Measures, AgreeWithAWalkOneMeasureAtATime) {
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        std::mt19937 dice(seed);
        const uint32_t ticksPerQuarter = seed % 5 == 0 ? 0 : 1 + dice() % 480;
        Measures measures(ticksPerQuarter);
        uint32_t tick = 0;
        for (int k = 0; k < 8; ++k) {
            tick += dice() % 3000;
            const uint32_t denominators[] = {0, 1, 2, 4, 8, 16, 32, 64, 128};
            measures.add({tick, uint32_t(dice() % 13), denominators[dice() % 9]});
            if (dice() % 4 == 0)
                measures.add({tick, uint32_t(1 + dice() % 7), 4});  // a second at the same tick
        }
        const std::vector<uint64_t> starts = SlowWalk{measures, ticksPerQuarter}.starts(400);
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (size_t k = 0; k + 1 < starts.size(); ++k) {
            ASSERT_EQ(measures.measureStart(int64_t(k)), starts[k]) << k;
            for (uint64_t t : {starts[k], (starts[k] + starts[k + 1]) / 2, starts[k + 1] - 1}) {
                const Measures::Measure m = measures.measureAt(uint32_t(t));
                ASSERT_EQ(m.index, k) << t;
                ASSERT_EQ(m.start, starts[k]) << t;
                ASSERT_EQ(measures.measureEnd(uint32_t(t)), starts[k + 1]) << t;
            }
        }
    }
}

TEST(Measures, FindMeasuresFarIntoASongAtOnce) {
    // One-tick measures up to the last tick: four billion measures to walk.
    Measures measures(1);
    measures.add({0, 1, 4});
    EXPECT_EQ(measures.measureAt(UINT32_MAX).index, UINT32_MAX);
    EXPECT_EQ(measures.measureStart(int64_t(1) << 40), UINT32_MAX);  // beyond the last tick
    EXPECT_EQ(measures.measureStart(1000), 1000u);
    EXPECT_EQ(measures.measureStart(-5), 0u);
    EXPECT_EQ(measures.measureEnd(4000000000u), 4000000001u);
}

}  // namespace
