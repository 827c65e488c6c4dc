// How late the sequencer's worker sends against the wall clock: a dense
// song (several thousand messages a second on sixteen channels) played in
// real time to an output that only notes the moment each message arrives.
// Prints the median, the 99th and 99.9th percentiles and the worst of the
// lateness; bench/playback-under-load.sh runs it on a busy machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

#include "app/playback/midi_sequencer.h"

namespace {

using Clock = std::chrono::steady_clock;

playback::Song denseSong(uint32_t seconds, uint32_t perMs) {
    playback::Song song;
    for (uint32_t ms = 0; ms < seconds * 1000; ++ms) {
        for (uint32_t n = 0; n < perMs; ++n) {
            const uint8_t channel = uint8_t((ms + n) % 16);
            playback::SongEvent event;
            event.timeMs = ms;
            event.length = 3;
            event.bytes = {uint8_t(0x90 | channel), uint8_t(36 + (ms * 7 + n) % 60),
                           uint8_t(ms % 2 ? 0 : 80)};
            song.events.push_back(event);
            song.channels |= playback::ChannelSet(1u << channel);
        }
    }
    song.lengthMs = seconds * 1000;
    return song;
}

// Notes when each message arrives; the n-th message belongs to the n-th event.
class TimingOut : public playback::MidiOut {
public:
    explicit TimingOut(size_t expected) { arrivals.reserve(expected + 64); }
    void sendShort(std::span<const uint8_t>) override { arrivals.push_back(Clock::now()); }
    void sendSysex(std::span<const uint8_t>) override { arrivals.push_back(Clock::now()); }
    std::vector<Clock::time_point> arrivals;
};

double percentile(std::vector<double> sorted, double p) {
    const size_t at = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[at];
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t seconds = argc > 1 ? uint32_t(std::atoi(argv[1])) : 10;
    const uint32_t perMs = argc > 2 ? uint32_t(std::atoi(argv[2])) : 4;
    auto song = std::make_shared<const playback::Song>(denseSong(seconds, perMs));
    TimingOut out(song->events.size());
    playback::SteadyPlayClock clock;
    playback::MidiSequencer sequencer(out, clock);
    std::promise<void> ended;
    sequencer.start(song, [&ended] { ended.set_value(); });
    ended.get_future().wait();
    const Clock::time_point origin = clock.origin();

    std::vector<double> lateness;  // microseconds
    lateness.reserve(song->events.size());
    for (size_t i = 0; i < song->events.size(); ++i) {
        const auto due = origin + std::chrono::milliseconds(song->events[i].timeMs);
        lateness.push_back(
            std::chrono::duration<double, std::micro>(out.arrivals[i] - due).count());
    }
    std::sort(lateness.begin(), lateness.end());
    std::printf("%zu messages in %u s (%u per ms)\n", lateness.size(), seconds, perMs);
    std::printf(
        "lateness: median %.1f us, 99th percentile %.1f us, 99.9th percentile %.1f us, worst "
        "%.1f us\n",
        percentile(lateness, 0.5), percentile(lateness, 0.99), percentile(lateness, 0.999),
        lateness.back());
    return 0;
}
