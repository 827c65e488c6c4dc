// What the window program provides to the commands: message boxes, the
// status bar, document windows, the lyric highlight and the dialogs.
#pragma once

#include <QString>

#include "app/core/command_host.h"

namespace ui {

class CMainFrame;

class QtCommandHost : public app::CommandHost {
public:
    explicit QtCommandHost(CMainFrame& frame) : frame_(frame) {}

    void message(const std::string& text) override;
    void status(const std::string& text) override;
    app::Answer ask(const std::string& question, bool withCancel) override;
    void documentOpened(app::Document& document) override;
    void documentClosed(app::Document& document) override;
    void highlightStarted(app::Document& document) override;
    void highlightStopped(app::Document& document) override;

private:
    CMainFrame& frame_;
};

// Texts of the program are bytes; they are shown as Latin-1 so that no byte is lost.
QString fromBytes(const std::string& text);

}  // namespace ui
