// The event layer of the repair on several cores. A first pass over the
// chunks, which writes and says nothing, finds the tracks; threads mend them
// into memory, each holding its messages, while the repair runs as it does
// on one thread and takes the tracks in the file's order. A track mended
// otherwise than it would be in order (a GM-on of an earlier track makes it
// warn of a short pause, its reads failed, it said too much to hold) is
// mended again in order, as is every track no thread has begun yet.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "tools/mend_io.h"
#include "tools/mend_report.h"
#include "tools/mend_track.h"

namespace mend {

// How the repair gets the events of a track mended: here, in order.
class TrackEvents {
public:
    virtual ~TrackEvents() = default;
    // Mends length chunk bytes at the input's position, as TrackMender::copy.
    virtual void copy(Input& in, Output& out, Report& report, FileFacts& facts, long length);
};

struct TrackChunk {
    long from;
    long length;
};

// Notes the chunks the event layer is given and mends none of them.
class TrackPlan : public TrackEvents {
public:
    void copy(Input& in, Output& out, Report& report, FileFacts& facts, long length) override;

    std::vector<TrackChunk> chunks;
    uint32_t format = 0;  // of the file, as the event layer is told
};

class ThreadedTracks : public TrackEvents {
public:
    // stream: the input, read by each thread through a window of its own.
    // threads: the cores to use, this one included.
    ThreadedTracks(FILE* stream, long size, const char* input, const TrackPlan& plan, int threads);
    ~ThreadedTracks() override;
    ThreadedTracks(const ThreadedTracks&) = delete;
    ThreadedTracks& operator=(const ThreadedTracks&) = delete;

    void copy(Input& in, Output& out, Report& report, FileFacts& facts, long length) override;

private:
    struct Job;
    void work();
    void mend(Input& in, Job& job) const;
    // The job planned for the chunk the repair is at; null when none is.
    Job* jobAt(long from, long length);
    // Whether the repair may take the job's output as it stands.
    bool fits(Job& job, const FileFacts& facts);

    FILE* stream_;
    long size_;
    const char* input_;
    uint32_t format_;
    size_t heldBytes_;  // the messages each track may hold
    std::vector<std::unique_ptr<Job>> jobs_;
    std::vector<size_t> order_;  // in which the threads take the jobs
    std::atomic<size_t> nextInOrder_ = 0;
    std::atomic<bool> stop_ = false;
    size_t nextForRepair_ = 0;
    std::vector<std::jthread> threads_;
};

}  // namespace mend
