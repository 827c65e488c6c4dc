#include "tools/mend_threads.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

namespace mend {

namespace {

enum JobState : int { kWaiting, kTaken, kDone };

// The messages all held tracks may keep together; a track that says more is
// mended again in order, printing as it goes.
constexpr size_t kHeldMessagesAtMost = 8 << 20;
constexpr size_t kHeldMessagesAtLeast = 4 << 10;
constexpr size_t kEndOfTrackAdded = 4;

bool endsWithEndOfTrack(Input& in, long end) {
    return in.byteAt(end - 3) == 0xFF && in.byteAt(end - 2) == 0x2F && in.byteAt(end - 1) == 0x00;
}

}  // namespace

void TrackEvents::copy(Input& in, Output& out, Report& report, FileFacts& facts, long length) {
    TrackMender(in, out, report, facts).copy(length);
}

TrackGuess guessTracks(Input& in) {
    TrackGuess guess;
    uint8_t header[kHeaderSize];
    in.seek(0);
    if (!in.read(header, sizeof header) || std::memcmp(header, kHeaderId.data(), 4) != 0 ||
        bigEndian32(header + 4) != kHeaderSize - 8)
        return guess;
    guess.format = bigEndian16(header + 8);
    long at = kHeaderSize;
    uint8_t chunk[8];
    while (in.size() - at >= long(sizeof chunk)) {
        in.seek(at);
        if (!in.read(chunk, sizeof chunk)) break;
        const long end = at + long(sizeof chunk) + long(bigEndian32(chunk + 4));
        if (std::memcmp(chunk, "MTrk", 4) == 0 && end <= in.size() && endsWithEndOfTrack(in, end)) {
            guess.chunks.push_back({at + long(sizeof chunk), end - at - long(sizeof chunk)});
            at = end;
            continue;
        }
        in.seek(at + 1);
        at = in.find("MTrk");
        if (at < 0) break;
    }
    return guess;
}

struct ThreadedTracks::Job {
    Job(TrackChunk c, size_t heldBytes) : chunk(c), messages(heldBytes) {}

    const TrackChunk chunk;
    std::atomic<int> state = kWaiting;
    // Written by the thread that took the job, read once it is done.
    std::optional<Output> output;
    HeldMessages messages;
    bool changed = false;
    FactsUse factsUse;
    long end = 0;  // where the input was left
    bool usable = false;
};

ThreadedTracks::ThreadedTracks(FILE* stream, long size, const char* input, const TrackGuess& guess,
                               int threads)
    : stream_(stream), size_(size), input_(input), format_(guess.format) {
    const size_t heldBytes = std::max(
        kHeldMessagesAtLeast, kHeldMessagesAtMost / std::max<size_t>(1, guess.chunks.size()));
    for (const TrackChunk& chunk : guess.chunks)
        jobs_.push_back(std::make_unique<Job>(chunk, heldBytes));
    // The longest first, so that no thread is left with one at the end; the
    // repair takes the first tracks itself meanwhile.
    order_.resize(jobs_.size());
    std::iota(order_.rbegin(), order_.rend(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        return jobs_[a]->chunk.length > jobs_[b]->chunk.length;
    });
    const size_t helpers = std::min(size_t(std::max(threads, 1) - 1), jobs_.size());
    if (helpers == 0) return;
    try {
        // Starting a thread takes a while; the first one starts the others,
        // so that the repair goes on at once.
        first_ = std::jthread([this, helpers] {
            startHelpers(helpers - 1);
            work();
            helpers_.clear();
        });
    } catch (const std::exception&) {
        // No thread: the repair mends every track itself.
    }
}

void ThreadedTracks::startHelpers(size_t count) {
    try {
        helpers_.reserve(count);
        while (helpers_.size() < count) helpers_.emplace_back([this] { work(); });
    } catch (const std::exception&) {
        // Fewer threads: the others and the repair mend the rest.
    }
}

ThreadedTracks::~ThreadedTracks() {
    // What no thread has begun is not needed any more.
    for (const std::unique_ptr<Job>& job : jobs_) {
        int waiting = kWaiting;
        job->state.compare_exchange_strong(waiting, kTaken);
    }
    // The first thread ends once the ones it started have ended.
    if (first_.joinable()) first_.join();
}

void ThreadedTracks::work() {
    std::optional<Input> in;
    try {
        in.emplace(stream_, size_);
    } catch (const std::bad_alloc&) {
        return;
    }
    while (true) {
        const size_t next = nextInOrder_++;
        if (next >= order_.size()) return;
        Job& job = *jobs_[order_[next]];
        int waiting = kWaiting;
        if (!job.state.compare_exchange_strong(waiting, kTaken)) continue;
        mendJob(*in, job);
        job.state.store(kDone, std::memory_order_release);
        job.state.notify_all();
    }
}

void ThreadedTracks::mendJob(Input& in, Job& job) const {
    try {
        job.output.emplace(Output::InMemory{size_t(job.chunk.length) + kEndOfTrackAdded});
        Report report(input_, &job.messages);
        FileFacts facts{.format = format_};
        in.seek(job.chunk.from);
        TrackMender mender(in, *job.output, report, facts);
        mender.copy(job.chunk.length);
        job.changed = report.changed();
        job.factsUse = mender.factsUse();
        job.end = in.position();
        job.usable = !in.failed() && !job.messages.overflowed();
    } catch (const std::bad_alloc&) {
        job.output.reset();
        job.usable = false;
    }
}

void ThreadedTracks::copy(Input& in, Output& out, Report& report, FileFacts& facts, long length) {
    Job* job = jobAt(in.position(), length);
    if (!job || !fits(*job, facts)) return TrackEvents::copy(in, out, report, facts, length);
    out.write(job->output->kept());
    report.tell(job->messages);
    if (job->changed) report.markChanged();
    facts.gmOnTime = gmOnLeft(job->factsUse, facts.gmOnTime);
    in.seek(job->end);
}

ThreadedTracks::Job* ThreadedTracks::jobAt(long from, long length) {
    // Guesses the repair went past are never taken: no thread need begin them.
    while (nextForRepair_ < jobs_.size() && jobs_[nextForRepair_]->chunk.from < from) {
        int waiting = kWaiting;
        jobs_[nextForRepair_++]->state.compare_exchange_strong(waiting, kTaken);
    }
    if (nextForRepair_ == jobs_.size() || jobs_[nextForRepair_]->chunk.from != from) return nullptr;
    Job* job = jobs_[nextForRepair_++].get();
    if (job->chunk.length == length) return job;
    int waiting = kWaiting;
    job->state.compare_exchange_strong(waiting, kTaken);
    return nullptr;
}

bool ThreadedTracks::fits(Job& job, const FileFacts& facts) {
    int waiting = kWaiting;
    // Nobody began it: mended here, in order, is mended at once.
    if (job.state.compare_exchange_strong(waiting, kTaken)) return false;
    job.state.wait(kTaken, std::memory_order_acquire);
    return job.usable && facts.format == format_ && mendsAlike(job.factsUse, facts.gmOnTime);
}

}  // namespace mend
