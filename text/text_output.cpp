/*
 * Gathers small pieces of text in one buffer and passes them to a stream in large blocks. A buffer
 * that runs full is exchanged for another through BackgroundWriter and filling goes on at once,
 * while flush waits until everything has gone out. Held or collected text stays in the buffer,
 * which grows instead.
 */
#include "text/text_output.h"

#include <cstdarg>
#include <string>

#include "text/background_writer.h"

TextOutput::TextOutput(FILE* stream) : stream_(stream), buffer_(kSize) {}

TextOutput::~TextOutput() {
    flush();
}

void TextOutput::setStream(FILE* stream) {
    // The old stream must get its text before the background writer bound to it goes.
    flush();
    background_.reset();
    stream_ = stream;
}

void TextOutput::flush() {
    writeOut(true);
}

// A full buffer goes to the background writer without waiting for it.
void TextOutput::writeOut(bool wait) {
    // used_ stays as it is here, which is how makeRoom sees that it must grow the buffer.
    if (held_ || collecting_) return;
    if (!wait && !background_ && stream_)
        background_ = std::make_unique<BackgroundWriter>(stream_, blocks_);
    if (background_) {
        if (used_) buffer_ = background_->handOver(std::move(buffer_), used_);
        if (wait) background_->drain();
    } else if (stream_ && used_) {
        std::fwrite(buffer_.data(), 1, used_, stream_);
    }
    used_ = 0;
}

void TextOutput::putBlock(TextBuffer block, size_t length) {
    if (held_ || collecting_ || !stream_ || length < kSize / 2) {
        put(std::string_view(block.data(), length));
        return;
    }
    // Buffered text comes before the block; with a stream set, this call also makes sure that
    // background_ exists.
    writeOut(false);
    background_->give(std::move(block), length);
}

TextBuffer TextOutput::takeText(size_t& length) {
    length = used_;
    used_ = heldFrom_ = 0;
    TextBuffer text = std::move(buffer_);
    buffer_ = blocks_->take(kSize);
    return text;
}

void TextOutput::expectText(size_t size) {
    if (used_ == 0 && buffer_.size() < size) {
        blocks_->put(std::move(buffer_));
        buffer_ = blocks_->take(size);
    }
}

void TextOutput::makeRoom(size_t n) {
    writeOut(false);
    if (used_ + n <= buffer_.size()) return;
    // Held or collected text grows the buffer.
    size_t size = buffer_.size() * 2;
    while (used_ + n > size) size *= 2;
    buffer_.resize(size);
}

TextOutput& TextOutput::putLarge(std::string_view text) {
    // Waiting here keeps the direct write behind the text handed over earlier.
    flush();
    if (stream_) std::fwrite(text.data(), 1, text.size(), stream_);
    return *this;
}

TextOutput& TextOutput::longNumber(long value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    // Negating as unsigned stays defined for LONG_MIN, whose magnitude no long can hold.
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
    va_list args;
    va_start(args, format);
    vformat(format, args);
    va_end(args);
    return *this;
}

TextOutput& TextOutput::vformat(const char* format, va_list args) {
    char text[512];
    va_list again;
    // The first vsnprintf uses args up, so a second try for longer text needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    if (n >= 0 && size_t(n) < sizeof text) {
        va_end(again);
        return put(std::string_view(text, size_t(n)));
    }
    if (n > 0) {
        std::string big(size_t(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, again);
        put(std::string_view(big.data(), size_t(n)));
    }
    va_end(again);
    return *this;
}
