// A reading on a thread that works ahead for another must not tell what it
// finds: its messages and percentages would come out of order. Within a
// HeldMessages scope of the thread, messages are counted instead of told and
// percentages kept, for the owner to tell in their turn or to read the part
// again where its messages can be told.
#pragma once

#include <utility>
#include <vector>

class HeldMessages {
public:
    HeldMessages() : outer_(current_) { current_ = this; }
    ~HeldMessages() { current_ = outer_; }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    // True when the calling thread holds its messages; the message counts.
    static bool holdMessage() {
        if (!current_) return false;
        ++current_->messages_;
        return true;
    }
    // The reader whose percentages the calling thread holds: the one that
    // works for the owner. Others tell theirs as ever, and tell nothing
    // unless they are made to.
    static void holdPercentagesOf(const void* reader) {
        if (current_) current_->percentagesOf_ = reader;
    }
    // True when the calling thread holds the reader's percentages; this one
    // is kept.
    static bool holdPercentage(const void* reader, int percent) {
        if (!current_ || current_->percentagesOf_ != reader) return false;
        current_->percentages_.push_back(percent);
        return true;
    }

    int messages() const { return messages_; }
    // The percentages in the order they were due; taken, they start afresh.
    std::vector<int> takePercentages() { return std::exchange(percentages_, {}); }

private:
    static inline thread_local HeldMessages* current_ = nullptr;
    HeldMessages* outer_;
    int messages_ = 0;
    const void* percentagesOf_ = nullptr;
    std::vector<int> percentages_;
};
