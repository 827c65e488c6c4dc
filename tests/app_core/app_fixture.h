// A workspace with a fake window program, a fake sequencer and a clock the
// test sets, in a private folder that is also the current folder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/command_host.h"
#include "app/core/command_id.h"
#include "app/core/playback.h"
#include "app/core/workspace.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace app {
// Failing cases name the command by its number, as the menus know it.
inline std::ostream& operator<<(std::ostream& out, CommandId id) {
    return out << int(id);
}
}  // namespace app

class FakeHost : public app::CommandHost {
public:
    std::vector<std::string> messages;  // every message box, warnings too
    std::vector<std::string> warnings;
    std::vector<std::string> statuses;
    std::vector<std::string> questions;
    std::vector<std::string> opened;      // paths of documents that got a window
    std::vector<std::string> highlights;  // "start path", "stop path"
    app::Answer answer = app::Answer::Yes;
    std::vector<std::string> clipboard;
    int redraws = 0;
    std::vector<bool> pianoRolls;  // each time the rolls were shown or hidden

    std::optional<app::FadeValues> fade;
    std::optional<app::VolumeValues> volume;
    std::optional<app::CutValues> cut;
    std::optional<app::CutValues> cutPreset;  // what the command offered
    std::optional<app::ControllerValues> controllers;
    std::optional<std::string> karaoke;
    std::optional<app::HumanizeValues> humanize;
    std::optional<app::TransposeValues> transpose;
    std::optional<std::string> resolution;
    std::optional<app::ChordValues> chords;
    std::optional<app::StretchValues> stretch;
    std::optional<app::SetupValues> setup;
    std::optional<std::string> text;
    std::optional<std::vector<int>> order;
    std::optional<std::vector<int>> channelMap;
    std::optional<app::TrackTitleValues> titles;
    std::optional<app::MuteValues> mute;
    bool replaceOk = false;
    std::string replacePath;
    // Answers of the folder chooser in turn, and the folders it was shown.
    std::vector<app::DirectoryChoice> folders;
    std::vector<std::string> foldersShown;
    std::optional<int> device;
    int deviceSelected = -2;  // what the device dialog showed selected
    bool medleyOk = false;
    std::vector<std::string> medleySongs;
    app::BatchProgress* progress = nullptr;  // what the batch command shows its run in

    void message(const std::string& t) override { messages.push_back(t); }
    void warning(const std::string& t) override {
        messages.push_back(t);
        warnings.push_back(t);
    }
    void status(const std::string& t) override { statuses.push_back(t); }
    app::Answer ask(const std::string& q, bool) override {
        questions.push_back(q);
        return answer;
    }
    void copyToClipboard(const std::string& t) override { clipboard.push_back(t); }
    void redrawAllViews() override { ++redraws; }
    void showPianoRolls(bool shown) override { pianoRolls.push_back(shown); }
    void documentOpened(app::Document& d) override { opened.push_back(d.path()); }
    void highlightStarted(app::Document& d) override { highlights.push_back("start " + d.path()); }
    void highlightStopped(app::Document& d) override { highlights.push_back("stop " + d.path()); }

    std::optional<app::FadeValues> fadeDialog(const app::Document&, app::FadeValues) override {
        return fade;
    }
    std::optional<app::VolumeValues> volumeDialog(app::VolumeValues) override { return volume; }
    std::optional<app::CutValues> cutDialog(app::CutValues preset) override {
        cutPreset = preset;
        return cut;
    }
    std::optional<app::ControllerValues> controllerDialog(app::ControllerValues) override {
        return controllers;
    }
    std::optional<std::string> karaokeDialog() override { return karaoke; }
    std::optional<app::HumanizeValues> humanizeDialog(app::HumanizeValues) override {
        return humanize;
    }
    std::optional<app::TransposeValues> transposeDialog(app::TransposeValues) override {
        return transpose;
    }
    std::optional<std::string> resolutionDialog(int) override { return resolution; }
    std::optional<app::ChordValues> chordDialog(app::ChordValues) override { return chords; }
    std::optional<app::StretchValues> stretchDialog(app::StretchValues) override { return stretch; }
    std::optional<app::SetupValues> setupDialog(app::SetupValues) override { return setup; }
    std::optional<std::string> textDialog(const std::string&, const std::string&,
                                          const std::string&) override {
        return text;
    }
    std::optional<std::vector<int>> trackOrderDialog(const app::Document&) override {
        return order;
    }
    std::optional<std::vector<int>> channelMapDialog(const app::Document&) override {
        return channelMap;
    }
    std::optional<app::TrackTitleValues> trackTitleDialog(const app::Document&) override {
        return titles;
    }
    std::optional<app::MuteValues> muteDialog(const app::Document&) override { return mute; }
    bool replaceNotesDialog(const std::string& path) override {
        replacePath = path;
        return replaceOk;
    }
    app::DirectoryChoice chooseDirectory(const std::string& caption,
                                         const std::string& initial) override {
        foldersShown.push_back(caption + "|" + initial);
        if (folders.empty()) return {false, initial};
        const app::DirectoryChoice choice = folders.front();
        folders.erase(folders.begin());
        return choice;
    }
    std::optional<int> outputDeviceDialog(const std::vector<std::string>&, int selected) override {
        deviceSelected = selected;
        return device;
    }
    bool medleyDialog(std::vector<std::string>& songs) override {
        if (!medleySongs.empty()) songs = medleySongs;
        return medleyOk;
    }
    app::BatchProgress* batchProgress() override { return progress; }
};

// Records the commands a sequencer gets; errors on request.
class FakeSequencer : public app::Sequencer {
public:
    std::vector<std::string> calls;
    int openError = 0;
    int playError = 0;
    std::string openedPath;
    // Bytes of the file when it was opened (the copy is gone after stop).
    Bytes openedBytes;

    int open(const std::string& path) override {
        calls.push_back("open " + path);
        openedPath = path;
        openedBytes = fileExists(path) ? readFileBytes(path) : Bytes{};
        return openError;
    }
    void setPort(int device) override { calls.push_back("port " + std::to_string(device)); }
    int play() override {
        calls.push_back("play");
        return playError;
    }
    void stop() override { calls.push_back("stop"); }
    void close() override { calls.push_back("close"); }
    std::string errorText(int error) const override {
        return "fake error " + std::to_string(error);
    }
};

class AppTest : public ::testing::Test {
protected:
    AppTest();
    ~AppTest() override;

    // Writes bytes to a file of the test folder and returns its path.
    std::string song(const std::string& name, const Bytes& bytes) const;
    app::Document& openDocument(const std::string& path);
    // The log written since the test began.
    std::string log() const;
    // The arguments of the last tool run, argv[0] first.
    std::vector<std::string> lastArgs() const;

    TempDir dir;
    std::string savedFolder;
    FakeHost host;
    FakeSequencer sequencer;
    uint32_t clockMs = 1000;
    std::vector<std::string> shellOpened;
    int shellResult = 42;
    app::Playback playback;
    app::Workspace workspace;
};
