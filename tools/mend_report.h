// The messages of the repair tool, each beginning with the input's name, and
// whether anything was repaired. A track mended on a thread of its own holds
// its messages, so that they are told in the file's order.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace mend {

// Messages in the order they were said, each with the stream it is for.
class HeldMessages {
public:
    // Keeps at most so many bytes of text: a track whose every event is
    // damaged says far more than its own size.
    explicit HeldMessages(size_t mostBytes) : mostBytes_(mostBytes) {}

    void add(FILE* stream, std::string text);
    // Not all that was said is held.
    bool overflowed() const { return overflowed_; }
    // Prints them; or adds them to others, held still.
    void tell(HeldMessages* into = nullptr) const;

private:
    struct Message {
        FILE* stream;
        std::string text;
    };
    std::vector<Message> messages_;
    size_t bytes_ = 0;
    size_t mostBytes_;
    bool overflowed_ = false;
};

class Report {
public:
    // held: where the messages wait to be told; none: printed at once.
    explicit Report(const char* input, HeldMessages* held = nullptr) : input_(input), held_(held) {}

    const char* input() const { return input_; }
    bool changed() const { return changed_; }
    void markChanged() { changed_ = true; }
    // Says what was held elsewhere, as it was said there.
    void tell(const HeldMessages& messages) { messages.tell(held_); }

    // Something was repaired: the output differs from the input.
    void repair(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Says something without changing anything: a doubt, or why it failed.
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Something could not be done; said on standard error.
    void complain(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void say(FILE* stream, const char* format, va_list args) const;

    const char* input_;
    HeldMessages* held_;
    bool changed_ = false;
};

}  // namespace mend
