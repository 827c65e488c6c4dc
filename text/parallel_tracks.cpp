/*
 * Hands the shorter tracks to threads, each with a writer of its own, and gives the texts back
 * through take. Jobs start and are taken in track order under one mutex; changed_ wakes the
 * threads when room is freed and take when a text is done. With no threads or too few bytes the
 * job list stays empty, and take returns null for every track.
 */
#include "text/parallel_tracks.h"

#include <algorithm>

#include "tools/frame/tool_frame.h"

ParallelTracks::ParallelTracks(TextWriter& song) : song_(song) {
    uint64_t bytes = 0;
    const std::vector<TextWriter::TrackChunk> chunks = song.trackChunks();
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].length > TextWriter::kLongTrack) continue;
        jobs_.push_back({int32_t(i + 1), chunks[i]});
        bytes += chunks[i].length;
    }
    const auto cores = size_t(tool::readingThreads());
    const size_t threads =
        std::min<size_t>({cores - 1, size_t(std::max(threadLimit, 0)), jobs_.size()});
    if (threads == 0 || bytes < kWorthBytes) {
        jobs_.clear();
        return;
    }
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

ParallelTracks::~ParallelTracks() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// The next job may start when little waits printed, and always when the
// song's writer waits for it.
bool ParallelTracks::mayStart(const Job& job) const {
    // With nothing started and untaken, a job may start whatever its size, or one above the limit
    // would block take forever.
    return nextJob_ == nextTaken_ || aheadBytes_ + job.chunk.length <= kAheadBytes;
}

void ParallelTracks::work() {
    TextWriter writer(song_.fileName(), nullptr);
    const bool ready = writer.becomeTrackWriter(song_);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return stopping_ || nextJob_ >= jobs_.size() || mayStart(jobs_[nextJob_]);
        });
        if (stopping_ || nextJob_ >= jobs_.size()) return;
        const Job job = jobs_[nextJob_++];
        // Counted from the start of printing until take, so texts still being printed use up the
        // limit too.
        aheadBytes_ += job.chunk.length;
        lock.unlock();
        std::unique_ptr<TextWriter::TrackText> text;
        if (ready)
            text = std::make_unique<TextWriter::TrackText>(writer.printTrack(job.track, job.chunk));
        lock.lock();
        // A null text is stored as well when the writer could not be prepared; without the entry
        // take would wait forever.
        done_[job.track] = std::move(text);
        changed_.notify_all();
    }
}

std::unique_ptr<TextWriter::TrackText> ParallelTracks::take(int32_t track) {
    std::unique_lock lock(mutex_);
    // Tracks must be asked for in ascending order: only the first job not yet taken can match, and
    // any other track gets null at once.
    if (nextTaken_ >= jobs_.size() || jobs_[nextTaken_].track != track) return nullptr;
    changed_.wait(lock, [&] { return done_.count(track) != 0; });
    std::unique_ptr<TextWriter::TrackText> text = std::move(done_[track]);
    done_.erase(track);
    aheadBytes_ -= jobs_[nextTaken_].chunk.length;
    ++nextTaken_;
    changed_.notify_all();
    return text;
}
