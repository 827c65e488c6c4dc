// velutto-tool batch [-j N] SRCDIR DSTDIR: every MIDI and karaoke file of a
// tree to format 0 in another tree, on N threads (one per core without -j);
// the report on standard output.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/batch_conversion.h"
#include "app/core/paths.h"
#include "cli/commands.h"

namespace cli {

namespace {

// One line on the terminal that the next file overwrites, written to a copy
// of the terminal's descriptor.
class TerminalProgress : public app::BatchProgress {
public:
    explicit TerminalProgress(int terminal) : terminal_(::fdopen(::dup(terminal), "w")) {}
    ~TerminalProgress() override {
        if (!terminal_) return;
        if (files_) std::fputs("\r\033[K", terminal_);
        std::fclose(terminal_);
    }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    void show(const std::string&, const std::string& source, const std::string&) override {
        if (!terminal_) return;
        std::fprintf(terminal_, "\r\033[K%d: %s", ++files_, source.c_str());
        std::fflush(terminal_);
    }
    bool aborted() override { return false; }

private:
    FILE* terminal_;
    int files_ = 0;
};

// The merges talk on the standard streams for every file, without naming it,
// several at once; the report names every problem with its file. So while
// the tree is converted they talk to no one, and standard output holds the
// report alone, the same on any number of threads.
class QuietTools {
public:
    QuietTools() {
        std::fflush(stdout);
        std::fflush(stderr);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        if (nowhere < 0) return;
        ::dup2(nowhere, 1);
        ::dup2(nowhere, 2);
        ::close(nowhere);
    }
    ~QuietTools() {
        std::fflush(stdout);
        std::fflush(stderr);
        restore(savedOut_, 1);
        restore(savedErr_, 2);
    }
    QuietTools(const QuietTools&) = delete;
    QuietTools& operator=(const QuietTools&) = delete;
    // Standard error as it was.
    int savedError() const { return savedErr_; }

private:
    static void restore(int saved, int fd) {
        if (saved < 0) return;
        ::dup2(saved, fd);
        ::close(saved);
    }
    int savedOut_ = ::dup(1);
    int savedErr_ = ::dup(2);
};

app::BatchResult convertQuietly(const char* source, const char* destination, int threads) {
    const bool onTerminal = ::isatty(2);
    QuietTools quiet;
    if (!onTerminal) return app::convertTree(source, destination, nullptr, threads);
    TerminalProgress progress(quiet.savedError());
    return app::convertTree(source, destination, &progress, threads);
}

// "-j N" with N from 1 on; false for anything else.
bool parseThreads(int argc, char** argv, int& next, int& threads) {
    if (next >= argc || std::strcmp(argv[next], "-j") != 0) return true;
    if (next + 1 >= argc) return false;
    char* end = nullptr;
    const long value = std::strtol(argv[next + 1], &end, 10);
    if (end == argv[next + 1] || *end || value < 1 || value > 1024) return false;
    threads = int(value);
    next += 2;
    return true;
}

}  // namespace

int runBatch(int argc, char** argv) {
    int next = 1;
    int threads = 0;
    if (!parseThreads(argc, argv, next, threads) || argc - next != 2 || argv[next][0] == '-')
        return usageError(argv[0]);
    const char* source = argv[next];
    const char* destination = argv[next + 1];
    std::string refusal;
    if (!app::batchAllowed(source, destination, &refusal)) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    if (!app::makeFolders(destination, 0777)) {
        std::fprintf(stderr, "cannot create directory %s\n", destination);
        return 1;
    }
    const app::BatchResult result = convertQuietly(source, destination, threads);
    std::printf("%s*** ready ***\n", result.report.c_str());
    return 0;
}

}  // namespace cli
