/*
 * Plays a song through the sequencer or the default player and writes the MIDI files that this
 * needs. Both ways of playing stop the earlier song first and record the file, its document and
 * whether it is a temporary copy; stop uses this record to delete the copy. preparePlaybackFile
 * makes such a copy through PlayFilter, or returns the document's own path when it makes none.
 */
#include "app/core/playback.h"

#include <cstdio>
#include <memory>

#include "app/core/format.h"
#include "app/core/messages.h"
#include "app/core/output_name.h"
#include "app/core/play_filter.h"
#include "app/core/text_language.h"
#include "smf/midi_writer.h"

namespace app {

std::string shellOpenMessage(int result, const std::string& path) {
    switch (result) {
        case 0:
        case 8:
            return text::kOutOfResources;
        case 2:
        case 3:
            return formatInUserLanguage(text::kFileNotFound, path.c_str());
        case 5:
        case 26:
            return formatInUserLanguage(text::kAccessDenied, path.c_str());
        case 11:
            return formatInUserLanguage(text::kFileInvalid, path.c_str());
        case 27:
        case 31:
            return formatInUserLanguage(text::kNoApplication, path.c_str());
        // Other results give an empty text, which playWithDefaultPlayer takes as success.
        default:
            return "";
    }
}

Playback::Playback(Sequencer& sequencer, MessageSink& messages, Clock clock, ShellOpen shellOpen)
    : sequencer_(sequencer),
      messages_(messages),
      clock_(std::move(clock)),
      shellOpen_(std::move(shellOpen)) {}

void Playback::stop() {
    startTime_.reset();
    sequencer_.stop();
    sequencer_.close();
    // The copy is removed after the sequencer is closed and before its name is cleared. With
    // nothing playing the name is empty, so a repeated stop deletes nothing.
    if (temporaryCopy_ && !playingFile_.empty()) std::remove(playingFile_.c_str());
    playingFile_.clear();
    playingDocument_.clear();
    temporaryCopy_ = false;
    external_ = false;
}

void Playback::stopIfPlaying(const std::string& path) {
    // Without this an empty path would match the empty document name of a device message and stop
    // it.
    if (path.empty()) return;
    if (path == playingDocument_ || path == playingFile_) stop();
}

void Playback::showError(int error) {
    lastError_ = formatInUserLanguage(text::kMciError, error,
                                      inUserLanguage(sequencer_.errorText(error).c_str()).c_str());
    messages_.warning(lastError_);
}

bool Playback::play(const std::string& path, int device, bool temporaryCopy,
                    const std::string& documentPath) {
    stop();
    external_ = false;
    playingFile_.clear();
    if (const int error = sequencer_.open(path)) {
        showError(error);
        // The copy made for this playback is of no further use.
        if (temporaryCopy) std::remove(path.c_str());
        return false;
    }
    sequencer_.setPort(device);
    if (const int error = sequencer_.play()) {
        showError(error);
        // The file is not recorded yet, so a later stop would not delete the copy.
        if (temporaryCopy) std::remove(path.c_str());
        return false;
    }
    // Taken only after play succeeds, so a failed start leaves no start time for the lyric
    // highlight to follow.
    startTime_ = clock_();
    playingFile_ = path;
    temporaryCopy_ = temporaryCopy;
    playingDocument_ = documentPath;
    return true;
}

void Playback::playWithDefaultPlayer(const std::string& path, bool temporaryCopy,
                                     const std::string& documentPath) {
    stop();
    external_ = true;
    playingFile_.clear();
    const std::string failure = shellOpenMessage(shellOpen_(path), path);
    if (!failure.empty()) {
        messages_.warning(failure);
        if (temporaryCopy) std::remove(path.c_str());
        return;
    }
    // No start time is set here, so lyrics are not highlighted while an external player runs.
    playingFile_ = path;
    temporaryCopy_ = temporaryCopy;
    playingDocument_ = documentPath;
}

void Playback::completed(bool success) {
    // After an unsuccessful end the record stays, and a temporary copy with it, until the next
    // stop.
    if (success) stop();
}

std::string Playback::currentPlayingPath() const {
    // The document comes before the file, so a song played from a copy still matches its document
    // in highlightElapsed.
    return playingDocument_.empty() ? playingFile_ : playingDocument_;
}

void Playback::sendDeviceMessage(DeviceMessage kind, int device) {
    const std::string path = NewOutputName();
    if (!writeDeviceMessageFile(kind, path)) {
        std::remove(path.c_str());
        messages_.warning(text::kOperationFailed);
        return;
    }
    play(path, device, false, "");
    std::remove(path.c_str());
}

std::string preparePlaybackFile(const std::string& documentPath, MidiMode mode,
                                MessageSink& messages) {
    if (mode == MidiMode::None) return documentPath;
    const std::string copy = NewOutputName();
    // The file's own system exclusive messages are always dropped and a GM reset is put in; bank
    // selects go only in GmOnly mode.
    PlayFilter filter(documentPath.c_str(), ResetKind::Gm, true, mode == MidiMode::GmOnly);
    if (!filter.isOpen()) return "";
    bool ok;
    {
        MidiWriter writer(copy.c_str());
        if (!writer.isOpen()) return documentPath;
        filter.setWriter(&writer);
        ok = filter.readFile();
        // The filter outlives the writer, so it must let go of the pointer before the block ends
        // and the writer is destroyed.
        filter.detachWriter();
    }
    if (ok) return copy;
    messages.warning(text::kPrepareFailed);
    std::remove(copy.c_str());
    return documentPath;
}

namespace {

void writeChannelSetup(MidiWriter& writer, int channel) {
    // Channels count from 0, so 9 is the tenth, the drum channel in General MIDI.
    const bool drums = channel == 9;
    // Controller 121 resets the controllers, so it has to come before the values set below.
    writer.control(channel, 121, 0);
    writer.addDelta(5);
    writer.pitchBend(channel, 8192);
    writer.reverb(channel, 40);
    writer.hold(channel, 0);
    writer.lbank(channel, 0);
    writer.balance(channel, 64);
    writer.volume(channel, 127);
    writer.foot(channel, 0);
    writer.wheel(channel, 0);
    writer.hbank(channel, drums ? 62 : 56);
    // Parameter 0,0 is the pitch bend range and must be selected before the data entry, which sets
    // it to 2 semitones.
    writer.highRpn(channel, 0);
    writer.lowRpn(channel, 0);
    writer.dataEntry(channel, 2);
    if (!drums) writer.program(channel, 0);
    writer.addDelta(1);
}

}  // namespace

bool writeDeviceMessageFile(DeviceMessage kind, const std::string& path) {
    MidiWriter writer(path.c_str());
    if (!writer.isOpen()) return false;
    writer.header(0, 1, 96);
    writer.startTrack();
    switch (kind) {
        case DeviceMessage::Gs:
            writer.gsReset();
            break;
        case DeviceMessage::Xg:
            writer.xgReset();
            break;
        // Initialize also lands here and gets its channel setup after the reset.
        default:
            writer.gmReset();
            break;
    }
    writer.addDelta(50);
    // Each setup adds 5 and 1 units, so the sixteen channels spread over 96 units, one beat at
    // this file's division.
    if (kind == DeviceMessage::Initialize)
        for (int channel = 0; channel < 16; ++channel) writeChannelSetup(writer, channel);
    writer.endTrack();
    return true;
}

}  // namespace app
