// Files put into one output in their order, each as soon as those before it
// are in, by whichever thread completes the run: no thread waits to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "text/memory_file.h"

class OrderedOutput {
public:
    // Writes at the file offset of the descriptor out, which stays open.
    OrderedOutput(int out, size_t files) : out_(out), ready_(files) {}

    // Bytes of a place: a few of their own, then a file's from an offset on.
    struct Span {
        std::vector<uint8_t> bytes;
        const MemoryFile* file = nullptr;
        size_t from = 0;
    };
    // The file of that place is complete and stays so until the end.
    void put(size_t index, const MemoryFile& file) { put(index, {Span{{}, &file, 0}}); }
    void put(size_t index, std::vector<Span> spans);
    // False when a file could not be written.
    bool written() const;

private:
    int out_;
    mutable std::mutex mutex_;
    bool write(const std::vector<Span>& spans) const;

    std::vector<std::vector<Span>> ready_;
    size_t next_ = 0;
    bool writing_ = false;  // a thread is writing the run from next_ on
    bool failed_ = false;
};
