// CVeluttoApp: the application object. Reads the settings, makes the main
// frame, the playback and the workspace, opens a file named on the command
// line, logs the session, and writes the settings back at exit.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "app/core/playback.h"
#include "app/core/workspace.h"
#include "app/ui/main_frame.h"
#include "app/ui/qt_command_host.h"

namespace ui {

class CVeluttoApp {
public:
    // sequencer: the playback device; null gives one that reports none is there.
    // shellOpen: the desktop's opener of a file; none gives xdg-open.
    explicit CVeluttoApp(std::unique_ptr<app::Sequencer> sequencer = nullptr,
                         app::ShellOpen shellOpen = {});
    ~CVeluttoApp();

    // Start-up with the command line's file, its bytes (may be empty); false
    // when that file cannot be opened (the program then ends).
    bool start(const std::string& file);
    bool start(const QString& file);
    void exit();
    // The sequencer reached the end of the song (on the window program's thread).
    void playbackCompleted(bool success);

    CMainFrame& frame() { return *frame_; }
    app::Workspace& workspace() { return *workspace_; }

private:
    std::unique_ptr<app::Sequencer> sequencer_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<QtCommandHost> host_;
    std::unique_ptr<app::Playback> playback_;
    std::unique_ptr<app::Workspace> workspace_;
};

}  // namespace ui
