// A file opened for reading or writing, accessed through one buffer window.
// Base of MidiReader and MidiWriter; the only place that knows file offsets.
// Bytes in memory read like a file of their size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

class MidiFileBuffer {
public:
    static constexpr uint32_t kWindowSize = 100000;
    static constexpr uint32_t kSmallBufferSize = 16;

    // Opening modes.
    static constexpr int kReadWindow = 0;  // read through a 100000-byte window
    static constexpr int kReadWhole = 1;   // the whole file in one buffer: mapped, else read
    static constexpr int kWrite = 2;       // create with "wb", 100000-byte window

    MidiFileBuffer() = default;
    MidiFileBuffer(const MidiFileBuffer&) = delete;
    MidiFileBuffer& operator=(const MidiFileBuffer&) = delete;

    // virtual operations, in their fixed order
    virtual ~MidiFileBuffer();
    virtual bool open(const char* name, FILE* stream, int mode);
    virtual void close();
    virtual void error(const char* message);
    virtual void warning(const char* message);

    // Opens the bytes for reading through the virtual open, so a derived
    // reader starts afresh as for a file. The bytes are the window, nothing is
    // copied, and they must outlive the reading. Everything a reader sees is
    // as for a file of these bytes: window size, positions, bodies too large
    // for the window handed over in a stream over the bytes: the one given,
    // which readers of the same bytes share, else one of this reader's own.
    bool openBytes(std::span<const uint8_t> bytes, int mode, FILE* stream = nullptr);

    // Pointer to n bytes at a file offset, loading (read) or claiming (write)
    // the window as needed; null when that is impossible.
    uint8_t* window(int32_t offset, uint32_t n);
    // The bytes from begin to end are read and not wanted again: a mapped
    // file gives back the memory of the pages that lie wholly inside. They
    // can still be read; they then come from the file again.
    void passedOver(int64_t begin, int64_t end);
    bool mapped() const { return mappedSize_ != 0; }
    uint32_t available(int32_t offset) const;

    bool isOpen() const { return stream_ != nullptr; }
    int openErrno() const { return openErrno_; }  // errno of a failed open
    const char* fileName() const { return name_.c_str(); }
    FILE* stream() const { return stream_; }
    int32_t fileSize() const { return fileSize_; }
    uint32_t bufferSize() const { return bufferSize_; }
    bool writeMode() const { return writeMode_; }

protected:
    // Writes the dirty window to the file; false when the write failed.
    bool flush();
    // Writes the bytes behind the file's end straight to the file, behind
    // the window's own, which then starts empty there; a failed write is
    // told as for a window.
    void writeAtEnd(const uint8_t* data, uint32_t n);
    // Formats a message with one argument and passes it to error or warning.
    void errorf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warningf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Window fast path: true when [offset, offset + n) is in the current read
    // window. An offset before the window wraps to a value beyond any length.
    bool inWindow(int32_t offset, uint32_t n) const {
        const uint32_t relative = uint32_t(offset) - windowOffset_;
        return offset >= 0 && relative <= windowLength_ && windowLength_ - relative >= n;
    }
    uint8_t* windowAt(int32_t offset) const { return buffer_ + (offset - int32_t(windowOffset_)); }

    // The read window as plain numbers, for inner loops that keep them in
    // registers; it holds for as long as windowLoads_ stays.
    struct WindowView {
        uint32_t loads = 0;
        uintptr_t origin = 0;  // the address of file offset 0
        int64_t start = 0, end = 0;
        bool holds(int64_t offset, uint32_t n) const {
            return offset >= start && offset + n <= end;
        }
        const uint8_t* at(int32_t offset) const {
            return reinterpret_cast<const uint8_t*>(origin + uint32_t(offset));
        }
    };
    WindowView windowView() const {
        return {windowLoads_, uintptr_t(buffer_) - windowOffset_, windowOffset_,
                int64_t(windowOffset_) + windowLength_};
    }

    std::string name_;
    FILE* stream_ = nullptr;
    uint8_t* buffer_ = nullptr;
    uint32_t bufferSize_ = 0;
    uint32_t windowLength_ = 0;
    uint32_t windowOffset_ = 0;
    bool writeMode_ = false;
    uint8_t smallBuffer_[kSmallBufferSize] = {};
    bool bufferOwned_ = false;
    bool streamOwned_ = false;
    int32_t fileSize_ = 0;
    uint32_t windowLoads_ = 0;  // counts every move of the window

private:
    uint8_t* readWindow(int32_t offset, uint32_t n);
    uint8_t* writeWindow(int32_t offset, uint32_t n);
    bool openFile(const char* name, FILE* stream, int mode);
    bool openMemory(std::span<const uint8_t> bytes, FILE* stream, int mode);
    uint32_t bufferSizeFor(int mode) const;
    void allocateBuffer(uint32_t size);
    bool mapWholeFile();

    int openErrno_ = 0;
    bool writeErrorReported_ = false;
    size_t mappedSize_ = 0;  // of the file's mapping; 0 = the buffer is no mapping
    std::optional<std::span<const uint8_t>> bytesToOpen_;  // from openBytes to open
};
