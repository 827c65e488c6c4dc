/*
 * Serves a damaged input through a movable window and gathers repaired output in a buffer that
 * goes to a file or stays in memory. Reads that miss the window reload it at the current position,
 * while searches and distant single-byte looks use pread and leave window and position alone. On
 * the output side position_ stays equal to flushed_ plus used_, which tells a patch which bytes
 * are in the file and which still pending. Both sides keep their first error, so a caller can go
 * on and ask failed() later.
 */
#include "tools/mend_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/mend_search.h"

namespace mend {

namespace {
constexpr size_t kWindow = 1 << 16;
constexpr size_t kOutputBuffer = 1 << 16;
constexpr size_t kScanPiece = 1 << 16;
}  // namespace

uint32_t bigEndian32(const uint8_t* b) {
    // Widened before the shift: a first byte of 0x80 or more shifted by 24 would overflow an int.
    // Bytes 00 00 01 E0 give 480.
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
uint32_t bigEndian16(const uint8_t* b) {
    return uint32_t(b[0]) << 8 | b[1];
}

// ---- input -------------------------------------------------------------------

Input::Input(FILE* stream, long size) : fd_(::fileno(stream)), size_(size), window_(kWindow) {}

void Input::seek(long offset) {
    position_ = std::clamp(offset, 0L, size_);
}

int Input::getSlow() {
    if (position_ >= size_ || !load(position_)) return -1;
    return window_[size_t(position_++ - windowStart_)];
}

// On false, the bytes before the failure have been copied and the position has moved past them.
bool Input::read(uint8_t* bytes, size_t n) {
    while (n > 0) {
        const long inWindow = windowStart_ + windowLength_ - position_;
        // Behind a backward seek inWindow comes out larger than the window, so the position must
        // be compared with windowStart_ too.
        if (position_ < windowStart_ || inWindow <= 0) {
            if (position_ >= size_ || !load(position_)) return false;
            continue;
        }
        const size_t count = std::min(n, size_t(inWindow));
        std::memcpy(bytes, &window_[size_t(position_ - windowStart_)], count);
        bytes += count;
        position_ += long(count);
        n -= count;
    }
    return true;
}

int Input::byteAt(long offset) {
    if (offset < 0 || offset >= size_) return -1;
    if (offset >= windowStart_ && offset < windowStart_ + windowLength_)
        return window_[size_t(offset - windowStart_)];
    // Far from the window: read the one byte and keep the window where the
    // events are read.
    uint8_t byte = 0;
    return readAt(offset, &byte, 1) ? byte : -1;
}

bool Input::load(long offset) {
    windowStart_ = offset;
    // Emptied first, so that a failed read leaves no half-overwritten window to serve bytes from.
    windowLength_ = 0;
    const size_t n = size_t(std::min(long(window_.size()), size_ - offset));
    if (!readAt(offset, window_.data(), n)) return false;
    windowLength_ = long(n);
    return true;
}

bool Input::readAt(long offset, uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t got = ::pread(fd_, bytes, n, offset);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the end came before size_ promised, and errno says nothing then, hence EIO.
        if (got <= 0) {
            // The file is shorter than it was at the start, or cannot be read.
            fail(got < 0 ? errno : EIO);
            return false;
        }
        bytes += got;
        offset += got;
        n -= size_t(got);
    }
    return true;
}

void Input::fail(int errnoValue) {
    if (!failed_) errno_ = errnoValue ? errnoValue : EIO;
    failed_ = true;
}

long Input::find(const std::string& pattern) {
    for (Found& f : found_) {
        if (f.pattern != pattern) continue;
        // With 500 found from 100, position 300 reuses the answer. Position 501 is past it, and
        // position 50 could have a match before 100, so both scan again.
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
    std::vector<uint8_t> piece(kScanPiece + n);
    size_t kept = 0;  // bytes of the previous piece that could begin a match
    long pieceStart = from;
    while (pieceStart + long(kept) < size_) {
        const size_t want =
            size_t(std::min(long(piece.size() - kept), size_ - pieceStart - long(kept)));
        // What the file no longer gives is not searched; the reads say so.
        if (!readAt(pieceStart + long(kept), piece.data() + kept, want)) return -1;
        const size_t have = kept + want;
        const long hit = findPattern({piece.data(), have}, pattern);
        if (hit >= 0) return pieceStart + hit;
        // The last n - 1 bytes are too few for a whole match but may begin one. For a four-byte
        // pattern, a full first piece of 65540 bytes keeps 3, and the next piece starts at 65537.
        kept = std::min(have, n - 1);
        std::memmove(piece.data(), piece.data() + have - kept, kept);
        pieceStart += long(have - kept);
    }
    return -1;
}

// ---- output ------------------------------------------------------------------

Output::Output(FILE* stream) : fd_(::fileno(stream)), pending_(kOutputBuffer) {}

Output::Output(InMemory memory) : fd_(-1), pending_(std::max<size_t>(memory.expected, 16)) {}

void Output::put(int byte) {
    const uint8_t b = uint8_t(byte);
    write(&b, 1);
}

void Output::writeSlow(const uint8_t* bytes, size_t n) {
    if (fd_ < 0) {
        // At least doubling keeps repeated appends cheap; a large write gets what it needs: 16
        // bytes with 10 used and 40 to come grow to 50.
        pending_.resize(std::max(2 * pending_.size(), used_ + n));
        std::memcpy(&pending_[used_], bytes, n);
        used_ += n;
        position_ += long(n);
        return;
    }
    // A whole track mended elsewhere goes to the file without a copy.
    if (n >= pending_.size()) {
        // Pending bytes come earlier in the output, so they must reach the file first.
        flush();
        writeToFile(bytes, n);
        flushed_ += long(n);
        position_ += long(n);
        return;
    }
    while (n > 0) {
        if (used_ == pending_.size()) flush();
        const size_t count = std::min(n, pending_.size() - used_);
        std::memcpy(&pending_[used_], bytes, count);
        used_ += count;
        position_ += long(count);
        bytes += count;
        n -= count;
    }
}

void Output::write32(uint32_t v) {
    const uint8_t bytes[] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    write(bytes, 4);
}

void Output::flush() {
    // In memory the bytes stay pending, where kept() finds them.
    if (fd_ < 0) return;
    writeToFile(pending_.data(), used_);
    flushed_ += long(used_);
    used_ = 0;
}

void Output::writeToFile(const uint8_t* bytes, size_t n) {
    while (n > 0 && !failed_) {
        // A write may take only part of the bytes; the loop hands over the rest.
        const ssize_t done = ::write(fd_, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            fail();
            break;
        }
        bytes += done;
        n -= size_t(done);
    }
}

void Output::patch(long offset, const uint8_t* bytes, size_t n) {
    // Bytes the file has already are written in place; the rest are pending.
    if (offset < flushed_) {
        // A patch may straddle the border: with 65536 bytes flushed, four bytes at 65534 go half
        // to the file, half to the start of pending_.
        const size_t inFile = std::min(n, size_t(flushed_ - offset));
        if (::pwrite(fd_, bytes, inFile, offset) != ssize_t(inFile)) fail();
        offset += long(inFile);
        bytes += inFile;
        n -= inFile;
    }
    // What would reach past the written bytes is not applied to the buffer.
    if (n > 0 && offset + long(n) <= position_)
        std::memcpy(&pending_[size_t(offset - flushed_)], bytes, n);
}

void Output::fail() {
    // Takes errno as it stands, so no other call may come between the failure and this.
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
        // Earlier pieces stay in the output when a later one fails.
        if (!input.read(piece, count)) return false;
        write(piece, count);
        n -= long(count);
    }
    return true;
}

// ---- headers -----------------------------------------------------------------

long findHeader(Input& in) {
    const long found = in.find(kHeaderId);
    // An old identifier at 0 loses to a new one at 200.
    return found >= 0 ? found : in.find(kOldHeaderId);
}

long findFirstHeader(Input& in) {
    in.seek(0);
    const long at = findHeader(in);
    // Ten bytes left behind the identifier's offset are too few, and any later header would have
    // fewer still.
    return at >= 0 && in.size() - at >= kHeaderSize ? at : -1;
}

bool lacksMidiData(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    struct stat info {};
    bool lacks = false;
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        Input in(file, long(info.st_size));
        // A failed read also ends the search with -1, so it must be told apart from a file
        // searched to its end.
        lacks = findFirstHeader(in) < 0 && !in.failed();
    }
    std::fclose(file);
    return lacks;
}

}  // namespace mend
