#include "app/ui/velutto_app.h"

#include <QMessageBox>
#include <QProcess>
#include <chrono>

#include "analysis/track_info.h"
#include "app/core/command_log.h"
#include "app/core/paths.h"
#include "app/ui/localized.h"
#include "app/ui/menu_layout.h"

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

// The desktop's opener, started with the path as its one argument, never
// through a shell; its exit status as the result codes the commands know.
int openWithDesktop(const std::string& path) {
    const int status = QProcess::execute("xdg-open", {QString::fromStdString(path)});
    switch (status) {
        case 0: return 33;
        case 2: return 2;   // the file does not exist
        case 3: return 31;  // no program for this kind of file
        default: return 31;
    }
}

void listTracks(const std::string& songPath, FILE* out, bool verbose) {
    TrackInfo info(songPath.c_str());
    if (info.isOpen()) info.printListing(out, verbose);
}

}  // namespace

CVeluttoApp::CVeluttoApp(std::unique_ptr<app::Sequencer> sequencer)
    : sequencer_(sequencer ? std::move(sequencer) : std::make_unique<UnavailableSequencer>()) {
    frame_ = std::make_unique<CMainFrame>();
    host_ = std::make_unique<QtCommandHost>(*frame_);
    playback_ = std::make_unique<app::Playback>(*sequencer_, *host_, steadyMilliseconds,
                                                openWithDesktop);
    workspace_ = std::make_unique<app::Workspace>(*host_, *playback_);
    workspace_->trackListing = listTracks;
    frame_->setCommandHandler(kAbout, [this] {
        QMessageBox::about(frame_.get(), localized("About velutto"), "velutto\nVersion 2.13");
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
    workspace_->loadSettings();
    if (!file.isEmpty() && !frame_->openFile(file)) return false;
    frame_->show();
    app::AppendLog("*** New VELUTTO session ***\n");
    return true;
}

void CVeluttoApp::exit() {
    playback_->stop();
    workspace_->saveSettings();
}

}  // namespace ui
