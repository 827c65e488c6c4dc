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
    for (size_t node = leaves_ - 1; node >= 1; --node) {
        uint32_t a = winners[2 * node], b = winners[2 * node + 1];
        if (keys_[b] < keys_[a]) std::swap(a, b);
        winners[node] = a;
        losers_[node] = b;
    }
    winner_ = winners[1];
}

uint64_t LoserTree::replaceTop(uint64_t key) {
    uint32_t winner = winner_;
    uint64_t winnerKey = key;
    keys_[winner] = key;
    // The nodes and their losers lie on a path known from the start, so all
    // loads can go ahead; the compare results select by masks, not jumps.
    for (size_t node = (leaves_ + winner) / 2; node >= 1; node /= 2) {
        const uint32_t loser = losers_[node];
        const uint64_t loserKey = keys_[loser];
        const uint64_t mask = 0 - uint64_t(loserKey < winnerKey);
        const uint32_t swap = (loser ^ winner) & uint32_t(mask);
        losers_[node] = loser ^ swap;
        winner ^= swap;
        winnerKey ^= (winnerKey ^ loserKey) & mask;
    }
    winner_ = winner;
    return winnerKey;
}
