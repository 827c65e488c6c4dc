// Buffered text output for the writer: the few number forms it prints
// millions of times without going through printf.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

class TextOutput {
public:
    explicit TextOutput(FILE* stream = nullptr)
        : stream_(stream), buffer_(std::make_unique<char[]>(kSize)) {}
    ~TextOutput() { flush(); }
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    void setStream(FILE* stream) {
        flush();
        stream_ = stream;
    }
    void flush();

    TextOutput& put(char c) {
        room(1);
        buffer_[used_++] = c;
        return *this;
    }
    TextOutput& put(std::string_view text) {
        if (text.size() > kSize / 2) return putLarge(text);
        room(text.size());
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    TextOutput& number(long value);
    // Two upper-case hexadecimal digits, as "%02X" prints a byte.
    TextOutput& hex2(unsigned value);
    TextOutput& blanks(int count);
    TextOutput& format(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    static constexpr size_t kSize = size_t(1) << 16;
    TextOutput& putLarge(std::string_view text);
    void room(size_t n) {
        if (used_ + n > kSize) flush();
    }

    FILE* stream_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
};
