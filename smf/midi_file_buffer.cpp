#include "smf/midi_file_buffer.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <new>
#include <utility>

#include "smf/held_messages.h"

MidiFileBuffer::~MidiFileBuffer() {
    MidiFileBuffer::close();
}

bool MidiFileBuffer::open(const char* name, FILE* stream, int mode) {
    const std::optional<std::span<const uint8_t>> bytes = std::exchange(bytesToOpen_, std::nullopt);
    MidiFileBuffer::close();
    name_ = name ? name : "";
    writeMode_ = mode == kWrite;
    openErrno_ = 0;
    writeErrorReported_ = false;
    fileSize_ = 0;
    if (bytes) return !writeMode_ && openMemory(*bytes, stream, mode);
    return openFile(name, stream, mode);
}

bool MidiFileBuffer::openBytes(std::span<const uint8_t> bytes, int mode, FILE* stream) {
    bytesToOpen_ = bytes;
    const bool opened = open(nullptr, stream, mode);
    bytesToOpen_.reset();  // in case a derived open never reached ours
    return opened;
}

bool MidiFileBuffer::openFile(const char* name, FILE* stream, int mode) {
    if (stream) {
        stream_ = stream;
        streamOwned_ = false;
    } else if (name) {
        errno = 0;
        stream_ = std::fopen(name, writeMode_ ? "wb" : "rb");
        openErrno_ = errno;
        struct stat st {};
        if (stream_ && !writeMode_ && ::fstat(fileno(stream_), &st) == 0 && S_ISDIR(st.st_mode)) {
            // A folder opens for reading on Linux but has no bytes to give.
            std::fclose(stream_);
            stream_ = nullptr;
            openErrno_ = EISDIR;
        }
        streamOwned_ = stream_ != nullptr;
    }
    if (!stream_) return false;

    if (!writeMode_) {
        // A shared stream keeps its position for the other readers.
        const long here = std::ftell(stream_);
        if (std::fseek(stream_, 0, SEEK_END) == 0) {
            const long size = std::ftell(stream_);
            fileSize_ = size > INT32_MAX ? INT32_MAX : int32_t(size < 0 ? 0 : size);
        }
        std::fseek(stream_, here < 0 ? 0 : here, SEEK_SET);
    }
    const uint32_t size = bufferSizeFor(mode);
    if (size != kWindowSize && mapWholeFile()) return true;
    allocateBuffer(size);
    if (!bufferOwned_ && size != kWindowSize) allocateBuffer(kWindowSize);
    if (!bufferOwned_) {
        buffer_ = smallBuffer_;
        bufferSize_ = kSmallBufferSize;
    }
    return true;
}

bool MidiFileBuffer::openMemory(std::span<const uint8_t> bytes, FILE* stream, int mode) {
    // An empty span may have no address, and a buffer without one reads as
    // no memory at all.
    static const uint8_t kNoBytes = 0;
    uint8_t* data = const_cast<uint8_t*>(bytes.empty() ? &kNoBytes : bytes.data());
    // The stream is for the callbacks that hand a body over in the file, and
    // for readers that share it; opened "r", it never writes to the bytes.
    if (stream) {
        stream_ = stream;
        streamOwned_ = false;
    } else {
        stream_ = ::fmemopen(data, bytes.size(), "r");
        if (!stream_) {
            openErrno_ = errno;
            return false;
        }
        streamOwned_ = true;
    }
    fileSize_ = bytes.size() > size_t(INT32_MAX) ? INT32_MAX : int32_t(bytes.size());
    // The buffer size stays that of a file, so every limit it sets holds as
    // for a file; only the window is the whole of the bytes and never moves.
    // Nothing writes into it: a writer never opens bytes.
    buffer_ = data;
    bufferOwned_ = false;
    bufferSize_ = bufferSizeFor(mode);
    windowOffset_ = 0;
    windowLength_ = uint32_t(fileSize_);
    ++windowLoads_;
    return true;
}

// Reading the whole file takes a buffer of its size, except for a file so
// small that the window is larger.
uint32_t MidiFileBuffer::bufferSizeFor(int mode) const {
    const bool whole = mode == kReadWhole && fileSize_ > int32_t(kSmallBufferSize);
    return whole ? uint32_t(fileSize_) : kWindowSize;
}

// The whole file as it lies in the system's cache, without a copy: the
// window covers all of it from the start. A stream that is no plain file
// cannot be mapped and is read instead.
bool MidiFileBuffer::mapWholeFile() {
    const size_t size = size_t(fileSize_);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(stream_), 0);
    if (map == MAP_FAILED) return false;
    ::madvise(map, size, MADV_SEQUENTIAL);
    ++windowLoads_;
    buffer_ = static_cast<uint8_t*>(map);
    bufferSize_ = uint32_t(fileSize_);
    bufferOwned_ = false;
    mappedSize_ = size;
    windowOffset_ = 0;
    windowLength_ = uint32_t(fileSize_);
    return true;
}

void MidiFileBuffer::passedOver(int64_t begin, int64_t end) {
    if (!mappedSize_) return;
    const int64_t page = ::sysconf(_SC_PAGESIZE);
    const int64_t first = (std::max<int64_t>(begin, 0) + page - 1) / page * page;
    const int64_t last = std::min<int64_t>(end, int64_t(mappedSize_)) / page * page;
    if (last > first) ::madvise(buffer_ + first, size_t(last - first), MADV_DONTNEED);
}

// A window never holds more than the file has: reading a small file takes a
// buffer of its size, though the window keeps its size for every limit.
void MidiFileBuffer::allocateBuffer(uint32_t size) {
    ++windowLoads_;
    const bool small = !writeMode_ && fileSize_ >= 0 && uint32_t(fileSize_) < size;
    buffer_ = new (std::nothrow) uint8_t[small ? std::max<uint32_t>(uint32_t(fileSize_), 1) : size];
    bufferOwned_ = buffer_ != nullptr;
    bufferSize_ = buffer_ ? size : 0;
}

void MidiFileBuffer::close() {
    if (stream_ && writeMode_) flush();
    if (stream_ && streamOwned_) std::fclose(stream_);
    stream_ = nullptr;
    streamOwned_ = false;
    if (bufferOwned_) delete[] buffer_;
    if (mappedSize_) ::munmap(buffer_, mappedSize_);
    mappedSize_ = 0;
    buffer_ = nullptr;
    bufferOwned_ = false;
    bufferSize_ = 0;
    windowLength_ = 0;
    windowOffset_ = 0;
    ++windowLoads_;
}

void MidiFileBuffer::error(const char* message) {
    if (HeldMessages::holdMessage()) return;
    std::fprintf(stderr, "error: %s\n", message);
}

void MidiFileBuffer::warning(const char* message) {
    if (HeldMessages::holdMessage()) return;
    std::fprintf(stderr, "warning: %s\n", message);
}

void MidiFileBuffer::errorf(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    error(text);
}

void MidiFileBuffer::warningf(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    warning(text);
}

uint32_t MidiFileBuffer::available(int32_t offset) const {
    if (offset < 0) return 0;
    if (writeMode_) return offset <= fileSize_ ? bufferSize_ : 0;
    if (offset >= fileSize_) return 0;
    const uint32_t left = uint32_t(fileSize_ - offset);
    return left < bufferSize_ ? left : bufferSize_;
}

uint8_t* MidiFileBuffer::window(int32_t offset, uint32_t n) {
    if (offset < 0 || !buffer_ || !stream_ || n > bufferSize_) return nullptr;
    return writeMode_ ? writeWindow(offset, n) : readWindow(offset, n);
}

uint8_t* MidiFileBuffer::readWindow(int32_t offset, uint32_t n) {
    if (int64_t(offset) + n > fileSize_) return nullptr;
    if (!inWindow(offset, n)) {
        ++windowLoads_;
        windowOffset_ = uint32_t(offset);
        windowLength_ = available(offset);
        if (std::fseek(stream_, offset, SEEK_SET) != 0 ||
            std::fread(buffer_, 1, windowLength_, stream_) != windowLength_) {
            windowLength_ = 0;
            return nullptr;
        }
    }
    return windowAt(offset);
}

uint8_t* MidiFileBuffer::writeWindow(int32_t offset, uint32_t n) {
    if (offset > fileSize_) return nullptr;
    const int64_t start = windowOffset_;
    const bool contiguous = offset >= start && offset <= start + windowLength_;
    if (!contiguous || int64_t(offset) + n - start > bufferSize_) {
        flush();
        windowOffset_ = uint32_t(offset);
        windowLength_ = 0;
    }
    const uint32_t end = uint32_t(offset - int32_t(windowOffset_)) + n;
    if (end > windowLength_) windowLength_ = end;
    if (int64_t(offset) + n > fileSize_) fileSize_ = offset + int32_t(n);
    return windowAt(offset);
}

void MidiFileBuffer::writeAtEnd(const uint8_t* data, uint32_t n) {
    const int32_t end = fileSize_;
    const bool ok =
        flush() && std::fseek(stream_, end, SEEK_SET) == 0 && std::fwrite(data, 1, n, stream_) == n;
    if (!ok && !writeErrorReported_) error("write error (maybe disk full)");
    if (!ok) writeErrorReported_ = true;
    fileSize_ = end + int32_t(n);
    windowOffset_ = uint32_t(fileSize_);
    windowLength_ = 0;
}

bool MidiFileBuffer::flush() {
    if (!writeMode_ || !stream_ || windowLength_ == 0) return true;
    const bool ok = std::fseek(stream_, windowOffset_, SEEK_SET) == 0 &&
                    std::fwrite(buffer_, 1, windowLength_, stream_) == windowLength_;
    if (!ok) {
        // A full disk would report at every window; once per file tells enough.
        if (!writeErrorReported_) error("write error (maybe disk full)");
        writeErrorReported_ = true;
    }
    windowLength_ = 0;
    return ok;
}
