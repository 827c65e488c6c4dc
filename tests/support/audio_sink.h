// Sound the tests can hear: the audio server of the test run, and a null
// sink of a test's own on it whose output is recorded.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/process.h"
#include "tests/support/tool_run.h"

// Points the audio library at the private server the test command started
// (scripts/audio-server.sh, in the folder VELUTTO_AUDIO_DIR) when there is
// one, else leaves it at the desktop's own. Empty when a server answers,
// else why none does.
std::string useTestAudioServer();

// A null sink made the default for the streams this process opens from now
// on (PULSE_SINK), so the test's sound goes nowhere else, and its monitor
// recorded from the start. Removed again when the object goes.
class RecordedSink {
public:
    RecordedSink();
    ~RecordedSink();
    RecordedSink(const RecordedSink&) = delete;
    RecordedSink& operator=(const RecordedSink&) = delete;

    // Why there is no sink or no recording; empty when both are there.
    const std::string& problem() const { return problem_; }
    // Milliseconds recorded so far.
    long recordedMs() const;
    // The loudest sample (0..32768) recorded in [fromMs, toMs).
    int peak(long fromMs, long toMs) const;
    // Waits until the last 50 ms reach the level; false after the timeout.
    bool waitForSound(int level, std::chrono::milliseconds timeout) const;
    // Waits until the last `quiet` stayed below the level; false after the timeout.
    bool waitForSilence(int level, std::chrono::milliseconds quiet,
                        std::chrono::milliseconds timeout) const;

private:
    TempDir dir_;
    std::string name_, module_, problem_, previousSink_;
    bool hadSink_ = false;
    std::unique_ptr<BackgroundProcess> recorder_;
};
