// The tree of losers against the smallest key found by looking at all.
#include "smf/loser_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

TEST(LoserTree, AlwaysTopsTheSmallestKey) {
    for (size_t count : {1u, 2u, 3u, 5u, 16u, 17u, 64u, 100u}) {
        std::mt19937_64 dice(count);
        LoserTree tree;
        tree.reset(count);
        std::vector<uint64_t> keys(count);
        for (size_t slot = 0; slot < count; ++slot) {
            keys[slot] = dice() % 1000 << 32 | slot;  // unique, as the reader's keys are
            tree.set(slot, keys[slot]);
        }
        tree.build();
        for (int round = 0; round < 2000; ++round) {
            const auto smallest = std::min_element(keys.begin(), keys.end());
            ASSERT_EQ(tree.top(), *smallest) << count << " " << round;
            if (*smallest == LoserTree::kNone) break;  // every slot dropped out
            ASSERT_EQ(tree.topSlot(), size_t(smallest - keys.begin())) << count << " " << round;
            // The winner moves on, or drops out now and then.
            const size_t slot = tree.topSlot();
            keys[slot] = dice() % 97 == 0 ? LoserTree::kNone
                                          : ((keys[slot] >> 32) + dice() % 50) << 32 | slot;
            ASSERT_EQ(tree.replaceTop(keys[slot]), *std::min_element(keys.begin(), keys.end()));
        }
    }
}

TEST(LoserTree, EmptyAndFinishedTreesTopNone) {
    LoserTree tree;
    tree.reset(0);
    tree.build();
    EXPECT_EQ(tree.top(), LoserTree::kNone);
    tree.reset(3);
    tree.set(1, 5);
    tree.build();
    EXPECT_EQ(tree.top(), 5u);
    EXPECT_EQ(tree.replaceTop(LoserTree::kNone), LoserTree::kNone);
}

}  // namespace
