// Prints the tracks of a song on threads of their own while the song's
// writer puts their texts out in order. A track's text depends on nothing
// printed before it but the tempo (for the rare pause too long to read on,
// which its writer notes). Long tracks stay with the song's writer, and only
// so many tracks wait printed at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "text/text_writer.h"

class ParallelTracks {
public:
    // Threads besides the song's writer; 0 prints every track in order.
    static inline int threadLimit = 8;
    // Bytes of track chunks printed ahead of the track being put out.
    static constexpr uint64_t kAheadBytes = uint64_t(6) << 20;
    // Below this the threads cost more than they save.
    static constexpr uint64_t kWorthBytes = uint64_t(256) << 10;

    // Plans from the song writer's position, just behind the header.
    explicit ParallelTracks(TextWriter& song);
    ~ParallelTracks();
    ParallelTracks(const ParallelTracks&) = delete;
    ParallelTracks& operator=(const ParallelTracks&) = delete;

    // The text of a track (1-based) printed on a thread; none when the
    // song's writer reads it itself.
    std::unique_ptr<TextWriter::TrackText> take(int32_t track);

private:
    struct Job {
        int32_t track;
        TextWriter::TrackChunk chunk;
    };
    void work();
    bool mayStart(const Job& job) const;

    TextWriter& song_;
    std::vector<Job> jobs_;  // the tracks printed on threads, in order
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t nextJob_ = 0;
    size_t nextTaken_ = 0;  // index of the first job not taken yet
    uint64_t aheadBytes_ = 0;
    std::map<int32_t, std::unique_ptr<TextWriter::TrackText>> done_;  // none: no writer
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
