// Files put into one output in their order, each as soon as those before it
// are in, by whichever thread completes the run: no thread waits to write.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "text/memory_file.h"

class OrderedOutput {
public:
    // Writes at the file offset of the descriptor out, which stays open.
    OrderedOutput(int out, size_t files) : out_(out), ready_(files, nullptr) {}

    // The file of that place is complete and stays so until the end.
    void put(size_t index, const MemoryFile& file);
    // False when a file could not be written.
    bool written() const;

private:
    int out_;
    mutable std::mutex mutex_;
    std::vector<const MemoryFile*> ready_;
    size_t next_ = 0;
    bool writing_ = false;  // a thread is writing the run from next_ on
    bool failed_ = false;
};
