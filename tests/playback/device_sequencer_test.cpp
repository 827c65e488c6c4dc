/*
 * Plays a prepared song through DeviceSequencer into a recorder instead of a real device, with a
 * virtual clock that the test moves by hand or lets run free. The sequencer is driven in two ways,
 * by app::Playback as in the window program and by cli::playFile as in the tool. The recorded
 * messages, the shown errors and the position then tell what happened. The end of a play is
 * reported from a worker thread, so a test that needs it waits on CompletionQueue before it looks
 * at the result.
 */
#include "app/playback/device_sequencer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/core/playback.h"
#include "app/playback/recording_midi_out.h"
#include "cli/play.h"
#include "tests/playback/song_fixtures.h"
#include "tests/support/tool_run.h"

namespace {

// Keeps the messages that would be shown to the user, so that a test can count and compare them.
struct Messages : app::MessageSink {
    void message(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// The window program's side: the end of a play arrives on the worker
// thread and is handed to the waiting test, as a queued event would be.
class CompletionQueue {
public:
    // The returned function holds a pointer to this queue, so the queue has to outlive the
    // sequencer that calls it.
    playback::DeviceSequencer::Completion callback() {
        return [this](uint64_t play) {
            std::lock_guard lock(mutex_);
            plays_.push_back(play);
            changed_.notify_all();
        };
    }
    // Blocks until a play has ended and returns the plays in the order they ended. There is no
    // time limit: if no end is ever reported, the test hangs here.
    uint64_t next() {
        std::unique_lock lock(mutex_);
        // The condition is tested before waiting, so an end that was reported earlier isn't
        // missed, and a wake-up without a new entry just waits again.
        changed_.wait(lock, [&] { return !plays_.empty(); });
        const uint64_t play = plays_.front();
        plays_.erase(plays_.begin());
        return play;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint64_t> plays_;
};

// The order of the members matters: path_ is made from dir_, and recorder_ is given clock_. A
// sequencer made inside a test is destroyed before all of them, so its output and completion
// callback never outlive what they refer to.
class DeviceSequencerTest : public ::testing::Test {
protected:
    void SetUp() override { writeFile(path_, song_.bytes); }

    // Device 0 is the recorder; every other number is missing.
    playback::DeviceOpener recorderAsDevice0() {
        return [this](int device, std::string&) -> std::unique_ptr<playback::MidiOut> {
            // Counts attempts, failed ones included, so a test can see whether an output was
            // opened again.
            ++opened_;
            if (device != 0) return nullptr;
            return std::make_unique<ForwardingOut>(recorder_);
        };
    }

    // Owned by the sequencer, recording into the test's recorder.
    struct ForwardingOut : playback::MidiOut {
        explicit ForwardingOut(playback::RecordingMidiOut& to) : to_(to) {}
        void sendShort(std::span<const uint8_t> m) override { to_.sendShort(m); }
        void sendSysex(std::span<const uint8_t> m) override { to_.sendSysex(m); }
        playback::RecordingMidiOut& to_;
    };

    TempDir dir_;
    std::string path_ = dir_.file("song.mid");
    fixtures::ThreeTrackSong song_ = fixtures::threeTrackSong();
    playback::VirtualPlayClock clock_;
    playback::RecordingMidiOut recorder_{clock_};
    CompletionQueue completions_;
    Messages messages_;
    int opened_ = 0;
};

TEST_F(DeviceSequencerTest, APlaybackPlaysTheSongToItsEndAndTheEndStopsIt) {
    playback::DeviceSequencer sequencer(recorderAsDevice0(), clock_, completions_.callback());
    app::Playback playback(
        sequencer, messages_, [] { return 1000u; }, nullptr);
    ASSERT_TRUE(playback.play(path_, 0, false, "/docs/song.mid"));
    EXPECT_EQ(playback.currentPlayingPath(), "/docs/song.mid");
    // The clock is let go after play() has returned, so the song can't reach its end before the
    // path check above.
    clock_.runFree();
    const uint64_t ended = completions_.next();
    EXPECT_EQ(ended, sequencer.currentPlay());
    // In this test nobody passes the end on to Playback, so the test does it itself, as the window
    // program would on its own thread.
    playback.completed(true);
    EXPECT_EQ(playback.currentPlayingPath(), "");
    const std::vector<playback::RecordedMessage> messages = recorder_.messages();
    // Just the first messages are the song; others that silence the device follow them, so the
    // recording is longer than the expected list.
    const std::vector<playback::RecordedMessage> played(
        messages.begin(), messages.begin() + long(song_.expected.size()));
    EXPECT_TRUE(played == song_.expected);
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(DeviceSequencerTest, ClosingThePlayingDocumentStopsTheSoundAtOnce) {
    playback::DeviceSequencer sequencer(recorderAsDevice0(), clock_, completions_.callback());
    app::Playback playback(
        sequencer, messages_, [] { return 1000u; }, nullptr);
    ASSERT_TRUE(playback.play(path_, 0, false, "/docs/song.mid"));
    // Moves the clock to the time of the third message, which leaves the song stopped partway
    // through.
    clock_.advanceTo(song_.expected[2].timeMs);
    EXPECT_EQ(sequencer.positionMs(), song_.expected[2].timeMs);
    playback.stopIfPlaying("/docs/song.mid");
    EXPECT_EQ(sequencer.positionMs(), 0u);
    EXPECT_FALSE(sequencer.playing());
    // The clock goes on to the end of the song, to show that a stopped play sends nothing more.
    clock_.advanceTo(song_.lengthMs);
    const std::vector<playback::RecordedMessage> messages = recorder_.messages();
    // Five messages of the song were due by then, and stopping adds twelve. The last of these is
    // controller 123, all notes off, on channel 9.
    ASSERT_EQ(messages.size(), 5u + 12u);
    EXPECT_EQ(messages.back().bytes, (std::vector<uint8_t>{0xB9, 123, 0}));
}

TEST_F(DeviceSequencerTest, TheOutputStaysOpenFromPlayToPlayOnOneDevice) {
    playback::DeviceSequencer sequencer(recorderAsDevice0(), clock_, completions_.callback());
    app::Playback playback(
        sequencer, messages_, [] { return 1000u; }, nullptr);
    ASSERT_TRUE(playback.play(path_, 0, false, ""));
    // Starts again while the first play is still going, as the clock hasn't moved. The new play
    // must take over the open output instead of asking for another.
    ASSERT_TRUE(playback.play(path_, 0, false, ""));
    EXPECT_EQ(opened_, 1);
}

// Every failure must reach the user as exactly one message, with the number of its kind: 1 for
// opening the file, 2 for its content, 3 for the device.
TEST_F(DeviceSequencerTest, FailuresAreShownAsSequencerErrorsAndNothingPlays) {
    struct Case {
        const char* what;
        std::string path;
        int device;
        const char* shown;
    };
    writeFile(dir_.file("damaged.mid"),
              SmfBuilder(0, 96).track().noteOn(0, 60, 1).raw({5}).bytes());
    const Case cases[] = {
        {"missing file", dir_.file("missing.mid"), 0, "MCI error 1: The file cannot be opened ("},
        {"damaged file", dir_.file("damaged.mid"), 0,
         "MCI error 2: The file is not a playable MIDI file ("},
        {"no such device", path_, 7,
         "MCI error 3: There is no MIDI output device with this number"},
        {"nothing selected", path_, -1, "MCI error 3: "},
    };
    for (const Case& c : cases) {
        // Messages and sequencer are new for each case, so an error left over from one can't pass
        // for the next.
        Messages shown;
        playback::DeviceSequencer sequencer(recorderAsDevice0(), clock_, completions_.callback());
        app::Playback playback(
            sequencer, shown, [] { return 1000u; }, nullptr);
        EXPECT_FALSE(playback.play(c.path, c.device, false, "")) << c.what;
        ASSERT_EQ(shown.shown.size(), 1u) << c.what;
        // rfind with position 0 tests whether the text starts with the expected words. What
        // follows them, such as the reason in brackets, is left open.
        EXPECT_EQ(shown.shown[0].rfind(c.shown, 0), 0u) << c.what << ": " << shown.shown[0];
        EXPECT_EQ(playback.currentPlayingPath(), "") << c.what;
    }
    EXPECT_TRUE(recorder_.messages().empty());
}

// The return value of playFile is the exit status: 0 at the end of the song, and 130 after an
// interrupt, the usual 128 plus signal number 2.
TEST_F(DeviceSequencerTest, TheToolPlaysToTheEndOrStopsWhenInterrupted) {
    std::atomic<bool> interrupted = false;
    clock_.runFree();
    EXPECT_EQ(cli::playFile(path_, 0, recorderAsDevice0(), clock_, interrupted), 0);
    EXPECT_EQ(recorder_.messages().size(), song_.expected.size() + 12);

    // This clock is never moved, so the second play can't end by itself and has to end through the
    // flag. It has its own recorder, so the messages of the first play don't mix in.
    playback::VirtualPlayClock frozen;
    playback::RecordingMidiOut recorder(frozen);
    interrupted = true;
    auto opener = [&recorder](int, std::string&) -> std::unique_ptr<playback::MidiOut> {
        return std::make_unique<ForwardingOut>(recorder);
    };
    EXPECT_EQ(cli::playFile(path_, 0, opener, frozen, interrupted), 130);
    const std::vector<playback::RecordedMessage> messages = recorder.messages();
    // The flag is set before the play starts, so how much of the song gets out first isn't fixed.
    // The twelve closing messages must be there in any case.
    ASSERT_GE(messages.size(), 12u);
    EXPECT_EQ(messages.back().bytes, (std::vector<uint8_t>{0xB9, 123, 0}));
}

TEST_F(DeviceSequencerTest, TheToolSaysWhyItCannotPlay) {
    std::atomic<bool> interrupted = false;
    StreamCapture capture;
    const int status = cli::playFile(path_, 3, recorderAsDevice0(), clock_, interrupted);
    std::string out, err;
    capture.finish(out, err);
    EXPECT_EQ(status, 1);
    // The tool prints the bare reason, without the "MCI error 3: " that Playback shows in front of
    // the same text.
    EXPECT_EQ(err, "There is no MIDI output device with this number\n");
}

// Both kinds of output are given names that don't exist, so the result doesn't depend on what the
// machine has installed.
TEST_F(DeviceSequencerTest, WithoutAnyDeviceTheSystemSequencerSaysWhyEachKindIsMissing) {
    playback::DeviceSources sources;
    sources.synth.soundfont = "/nonexistent/font.sf2";
    sources.sequencer = "velutto_no_such_sequencer";
    const std::unique_ptr<playback::DeviceSequencer> sequencer = playback::systemSequencer(sources);
    // Opening the song works without a device; the failure comes with play().
    ASSERT_EQ(sequencer->open(path_), playback::kNoError);
    sequencer->setPort(0);
    const int error = sequencer->play();
    EXPECT_EQ(error, playback::kDeviceFailed);
    const std::string text = sequencer->errorText(error);
    // The text must name both kinds, joined by a semicolon, so the user learns why each one failed
    // and not just the last one tried.
    EXPECT_NE(text.find("Synthesizer: "), std::string::npos) << text;
    EXPECT_NE(text.find("; ALSA sequencer: "), std::string::npos) << text;
    EXPECT_FALSE(sequencer->playing());
}

}  // namespace
