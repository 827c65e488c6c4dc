// One playback per process: a song or a device message handed to the
// sequencer, or a file handed to the desktop's default player, and the
// playback copy that is deleted when it stops.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/command_host.h"

namespace app {

// The platform's sequencer: plays one file at a time, asynchronously; its
// end arrives through Playback::completed.
class Sequencer {
public:
    virtual ~Sequencer() = default;
    // 0 on success, else an error number for errorText.
    virtual int open(const std::string& path) = 0;
    virtual void setPort(int device) = 0;
    virtual int play() = 0;
    virtual void stop() = 0;
    virtual void close() = 0;
    virtual std::string errorText(int error) const = 0;
};

// The desktop's opener for a file; returns the shell-style result code
// (0, 2, 3, 5, 8, 11, 26, 27, 31 are failures, anything else success).
using ShellOpen = std::function<int(const std::string& path)>;
// Milliseconds of a steady clock.
using Clock = std::function<uint32_t()>;

// The shell result as the message to show; empty on success.
std::string shellOpenMessage(int result, const std::string& path);

enum class MidiMode { None = 0, GmOnly = 1, GmReset = 2 };
enum class DeviceMessage { Gm, Gs, Xg, Initialize };

class Playback {
public:
    Playback(Sequencer& sequencer, MessageSink& messages, Clock clock, ShellOpen shellOpen);

    void stop();
    void stopIfPlaying(const std::string& path);
    // False when the sequencer refused; the error was shown.
    bool play(const std::string& path, int device, bool temporaryCopy,
              const std::string& documentPath);
    void playWithDefaultPlayer(const std::string& path, bool temporaryCopy,
                               const std::string& documentPath);
    // The sequencer reported its end; only a successful end stops.
    void completed(bool success);
    void sendDeviceMessage(DeviceMessage kind, int device);

    // The playing document, else the playing file; empty when nothing plays.
    std::string currentPlayingPath() const;
    bool external() const { return external_; }
    bool temporaryCopy() const { return temporaryCopy_; }
    const std::string& playingFile() const { return playingFile_; }
    const std::string& playingDocument() const { return playingDocument_; }
    // Set while the sequencer plays internally.
    std::optional<uint32_t> startTime() const { return startTime_; }
    uint32_t now() const { return clock_(); }
    const ShellOpen& shellOpen() const { return shellOpen_; }
    const std::string& lastError() const { return lastError_; }

private:
    void showError(int error);

    Sequencer& sequencer_;
    MessageSink& messages_;
    Clock clock_;
    ShellOpen shellOpen_;
    std::string playingFile_;
    std::string playingDocument_;
    bool temporaryCopy_ = false;
    bool external_ = false;
    std::optional<uint32_t> startTime_;
    std::string lastError_;
};

// The file to play for a document in a MIDI mode: the document's own file in
// mode None, else a copy that starts with a GM reset and has no system
// exclusive (and, in GM only, no bank select). Empty when the song cannot
// be opened; the document's path, after the message, when it cannot be read.
std::string preparePlaybackFile(const std::string& documentPath, MidiMode mode,
                                MessageSink& messages);

// Writes the device message file: the reset, and for Initialize a full
// setup of every channel. False when the file cannot be written.
bool writeDeviceMessageFile(DeviceMessage kind, const std::string& path);

}  // namespace app
