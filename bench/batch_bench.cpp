// Files per second of the batch conversion over a generated tree of a few
// thousand files in nested folders, as a collection looks: format 1 songs of
// many sizes, the example songs, format 0 and format 2 songs, songs cut
// short or with a destroyed track, files named .mid that are no songs, and
// covers and notes beside them. The argument is the number of threads
// (0: one per core). With VELUTTO_BATCH_TREE=DIR the tree is written there
// and kept, for runs of velutto-tool batch on the same files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/batch_conversion.h"
#include "bench/song_generator.h"
#include "tool_table/tool_table.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 60;
constexpr int kSongsPerFolder = 50;

using Bytes = std::vector<char>;

Bytes readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Songs to copy into the tree: generated ones of a few sizes, each also as
// format 0, and the example songs of the build.
struct Originals {
    std::vector<Bytes> formatOne, formatZero;

    explicit Originals(const fs::path& scratch) {
        for (uint64_t size : {6'000, 14'000, 25'000, 40'000, 70'000, 120'000}) {
            const fs::path one = scratch / ("one" + std::to_string(size) + ".mid");
            const fs::path zero = scratch / ("zero" + std::to_string(size) + ".mid");
            generateSong(one.string(), size, uint32_t(size));
            std::string merge[] = {"sqmerge", "-quiet", one.string(), zero.string()};
            char* argv[] = {merge[0].data(), merge[1].data(), merge[2].data(), merge[3].data()};
            tool::findTool("sqmerge")->main(4, argv);
            formatOne.push_back(readAll(one));
            formatZero.push_back(readAll(zero));
        }
        for (const auto& entry : fs::directory_iterator(VELUTTO_EXAMPLES_DIR)) {
            if (entry.path().extension() != ".mid") continue;
            Bytes song = readAll(entry.path());
            (song.size() > 9 && song[9] == 0 ? formatZero : formatOne).push_back(std::move(song));
        }
    }
};

// The file of song s in folder f: mostly format 1, the rest of every other kind.
Bytes songFile(const Originals& originals, int f, int s) {
    const int n = f * kSongsPerFolder + s;
    Bytes song = originals.formatOne[size_t(n) % originals.formatOne.size()];
    switch (n % 20) {
        case 0:
        case 1:
        case 2:
            return originals.formatZero[size_t(n) % originals.formatZero.size()];
        case 3:
            song[9] = 2;
            return song;
        case 4:
            song.resize(song.size() * 3 / 5);
            return song;
        case 5: {  // the second track's tag destroyed
            const char tag[] = "MTrk";
            const auto second = std::search(song.begin() + 15, song.end(), tag, tag + 4);
            if (second != song.end()) second[1] = 'x';
            return song;
        }
        case 6: {
            const std::string page = "<html><body>not found</body></html>\n";
            return Bytes(page.begin(), page.end());
        }
        default:
            return song;
    }
}

// The generated tree, removed when the benchmark ends unless it was asked for.
struct Tree {
    std::string root;
    bool keep = false;
    int songs = 0;
    ~Tree() {
        std::error_code ignored;
        if (!root.empty() && !keep) fs::remove_all(root, ignored);
    }
};

const Tree& tree() {
    static const Tree generated = [] {
        Tree t;
        const char* asked = std::getenv("VELUTTO_BATCH_TREE");
        std::string pattern = fs::temp_directory_path().string() + "/velutto-batch-XXXXXX";
        if (asked && *asked) {
            pattern = asked;
            fs::create_directories(pattern);
            t.keep = true;
        } else if (!::mkdtemp(pattern.data())) {
            return t;
        }
        t.root = pattern;
        const fs::path scratch = fs::path(pattern) / ".originals";
        fs::create_directories(scratch);
        const Originals originals(scratch);
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folder = fs::path(pattern) / ("artist" + std::to_string(f % 12)) /
                                    ("album" + std::to_string(f));
            fs::create_directories(folder);
            for (int s = 0; s < kSongsPerFolder; ++s) {
                const char* extension = s % 9 == 0 ? ".kar" : ".mid";
                writeAll(folder / ("track" + std::to_string(s) + extension),
                         songFile(originals, f, s));
                ++t.songs;
            }
            writeAll(folder / "cover.jpg", Bytes(2000, '\xD8'));
            writeAll(folder / "notes.txt", Bytes(300, 'x'));
        }
        return t;
    }();
    return generated;
}

// The merges talk on both standard streams for every file.
class Silence {
public:
    Silence() {
        std::fflush(stdout);
        std::fflush(stderr);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, 1);
        ::dup2(nowhere, 2);
        ::close(nowhere);
    }
    ~Silence() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(out_, 1);
        ::dup2(err_, 2);
        ::close(out_);
        ::close(err_);
    }

private:
    int out_ = ::dup(1), err_ = ::dup(2);
};

void BM_BatchConversion(benchmark::State& state) {
    const Tree& source = tree();
    if (source.root.empty()) return state.SkipWithError("no tree");
    const int threads = int(state.range(0));
    int64_t files = 0;
    int run = 0;
    {
        Silence silence;
        for (auto _ : state) {
            const std::string destination = source.root + "-out" + std::to_string(run++);
            fs::create_directories(destination);
            files += app::convertTree(source.root, destination, nullptr, threads).files;
            state.PauseTiming();
            fs::remove_all(destination);
            state.ResumeTiming();
        }
    }
    state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsRate);
    state.counters["songs"] = double(source.songs);
}
BENCHMARK(BM_BatchConversion)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
