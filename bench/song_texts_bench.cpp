// What showing a song's texts in their own encoding costs when a document
// opens: a karaoke song of many Shift-JIS syllables against the same song
// in ASCII, which needs no conversion, and the decision alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/document.h"
#include "app/core/song_texts.h"
#include "smf/midi_writer.h"

namespace {

constexpr int kSyllables = 5000;

// Two letters of a Japanese song in Shift-JIS: 夜空に星が輝いて、君の声が聞こえる。
const std::vector<std::string> kJapanese = {"\x96\xE9\x8B\xF3", "\x82\xC9\x90\xAF",
                                            "\x82\xAA\x8B\x50", "\x82\xA2\x82\xC4",
                                            "\x81\x41\x8C\x4E", "\x82\xCC\x90\xBA"};
// Six pieces of four bytes, as in the Shift-JIS list, so the two songs differ only in their text
// bytes and not in length.
const std::vector<std::string> kAscii = {"Amaz", "ing ", "grac", "e ho", "w sw", "eet "};

// An empty first track, then one lyric event (meta type 5) per syllable at the start of a 120-tick
// note. The pieces repeat in turn: syllable 6 takes piece 0 again.
void writeSong(const std::string& path, const std::vector<std::string>& syllables) {
    MidiWriter writer(path.c_str());
    writer.header(1, 2, 480);
    writer.startTrack();
    writer.endTrack();
    writer.startTrack();
    for (int i = 0; i < kSyllables; ++i) {
        const std::string& text = syllables[size_t(i) % syllables.size()];
        writer.meta(5, uint32_t(text.size()), reinterpret_cast<const uint8_t*>(text.data()));
        writer.noteOn(0, 60, 90);
        writer.addDelta(120);
        writer.noteOff(0, 60, 0);
    }
    writer.endTrack();
}

struct Songs {
    std::string folder, japanese, ascii;
    Songs() {
        folder = std::filesystem::temp_directory_path().string() + "/velutto-texts-XXXXXX";
        // mkdtemp replaces the X's in place, so the paths below must be built after it; on failure
        // both stay empty.
        if (!::mkdtemp(folder.data())) return;
        japanese = folder + "/japanese.mid";
        ascii = folder + "/ascii.mid";
        writeSong(japanese, kJapanese);
        writeSong(ascii, kAscii);
    }
    ~Songs() {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(folder, ignored);
    }
};

const Songs& songs() {
    // Made at the first call, which comes before a benchmark's timed loop, and removed at program
    // exit.
    static const Songs made;
    return made;
}

void openDocument(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        // A new document each round, so its construction and destruction are timed along with the
        // open.
        app::Document document;
        benchmark::DoNotOptimize(document.open(path));
    }
    // kIsRate divides the total by the elapsed time: 20 opens in 2 seconds give 20 * 5000 / 2 =
    // 50000.
    state.counters["syllables/s"] =
        benchmark::Counter(double(state.iterations()) * kSyllables, benchmark::Counter::kIsRate);
}

void BM_OpenShiftJisSong(benchmark::State& state) {
    openDocument(state, songs().japanese);
}
BENCHMARK(BM_OpenShiftJisSong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenAsciiSong(benchmark::State& state) {
    openDocument(state, songs().ascii);
}
BENCHMARK(BM_OpenAsciiSong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecideShiftJis(benchmark::State& state) {
    app::Document document;
    document.open(songs().japanese);
    // The song is opened and its texts collected ahead of the loop, which times the decision
    // alone.
    const std::vector<std::string> texts = app::textBytes(document.facts().texts);
    for (auto _ : state) benchmark::DoNotOptimize(&app::decideEncoding(texts));
}
BENCHMARK(BM_DecideShiftJis)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
