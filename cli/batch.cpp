// velutto-tool batch SRCDIR DSTDIR: every MIDI and karaoke file of a tree
// to format 0 in another tree; the report on standard output.
#include <unistd.h>

#include <cstdio>

#include "app/core/batch_conversion.h"
#include "app/core/paths.h"
#include "cli/commands.h"

namespace cli {

namespace {

// One line on the terminal that the next file overwrites.
class TerminalProgress : public app::BatchProgress {
public:
    ~TerminalProgress() override {
        if (files_) std::fputs("\r\033[K", stderr);
    }
    void show(const std::string&, const std::string& source, const std::string&) override {
        std::fprintf(stderr, "\r\033[K%d: %s", ++files_, source.c_str());
        std::fflush(stderr);
    }
    bool aborted() override { return false; }

private:
    int files_ = 0;
};

}  // namespace

int runBatch(int argc, char** argv) {
    if (argc != 3 || argv[1][0] == '-') return usageError(argv[0]);
    std::string refusal;
    if (!app::batchAllowed(argv[1], argv[2], &refusal)) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    if (!app::makeFolders(argv[2], 0777)) {
        std::fprintf(stderr, "cannot create directory %s\n", argv[2]);
        return 1;
    }
    app::BatchResult result;
    if (::isatty(2)) {
        TerminalProgress progress;
        result = app::convertTree(argv[1], argv[2], &progress);
    } else {
        result = app::convertTree(argv[1], argv[2]);
    }
    std::printf("%s*** ready ***\n", result.report.c_str());
    return 0;
}

}  // namespace cli
