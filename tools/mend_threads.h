// The event layer of the repair on several cores. The tracks are guessed
// from their length fields first, which takes no search of the whole file;
// threads mend them into memory, each holding its messages, while the
// repair runs as it does on one thread. Where it gives the event layer a
// chunk that was guessed, it takes that track's bytes and messages, in the
// file's order. A chunk that was not guessed, nor begun by a thread, is
// mended in order, and so is a track mended otherwise than it would have
// been there: a GM-on of an earlier track makes it warn of a short pause,
// its reads failed, or it said too much to hold.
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
    long from;  // where its events begin
    long length;
};

struct TrackGuess {
    uint32_t format = 0;
    std::vector<TrackChunk> chunks;
};

// The tracks of a file that begins with a header, as far as their lengths
// lead to an end of track; past one that does not, from the next track name.
TrackGuess guessTracks(Input& in);

class ThreadedTracks : public TrackEvents {
public:
    // stream: the input, read by each thread through a window of its own.
    // threads: the cores to use, this one included.
    ThreadedTracks(FILE* stream, long size, const char* input, const TrackGuess& guess,
                   int threads);
    ~ThreadedTracks() override;
    ThreadedTracks(const ThreadedTracks&) = delete;
    ThreadedTracks& operator=(const ThreadedTracks&) = delete;

    void copy(Input& in, Output& out, Report& report, FileFacts& facts, long length) override;

private:
    struct Job;
    void startHelpers(size_t count);
    void work();
    void mendJob(Input& in, Job& job) const;
    // The job guessed for the chunk the repair is at; null when none was.
    Job* jobAt(long from, long length);
    // Whether the repair may take the job's output as it stands.
    bool fits(Job& job, const FileFacts& facts);

    FILE* stream_;
    long size_;
    const char* input_;
    uint32_t format_;
    std::vector<std::unique_ptr<Job>> jobs_;
    std::vector<size_t> order_;  // in which the threads take the jobs
    std::atomic<size_t> nextInOrder_ = 0;
    size_t nextForRepair_ = 0;
    std::jthread first_;
    std::vector<std::jthread> helpers_;  // started by the first thread
};

}  // namespace mend
