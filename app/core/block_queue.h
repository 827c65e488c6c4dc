// Blocks of items handed from a reading thread to the one that uses them,
// few at a time in between, so that the reading runs ahead by a bounded
// amount of memory and waits when it is that far ahead.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace app {

template <class Item>
class BlockQueue {
public:
    using Block = std::vector<Item>;
    static constexpr size_t kMostBlocks = 4;

    // The reading side: waits while the queue is full; false when the using
    // side gave up.
    bool push(Block&& block) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return blocks_.size() < kMostBlocks || cancelled_; });
        if (cancelled_) return false;
        blocks_.push_back(std::move(block));
        changed_.notify_all();
        return true;
    }
    // The reading side is done; complete when it read everything.
    void close(bool complete) {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        complete_ = complete;
        changed_.notify_all();
    }

    // The using side: the next block; false when there is none any more.
    bool pop(Block& block) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !blocks_.empty() || closed_ || cancelled_; });
        if (blocks_.empty() || cancelled_) return false;
        block = std::move(blocks_.front());
        blocks_.pop_front();
        changed_.notify_all();
        return true;
    }
    // Once pop returned false: whether the reading side read everything.
    bool complete() {
        const std::lock_guard lock(mutex_);
        return complete_ && !cancelled_;
    }
    // Either side gives up: pushes and pops fail from now on.
    void cancel() {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> blocks_;
    bool closed_ = false;
    bool complete_ = false;
    bool cancelled_ = false;
};

}  // namespace app
