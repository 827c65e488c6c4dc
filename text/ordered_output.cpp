/*
 * Lets many threads hand in their pieces while one at a time writes them in index order. An empty
 * span list counts as not handed in and holds back all that follow.
 */
#include "text/ordered_output.h"

#include <unistd.h>

void OrderedOutput::put(size_t index, std::vector<Span> spans) {
    std::unique_lock lock(mutex_);
    ready_[index] = std::move(spans);
    if (writing_) return;
    writing_ = true;
    while (next_ < ready_.size() && !ready_[next_].empty()) {
        // ready_ keeps its size, so this reference stays valid while the lock is released for
        // other threads to hand in theirs.
        const std::vector<Span>& next = ready_[next_++];
        lock.unlock();
        const bool ok = write(next);
        lock.lock();
        failed_ = failed_ || !ok;
    }
    writing_ = false;
}

bool OrderedOutput::write(const std::vector<Span>& spans) const {
    for (const Span& span : spans) {
        if (!span.bytes.empty() &&
            ::write(out_, span.bytes.data(), span.bytes.size()) != ssize_t(span.bytes.size()))
            return false;
        if (span.file && !span.file->copyTo(out_, span.from)) return false;
    }
    return true;
}

// next_ moves on before its piece is written, so the answer is final only after every put has
// returned.
bool OrderedOutput::written() const {
    std::lock_guard lock(mutex_);
    return !failed_ && next_ == ready_.size();
}
