#include "app/ui/velutto_app.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QMessageBox>
#include <cerrno>
#include <chrono>

#include "app/core/command_log.h"
#include "app/core/commands.h"
#include "app/core/info_text.h"
#include "app/core/profile.h"
#include "app/playback/devices.h"
#include "app/ui/dialogs/about_dialog.h"
#include "app/ui/dialogs/tempo_dialog.h"
#include "app/ui/localized.h"
#include "app/ui/texts.h"

namespace ui {

namespace {

// Until a device is chosen that plays, every request is answered with why not.
class UnavailableSequencer : public app::Sequencer {
public:
    int open(const std::string&) override { return 1; }
    void setPort(int) override {}
    int play() override { return 1; }
    void stop() override {}
    void close() override {}
    // English: the message box shows it in the user's language.
    std::string errorText(int) const override { return "No MIDI output device is available."; }
};

uint32_t steadyMilliseconds() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

extern "C" char** environ;

// Runs the program found on the search path with the arguments as bytes, as
// a file name must reach it; its exit status, -1 when it could not run.
int runAndWait(const char* program, const std::string& argument) {
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The desktop's opener, started with the path as its one argument, never
// through a shell; its exit status as the result codes the commands know.
int openWithDesktop(const std::string& path) {
    const int status = runAndWait("xdg-open", path);
    switch (status) {
        case 0:
            return 33;
        case 2:
            return 2;  // the file does not exist
        case 3:
            return 31;  // no program for this kind of file
        default:
            return 31;
    }
}

}  // namespace

CVeluttoApp::CVeluttoApp(std::unique_ptr<app::Sequencer> sequencer, app::ShellOpen shellOpen)
    : sequencer_(sequencer ? std::move(sequencer) : std::make_unique<UnavailableSequencer>()) {
    frame_ = std::make_unique<CMainFrame>();
    host_ = std::make_unique<QtCommandHost>(*frame_);
    playback_ = std::make_unique<app::Playback>(*sequencer_, *host_, steadyMilliseconds,
                                                shellOpen ? shellOpen : openWithDesktop);
    workspace_ = std::make_unique<app::Workspace>(*host_, *playback_);
    app::setTextLanguage([](const char* english) { return toCoreText(localized(english)); });
    using app::CommandId;
    frame_->setCommandHandler(CommandId::About, [this] { runAboutDialog(frame_.get()); });
    frame_->setCommandHandler(CommandId::TempoCalculator, [this] { runTempoDialog(frame_.get()); });
    frame_->setCommandHandler(CommandId::OutputDevice, [this] {
        std::vector<std::string> names;
        const playback::DeviceList list =
            playback::listDevices(playback::sourcesFromProfile(app::userProfile()));
        for (const playback::MidiDevice& device : list.devices) names.push_back(device.name);
        app::selectOutputDevice(*workspace_, names);
    });
    frame_->setWorkspace(workspace_.get());
}

CVeluttoApp::~CVeluttoApp() {
    // The windows go first: their views show the workspace's documents.
    frame_->setWorkspace(nullptr);
    frame_.reset();
    workspace_.reset();
}

bool CVeluttoApp::start(const QString& file) {
    return start(toPath(file));
}

bool CVeluttoApp::start(const std::string& file) {
    workspace_->loadSettings();
    if (!file.empty() && !frame_->openFile(file)) return false;
    frame_->show();
    app::AppendLog("*** New VELUTTO session ***\n");
    return true;
}

void CVeluttoApp::playbackCompleted(bool success) {
    playback_->completed(success);
    frame_->updateCommands();
}

void CVeluttoApp::exit() {
    playback_->stop();
    workspace_->saveSettings();
}

}  // namespace ui
