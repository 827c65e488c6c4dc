// Opening a 10 MB song in the window program and drawing its information
// text: the time a user waits for the window.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>

#include "app/ui/main_frame.h"
#include "app/ui/velutto_app.h"
#include "bench/song_generator.h"

namespace {

const std::string& songPath() {
    static const std::string path = [] {
        std::string p = "/tmp/velutto-window-bench-" + std::to_string(::getuid()) + ".mid";
        generateSong(p, 10'000'000);
        return p;
    }();
    return path;
}

void BM_OpenAndDrawSong(benchmark::State& state) {
    const std::string folder = std::filesystem::temp_directory_path() / "velutto-window-bench";
    setenv("VELUTTO_CONFIG_DIR", (folder + "/config").c_str(), 1);
    setenv("VELUTTO_STATE_DIR", (folder + "/state").c_str(), 1);
    ui::CVeluttoApp velutto;
    velutto.start(QString());
    for (auto _ : state) {
        app::Document* document = velutto.frame().openFile(QString::fromStdString(songPath()));
        if (!document) state.SkipWithError("cannot open the song");
        // Drawing: the whole main window with the new document's view, as painted.
        const QPixmap picture = velutto.frame().grab();
        benchmark::DoNotOptimize(picture.cacheKey());
        state.PauseTiming();
        if (document) velutto.frame().closeDocument(*document, false);
        state.ResumeTiming();
    }
    velutto.exit();
}
BENCHMARK(BM_OpenAndDrawSong)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
