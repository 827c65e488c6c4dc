// Plays a song on a worker thread: each message goes to the output at its
// time on the clock. Stopping silences every channel the song uses.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "app/playback/midi_out.h"
#include "app/playback/play_clock.h"
#include "app/playback/song.h"

namespace playback {

class MidiSequencer {
public:
    // Called once on the worker thread when the song has played to its end;
    // never after stop. It must not call stop or start itself.
    using Completion = std::function<void()>;

    MidiSequencer(MidiOut& out, PlayClock& clock);
    ~MidiSequencer();
    MidiSequencer(const MidiSequencer&) = delete;
    MidiSequencer& operator=(const MidiSequencer&) = delete;

    // Stops what plays, then plays the song from its start.
    void start(std::shared_ptr<const Song> song, Completion completion);
    // Ends the playback at once; silences the song's channels when it had
    // started. Safe to call when nothing plays.
    void stop();
    bool playing() const { return playing_; }

private:
    void run(std::promise<void> prepared);
    void join();

    MidiOut& out_;
    PlayClock& clock_;
    std::shared_ptr<const Song> song_;
    Completion completion_;
    std::thread worker_;
    std::atomic<bool> stopRequested_ = false;
    std::atomic<bool> playing_ = false;   // from start until the end or stop
    std::atomic<bool> timeZero_ = false;  // the clock has started; the worker may play
};

}  // namespace playback
