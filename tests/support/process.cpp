/*
 * Starts programs with posix_spawnp, their streams going to files, and turns their end into a
 * status. runProcess waits for the program and then reads the files back; BackgroundProcess keeps
 * the process id and ends the program in its destructor. Both go through spawn, which takes the
 * complete environment and not just the additions.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/tool_run.h"

extern char** environ;

namespace {

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process's environment with the given entries added or replaced.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    // An inherited entry is dropped when an extra one has the same name, the part before "=", and
    // the extras follow at the end. With LANG=C given, an inherited LANG=de goes and only LANG=C
    // remains.
    std::vector<std::string> merged;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry; ++entry) {
        const std::string current = *entry;
        bool replaced = false;
        for (const std::string& e : extra) replaced = replaced || nameOf(e) == nameOf(current);
        if (!replaced) merged.push_back(current);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers lead into the given strings, which must outlive the result unchanged. The null at
// the end marks where the list stops for the started program.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // A program ended by signal 9 gives 137.
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Starts argv with standard output and error into the given files (an empty
// error path: the test's own); -1 when it could not start.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment,
            const std::string& folder, const std::string& outPath, const std::string& errPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A program that reads its input meets the end of the file at once instead of waiting for the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (!errPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    // The actions run in the order they were added. Changing the folder after the files are opened
    // keeps relative output paths relative to the test's folder.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args = pointers(argv);
    std::vector<char*> env = pointers(environment);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, const std::string& folder) {
    // Files, unlike pipes, cannot fill up and block the program while the test only waits for it.
    TempDir streams;
    const std::string outPath = streams.file("out"), errPath = streams.file("err");
    ProcessResult result;
    const pid_t pid = spawn(argv, mergedEnvironment(environment), folder, outPath, errPath);
    if (pid < 0) {
        // The status stays -1 here, which no exit status or signal gives.
        result.err = "cannot start " + argv.at(0);
        return result;
    }
    int waitStatus = 0;
    ::waitpid(pid, &waitStatus, 0);
    result.status = statusOf(waitStatus);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

bool programExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Without PATH the two usual folders are searched; empty entries are skipped.
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::string& outputPath)
    : pid_(spawn(argv, mergedEnvironment({}), "", outputPath, "/dev/null")) {}

BackgroundProcess::~BackgroundProcess() {
    // A program that never started has the id -1, and kill would take that as every process it may
    // signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Collects the ended process so no zombie stays behind. This blocks until the program is gone,
    // so it has to end on SIGTERM.
    int waitStatus = 0;
    ::waitpid(pid_, &waitStatus, 0);
}
