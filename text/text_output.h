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
        : stream_(stream), buffer_(std::make_unique<char[]>(kSize)), size_(kSize) {}
    ~TextOutput() { flush(); }
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    void setStream(FILE* stream) {
        flush();
        stream_ = stream;
    }
    void flush();
    // From hold on, nothing is written until release; dropHeld forgets what
    // came since hold.
    void hold() {
        flush();
        held_ = true;
    }
    void dropHeld() { used_ = 0; }
    void release() {
        held_ = false;
        flush();
    }

    TextOutput& put(char c) {
        room(1);
        buffer_[used_++] = c;
        return *this;
    }
    TextOutput& put(std::string_view text) {
        const size_t n = text.size();
        if (n > kSize / 2 && !held_) return putLarge(text);
        room(n);
        char* out = buffer_.get() + used_;
        // Most pieces are a few characters: a loop beats a call.
        if (n <= 16)
            for (size_t i = 0; i < n; ++i) out[i] = text[i];
        else
            std::memcpy(out, text.data(), n);
        used_ += n;
        return *this;
    }
    TextOutput& number(long value) {
        if (value < 0 || value > 999) return longNumber(value);
        room(3);
        char* out = buffer_.get() + used_;
        if (value >= 100) *out++ = char('0' + value / 100);
        if (value >= 10) *out++ = char('0' + value / 10 % 10);
        *out++ = char('0' + value % 10);
        used_ = size_t(out - buffer_.get());
        return *this;
    }
    // Two upper-case hexadecimal digits, as "%02X" prints a byte.
    TextOutput& hex2(unsigned value) {
        if (value > 0xFF) return format("%02X", value);
        room(2);
        buffer_[used_++] = kHexDigits[value >> 4];
        buffer_[used_++] = kHexDigits[value & 15];
        return *this;
    }
    TextOutput& blanks(int count) {
        if (count <= 0) return *this;
        room(size_t(count));
        std::memset(buffer_.get() + used_, ' ', size_t(count));
        used_ += size_t(count);
        return *this;
    }
    TextOutput& format(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    static constexpr size_t kSize = size_t(1) << 16;
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    TextOutput& putLarge(std::string_view text);
    TextOutput& longNumber(long value);
    void room(size_t n) {
        if (used_ + n > size_) makeRoom(n);
    }
    void makeRoom(size_t n);

    FILE* stream_;
    std::unique_ptr<char[]> buffer_;
    size_t size_;
    size_t used_ = 0;
    bool held_ = false;
};
