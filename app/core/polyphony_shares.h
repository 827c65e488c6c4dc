// The readers of a song's tracks in shares for the polyphony count: each
// reads its share on a thread of its own into a queue of the events the
// count takes, in the share's song order.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "app/core/block_queue.h"
#include "app/core/replayed_clock.h"
#include "app/core/track_range_reader.h"

namespace app {

// What the count takes of an event; of the controllers only the pedals and
// all notes off.
struct CountedEvent {
    enum Kind : uint8_t { NoteOn, NoteOff, Control };
    uint32_t tick = 0;
    Kind kind = NoteOn;
    uint8_t channel = 0;
    uint8_t number = 0;  // the key or the controller
    uint8_t value = 0;
};

using CountedQueue = BlockQueue<CountedEvent>;
inline constexpr size_t kCountedBlock = 4096;  // events a block

class CountShare : public TrackRangeReader {
public:
    explicit CountShare(const char* path);
    CountShare(CountShare& first, SameSong);

    void error(const char* message) override;
    void warning(const char* message) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void control(int channel, int controller, int value) override;
    void tempo(uint32_t micros) override;

    // Reads the share and closes the queue, complete when all was read.
    void run(TrackShare share);

    CountedQueue queue;
    std::vector<TempoEvent> tempos;

private:
    void add(CountedEvent::Kind kind, int channel, int number, int value);

    CountedQueue::Block block_;
};

using CountShares = std::vector<CountShare*>;

// Threads that run until their work is done or their queues are cancelled,
// which leaving the scope does before it waits for them.
class ShareThreads {
public:
    explicit ShareThreads(std::vector<CountedQueue*> queues) : queues_(std::move(queues)) {}
    ~ShareThreads();
    ShareThreads(const ShareThreads&) = delete;
    ShareThreads& operator=(const ShareThreads&) = delete;

    // False when no thread could be had for it.
    template <class Work>
    bool start(Work work) {
        try {
            threads_.emplace_back(std::move(work));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    std::vector<CountedQueue*> queues_;
    std::vector<std::thread> threads_;
};

}  // namespace app
