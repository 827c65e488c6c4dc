#include "app/playback/midi_sequencer.h"

#include "app/playback/realtime_thread.h"

namespace playback {

MidiSequencer::MidiSequencer(MidiOut& out, PlayClock& clock) : out_(out), clock_(clock) {}

MidiSequencer::~MidiSequencer() {
    stop();
}

void MidiSequencer::start(std::shared_ptr<const Song> song, Completion completion) {
    stop();
    song_ = std::move(song);
    completion_ = std::move(completion);
    stopRequested_ = false;
    playing_ = true;
    timeZero_ = false;
    std::promise<void> prepared;
    std::future<void> workerPrepared = prepared.get_future();
    worker_ = std::thread(&MidiSequencer::run, this, std::move(prepared));
    // Asking for a priority can take a few milliseconds; they are spent
    // before time zero, not at the cost of the first notes.
    workerPrepared.wait();
    clock_.start();
    timeZero_ = true;
    timeZero_.notify_one();
}

void MidiSequencer::stop() {
    if (!worker_.joinable()) return;
    stopRequested_ = true;
    clock_.wake();
    join();
    playing_ = false;
    // The worker is gone, so nothing races the silencing messages.
    silenceChannels(out_, song_->channels);
    song_.reset();
}

void MidiSequencer::join() {
    if (worker_.joinable()) worker_.join();
}

void MidiSequencer::run(std::promise<void> prepared) {
    clock_.setWorkerRealtime(preferPunctualWakeUps());
    prepared.set_value();
    timeZero_.wait(false);
    const Song& song = *song_;
    for (const SongEvent& event : song.events) {
        if (!clock_.waitUntil(event.timeMs, stopRequested_)) break;
        if (event.length > 0)
            out_.sendShort(song.message(event));
        else
            out_.sendSysex(song.message(event));
    }
    // The song's end after its last event, such as a final rest.
    const bool completed = clock_.waitUntil(song.lengthMs, stopRequested_);
    playing_ = false;
    clock_.finished();
    if (completed && completion_) completion_();
}

}  // namespace playback
