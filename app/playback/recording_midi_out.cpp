/*
 * Short and system-exclusive messages go into one list in the order they are recorded, guarded by
 * a mutex shared with the reader of the list.
 */
#include "app/playback/recording_midi_out.h"

namespace playback {

void RecordingMidiOut::sendShort(std::span<const uint8_t> message) {
    record(message);
}

void RecordingMidiOut::sendSysex(std::span<const uint8_t> message) {
    record(message);
}

void RecordingMidiOut::record(std::span<const uint8_t> message) {
    // The time is read and the bytes copied before locking, so the clock's own lock is never taken
    // inside this one.
    RecordedMessage recorded{clock_.nowMs(), {message.begin(), message.end()}};
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(recorded));
}

std::vector<RecordedMessage> RecordingMidiOut::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

}  // namespace playback
