// The byte streams of the repair tool: the damaged input, read through a
// window with pattern searches, and the repaired output. Neither trusts the
// file: every read says whether the byte was there. Both hold a fixed amount
// of memory, whatever the size of the song, but for an output kept in
// memory: a track mended on a thread of its own, written later in order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace mend {

class Input {
public:
    Input(FILE* stream, long size);

    long size() const { return size_; }
    long position() const { return position_; }
    void seek(long offset);
    // The next byte, or -1 at the end of the file.
    int get() {
        if (position_ - windowStart_ >= 0 && position_ - windowStart_ < windowLength_)
            return window_[size_t(position_++ - windowStart_)];
        return getSlow();
    }
    bool read(uint8_t* bytes, size_t n);
    // The next n bytes where the window holds them all, else null; skip()
    // goes past what was looked at there.
    const uint8_t* ahead(size_t n) const {
        const long at = position_ - windowStart_;
        return at >= 0 && at + long(n) <= windowLength_ ? &window_[size_t(at)] : nullptr;
    }
    void skip(size_t n) { position_ += long(n); }
    // The byte at an offset without moving; -1 when there is none.
    int byteAt(long offset);
    // Offset of the first occurrence at or behind the position, -1 for none;
    // the position stays where it was.
    long find(const std::string& pattern);
    // A read stopped before the end of the file; errorNumber() says why.
    bool failed() const { return failed_; }
    int errorNumber() const { return errno_; }

private:
    int getSlow();
    // Loads the window at an offset; false when the file gave less than it should.
    bool load(long offset);
    // Reads n bytes at an offset straight from the file.
    bool readAt(long offset, uint8_t* bytes, size_t n);
    long scan(const std::string& pattern, long from);
    void fail(int errnoValue);

    struct Found {
        std::string pattern;
        long from;    // the search started here
        long offset;  // and found this (-1: nothing up to the end)
    };
    int fd_;
    long size_;
    long position_ = 0;
    std::vector<uint8_t> window_;
    long windowStart_ = 0;
    long windowLength_ = 0;
    bool failed_ = false;
    int errno_ = 0;
    // Searches start at increasing offsets: an earlier answer that lies
    // ahead still holds, which keeps the repair linear in the file size.
    std::vector<Found> found_;
};

class Output {
public:
    // Writes through the stream's descriptor; flush() before the stream is closed.
    explicit Output(FILE* stream);
    // Keeps every byte; room for expected bytes is made at once.
    struct InMemory {
        size_t expected;
    };
    explicit Output(InMemory memory);

    // All bytes written, of an output in memory.
    std::span<const uint8_t> kept() const { return {pending_.data(), used_}; }

    long position() const { return position_; }
    void put(int byte);
    void write(const uint8_t* bytes, size_t n) {
        if (used_ + n > pending_.size()) return writeSlow(bytes, n);
        uint8_t* to = &pending_[used_];
        // Most events are a few bytes: a call of memcpy costs more than they do.
        if (n <= kShortWrite)
            for (size_t i = 0; i < n; ++i) to[i] = bytes[i];
        else
            std::memcpy(to, bytes, n);
        used_ += n;
        position_ += long(n);
    }
    void write(std::span<const uint8_t> bytes) { write(bytes.data(), bytes.size()); }
    void write32(uint32_t value);
    // Overwrites bytes written before.
    void patch16(long offset, uint32_t value);
    void patch32(long offset, uint32_t value);
    // Copies n bytes from the input's position; false when they are not there.
    bool copy(Input& input, long n);
    // Hands every byte to the file.
    void flush();
    bool failed() const { return failed_; }
    int errorNumber() const { return errno_; }

private:
    static constexpr size_t kShortWrite = 8;
    void writeSlow(const uint8_t* bytes, size_t n);
    // Hands bytes to the file as they are.
    void writeToFile(const uint8_t* bytes, size_t n);
    void patch(long offset, const uint8_t* bytes, size_t n);
    void fail();

    int fd_;                        // -1: in memory
    std::vector<uint8_t> pending_;  // its first used_ bytes: written, not in the file yet
    size_t used_ = 0;
    long flushed_ = 0;  // bytes the file has
    long position_ = 0;
    bool failed_ = false;
    int errno_ = 0;
};

inline const std::string kHeaderId = "MThd";
inline const std::string kOldHeaderId = "SNio";  // an old name of it
constexpr long kHeaderSize = 14;                 // identifier, length, format, tracks, division

// The next header at or behind the input's position: the next "MThd", or,
// only when there is none, the next "SNio"; -1 for none.
long findHeader(Input& in);
// The header the repair begins with, when its 14 bytes are there; else -1.
long findFirstHeader(Input& in);
// Whether the file can be read and holds no such header: it is no MIDI file
// at all, and nothing of it can be repaired.
bool lacksMidiData(const char* path);

uint32_t bigEndian32(const uint8_t* bytes);
uint32_t bigEndian16(const uint8_t* bytes);

}  // namespace mend
