#include "tools/mend_threads.h"

#include <algorithm>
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

}  // namespace

void TrackEvents::copy(Input& in, Output& out, Report& report, FileFacts& facts, long length) {
    TrackMender(in, out, report, facts).copy(length);
}

void TrackPlan::copy(Input& in, Output&, Report&, FileFacts& facts, long length) {
    chunks.push_back({in.position(), length});
    format = facts.format;
    in.seek(in.position() + length);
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

ThreadedTracks::ThreadedTracks(FILE* stream, long size, const char* input, const TrackPlan& plan,
                               int threads)
    : stream_(stream),
      size_(size),
      input_(input),
      format_(plan.format),
      heldBytes_(std::max(kHeldMessagesAtLeast,
                          kHeldMessagesAtMost / std::max<size_t>(1, plan.chunks.size()))) {
    for (const TrackChunk& chunk : plan.chunks)
        jobs_.push_back(std::make_unique<Job>(chunk, heldBytes_));
    // The longest first, so that no thread is left with one at the end; the
    // repair takes the first tracks itself meanwhile.
    order_.resize(jobs_.size());
    std::iota(order_.rbegin(), order_.rend(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        return jobs_[a]->chunk.length > jobs_[b]->chunk.length;
    });
    const size_t helpers = std::min(size_t(std::max(threads, 1) - 1), jobs_.size());
    try {
        threads_.reserve(helpers);
        while (threads_.size() < helpers) threads_.emplace_back([this] { work(); });
    } catch (const std::exception&) {
        // Fewer threads: the repair mends the rest itself.
    }
}

ThreadedTracks::~ThreadedTracks() {
    stop_ = true;
    threads_.clear();
}

void ThreadedTracks::work() {
    std::optional<Input> in;
    try {
        in.emplace(stream_, size_);
    } catch (const std::bad_alloc&) {
        return;
    }
    while (!stop_) {
        const size_t next = nextInOrder_++;
        if (next >= order_.size()) return;
        Job& job = *jobs_[order_[next]];
        int waiting = kWaiting;
        if (!job.state.compare_exchange_strong(waiting, kTaken)) continue;
        mend(*in, job);
        job.state.store(kDone, std::memory_order_release);
        job.state.notify_all();
    }
}

void ThreadedTracks::mend(Input& in, Job& job) const {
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
    job->messages.tell();
    if (job->changed) report.markChanged();
    facts.gmOnTime = gmOnLeft(job->factsUse, facts.gmOnTime);
    in.seek(job->end);
}

ThreadedTracks::Job* ThreadedTracks::jobAt(long from, long length) {
    if (nextForRepair_ >= jobs_.size()) return nullptr;
    Job* job = jobs_[nextForRepair_++].get();
    if (job->chunk.from == from && job->chunk.length == length) return job;
    // The repair went elsewhere than the plan: it mends the rest itself.
    nextForRepair_ = jobs_.size();
    stop_ = true;
    return nullptr;
}

bool ThreadedTracks::fits(Job& job, const FileFacts& facts) {
    int waiting = kWaiting;
    // Nobody began it: mended here, in order, is mended at once.
    if (job.state.compare_exchange_strong(waiting, kTaken)) return false;
    job.state.wait(kTaken, std::memory_order_acquire);
    return job.usable && mendsAlike(job.factsUse, facts.gmOnTime);
}

}  // namespace mend
