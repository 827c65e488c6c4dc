/*
 * Puts the input's name before each message and either prints it at once or, when the Report has a
 * HeldMessages, stores the finished text there with its stream. Telling the held messages later
 * replays them in the order they were added.
 */
#include "tools/mend_report.h"

namespace mend {

void HeldMessages::add(FILE* stream, std::string text) {
    // One message that does not fit closes the holder for good: later ones are refused however
    // short, so what is held has no gaps.
    if (overflowed_ || bytes_ + text.size() > mostBytes_) {
        overflowed_ = true;
        return;
    }
    bytes_ += text.size();
    messages_.push_back({stream, std::move(text)});
}

void HeldMessages::tell(HeldMessages* into) const {
    for (const Message& m : messages_) {
        if (into)
            into->add(m.stream, m.text);
        else
            std::fwrite(m.text.data(), 1, m.text.size(), m.stream);
    }
}

void Report::repair(const char* format, ...) {
    va_list args;
    va_start(args, format);
    say(stdout, format, args);
    va_end(args);
    changed_ = true;
}

void Report::note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    say(stdout, format, args);
    va_end(args);
}

void Report::complain(const char* format, ...) {
    va_list args;
    va_start(args, format);
    say(stderr, format, args);
    va_end(args);
}

void Report::say(FILE* stream, const char* format, va_list args) const {
    if (!held_) {
        std::fprintf(stream, "%s: ", input_);
        std::vfprintf(stream, format, args);
        return;
    }
    std::string text = std::string(input_) + ": ";
    va_list counting;
    // Measuring uses up a va_list, so it gets a copy and args stays whole for the second pass.
    va_copy(counting, args);
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length > 0) {
        const size_t start = text.size();
        // One byte more for the null that vsnprintf writes, dropped again below.
        text.resize(start + size_t(length) + 1);
        std::vsnprintf(text.data() + start, size_t(length) + 1, format, args);
        text.pop_back();
    }
    held_->add(stream, std::move(text));
}

}  // namespace mend
