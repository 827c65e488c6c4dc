// The built-in synthesizer heard through a real audio server: the test run's
// own (scripts/audio-server.sh) or the desktop's, into a sink of each test's
// own whose sound the test records.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "app/core/profile.h"
#include "app/playback/devices.h"
#include "app/playback/synthesizer.h"
#include "cli/commands.h"
#include "tests/support/audio_sink.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

using namespace std::chrono_literals;

constexpr int kHeard = 200;  // of 32768: the piano at velocity 100 peaks near 1000
constexpr int kSilent = 8;   // the synthesizer's dither stays below

// A missing audio server or an unusable synthesizer skips the test, while a sink that cannot be
// set up fails it. GTEST_SKIP returns from SetUp at once, so sink_ is null then, and the test body
// does not run.
class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string problem = useTestAudioServer(); !problem.empty())
            GTEST_SKIP() << problem;
        if (const std::string problem = playback::synthesizerProblem({}); !problem.empty())
            GTEST_SKIP() << problem;
        sink_ = std::make_unique<RecordedSink>();
        ASSERT_EQ(sink_->problem(), "");
    }

    // The settings file of a user who chose this audio driver.
    app::Profile profileChoosing(const std::string& driver) {
        const std::string path = dir_.file("velutto.ini");
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before Profile reads the path.
        std::ofstream(path) << "[Settings]\nAudioDriver=" << driver << "\n";
        return app::Profile(path);
    }

    TempDir dir_;
    std::unique_ptr<RecordedSink> sink_;
};

// Runs a command in this process and collects what it prints. args must begin with the name of an
// existing command; an empty list throws at args.at(0).
ToolResult runCommand(std::vector<std::string> args) {
    std::vector<char*> argv;
    // The pointers lead into args, which was taken by value: the command gets writable text that
    // lives until this function returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    ToolResult run;
    StreamCapture capture;
    run.status = cli::findCommand(args.at(0))->run(int(argv.size()), argv.data());
    capture.finish(run.out, run.err);
    return run;
}

TEST_F(SoundTest, TheDeviceListNamesTheSynthesizerFirst) {
    const playback::DeviceList list = playback::listDevices();
    // The message is evaluated only when the check fails, so problems.front() is read just when no
    // device was found.
    ASSERT_FALSE(list.devices.empty()) << list.problems.front();
    EXPECT_EQ(list.devices[0].kind, playback::MidiDevice::Kind::Synthesizer);
    EXPECT_EQ(list.devices[0].name, playback::kSynthesizerName);
    const ToolResult devices = runCommand({"devices"});
    EXPECT_EQ(devices.status, 0);
    // rfind from position 0 asks whether the output begins with this line. The number 0 is what
    // the play test passes to -device.
    EXPECT_EQ(devices.out.rfind(std::string("0 ") + playback::kSynthesizerName + "\n", 0), 0u)
        << devices.out;
}

TEST_F(SoundTest, PlayReturnsAfterAboutTheSongsLengthAndTheSongIsHeard) {
    // Two seconds at 120 beats a minute: four piano quarter notes.
    SmfBuilder song(0, 480);
    song.track().program(0, 0);
    // Each step holds its note for 480 ticks, one quarter or 500 ms without a tempo event, so the
    // four notes 60, 62, 64 and 66 fill 2000 ms.
    for (int step = 0; step < 4; ++step)
        song.noteOn(0, 60 + 2 * step, 100).delta(480).noteOff(0, 60 + 2 * step);
    const std::string path = song.endOfTrack().writeTo(dir_.file("two-seconds.mid"));

    const auto start = std::chrono::steady_clock::now();
    const ToolResult play = runCommand({"play", "-device", "0", path});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(play.status, 0) << play.err;
    EXPECT_GE(elapsed, 2000ms);
    EXPECT_LT(elapsed, 4500ms);  // opening the synthesizer and its soundfont, and no more
    EXPECT_GE(sink_->peak(0, sink_->recordedMs()), kHeard);
}

TEST_F(SoundTest, TheSettingsChooseTheAudioDriverTheSynthesizerPlaysThrough) {
    const playback::DeviceSources own = playback::sourcesFromProfile(profileChoosing(""));
    EXPECT_EQ(own.synth.audioDriver, "");  // the synthesizer's own choice
    EXPECT_FALSE(playback::listDevices(own).devices.empty());

    const playback::DeviceSources unknown =
        playback::sourcesFromProfile(profileChoosing("velutto-no-such-driver"));
    const playback::DeviceList none = playback::listDevices(unknown);
    // Other MIDI devices of the machine may still be listed, so the test asks only that the
    // synthesizer does not lead the list.
    EXPECT_TRUE(none.devices.empty() ||
                none.devices[0].kind != playback::MidiDevice::Kind::Synthesizer);
    EXPECT_NE(none.problems.at(0).find("velutto-no-such-driver"), std::string::npos);

    const playback::DeviceSources pulse =
        playback::sourcesFromProfile(profileChoosing("pulseaudio"));
    const playback::DeviceList list = playback::listDevices(pulse);
    ASSERT_FALSE(list.devices.empty()) << list.problems.front();
    std::string error;
    const auto out = playback::openDevice(list.devices[0], pulse, error);
    ASSERT_NE(out, nullptr) << error;
    const uint8_t noteOn[] = {0x90, 60, 100}, noteOff[] = {0x80, 60, 0};
    out->sendShort(noteOn);
    // The sound reaches the sink some time after sendShort returns, so the test waits for it
    // instead of looking once.
    EXPECT_TRUE(sink_->waitForSound(kHeard, 3s)) << "nothing came through the pulseaudio driver";
    out->sendShort(noteOff);
    EXPECT_TRUE(sink_->waitForSilence(kSilent, 500ms, 5s));
}

}  // namespace
