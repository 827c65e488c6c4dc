// The messages of the repair tool, each beginning with the input's name, and
// whether anything was repaired.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace mend {

class Report {
public:
    explicit Report(const char* input) : input_(input) {}

    const char* input() const { return input_; }
    bool changed() const { return changed_; }
    void markChanged() { changed_ = true; }

    // Something was repaired: the output differs from the input.
    void repair(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        say(format, args);
        va_end(args);
        changed_ = true;
    }
    // Says something without changing anything: a doubt, or why it failed.
    void note(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        say(format, args);
        va_end(args);
    }

private:
    void say(const char* format, va_list args) const {
        std::fprintf(stdout, "%s: ", input_);
        std::vfprintf(stdout, format, args);
    }

    const char* input_;
    bool changed_ = false;
};

}  // namespace mend
