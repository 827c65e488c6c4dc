#include "tools/mend_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mend {

uint32_t bigEndian32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
uint32_t bigEndian16(const uint8_t* b) {
    return uint32_t(b[0]) << 8 | b[1];
}

// ---- input -------------------------------------------------------------------

Input::Input(FILE* stream, long size) : stream_(stream), size_(size) {}

void Input::seek(long offset) {
    position_ = std::clamp(offset, 0L, size_);
}

int Input::get() {
    if (position_ >= size_) return -1;
    if (streamAt_ != position_) {
        std::fseek(stream_, position_, SEEK_SET);
        streamAt_ = position_;
    }
    const int c = std::getc(stream_);
    if (c == EOF) {
        streamAt_ = -1;
        failed_ = true;
        errno_ = errno ? errno : EIO;
        return -1;
    }
    streamAt_ = ++position_;
    return c;
}

bool Input::read(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int c = get();
        if (c < 0) return false;
        bytes[i] = uint8_t(c);
    }
    return true;
}

int Input::byteAt(long offset) {
    const long here = position_;
    seek(offset);
    const int c = offset >= 0 && offset < size_ ? get() : -1;
    position_ = here;
    return c;
}

long Input::find(const std::string& pattern) {
    for (Found& f : found_) {
        if (f.pattern != pattern) continue;
        if (f.from <= position_ && (f.offset < 0 || f.offset >= position_)) return f.offset;
        f.from = position_;
        f.offset = scan(pattern, position_);
        return f.offset;
    }
    found_.push_back({pattern, position_, scan(pattern, position_)});
    return found_.back().offset;
}

long Input::scan(const std::string& pattern, long from) {
    const size_t n = pattern.size();
    std::vector<uint8_t> piece(65536 + n);
    size_t kept = 0;  // bytes of the previous piece that could begin a match
    long pieceStart = from;
    std::fseek(stream_, from, SEEK_SET);
    long offset = -1;
    while (true) {
        const size_t got = std::fread(piece.data() + kept, 1, piece.size() - kept, stream_);
        if (got == 0) break;
        const size_t have = kept + got;
        const auto hit =
            std::search(piece.begin(), piece.begin() + long(have), pattern.begin(), pattern.end(),
                        [](uint8_t byte, char wanted) { return byte == uint8_t(wanted); });
        if (hit != piece.begin() + long(have)) {
            offset = pieceStart + long(hit - piece.begin());
            break;
        }
        kept = std::min(have, n - 1);
        std::memmove(piece.data(), piece.data() + have - kept, kept);
        pieceStart += long(have - kept);
    }
    streamAt_ = -1;
    return offset;
}

// ---- output ------------------------------------------------------------------

void Output::put(int byte) {
    const uint8_t b = uint8_t(byte);
    write(&b, 1);
}

void Output::write(const uint8_t* bytes, size_t n) {
    if (n == 0) return;
    if (std::fwrite(bytes, 1, n, stream_) != n) fail();
    position_ += long(n);
}

void Output::write32(uint32_t v) {
    const uint8_t bytes[] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    write(bytes, 4);
}

void Output::patch(long offset, const uint8_t* bytes, size_t n) {
    if (std::fseek(stream_, offset, SEEK_SET) != 0 || std::fwrite(bytes, 1, n, stream_) != n)
        fail();
    if (std::fseek(stream_, position_, SEEK_SET) != 0) fail();
}

void Output::fail() {
    if (!failed_) errno_ = errno ? errno : EIO;
    failed_ = true;
}

void Output::patch16(long offset, uint32_t v) {
    const uint8_t bytes[] = {uint8_t(v >> 8), uint8_t(v)};
    patch(offset, bytes, 2);
}

void Output::patch32(long offset, uint32_t v) {
    const uint8_t bytes[] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    patch(offset, bytes, 4);
}

bool Output::copy(Input& input, long n) {
    uint8_t piece[4096];
    while (n > 0) {
        const size_t count = size_t(std::min<long>(n, long(sizeof piece)));
        if (!input.read(piece, count)) return false;
        write(piece, count);
        n -= long(count);
    }
    return true;
}

}  // namespace mend
