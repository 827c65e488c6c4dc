// Throughput of the readers, the event collector and sqmerge over a
// generated 10 MB song.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/song_generator.h"
#include "events/event_collector.h"
#include "smf/midi_parallel_reader.h"
#include "smf/midi_reader.h"
#include "tool_table/tool_table.h"

namespace {

const std::string& songPath() {
    // The song is generated on the first call and shared by the benchmarks after that. The user id
    // in the name keeps different users from writing to the same file.
    static const std::string path = [] {
        std::string p = "/tmp/velutto-bench-" + std::to_string(::getuid()) + ".mid";
        generateSong(p, 10'000'000);
        return p;
    }();
    return path;
}

// Counts events; the callbacks do the least a tool would.
template <class Reader>
class CountingReader : public Reader {
public:
    using Reader::Reader;
    uint64_t events = 0;
    // In a track each event is preceded by its delta time, so counting these calls counts events
    // of every kind with a single override.
    void deltaTime(uint32_t) override { ++events; }
};

template <class Reader>
void BM_ReadFile(benchmark::State& state) {
    uint64_t bytes = 0, events = 0;
    for (auto _ : state) {
        // A new reader per iteration starts its event count at 0, and its construction is part of
        // the measured time.
        CountingReader<Reader> reader(songPath().c_str(), nullptr);
        if (!reader.readFile()) state.SkipWithError("read failed");
        bytes += uint64_t(reader.fileSize());
        events += reader.events;
    }
    state.SetBytesProcessed(int64_t(bytes));
    // kIsRate divides the total of all iterations by the elapsed time, which UseRealTime() makes
    // wall time.
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadFile<MidiReader>)->Unit(benchmark::kMillisecond)->UseRealTime();
// All tracks in song-time order; the goal is at most twice the plain reader's time.
BENCHMARK(BM_ReadFile<MidiParallelReader>)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every event as an object, handed over and deleted.
class CountingCollector : public EventCollector {
public:
    using EventCollector::EventCollector;
    // The handlers stay empty so that the time measured is the collector's own; the count comes
    // from handedOver() instead.
    void handleEvent(Event*) override {}
    void openNotesAtEnd() override {}
    void unmatchedNoteOff() override {}
};

void BM_EventCollector(benchmark::State& state) {
    uint64_t bytes = 0, events = 0;
    for (auto _ : state) {
        CountingCollector collector(songPath().c_str(), nullptr);
        if (!collector.readFile()) state.SkipWithError("read failed");
        bytes += uint64_t(collector.fileSize());
        events += uint64_t(collector.handedOver());
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EventCollector)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqmerge(benchmark::State& state) {
    const tool::ToolInfo* merge = tool::findTool("sqmerge");
    // Calling songPath() before the loop keeps the generation of the song out of this timing.
    std::string out = songPath() + ".merged.mid";
    std::string name = "sqmerge", quiet = "-q", in = songPath();
    // The tool is called like a main, with writable arguments and a closing null that the count of
    // 4 leaves out. The strings must outlive the loop because argv points into them.
    char* argv[] = {name.data(), quiet.data(), in.data(), out.data(), nullptr};
    uint64_t bytes = 0;
    for (auto _ : state) {
        if (merge->main(4, argv) != 0) state.SkipWithError("sqmerge failed");
        // This is the size asked of the generator, not the measured size of the file.
        bytes += 10'000'000;
    }
    state.SetBytesProcessed(int64_t(bytes));
    // Every iteration writes to the same output path, so one removal after the loop is enough.
    std::remove(out.c_str());
}
BENCHMARK(BM_Sqmerge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
