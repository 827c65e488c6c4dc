// A reading on a thread that works ahead for another must not tell what it
// finds: its messages and percentages would come out of order. Within a
// HeldMessages scope of the thread, messages are counted instead of told and
// percentages kept, for the owner to tell in their turn or to read the part
// again where its messages can be told.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class HeldMessages;

// The longest pause and the shortest hour of held readings, joined over
// threads: none of them stopped at a pause of an hour where no pause is as
// long as the shortest hour.
struct HeldPauses {
    uint32_t longestPause = 0;
    uint32_t shortestHour = UINT32_MAX;

    void add(const HeldPauses& other) {
        if (other.longestPause > longestPause) longestPause = other.longestPause;
        if (other.shortestHour < shortestHour) shortestHour = other.shortestHour;
    }
    inline void add(const HeldMessages& held);
    bool noneAnHour() const { return longestPause < shortestHour; }
};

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

    // The longest pause a held reading passed, and the shortest an hour was
    // at the tempos it had. A reader stops at a pause of an hour at the
    // tempo of the tracks it read before: a thread that reads some tracks
    // only cannot know that tempo, so its owner compares these over all.
    static void notePause(uint32_t ticks) {
        if (current_) current_->pauses_.add({ticks, UINT32_MAX});
    }
    static void noteHour(uint32_t ticks) {
        if (current_) current_->pauses_.add({0, ticks});
    }

    int messages() const { return messages_; }
    const HeldPauses& pauses() const { return pauses_; }
    // The percentages in the order they were due; taken, they start afresh.
    std::vector<int> takePercentages() { return std::exchange(percentages_, {}); }

private:
    static inline thread_local HeldMessages* current_ = nullptr;
    HeldMessages* outer_;
    int messages_ = 0;
    const void* percentagesOf_ = nullptr;
    std::vector<int> percentages_;
    HeldPauses pauses_;
};

void HeldPauses::add(const HeldMessages& held) {
    add(held.pauses());
}
