// The window program's sequencer: opens a song, plays it on the chosen MIDI
// output device and tells its owner when the song has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/core/playback.h"
#include "app/playback/devices.h"
#include "app/playback/midi_sequencer.h"

namespace playback {

// Error numbers of the sequencer, for app::Sequencer::errorText.
enum SequencerError : int {
    kNoError = 0,
    kCannotOpenFile = 1,
    kUnreadableFile = 2,
    kNoSuchDevice = 3,
    kDeviceFailed = 4,
    kNothingOpen = 5,
};

// Opens the output of a device number; tests hand in a recorder.
using DeviceOpener = std::function<std::unique_ptr<MidiOut>(int device, std::string& error)>;

// The opener of the devices the system has now.
DeviceOpener systemDevices(DeviceSources sources = {});

class DeviceSequencer : public app::Sequencer {
public:
    // Gets the number of the play that ended, on the worker thread; the
    // window program posts it to its own thread and ignores a play that is
    // no longer current (see currentPlay).
    using Completion = std::function<void(uint64_t play)>;

    DeviceSequencer(DeviceOpener opener, PlayClock& clock, Completion completion);
    ~DeviceSequencer() override;

    int open(const std::string& path) override;
    void setPort(int device) override;
    int play() override;
    void stop() override;
    void close() override;
    std::string errorText(int error) const override;

    // For an owner made after the sequencer; set before the first play.
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    uint64_t currentPlay() const { return play_; }
    // Where the song stands on the playing clock, for the lyric highlight;
    // 0 when nothing plays.
    uint32_t positionMs() const;
    bool playing() const { return sequencer_ && sequencer_->playing(); }

private:
    friend std::unique_ptr<DeviceSequencer> systemSequencer(DeviceSources sources);
    int openOutput();

    std::unique_ptr<PlayClock> ownClock_;  // of a system sequencer
    DeviceOpener opener_;
    PlayClock& clock_;
    Completion completion_;
    std::shared_ptr<const Song> song_;
    int device_ = 0;
    int openDevice_ = -1;  // the device out_ belongs to
    std::unique_ptr<MidiOut> out_;
    std::unique_ptr<MidiSequencer> sequencer_;
    std::atomic<uint64_t> play_ = 0;  // counts the plays started
    std::string detail_;              // the cause of the last error
};

// The window program's sequencer: the system's devices on the wall clock.
std::unique_ptr<DeviceSequencer> systemSequencer(DeviceSources sources = {});

}  // namespace playback
