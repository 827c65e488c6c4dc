/*
 * Turns one share of a song's tracks into blocks of events on a queue, while the tempo events
 * gather in a list beside it. The note and controller calls go through add(), which pushes each
 * block as it fills; run() pushes the rest and closes the queue. ShareThreads ends the threads
 * that do this work.
 */
#include "app/core/polyphony_shares.h"

namespace app {

CountShare::CountShare(const char* path) : TrackRangeReader(path) {
    // Every controller through control(), as PolyphonyCounter reads them.
    setOptions(OPT_GENERIC_CONTROLS);
}

CountShare::CountShare(CountShare& first, SameSong) : TrackRangeReader(first, SameSong{}) {
    setOptions(OPT_GENERIC_CONTROLS);
}

void CountShare::error(const char*) {
    setAbort();
}
void CountShare::warning(const char*) {}

void CountShare::noteOn(int channel, int note, int) {
    add(CountedEvent::NoteOn, channel, note, 0);
}
void CountShare::noteOff(int channel, int note, int) {
    add(CountedEvent::NoteOff, channel, note, 0);
}
void CountShare::control(int channel, int controller, int value) {
    // The controllers PolyphonyCount::control acts on; one added there must be let through here
    // too.
    if (controller == 64 || controller == 66 || controller == 123)
        add(CountedEvent::Control, channel, controller, value);
}
void CountShare::tempo(uint32_t micros) {
    tempos.push_back({trackTime(), currentTrack(), micros});
}

void CountShare::run(TrackShare share) {
    bool read = false;
    try {
        block_.reserve(kCountedBlock);
        read = readShare(share) && (block_.empty() || queue.push(std::move(block_)));
    } catch (const std::exception&) {
    }
    // Reached after an exception too, with read still false, so the queue is closed either way.
    queue.close(read);
}

void CountShare::add(CountedEvent::Kind kind, int channel, int number, int value) {
    block_.push_back({trackTime(), kind, uint8_t(channel), uint8_t(number), uint8_t(value)});
    if (block_.size() < kCountedBlock) return;
    // The count gave up: the reading stops.
    if (!queue.push(std::move(block_))) return setAbort();
    block_ = {};
    block_.reserve(kCountedBlock);
}

ShareThreads::~ShareThreads() {
    // Every queue is cancelled before the first join, since a thread may be waiting on any of
    // them.
    for (CountedQueue* queue : queues_) queue->cancel();
    for (std::thread& thread : threads_) thread.join();
}

}  // namespace app
