/*
 * Plays the whole tree bottom-up: each inner node keeps the loser and passes the winner up.
 */
#include "smf/loser_tree.h"

#include <utility>

void LoserTree::reset(size_t count) {
    leaves_ = count > 0 ? count : 1;
    keys_.assign(leaves_, kNone);
    losers_.assign(leaves_, 0);
    winner_ = 0;
}

void LoserTree::build() {
    std::vector<uint32_t> winners(2 * leaves_);
    for (size_t slot = 0; slot < leaves_; ++slot) winners[leaves_ + slot] = uint32_t(slot);
    // With one slot the loop never runs and winners[1] is already slot 0.
    for (size_t node = leaves_ - 1; node >= 1; --node) {
        uint32_t a = winners[2 * node], b = winners[2 * node + 1];
        if (keys_[b] < keys_[a]) std::swap(a, b);
        winners[node] = a;
        losers_[node] = b;
    }
    winner_ = winners[1];
}
