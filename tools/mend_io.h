// The byte streams of the repair tool: the damaged input, read through its C
// stream with pattern searches, and the repaired output. Neither trusts the
// file: every read says whether the byte was there.
#pragma once

#include <cstdint>
#include <cstdio>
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
    int get();
    bool read(uint8_t* bytes, size_t n);
    // The byte at an offset without moving; -1 when there is none.
    int byteAt(long offset);
    // Offset of the first occurrence at or behind the position, -1 for none;
    // the position stays where it was.
    long find(const std::string& pattern);
    // A read stopped before the end of the file; errorNumber() says why.
    bool failed() const { return failed_; }
    int errorNumber() const { return errno_; }

private:
    long scan(const std::string& pattern, long from);

    struct Found {
        std::string pattern;
        long from;    // the search started here
        long offset;  // and found this (-1: nothing up to the end)
    };
    FILE* stream_;
    long size_;
    long position_ = 0;
    long streamAt_ = -1;  // where the C stream stands; -1 unknown
    bool failed_ = false;
    int errno_ = 0;
    // Searches start at increasing offsets: an earlier answer that lies
    // ahead still holds, which keeps the repair linear in the file size.
    std::vector<Found> found_;
};

class Output {
public:
    explicit Output(FILE* stream) : stream_(stream) {}

    long position() const { return position_; }
    void put(int byte);
    void write(const uint8_t* bytes, size_t n);
    void write(const std::vector<uint8_t>& bytes) { write(bytes.data(), bytes.size()); }
    void write32(uint32_t value);
    // Overwrites bytes written before and returns to the end.
    void patch16(long offset, uint32_t value);
    void patch32(long offset, uint32_t value);
    // Copies n bytes from the input's position; false when they are not there.
    bool copy(Input& input, long n);
    bool failed() const { return failed_; }
    int errorNumber() const { return errno_; }

private:
    void patch(long offset, const uint8_t* bytes, size_t n);
    void fail();

    FILE* stream_;
    long position_ = 0;
    bool failed_ = false;
    int errno_ = 0;
};

uint32_t bigEndian32(const uint8_t* bytes);
uint32_t bigEndian16(const uint8_t* bytes);

}  // namespace mend
