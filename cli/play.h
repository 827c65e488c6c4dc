// The playing behind velutto-tool play, with its device and clock handed in
// so that it also runs on a recorder.
#pragma once

#include <atomic>
#include <string>

#include "app/playback/device_sequencer.h"

namespace cli {

// Plays the file on the device until it ends or interrupted is set; 0 at
// the end, 130 when interrupted, 1 with a message on standard error when
// the file or the device fails.
int playFile(const std::string& path, int device, playback::DeviceOpener opener,
             playback::PlayClock& clock, const std::atomic<bool>& interrupted);

}  // namespace cli
