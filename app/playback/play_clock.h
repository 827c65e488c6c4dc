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
    // Whether the worker runs with real-time priority, told before time zero.
    virtual void setWorkerRealtime(bool) {}
};

// An ordinary thread wakes tens of microseconds late, and later on a busy
// machine: it sleeps until shortly before the time and waits the rest awake.
// A real-time thread wakes on time, and must sleep: one that never does
// keeps the processor from everyone else and meets its limit of CPU time.
class SteadyPlayClock : public PlayClock {
public:
    void start() override;
    uint32_t nowMs() override;
    bool waitUntil(uint32_t ms, const std::atomic<bool>& stopped) override;
    void wake() override;
    void setWorkerRealtime(bool realtime) override { awakeStretch_ = realtime ? 0 : kAwakeUs; }
    // The moment of time zero.
    std::chrono::steady_clock::time_point origin() const { return origin_; }

private:
    static constexpr int kAwakeUs = 50;

    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    int awakeStretch_ = kAwakeUs;  // microseconds before the time that are waited awake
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
