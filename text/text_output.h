// Buffered text output for the writer: the few number forms it prints
// millions of times without going through printf.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "text/text_blocks.h"

class BackgroundWriter;

// Pieces written in place through TextOutput::reserve.
namespace textout {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* put(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}
// At most 8 characters from a source of 8 readable bytes, into room for 8.
inline char* putPadded(char* p, std::string_view text) {
    std::memcpy(p, text.data(), 8);
    return p + text.size();
}
// A number below 100000 without printf, two digits at a time.
inline char* number(char* p, uint32_t v) {
    if (v < 10) {
        *p = char('0' + v);
        return p + 1;
    }
    if (v < 100) {
        std::memcpy(p, kDigitPairs + 2 * v, 2);
        return p + 2;
    }
    if (v < 1000) {
        *p = char('0' + v / 100);
        std::memcpy(p + 1, kDigitPairs + 2 * (v % 100), 2);
        return p + 3;
    }
    if (v < 10000) {
        std::memcpy(p, kDigitPairs + 2 * (v / 100), 2);
        std::memcpy(p + 2, kDigitPairs + 2 * (v % 100), 2);
        return p + 4;
    }
    *p = char('0' + v / 10000);
    std::memcpy(p + 1, kDigitPairs + 2 * (v / 100 % 100), 2);
    std::memcpy(p + 3, kDigitPairs + 2 * (v % 100), 2);
    return p + 5;
}
// Two upper-case hexadecimal digits, as "%02X" prints a byte.
inline char* hex2(char* p, unsigned value) {
    p[0] = kHexDigits[(value >> 4) & 15];
    p[1] = kHexDigits[value & 15];
    return p + 2;
}

}  // namespace textout

class TextOutput {
public:
    explicit TextOutput(FILE* stream = nullptr);
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    void setStream(FILE* stream);
    // Keeps all text in memory instead of writing it, until takeText.
    void collect() {
        flush();
        collecting_ = true;
    }
    // The text collected so far (its first length characters); then empty.
    TextBuffer takeText(size_t& length);
    // Collects the next text in a block of at least size characters.
    void expectText(size_t size);
    // Where written blocks are kept for reuse; shared with other outputs.
    const std::shared_ptr<TextBlocks>& blocks() const { return blocks_; }
    void shareBlocks(std::shared_ptr<TextBlocks> blocks) { blocks_ = std::move(blocks); }
    // Everything so far into the stream.
    void flush();
    // Puts the first length characters of a block out without copying them.
    void putBlock(TextBuffer block, size_t length);
    // From hold on, nothing is written until release; dropHeld forgets what
    // came since hold.
    void hold() {
        flush();
        held_ = true;
        heldFrom_ = used_;
    }
    void dropHeld() { used_ = heldFrom_; }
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
        if (n > kSize / 2 && !held_ && !collecting_) return putLarge(text);
        room(n);
        char* out = buffer_.data() + used_;
        // Most pieces are a few characters: a loop beats a call.
        if (n <= 16)
            for (size_t i = 0; i < n; ++i) out[i] = text[i];
        else
            std::memcpy(out, text.data(), n);
        used_ += n;
        return *this;
    }
    TextOutput& number(long value) {
        if (value < 0 || value > 99999) return longNumber(value);
        commit(textout::number(reserve(5), uint32_t(value)));
        return *this;
    }
    // Two upper-case hexadecimal digits, as "%02X" prints a byte.
    TextOutput& hex2(unsigned value) {
        if (value > 0xFF) return format("%02X", value);
        commit(textout::hex2(reserve(2), value));
        return *this;
    }
    TextOutput& blanks(int count) {
        if (count <= 0) return *this;
        if (count == 2) return put(' ').put(' ');
        room(size_t(count));
        std::memset(buffer_.data() + used_, ' ', size_t(count));
        used_ += size_t(count);
        return *this;
    }
    // Writing a line in place: room for n characters, then the end of what
    // was written there. Spares the bookkeeping of each piece.
    char* reserve(size_t n) {
        room(n);
        return buffer_.data() + used_;
    }
    void commit(char* end) { used_ = size_t(end - buffer_.data()); }

    TextOutput& format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    TextOutput& vformat(const char* format, va_list args);

private:
    // A text longer than this goes to the stream on a thread of its own.
    static constexpr size_t kSize = size_t(1) << 20;
    TextOutput& putLarge(std::string_view text);
    TextOutput& longNumber(long value);
    void room(size_t n) {
        if (used_ + n > buffer_.size()) makeRoom(n);
    }
    void makeRoom(size_t n);
    void writeOut(bool wait);

    FILE* stream_;
    TextBuffer buffer_;
    size_t used_ = 0;
    size_t heldFrom_ = 0;
    bool held_ = false;
    bool collecting_ = false;
    std::shared_ptr<TextBlocks> blocks_ = std::make_shared<TextBlocks>();
    std::unique_ptr<BackgroundWriter> background_;
};
