// The time base of the sequencer's worker: milliseconds since the song
// started. The wall clock for playing, a virtual one for tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace playback {

class PlayClock {
public:
    virtual ~PlayClock() = default;
    // Time zero is now.
    virtual void start() = 0;
    virtual uint32_t nowMs() = 0;
    // Waits until the time has come; false when stopped is set first.
    virtual bool waitUntil(uint32_t ms, const std::atomic<bool>& stopped) = 0;
    // Ends a wait early, after stopped was set.
    virtual void wake() = 0;
    // The worker has sent its last message, or was stopped.
    virtual void finished() {}
};

class SteadyPlayClock : public PlayClock {
public:
    void start() override;
    uint32_t nowMs() override;
    bool waitUntil(uint32_t ms, const std::atomic<bool>& stopped) override;
    void wake() override;
    // The moment of time zero.
    std::chrono::steady_clock::time_point origin() const { return origin_; }

private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::condition_variable wakeUp_;
};

// Time moves only when the test moves it; advanceTo returns once the worker
// has sent everything up to the new time and waits for a later one.
class VirtualPlayClock : public PlayClock {
public:
    void start() override;
    uint32_t nowMs() override;
    bool waitUntil(uint32_t ms, const std::atomic<bool>& stopped) override;
    void wake() override;
    void finished() override;

    void advanceTo(uint32_t ms);
    // Lets time jump to every event at once, as fast as the worker goes.
    void runFree();

private:
    bool workerIdle() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    uint32_t now_ = 0;         // milliseconds
    uint32_t waitingFor_ = 0;  // milliseconds; valid while waiting_
    bool waiting_ = false;
    bool running_ = false;  // between start and finished
    bool free_ = false;
};

}  // namespace playback
