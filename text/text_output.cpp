#include "text/text_output.h"

#include <cstdarg>
#include <string>

void TextOutput::flush() {
    if (held_) return;
    if (stream_ && used_) std::fwrite(buffer_.get(), 1, used_, stream_);
    used_ = 0;
}

void TextOutput::makeRoom(size_t n) {
    flush();
    if (used_ + n <= size_) return;
    // Held text grows the buffer.
    size_t size = size_ * 2;
    while (used_ + n > size) size *= 2;
    auto bigger = std::make_unique<char[]>(size);
    std::memcpy(bigger.get(), buffer_.get(), used_);
    buffer_ = std::move(bigger);
    size_ = size;
}

TextOutput& TextOutput::putLarge(std::string_view text) {
    flush();
    if (stream_) std::fwrite(text.data(), 1, text.size(), stream_);
    return *this;
}

TextOutput& TextOutput::longNumber(long value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    unsigned long magnitude =
        value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) *--p = '-';
    return put(std::string_view(p, size_t(end - p)));
}

TextOutput& TextOutput::format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return *this;
    if (size_t(n) < sizeof text) return put(std::string_view(text, size_t(n)));
    std::string big(size_t(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    return put(std::string_view(big.data(), size_t(n)));
}
