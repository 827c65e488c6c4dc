#include "text/ordered_output.h"

void OrderedOutput::put(size_t index, const MemoryFile& file) {
    std::unique_lock lock(mutex_);
    ready_[index] = &file;
    if (writing_) return;
    writing_ = true;
    while (next_ < ready_.size() && ready_[next_]) {
        const MemoryFile& next = *ready_[next_++];
        lock.unlock();
        const bool ok = next.copyTo(out_);
        lock.lock();
        failed_ = failed_ || !ok;
    }
    writing_ = false;
}

bool OrderedOutput::written() const {
    std::lock_guard lock(mutex_);
    return !failed_ && next_ == ready_.size();
}
