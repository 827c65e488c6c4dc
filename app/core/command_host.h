// What the window program provides to the commands: message boxes, the
// status bar, new document windows and the dialogs. Tests give a fake.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/dialog_values.h"

namespace app {

class Document;
class BatchProgress;

struct DirectoryChoice {
    bool ok = false;
    std::string directory;  // where the chooser stood, whatever the result
};

enum class Answer { Yes, No, Cancel };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A modal message box with an OK button.
    virtual void message(const std::string& text) = 0;
    // The same for a failure or a refusal, which the window marks as such.
    virtual void warning(const std::string& text) { message(text); }
};

class CommandHost : public MessageSink {
public:
    virtual void status(const std::string& text) = 0;
    virtual Answer ask(const std::string& question, bool withCancel) = 0;
    // A document of the workspace got or lost its window.
    virtual void documentOpened(Document&) {}
    virtual void documentClosed(Document&) {}
    // Plain text onto the clipboard.
    virtual void copyToClipboard(const std::string& text) { (void)text; }
    // Every view draws its document again (the verbose setting changed).
    virtual void redrawAllViews() {}
    // Playback of a document with lyrics started or stopped: its views
    // start or stop their lyric highlight.
    virtual void highlightStarted(Document&) {}
    virtual void highlightStopped(Document&) {}
    // The piano roll of every document window shows or hides.
    virtual void showPianoRolls(bool shown) { (void)shown; }

    // The dialogs; no value means Cancel. Each starts from the values given.
    virtual std::optional<FadeValues> fadeDialog(const Document&, FadeValues) { return {}; }
    virtual std::optional<VolumeValues> volumeDialog(VolumeValues) { return {}; }
    virtual std::optional<CutValues> cutDialog(CutValues) { return {}; }
    virtual std::optional<ControllerValues> controllerDialog(ControllerValues) { return {}; }
    // The format keyword, "cakewalk" when the dialog opens.
    virtual std::optional<std::string> karaokeDialog() { return {}; }
    virtual std::optional<HumanizeValues> humanizeDialog(HumanizeValues) { return {}; }
    virtual std::optional<TransposeValues> transposeDialog(TransposeValues) { return {}; }
    // The new resolution text, " 96 ppq (GM)" at first.
    virtual std::optional<std::string> resolutionDialog(int oldResolution) {
        (void)oldResolution;
        return {};
    }
    virtual std::optional<ChordValues> chordDialog(ChordValues) { return {}; }
    virtual std::optional<StretchValues> stretchDialog(StretchValues) { return {}; }
    virtual std::optional<SetupValues> setupDialog(SetupValues) { return {}; }
    virtual std::optional<std::string> textDialog(const std::string& caption,
                                                  const std::string& prompt,
                                                  const std::string& text) {
        (void)caption, (void)prompt, (void)text;
        return {};
    }
    // The track numbers (counted before sorting) at list positions 1..tracks.
    virtual std::optional<std::vector<int>> trackOrderDialog(const Document&) { return {}; }
    // Target channel 1..16 of each channel 1..16.
    virtual std::optional<std::vector<int>> channelMapDialog(const Document&) { return {}; }
    virtual std::optional<TrackTitleValues> trackTitleDialog(const Document&) { return {}; }
    virtual std::optional<MuteValues> muteDialog(const Document&) { return {}; }
    // Edits the replacement rules kept in the file; true on OK.
    virtual bool replaceNotesDialog(const std::string& rulesPath) {
        (void)rulesPath;
        return false;
    }
    virtual DirectoryChoice chooseDirectory(const std::string& caption,
                                            const std::string& initial) {
        (void)caption;
        return {false, initial};
    }
    // The progress window of a batch conversion; none is fine.
    virtual BatchProgress* batchProgress() { return nullptr; }
    // The output device list; the chosen position (-1 for none), no value on Cancel.
    virtual std::optional<int> outputDeviceDialog(const std::vector<std::string>& names,
                                                  int selected) {
        (void)names, (void)selected;
        return {};
    }
    // Edits the song list; true for "Make Medley".
    virtual bool medleyDialog(std::vector<std::string>& songs) {
        (void)songs;
        return false;
    }
};

}  // namespace app
