// The smallest of a fixed set of keys, kept in a tree of losers: when the
// winner's key changes, as at every step of a merge of sorted runs, one path
// of about log2(n) compares is replayed, each a select rather than a branch
// that depends on the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LoserTree {
public:
    static constexpr uint64_t kNone = UINT64_MAX;  // a slot that takes no part

    // count slots, each with the key kNone.
    void reset(size_t count);
    void set(size_t slot, uint64_t key) { keys_[slot] = key; }
    // Plays the whole tree after the keys were set.
    void build();

    uint64_t top() const { return keys_[winner_]; }
    size_t topSlot() const { return winner_; }
    // The winner's key changes; returns the new top. The nodes and their
    // losers lie on a path known from the start, so all loads can go ahead;
    // the compare results select by masks, not jumps.
    uint64_t replaceTop(uint64_t key) {
        uint32_t winner = winner_;
        uint64_t winnerKey = key;
        keys_[winner] = key;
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

private:
    size_t leaves_ = 1;             // slots, the nodes leaves_ .. 2 leaves_ - 1
    std::vector<uint64_t> keys_;    // by slot
    std::vector<uint32_t> losers_;  // by inner node 1 .. leaves_ - 1
    uint32_t winner_ = 0;
};
