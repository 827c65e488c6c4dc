// Converts the files of a batch on worker threads and gives the outcomes back
// in the order the files were added, whatever order they finish in, so that
// the report reads the same on any number of threads.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/batch_file.h"

namespace app {

// Standard error buffered while it lives. Unbuffered, each message of a tool
// is a write under the stream's lock, and the threads queue for it.
class BufferedStandardError {
public:
    BufferedStandardError();
    ~BufferedStandardError();
    BufferedStandardError(const BufferedStandardError&) = delete;
    BufferedStandardError& operator=(const BufferedStandardError&) = delete;
};

// Freed memory kept by the allocator while it lives, and given back at its
// end. Every merge takes and frees a window for each track; given back each
// time, the memory is faulted in again for the next file, and on many threads
// the giving back makes every processor flush its address cache.
class FreedMemoryKept {
public:
    FreedMemoryKept();
    ~FreedMemoryKept();
    FreedMemoryKept(const FreedMemoryKept&) = delete;
    FreedMemoryKept& operator=(const FreedMemoryKept&) = delete;
};

class BatchWorkers {
public:
    explicit BatchWorkers(int threads);
    ~BatchWorkers();
    BatchWorkers(const BatchWorkers&) = delete;
    BatchWorkers& operator=(const BatchWorkers&) = delete;

    // Waits while twice as many files as there are threads are waiting or
    // being converted, so that an abort leaves little to finish.
    void add(std::string source, std::string destination, bool inFreshFolder = false);
    // Report lines of the walk itself, in their place between the files.
    void addNote(std::string lines);
    // Waits for every file added; the outcomes in the order of adding.
    std::vector<FileOutcome> finish();

private:
    struct Slot {
        std::string source, destination;
        bool inFreshFolder = false;
        std::optional<FileOutcome> outcome;  // set once converted
    };
    void work();
    // The next file nobody converts yet, moved out of its slot; false when
    // the workers are to end.
    bool takeNext(size_t& index, Slot& file);

    BufferedStandardError messages_;
    FreedMemoryKept memory_;
    std::mutex mutex_;
    std::condition_variable fileAdded_, fileDone_;
    std::vector<Slot> slots_;
    size_t nextToConvert_ = 0;  // index into slots_
    size_t unfinished_ = 0;     // files added and not yet converted
    size_t limit_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace app
