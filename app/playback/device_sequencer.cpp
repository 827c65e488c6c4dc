/*
 * Ties a loaded song, a device number and a MidiSequencer together. open loads the song, setPort
 * only notes a number, and play opens the output if needed and starts the song. The output and the
 * sequencer built on it are kept between plays and replaced together when the number has changed.
 * Failures come back as numbers, while detail_ keeps the cause for errorText.
 */
#include "app/playback/device_sequencer.h"

#include <cstring>

namespace playback {

namespace {

// listDevices adds the general sentence after the particular reasons. It is left out here so that
// only the reasons are joined, and returned when there are none.
std::string joinProblems(const DeviceList& list) {
    std::string joined;
    for (const std::string& problem : list.problems) {
        if (problem == kNoDevices) continue;
        if (!joined.empty()) joined += "; ";
        joined += problem;
    }
    return joined.empty() ? kNoDevices : joined;
}

}  // namespace

DeviceOpener systemDevices(DeviceSources sources) {
    // The sources are captured by value, so the opener can outlive its caller. The devices are
    // listed anew on each call, so a number refers to the list of that moment.
    return [sources](int device, std::string& error) -> std::unique_ptr<MidiOut> {
        const DeviceList list = listDevices(sources);
        if (device < 0 || size_t(device) >= list.devices.size()) {
            // With no device at all, why each kind is missing; else no error
            // text, for a number that is merely out of range.
            if (list.devices.empty()) error = joinProblems(list);
            return nullptr;
        }
        return openDevice(list.devices[size_t(device)], sources, error);
    };
}

DeviceSequencer::DeviceSequencer(DeviceOpener opener, PlayClock& clock, Completion completion)
    : opener_(std::move(opener)), clock_(clock), completion_(std::move(completion)) {}

std::unique_ptr<DeviceSequencer> systemSequencer(DeviceSources sources) {
    auto clock = std::make_unique<SteadyPlayClock>();
    auto sequencer =
        std::make_unique<DeviceSequencer>(systemDevices(std::move(sources)), *clock, nullptr);
    // The clock is declared before the other members and so destroyed after them, which keeps the
    // clock_ reference valid to the end.
    sequencer->ownClock_ = std::move(clock);
    return sequencer;
}

// The sequencer stops before the output it sends to goes.
DeviceSequencer::~DeviceSequencer() {
    // The callback given to start captures this, and the sequencer holds references to the output
    // and the clock.
    sequencer_.reset();
}

// The old song is dropped before loading, so after a failed open play answers kNothingOpen instead
// of playing the earlier file.
int DeviceSequencer::open(const std::string& path) {
    stop();
    song_.reset();
    SongLoad load = loadSong(path);
    if (load.openErrno) {
        detail_ = path + ": " + std::strerror(load.openErrno);
        return kCannotOpenFile;
    }
    if (!load.error.empty()) {
        detail_ = path + ": " + load.error;
        return kUnreadableFile;
    }
    song_ = std::make_shared<const Song>(std::move(load.song));
    return kNoError;
}

// Takes effect at the next play; a song now playing stays on its device.
void DeviceSequencer::setPort(int device) {
    device_ = device;
}

// The output stays open from play to play; opening a synthesizer loads its
// soundfont, which takes long enough to be heard.
int DeviceSequencer::openOutput() {
    if (out_ && openDevice_ == device_) return kNoError;
    // The sequencer refers to *out_, so it goes first.
    sequencer_.reset();
    out_.reset();
    // Marks that no output is open, so a failure below is followed by a new attempt at the next
    // play.
    openDevice_ = -1;
    detail_.clear();
    out_ = opener_(device_, detail_);
    // An empty detail means a number out of range: device 5 of 3 gives kNoSuchDevice, while an
    // empty device list gives kDeviceFailed with the reasons.
    if (!out_) return detail_.empty() ? kNoSuchDevice : kDeviceFailed;
    openDevice_ = device_;
    sequencer_ = std::make_unique<MidiSequencer>(*out_, clock_);
    return kNoError;
}

int DeviceSequencer::play() {
    if (!song_) return kNothingOpen;
    if (const int error = openOutput()) return error;
    // The number is copied into the callback, so an end reported late still names its own play and
    // not a newer one.
    const uint64_t play = ++play_;
    sequencer_->start(song_, [this, play] {
        if (completion_) completion_(play);
    });
    return kNoError;
}

void DeviceSequencer::stop() {
    if (sequencer_) sequencer_->stop();
}

// Only the song is released; the output stays open for the next play.
void DeviceSequencer::close() {
    stop();
    song_.reset();
}

uint32_t DeviceSequencer::positionMs() const {
    return playing() ? clock_.nowMs() : 0;
}

// detail_ belongs to the latest failure, so the text should be fetched before another open or play
// can overwrite it.
std::string DeviceSequencer::errorText(int error) const {
    switch (error) {
        case kCannotOpenFile:
            return "The file cannot be opened (" + detail_ + ")";
        case kUnreadableFile:
            return "The file is not a playable MIDI file (" + detail_ + ")";
        case kNoSuchDevice:
            return "There is no MIDI output device with this number";
        case kDeviceFailed:
            return "The MIDI output device cannot be opened (" + detail_ + ")";
        case kNothingOpen:
            return "No file is open";
        default:
            return "Unknown error";
    }
}

}  // namespace playback
