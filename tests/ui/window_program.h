// The window program as a user starts it, for the window tests: a private
// session with a song on disk, and helpers that answer its modal windows.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/playback/device_sequencer.h"
#include "app/playback/play_clock.h"
#include "app/playback/recording_midi_out.h"
#include "app/ui/main_frame.h"
#include "app/ui/velutto_app.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/ui/document_picture.h"

// A user's session: private config and state folders and a current folder
// of its own; the test starts the application.
class UserSession : public testing::Test {
protected:
    void SetUp() override {
        setenv("VELUTTO_CONFIG_DIR", dir.file("config").c_str(), 1);
        setenv("VELUTTO_STATE_DIR", dir.file("state").c_str(), 1);
        // Tool outputs are named in the current folder.
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override {
        if (velutto) {
            // Nothing may ask a question while the test ends.
            for (const auto& document : velutto->workspace().documents())
                document->setModified(false);
            velutto->exit();
            velutto.reset();
        }
        std::filesystem::current_path(previousFolder);
    }
    ui::CMainFrame& frame() { return velutto->frame(); }

    TempDir dir;
    std::filesystem::path previousFolder;
    std::unique_ptr<ui::CVeluttoApp> velutto;
};

// The window program playing into a recording output on a clock the test
// runs; recorder, when given, is set to the output when a song plays.
inline std::unique_ptr<ui::CVeluttoApp> recordingApp(
    playback::VirtualPlayClock& clock, playback::RecordingMidiOut** recorder = nullptr) {
    auto opener = [&clock, recorder](int, std::string&) -> std::unique_ptr<playback::MidiOut> {
        auto out = std::make_unique<playback::RecordingMidiOut>(clock);
        if (recorder) *recorder = out.get();
        return out;
    };
    return std::make_unique<ui::CVeluttoApp>(
        std::make_unique<playback::DeviceSequencer>(opener, clock, nullptr));
}

// A user's session with a song on disk, and the application started as
// `velutto [file]` starts it.
class WindowProgram : public UserSession {
protected:
    void SetUp() override {
        UserSession::SetUp();
        SmfBuilder song(1, 96);
        song.text(3, "Tempo").tempo(500000).text(2, "(c) velutto");
        song.track()
            .text(3, "Piano")
            .program(0, 0)
            .control(0, 7, 100)
            .text(5, "Hel")
            .noteOn(0, 60, 100)
            .delta(96)
            .noteOff(0, 60)
            .text(5, "lo")
            .noteOn(0, 64, 90)
            .delta(96)
            .noteOff(0, 64);
        song.track().text(3, "Drums").noteOn(9, 36, 120).delta(48).noteOff(9, 36);
        songPath = song.writeTo(dir.file("song.mid"));
        velutto = std::make_unique<ui::CVeluttoApp>();
    }
    QStringList menuTitles() {
        QStringList titles;
        for (QAction* a : frame().menuBar()->actions()) titles << a->text();
        return titles;
    }
    // Answers the next message box or question with the given button, and
    // remembers its text and icon.
    void answerNextBox(QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            boxText = box->text();
            boxIcon = box->icon();
            box->button(button)->click();
        });
    }

    std::string songPath;
    QString boxText;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
};

// Answers every modal window that appears while `action` runs: message boxes
// are remembered and closed, a dialog is handed to `drive`.
inline QStringList whileModal(const std::function<void()>& action,
                              const std::function<void(QDialog&)>& drive) {
    QStringList boxes;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            // A question is answered Yes, a message confirmed.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            drive(*dialog);
        }
    });
    watcher.start(20);
    action();
    watcher.stop();
    return boxes;
}
