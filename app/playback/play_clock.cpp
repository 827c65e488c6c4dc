#include "app/playback/play_clock.h"

namespace playback {

namespace {
// Lets the other hardware thread of the core run while this one waits.
void waitAMoment() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
}  // namespace

void SteadyPlayClock::start() {
    origin_ = std::chrono::steady_clock::now();
}

uint32_t SteadyPlayClock::nowMs() {
    const auto elapsed = std::chrono::steady_clock::now() - origin_;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool SteadyPlayClock::waitUntil(uint32_t ms, const std::atomic<bool>& stopped) {
    const auto due = origin_ + std::chrono::milliseconds(ms);
    {
        std::unique_lock lock(mutex_);
        wakeUp_.wait_until(lock, due - std::chrono::microseconds(awakeStretch_),
                           [&] { return stopped.load(); });
    }
    while (!stopped && std::chrono::steady_clock::now() < due) waitAMoment();
    return !stopped;
}

void SteadyPlayClock::wake() {
    // Taking the lock orders the flag before the notification, so a worker
    // about to wait cannot miss it.
    { std::lock_guard lock(mutex_); }
    wakeUp_.notify_all();
}

void VirtualPlayClock::start() {
    std::lock_guard lock(mutex_);
    now_ = 0;
    running_ = true;
}

uint32_t VirtualPlayClock::nowMs() {
    std::lock_guard lock(mutex_);
    return now_;
}

bool VirtualPlayClock::waitUntil(uint32_t ms, const std::atomic<bool>& stopped) {
    std::unique_lock lock(mutex_);
    if (free_ && ms > now_) now_ = ms;
    waitingFor_ = ms;
    waiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopped.load() || now_ >= ms; });
    waiting_ = false;
    return !stopped;
}

void VirtualPlayClock::wake() {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

void VirtualPlayClock::finished() {
    std::lock_guard lock(mutex_);
    running_ = false;
    changed_.notify_all();
}

bool VirtualPlayClock::workerIdle() const {
    return !running_ || (waiting_ && waitingFor_ > now_);
}

// Time stops at every moment the worker waits for, so each message is sent
// at its own time and not at the end of the step.
void VirtualPlayClock::advanceTo(uint32_t ms) {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return workerIdle(); });
        if (!running_ || waitingFor_ > ms) break;
        now_ = waitingFor_;
        changed_.notify_all();
    }
    if (ms > now_) now_ = ms;
}

void VirtualPlayClock::runFree() {
    std::lock_guard lock(mutex_);
    free_ = true;
    if (waiting_ && waitingFor_ > now_) now_ = waitingFor_;
    changed_.notify_all();
}

}  // namespace playback
