/*
 * Puts an app test in surroundings of its own: a temporary current folder, state and config
 * folders below it, and a playback and workspace wired to the fakes. Playback's clock and shell
 * callbacks read the fixture's members at each call, so a test steers them by changing those
 * members.
 */
#include "tests/app_core/app_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/arg_vector.h"
#include "app/core/command_log.h"

AppTest::AppTest()
    : playback(
          sequencer, host, [this] { return clockMs; },
          [this](const std::string& path) {
              shellOpened.push_back(path);
              return shellResult;
          }),
      workspace(host, playback) {
    savedFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    ::setenv("VELUTTO_STATE_DIR", dir.file("state").c_str(), 1);
    ::setenv("VELUTTO_CONFIG_DIR", dir.file("config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    workspace.trackListing = [](const std::string&, FILE* out, bool verbose) {
        std::fputs(verbose ? "Track 1:\n  channel: NOCHANNEL\n" : "Track 1 [NOCHANNEL]: \n", out);
    };
}

AppTest::~AppTest() {
    // Runs before the members are destroyed, so the process has left dir's folder by the time dir
    // itself goes.
    std::filesystem::current_path(savedFolder);
}

std::string AppTest::song(const std::string& name, const Bytes& bytes) const {
    const std::string path = dir.file(name);
    writeFile(path, bytes);
    return path;
}

app::Document& AppTest::openDocument(const std::string& path) {
    app::Document* document = workspace.open(path);
    // Turns a null result into an exception, so callers can use the reference without a check.
    if (!document) throw std::runtime_error("cannot open " + path);
    return *document;
}

std::string AppTest::log() const {
    std::ifstream in(app::logPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> AppTest::lastArgs() const {
    return app::programArgVector().arguments();
}
