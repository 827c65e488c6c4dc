#include "text/background_writer.h"

BackgroundWriter::BackgroundWriter(FILE* stream) : stream_(stream), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::vector<char> BackgroundWriter::handOver(std::vector<char> block, size_t n) {
    const size_t size = block.size();
    std::vector<char> next;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
        waiting_.push_back({std::move(block), n});
        if (!spare_.empty()) {
            next = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    changed_.notify_all();
    if (next.size() < size) next.resize(size);
    return next;
}

void BackgroundWriter::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty()) return;
        Block block = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        lock.unlock();
        if (stream_ && block.length) std::fwrite(block.text.data(), 1, block.length, stream_);
        lock.lock();
        writing_ = false;
        if (spare_.size() < kMaxWaiting) spare_.push_back(std::move(block.text));
        changed_.notify_all();
    }
}
