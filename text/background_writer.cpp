/*
 * Passes blocks from the caller to the writing thread through a queue guarded by one mutex. The
 * same condition variable reports room, work, completion and stopping, so notify_all is needed to
 * reach the right waiter. Written buffers return to blocks_, from which handOver() takes the next.
 */
#include "text/background_writer.h"

// thread_ is declared last, so every member that run() uses exists before it starts.
BackgroundWriter::BackgroundWriter(FILE* stream, std::shared_ptr<TextBlocks> blocks)
    : stream_(stream), blocks_(std::move(blocks)), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

TextBuffer BackgroundWriter::handOver(TextBuffer block, size_t n) {
    const size_t size = block.size();
    enqueue(std::move(block), n);
    return blocks_->take(size);
}

void BackgroundWriter::give(TextBuffer block, size_t n) {
    enqueue(std::move(block), n);
}

void BackgroundWriter::enqueue(TextBuffer block, size_t n) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
        waiting_.push_back({std::move(block), n});
    }
    changed_.notify_all();
}

void BackgroundWriter::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        // Stopping ends the loop only once the queue is empty.
        if (waiting_.empty()) return;
        Block block = std::move(waiting_.front());
        waiting_.pop_front();
        // Set before unlocking, so drain() cannot take an empty queue for finished work.
        writing_ = true;
        lock.unlock();
        if (stream_ && block.length) std::fwrite(block.text.data(), 1, block.length, stream_);
        blocks_->put(std::move(block.text));
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}
