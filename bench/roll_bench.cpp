// The piano roll on the 10 MB song (2.4 M events): reading its notes into the
// roll's model, the first picture of a window after its document opened, and
// the frames drawn while the user scrolls and zooms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>
#include <memory>

#include "app/core/document.h"
#include "app/core/roll_model.h"
#include "app/ui/piano_roll_view.h"
#include "bench/song_generator.h"

namespace {

constexpr int kWidth = 1200, kHeight = 520;  // the roll of a document window on a laptop

const std::string& songPath() {
    static const std::string path = [] {
        std::string p = "/tmp/velutto-roll-bench-" + std::to_string(::getuid()) + ".mid";
        generateSong(p, 10'000'000);
        return p;
    }();
    return path;
}

app::Document& openDocument() {
    static app::Document document = [] {
        app::Document d;
        d.open(songPath());
        return d;
    }();
    return document;
}

bool notPlaying(const app::Document&, uint32_t&) {
    return false;
}

// One frame as the window paints it: the scene for the viewport, then the picture.
void drawFrame(ui::PianoRollView& view, QImage& image) {
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_RollModel(benchmark::State& state) {
    app::Document& document = openDocument();
    size_t notes = 0;
    for (auto _ : state) {
        const std::optional<app::RollModel> model = app::loadRollModel(document);
        if (!model) state.SkipWithError("cannot read the song");
        notes = model ? model->notes().size() : 0;
    }
    state.counters["notes"] = double(notes);
}
BENCHMARK(BM_RollModel)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the open document to the first picture: the roll reads the song, indexes it and draws it.
void BM_FirstPicture(benchmark::State& state) {
    app::Document& document = openDocument();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        auto view = std::make_unique<ui::PianoRollView>(document, notPlaying);
        view->resize(kWidth, kHeight);
        view->show();
        drawFrame(*view, image);
        state.PauseTiming();  // the window's end is no part of its first picture
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scrolling: at a time zoom of range(0) times the whole song, each frame a
// thirtieth of a page further, as a scroll bar dragged across the song.
void BM_ScrollFrame(benchmark::State& state) {
    ui::PianoRollView view(openDocument(), notPlaying);
    view.resize(kWidth, kHeight);
    view.show();
    view.zoomTime(double(state.range(0)));
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    QScrollBar* bar = view.horizontalScrollBar();
    const int step = std::max(1, bar->pageStep() / 30);
    for (auto _ : state) {
        bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
        drawFrame(view, image);
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bars"] = double(view.scene().bars.size());
}
BENCHMARK(BM_ScrollFrame)
    ->Arg(2)
    ->Arg(8)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole song in the window, drawn anew each frame: every note in sight.
void BM_WholeSongFrame(benchmark::State& state) {
    ui::PianoRollView view(openDocument(), notPlaying);
    view.resize(kWidth, kHeight);
    view.show();
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.fitToWindow();
        drawFrame(view, image);
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bars"] = double(view.scene().bars.size());
}
BENCHMARK(BM_WholeSongFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Zooming: in and out in steps of the wheel around the middle, from the whole song.
void BM_ZoomFrame(benchmark::State& state) {
    ui::PianoRollView view(openDocument(), notPlaying);
    view.resize(kWidth, kHeight);
    view.show();
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    int steps = 0;
    for (auto _ : state) {
        const bool in = steps++ / 24 % 2 == 0;
        view.zoomTime(in ? 1.25 : 0.8);
        drawFrame(view, image);
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZoomFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
