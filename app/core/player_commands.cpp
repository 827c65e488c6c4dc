/*
 * Carries out the playback commands through the workspace's one Playback. Both ways of playing
 * stop what plays before preparePlaybackFile chooses the file for the MIDI mode in the settings.
 * The device commands differ only in the message they send.
 */
#include "app/core/player_commands.h"

namespace app::commands {

void play(Workspace& workspace, Document& document) {
    if (!document.valid()) return;
    Playback& playback = workspace.playback();
    // Play on the document that already plays stops it, so the command works as a toggle.
    if (playback.currentPlayingPath() == document.path()) return stop(workspace, document);
    playback.stop();
    const std::string file =
        preparePlaybackFile(document.path(), workspace.settings.midiMode, workspace.host());
    // A file other than the document's own is flagged as a temporary copy, which is deleted at the
    // stop; the document's own file must not carry that flag.
    const bool started = playback.play(file, workspace.settings.midiDevice, file != document.path(),
                                       document.path());
    if (started && document.facts().hasLyrics) workspace.host().highlightStarted(document);
}

void stop(Workspace& workspace, Document& document) {
    if (document.facts().hasLyrics) workspace.host().highlightStopped(document);
    workspace.playback().stop();
}

void playWithDefaultPlayer(Workspace& workspace, Document& document) {
    Playback& playback = workspace.playback();
    playback.stop();
    const std::string file =
        preparePlaybackFile(document.path(), workspace.settings.midiMode, workspace.host());
    playback.playWithDefaultPlayer(file, file != document.path(), document.path());
}

void resetGm(Workspace& w, Document&) {
    w.playback().sendDeviceMessage(DeviceMessage::Gm, w.settings.midiDevice);
}
void resetGs(Workspace& w, Document&) {
    w.playback().sendDeviceMessage(DeviceMessage::Gs, w.settings.midiDevice);
}
void resetXg(Workspace& w, Document&) {
    w.playback().sendDeviceMessage(DeviceMessage::Xg, w.settings.midiDevice);
}
void initializeDevice(Workspace& w, Document&) {
    w.playback().sendDeviceMessage(DeviceMessage::Initialize, w.settings.midiDevice);
}

}  // namespace app::commands
