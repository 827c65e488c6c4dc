// Files per second of the batch conversion over a generated tree: nested
// folders of small format 1 songs, format 0 songs, damaged songs and
// files that are no songs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/core/batch_conversion.h"
#include "bench/song_generator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 20;
constexpr int kSongsPerFolder = 15;

// The generated tree, removed when the benchmark ends.
struct Tree {
    std::string root;
    ~Tree() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};

const std::string& tree() {
    static const Tree generated{[] {
        std::string pattern = fs::temp_directory_path().string() + "/velutto-batch-XXXXXX";
        if (!::mkdtemp(pattern.data())) return std::string();
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folder =
                fs::path(pattern) / ("set" + std::to_string(f % 5)) / ("album" + std::to_string(f));
            fs::create_directories(folder);
            for (int s = 0; s < kSongsPerFolder; ++s) {
                const std::string song = (folder / ("song" + std::to_string(s) + ".mid")).string();
                generateSong(song, 20'000 + uint64_t(s) * 1'000, uint32_t(f * 100 + s + 1));
            }
            std::FILE* note = std::fopen((folder / "cover.jpg").c_str(), "wb");
            if (note) std::fclose(note);
            std::FILE* broken = std::fopen((folder / "broken.kar").c_str(), "wb");
            if (broken) {
                std::fputs("MThd\0\0\0\6", broken);
                std::fclose(broken);
            }
        }
        return pattern;
    }()};
    return generated.root;
}

void BM_BatchConversion(benchmark::State& state) {
    const std::string source = tree();
    if (source.empty()) return state.SkipWithError("no tree");
    // The merge tool talks on standard error for every file.
    const int savedErr = ::dup(2);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    int64_t files = 0;
    int run = 0;
    for (auto _ : state) {
        const std::string destination = source + "-out" + std::to_string(run++);
        fs::create_directories(destination);
        files += app::convertTree(source, destination).files;
        state.PauseTiming();
        fs::remove_all(destination);
        state.ResumeTiming();
    }
    ::dup2(savedErr, 2);
    ::close(savedErr);
    ::close(devNull);
    state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
