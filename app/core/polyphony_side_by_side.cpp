#include "app/core/polyphony_side_by_side.h"

#include <algorithm>
#include <exception>

#include "app/core/polyphony_count.h"
#include "app/core/polyphony_shares.h"
#include "smf/loser_tree.h"

namespace app {

namespace {

constexpr int kMostShares = 4;

// Where the merge stands in the events of one share.
class ShareHead {
public:
    explicit ShareHead(CountedQueue& queue) : queue_(&queue) { takeBlock(); }

    bool ended() const { return ended_; }
    const CountedEvent& event() const { return *at_; }
    void advance() {
        if (++at_ == end_) takeBlock();
    }
    // At a tick, the shares' tracks come in the order of the shares.
    uint64_t key(size_t share) const {
        return ended_ ? LoserTree::kNone : uint64_t(at_->tick) << 32 | share;
    }

private:
    void takeBlock() {
        block_.clear();
        while (!ended_ && block_.empty()) ended_ = !queue_->pop(block_);
        at_ = block_.data();
        end_ = at_ + block_.size();
    }

    CountedQueue* queue_;
    CountedQueue::Block block_;
    const CountedEvent* at_ = nullptr;
    const CountedEvent* end_ = nullptr;
    bool ended_ = false;
};

// Hands the shares' events on in song order, in blocks; false when a share
// was not read to its end or the count gave up.
bool mergeInSongOrder(CountShares& shares, CountedQueue& merged) {
    std::vector<ShareHead> heads;
    heads.reserve(shares.size());
    LoserTree due;
    due.reset(shares.size());
    for (size_t share = 0; share < shares.size(); ++share) {
        heads.emplace_back(shares[share]->queue);
        due.set(share, heads[share].key(share));
    }
    due.build();
    CountedQueue::Block out(kCountedBlock);
    size_t filled = 0;
    for (uint64_t top = due.top(); top != LoserTree::kNone;) {
        const size_t share = due.topSlot();
        ShareHead& head = heads[share];
        const uint32_t tick = head.event().tick;
        do {
            out[filled] = head.event();
            head.advance();
            if (++filled < kCountedBlock) continue;
            if (!merged.push(std::move(out))) return false;
            out.assign(kCountedBlock, {});
            filled = 0;
        } while (!head.ended() && head.event().tick == tick);
        // A share that failed fails the merge at once.
        if (head.ended() && !shares[share]->queue.complete()) return false;
        top = due.replaceTop(head.key(share));
    }
    const bool complete = std::all_of(shares.begin(), shares.end(),
                                      [](const auto& share) { return share->queue.complete(); });
    out.resize(filled);
    return complete && (out.empty() || merged.push(std::move(out)));
}

void countEvent(PolyphonyCount& count, const CountedEvent& e) {
    switch (e.kind) {
        case CountedEvent::NoteOn:
            count.noteOn(e.channel, e.number, e.tick);
            break;
        case CountedEvent::NoteOff:
            count.noteOff(e.channel, e.number);
            break;
        case CountedEvent::Control:
            count.control(e.channel, e.number, e.value);
            break;
    }
}

// The shares read, merged and counted on three stages side by side: the
// merge on a thread of its own, the count on the calling thread.
bool countInSongOrder(CountShares& shares, const std::vector<TrackShare>& cut,
                      PolyphonyCount& count) {
    CountedQueue merged;
    std::vector<CountedQueue*> queues{&merged};
    for (CountShare* share : shares) queues.push_back(&share->queue);
    ShareThreads threads(queues);
    for (size_t index = 0; index < cut.size(); ++index) {
        CountShare* reader = shares[index];
        const bool started = threads.start([reader, share = cut[index]] { reader->run(share); });
        if (!started) return false;
    }
    if (!threads.start([&] { merged.close(mergeInSongOrder(shares, merged)); })) return false;
    for (CountedQueue::Block block; merged.pop(block);)
        for (const CountedEvent& e : block) countEvent(count, e);
    return merged.complete();
}

std::optional<PolyphonyPeak> countInShares(const char* path, int threads) {
    auto first = std::make_unique<CountShare>(path);
    if (!first->isOpen() || !first->prepare() || !first->holdsWholeSong()) return std::nullopt;
    // Two cores merge and count. The merge is the slowest stage: more
    // shares would make it deeper for each event (bench/NOTES.md).
    const std::vector<TrackShare> cut =
        shareTracks(first->trackLengths(), std::min(threads - 2, kMostShares));
    // One share would only hand the reader's events through one more thread.
    if (cut.size() < 2) return std::nullopt;
    std::vector<std::unique_ptr<CountShare>> others;
    CountShares shares = sameSongShares(*first, cut.size(), others);
    if (shares.empty()) return std::nullopt;
    PolyphonyCount count;
    if (!countInSongOrder(shares, cut, count)) return std::nullopt;
    std::vector<TempoEvent> tempos;
    uint32_t longestGap = 0;
    for (const auto& share : shares) {
        tempos.insert(tempos.end(), share->tempos.begin(), share->tempos.end());
        longestGap = std::max(longestGap, share->longestGap());
    }
    sortInSongOrder(tempos);
    ReplayedClock clock(shares[0]->division(), std::move(tempos));
    const PolyphonyPeak peak{count.maximum(), count.maximumTick(), clock.msAt(count.maximumTick())};
    if (longestGap >= clock.shortestStop()) return std::nullopt;
    return peak;
}

}  // namespace

std::optional<PolyphonyPeak> countPolyphonySideBySide(const char* path, int threads) {
    if (threads < 3) return std::nullopt;
    try {
        return countInShares(path, threads);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace app
