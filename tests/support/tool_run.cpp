/*
 * Runs command line tools inside the test process and collects their status and output.
 * StreamCapture points descriptors 1 and 2 at temporary files and puts them back in finish();
 * runTool() wraps one call of a tool's main in it, and the other runners build on runTool() with a
 * thread, a child process or a comparison of two runs. The descriptors belong to the whole
 * process, so captures may nest but must end in reverse order.
 */
#include "tests/support/tool_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/smf_builder.h"
#include "tool_table/tool_table.h"
#include "tools/frame/tool_frame.h"

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string makeTemp(const char* pattern) {
    std::string path = std::filesystem::temp_directory_path().string() + "/" + pattern;
    // mkstemp creates the file and writes the name it chose over the six X in place, so path holds
    // the real name afterwards.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    return path;
}
}  // namespace

StreamCapture::StreamCapture() {
    // Text still buffered from before would otherwise be flushed into the capture files.
    std::fflush(stdout);
    std::fflush(stderr);
    outPath_ = makeTemp("velutto-out-XXXXXX");
    errPath_ = makeTemp("velutto-err-XXXXXX");
    savedOut_ = ::dup(1);
    savedErr_ = ::dup(2);
    const int out = ::open(outPath_.c_str(), O_WRONLY | O_TRUNC);
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_TRUNC);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
}

void StreamCapture::finish(std::string& out, std::string& err) {
    // A second call leaves out and err as they are, so the destructor can call finish() after a
    // normal end.
    if (finished_) return;
    // Must come before the descriptors are put back, or the tool's last buffered text would miss
    // the files.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut_, 1);
    ::dup2(savedErr_, 2);
    ::close(savedOut_);
    ::close(savedErr_);
    out = slurp(outPath_);
    err = slurp(errPath_);
    std::remove(outPath_.c_str());
    std::remove(errPath_.c_str());
    finished_ = true;
}

StreamCapture::~StreamCapture() {
    // Reached with the capture still on when a tool throws: the streams are put back and the text
    // is dropped.
    std::string out, err;
    finish(out, err);
}

ToolResult runTool(const std::vector<std::string>& argv) {
    ToolResult result;
    const tool::ToolInfo* info = tool::findTool(argv.at(0));
    if (!info) throw std::runtime_error("no tool " + argv.at(0));
    // main takes writable strings, so it gets pointers into a copy, which must not change size
    // once they are taken.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    StreamCapture capture;
    result.status = info->main(int(copy.size()), args.data());
    capture.finish(result.out, result.err);
    return result;
}

ToolResult runToolOnOneThread(const std::vector<std::string>& argv) {
    ToolResult result;
    // The OneThreadEach object lives on a thread of its own, not on the caller's; join() makes
    // result ready to read.
    std::thread([&] {
        const tool::OneThreadEach oneThread;
        result = runTool(argv);
    }).join();
    return result;
}

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/velutto-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure there instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

namespace {
size_t addressSpace() {
    // The first number in statm is the size of the address space in pages.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(::sysconf(_SC_PAGESIZE));
}
}  // namespace

ToolResult runToolWithMemoryLeft(const std::vector<std::string>& argv, size_t bytes) {
    ToolResult result;
    // Begun before the fork, so the child inherits the redirected descriptors. Its runTool()
    // captures once more, and the child then prints that text into these outer files for the
    // parent to read.
    StreamCapture capture;
    const pid_t child = ::fork();
    if (child == 0) {
        ::malloc_trim(0);  // what earlier tests left free is no memory left for this one
        const rlimit limit{addressSpace() + bytes, RLIM_INFINITY};
        // Leaves with _exit, so the child does not run the destructor of the capture it shares
        // with the parent.
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
        const ToolResult inChild = runTool(argv);
        std::fputs(inChild.out.c_str(), stdout);
        std::fputs(inChild.err.c_str(), stderr);
        std::fflush(nullptr);
        ::_exit(inChild.status);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) throw std::runtime_error("fork failed");
    // A child ended by signal 6 gives 134.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    capture.finish(result.out, result.err);
    return result;
}

bool memoryLimitsReachTheTool() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

ToolResult expectEveryCoreAsOne(const std::vector<std::string>& argv, const std::string& output) {
    const bool writes = !output.empty();
    if (writes) std::remove(output.c_str());
    const ToolResult alone = runToolOnOneThread(argv);
    const bool wrote = writes && fileExists(output);
    const Bytes expected = wrote ? readFileBytes(output) : Bytes{};
    // The second run must create the file itself; one left by the first would hide that it wrote
    // none.
    if (writes) std::remove(output.c_str());
    const ToolResult shared = runTool(argv);
    EXPECT_EQ(shared.status, alone.status);
    EXPECT_EQ(shared.out, alone.out);
    EXPECT_EQ(shared.err, alone.err);
    if (writes) {
        EXPECT_EQ(fileExists(output), wrote);
        if (wrote) {
            EXPECT_EQ(readFileBytes(output), expected);
        }
    }
    return alone;
}
