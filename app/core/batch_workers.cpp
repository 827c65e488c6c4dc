/*
 * Shares one list of slots between the walking thread and the workers, guarded by mutex_. add()
 * appends a slot, a worker claims it by index in takeNext(), converts it without the lock and puts
 * the outcome back into the same slot; finish() waits until none is open and empties the list.
 * fileAdded_ wakes workers, and fileDone_ wakes add() and finish(). The order of the slots gives
 * the order of the outcomes.
 */
#include "app/core/batch_workers.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "app/core/format.h"
#include "tools/frame/tool_frame.h"

namespace app {

namespace {
// One batch runs at a time, on the window program's thread.
char standardErrorBuffer[1 << 16];
}  // namespace

BufferedStandardError::BufferedStandardError() {
    std::fflush(stderr);
    std::setvbuf(stderr, standardErrorBuffer, _IOFBF, sizeof standardErrorBuffer);
}

BufferedStandardError::~BufferedStandardError() {
    std::fflush(stderr);
    // Back to unbuffered, as standard error is when a program starts; the stream lets go of the
    // static buffer.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

#ifdef __GLIBC__
namespace {
// 64 << 20 is 64 MiB: free memory at the top of the heap goes back to the system only beyond that.
constexpr int kKeptBytes = 64 << 20;
constexpr int kDefaultTrimThreshold = 128 << 10;  // the allocator's own
}  // namespace

FreedMemoryKept::FreedMemoryKept() {
    mallopt(M_TRIM_THRESHOLD, kKeptBytes);
}

FreedMemoryKept::~FreedMemoryKept() {
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    malloc_trim(0);
}
#else
FreedMemoryKept::FreedMemoryKept() = default;
FreedMemoryKept::~FreedMemoryKept() = default;
#endif

// Zero or a negative number still gives one worker, with a limit of 2 files; 4 threads give a
// limit of 8.
BatchWorkers::BatchWorkers(int threads) : limit_(2 * size_t(std::max(1, threads))) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back(&BatchWorkers::work, this);
}

BatchWorkers::~BatchWorkers() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that a worker between its check and its wait cannot miss it.
        // Files still in the list are converted before the threads end, since takeNext() looks at
        // closing_ only when none is left.
        closing_ = true;
    }
    fileAdded_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void BatchWorkers::add(std::string source, std::string destination, bool inFreshFolder) {
    std::unique_lock lock(mutex_);
    fileDone_.wait(lock, [this] { return unfinished_ < limit_; });
    slots_.push_back({std::move(source), std::move(destination), inFreshFolder, std::nullopt});
    ++unfinished_;
    lock.unlock();
    fileAdded_.notify_one();
}

void BatchWorkers::addNote(std::string lines) {
    std::lock_guard lock(mutex_);
    // The outcome is there from the start, so workers pass over the slot and unfinished_ is not
    // raised.
    slots_.push_back({{}, {}, false, FileOutcome{std::move(lines)}});
}

std::vector<FileOutcome> BatchWorkers::finish() {
    std::unique_lock lock(mutex_);
    fileDone_.wait(lock, [this] { return unfinished_ == 0; });
    std::vector<FileOutcome> outcomes;
    outcomes.reserve(slots_.size());
    // Each slot has its outcome by now: files got theirs before unfinished_ fell to 0, notes came
    // with one.
    for (Slot& slot : slots_) outcomes.push_back(std::move(*slot.outcome));
    slots_.clear();
    // The index must go back along with the emptied list, or files added later would be passed
    // over.
    nextToConvert_ = 0;
    return outcomes;
}

bool BatchWorkers::takeNext(size_t& index, Slot& file) {
    std::unique_lock lock(mutex_);
    for (;;) {
        while (nextToConvert_ < slots_.size() && slots_[nextToConvert_].outcome) ++nextToConvert_;
        if (nextToConvert_ < slots_.size()) break;
        if (closing_) return false;
        fileAdded_.wait(lock);
    }
    index = nextToConvert_++;
    // The names are not needed again; a tree of many files keeps less.
    file.source = std::move(slots_[index].source);
    file.destination = std::move(slots_[index].destination);
    file.inFreshFolder = slots_[index].inFreshFolder;
    return true;
}

void BatchWorkers::work() {
    const tool::SilentProgress unseen;
    const tool::OneThreadEach alone;
    size_t index = 0;
    Slot file;
    while (takeNext(index, file)) {
        FileOutcome outcome;
        // An exception leaving a thread's function ends the whole program, so running out of
        // memory becomes a report line for this one file.
        try {
            outcome = convertSongFile(file.source, file.destination, file.inFreshFolder);
        } catch (const std::bad_alloc&) {
            outcome.report =
                format("%s format conversion failed. Maybe file contains errors or disk full.\n",
                       file.source.c_str());
        }
        {
            std::lock_guard lock(mutex_);
            // Reached by index and not by a kept reference, because add() may have moved the slots
            // in memory during the conversion.
            slots_[index].outcome = std::move(outcome);
            --unfinished_;
        }
        fileDone_.notify_all();
    }
}

}  // namespace app
