#include "smf/midi_file_buffer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <new>

MidiFileBuffer::~MidiFileBuffer() { MidiFileBuffer::close(); }

bool MidiFileBuffer::open(const char* name, FILE* stream, int mode) {
    MidiFileBuffer::close();
    name_ = name ? name : "";
    writeMode_ = mode == kWrite;
    openErrno_ = 0;
    writeErrorReported_ = false;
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

    fileSize_ = 0;
    if (!writeMode_) {
        // A shared stream keeps its position for the other readers.
        const long here = std::ftell(stream_);
        if (std::fseek(stream_, 0, SEEK_END) == 0) {
            const long size = std::ftell(stream_);
            fileSize_ = size > INT32_MAX ? INT32_MAX : int32_t(size < 0 ? 0 : size);
        }
        std::fseek(stream_, here < 0 ? 0 : here, SEEK_SET);
    }
    const bool whole = mode == kReadWhole && fileSize_ > int32_t(kSmallBufferSize);
    allocateBuffer(whole ? uint32_t(fileSize_) : kWindowSize);
    if (whole && !bufferOwned_) allocateBuffer(kWindowSize);
    if (!bufferOwned_) {
        buffer_ = smallBuffer_;
        bufferSize_ = kSmallBufferSize;
    }
    return true;
}

void MidiFileBuffer::allocateBuffer(uint32_t size) {
    ++windowLoads_;
    buffer_ = new (std::nothrow) uint8_t[size];
    bufferOwned_ = buffer_ != nullptr;
    bufferSize_ = buffer_ ? size : 0;
}

void MidiFileBuffer::close() {
    if (stream_ && writeMode_) flush();
    if (stream_ && streamOwned_) std::fclose(stream_);
    stream_ = nullptr;
    streamOwned_ = false;
    if (bufferOwned_) delete[] buffer_;
    buffer_ = nullptr;
    bufferOwned_ = false;
    bufferSize_ = 0;
    windowLength_ = 0;
    windowOffset_ = 0;
    ++windowLoads_;
}

void MidiFileBuffer::error(const char* message) { std::fprintf(stderr, "error: %s\n", message); }

void MidiFileBuffer::warning(const char* message) {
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
