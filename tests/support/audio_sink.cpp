/*
 * Lets tests listen to what a program plays, through a PulseAudio null sink whose monitor is
 * recorded to a raw file. useTestAudioServer picks a server that answers or returns the reason why
 * none does. RecordedSink then loads the sink, makes it the default through PULSE_SINK and starts
 * the recorder; its destructor undoes this. The waiting methods poll the growing file, measuring
 * time by the amount recorded.
 */
#include "tests/support/audio_sink.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// Rate and frame size must match the parec arguments below, or times and samples are read wrongly.
constexpr long kRate = 44100;
constexpr long kFrameBytes = 4;  // 16-bit stereo
constexpr auto kPoll = std::chrono::milliseconds(20);

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Polls the condition until it holds or the time is up.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it runs at least once even with a zero timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

}  // namespace

std::string useTestAudioServer() {
    if (!programExists("pactl")) return "no pactl to reach an audio server (pulseaudio-utils)";
    const char* dir = std::getenv("VELUTTO_AUDIO_DIR");
    const std::string server = dir && *dir ? "unix:" + std::string(dir) + "/native" : "";
    // PULSE_SERVER changes only if this server answers; the check after it covers whichever server
    // is then in force.
    if (!server.empty() && runProcess({"pactl", "--server=" + server, "info"}).status == 0)
        ::setenv("PULSE_SERVER", server.c_str(), 1);
    const ProcessResult info = runProcess({"pactl", "info"});
    if (info.status != 0) return "no audio server answers: " + firstLine(info.err);
    return "";
}

RecordedSink::RecordedSink() {
    // The process id and the counter keep names apart between test processes and between sinks of
    // one process.
    static int made = 0;
    name_ = "velutto_test_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    const ProcessResult load =
        runProcess({"pactl", "load-module", "module-null-sink", "sink_name=" + name_});
    // Returning here leaves PULSE_SINK untouched and module_ empty, so the destructor has no
    // module to unload.
    if (load.status != 0) {
        problem_ = "cannot make a sink: " + firstLine(load.err);
        return;
    }
    module_ = firstLine(load.out);
    // Copied before setenv below replaces the value, so that the destructor can put it back.
    if (const char* sink = std::getenv("PULSE_SINK")) {
        hadSink_ = true;
        previousSink_ = sink;
    }
    ::setenv("PULSE_SINK", name_.c_str(), 1);
    recorder_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"parec", "--device=" + name_ + ".monitor", "--raw",
                                 "--format=s16le", "--channels=2", "--rate=44100",
                                 "--latency-msec=20"},
        dir_.file("monitor.raw"));
    if (!recorder_->started() ||
        !waitUntil([this] { return recordedMs() > 0; }, std::chrono::seconds(5)))
        problem_ = "the sink's monitor records nothing (parec)";
}

RecordedSink::~RecordedSink() {
    // The recorder reads the sink's monitor, so it goes before the sink is unloaded.
    recorder_.reset();
    if (!module_.empty()) runProcess({"pactl", "unload-module", module_});
    if (hadSink_)
        ::setenv("PULSE_SINK", previousSink_.c_str(), 1);
    else if (!module_.empty())
        ::unsetenv("PULSE_SINK");
}

long RecordedSink::recordedMs() const {
    std::error_code ignored;
    const auto bytes = std::filesystem::file_size(dir_.file("monitor.raw"), ignored);
    if (ignored) return 0;
    // 176400 bytes are 44100 frames, or 1000 ms. A file that doesn't exist yet counts as 0.
    return long(bytes / kFrameBytes * 1000 / kRate);
}

int RecordedSink::peak(long fromMs, long toMs) const {
    std::ifstream in(dir_.file("monitor.raw"), std::ios::binary);
    // Rounding to whole frames before multiplying keeps the offset on a frame start: 50 ms is 2205
    // frames, byte 8820. A negative start becomes 0, and an end before the start gives an empty
    // range with peak 0.
    const long from = std::max(0L, fromMs) * kRate / 1000 * kFrameBytes;
    const long to = std::max(from, toMs * kRate / 1000 * kFrameBytes);
    std::vector<char> bytes(size_t(to - from));
    in.seekg(from);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    int loudest = 0;
    // gcount() may be less than asked for, and an odd last byte is no full sample.
    for (std::streamsize at = 0; at + 1 < in.gcount(); at += 2) {
        const int16_t sample =
            int16_t(uint8_t(bytes[size_t(at)]) | uint8_t(bytes[size_t(at) + 1]) << 8);
        // Widened to int first, since the absolute value of -32768 doesn't fit in 16 bits.
        loudest = std::max(loudest, std::abs(int(sample)));
    }
    return loudest;
}

bool RecordedSink::waitForSound(int level, std::chrono::milliseconds timeout) const {
    return waitUntil(
        [&] {
            const long now = recordedMs();
            return peak(now - 50, now) >= level;
        },
        timeout);
}

bool RecordedSink::waitForSilence(int level, std::chrono::milliseconds quiet,
                                  std::chrono::milliseconds timeout) const {
    // The quiet stretch must lie wholly after the call: starting at 3000 ms with 200 ms of quiet,
    // the first window that can pass is 3000 to 3200. If the recording stalls, this times out and
    // doesn't count as silence.
    const long start = recordedMs();
    return waitUntil(
        [&] {
            const long now = recordedMs();
            return now - start >= quiet.count() && peak(now - quiet.count(), now) < level;
        },
        timeout);
}
