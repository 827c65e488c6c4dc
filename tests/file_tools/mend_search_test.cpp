// The repair's pattern search finds what a plain search finds: the first
// occurrence, wherever it lies against the blocks it compares at once.
#include "tools/mend_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/support/smf_builder.h"

namespace {

long plainSearch(const Bytes& bytes, std::string_view pattern) {
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end(),
                                [](uint8_t a, char b) { return a == uint8_t(b); });
    return at == bytes.end() && !pattern.empty() ? -1 : long(at - bytes.begin());
}

// The patterns the repair looks for.
const std::string kPatterns[] = {"MThd", "SNio", "MTrk", std::string("\xFF\x2F\x00", 3),
                                 "\r\n", "\xF7"};

struct PlacedCase {
    const char* what;
    size_t size;
    std::vector<size_t> at;  // where the pattern is put
};

const PlacedCase kPlaced[] = {
    {"nowhere", 100, {}},
    {"at the start", 100, {0}},
    {"at the very end", 100, {96}},
    {"across the end of a block", 100, {14}},
    {"at the start of the second block", 100, {16}},
    {"in the last bytes a block cannot reach", 37, {33}},
    {"twice: the first counts", 100, {70, 20}},
    {"shorter bytes than a block", 6, {1}},
};

TEST(MendSearch, FindsAPatternPlacedAnywhere) {
    for (const PlacedCase& c : kPlaced) {
        for (const std::string& pattern : kPatterns) {
            SCOPED_TRACE(std::string(c.what) + " / " + hex(Bytes(pattern.begin(), pattern.end())));
            Bytes bytes(c.size, 'x');
            for (const size_t at : c.at)
                if (at + pattern.size() <= bytes.size())
                    std::copy(pattern.begin(), pattern.end(), bytes.begin() + long(at));
            EXPECT_EQ(mend::findPattern(bytes, pattern), plainSearch(bytes, pattern));
        }
    }
}

TEST(MendSearch, FindsNothingInBytesShorterThanThePattern) {
    EXPECT_EQ(mend::findPattern(Bytes{'M', 'T', 'h'}, "MThd"), -1);
    EXPECT_EQ(mend::findPattern(Bytes{}, "M"), -1);
}

// Few letters, so that first and last bytes agree often where the middle
// does not: "MTTd", "MThT", "MMThd".
TEST(MendSearch, AgreesWithAPlainSearchOverRandomBytes) {
    std::mt19937 random(7);
    const std::string alphabet = "MThdSNio\xFF\x2F";
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes(random() % 200);
        for (uint8_t& b : bytes) b = uint8_t(alphabet[random() % 4]);
        for (const std::string& pattern :
             {std::string("MThd"), std::string("MM"), std::string("TT"), std::string("MTM")}) {
            ASSERT_EQ(mend::findPattern(bytes, pattern), plainSearch(bytes, pattern))
                << hex(bytes) << " " << pattern;
        }
    }
}

}  // namespace
