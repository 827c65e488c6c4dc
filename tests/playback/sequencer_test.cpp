/*
 * Plays songs through the sequencer into an output that records each message with its time, and
 * compares the record with a list worked out beforehand. The virtual clock stands still until the
 * test moves it, either to a chosen time or by letting it run free, so these tests do not depend
 * on the speed of the machine. The end of a song arrives through a callback, which the tests count
 * and wait for. Other tests check the real clock against the system's steady clock, and the
 * loading and streaming of songs, including damaged ones and those timed in frames.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/playback/midi_sequencer.h"
#include "app/playback/recording_midi_out.h"
#include "app/playback/song.h"
#include "tests/playback/song_fixtures.h"
#include "tests/support/smpte_rates.h"
#include "tests/support/tool_run.h"

namespace {

using playback::RecordedMessage;

// Counts the completions and lets a test wait for the first.
class CompletionCounter {
public:
    // The callback holds a pointer to this counter, which must therefore outlive its use by the
    // sequencer.
    playback::MidiSequencer::Completion callback() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++count_;
            // Notified while the lock is held: the waiting test cannot go on, and perhaps destroy
            // the counter, before the notification is done.
            changed_.notify_all();
        };
    }
    void waitForOne() {
        std::unique_lock lock(mutex_);
        // The condition covers a completion that came before the wait as well as a wake-up without
        // cause.
        changed_.wait(lock, [&] { return count_ > 0; });
    }
    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// One line of text for each message, time first, so that a failed comparison shows both lists in
// readable form.
std::string describe(const std::vector<RecordedMessage>& messages) {
    std::string text;
    for (const RecordedMessage& message : messages)
        text += std::to_string(message.timeMs) + " " + hex(message.bytes) + "\n";
    return text;
}

// The silencing a stop sends, channel by channel.
std::vector<RecordedMessage> silence(uint32_t timeMs, std::initializer_list<int> channels) {
    // Four control changes for each channel: sustain, sostenuto and soft pedal up, then all notes
    // off. Three channels give the 12 messages counted in the tests below.
    std::vector<RecordedMessage> messages;
    for (const int channel : channels)
        for (const uint8_t controller : {64, 66, 67, 123})
            messages.push_back({timeMs, {uint8_t(0xB0 | channel), controller, 0}});
    return messages;
}

class SequencerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = dir_.file("song.mid");
        writeFile(path, song_.bytes);
        playback::SongLoad load = playback::loadSong(path);
        ASSERT_TRUE(load.error.empty()) << load.error;
        // Shared and const, because the test and the sequencer hold the same song.
        loaded_ = std::make_shared<const playback::Song>(std::move(load.song));
    }

    TempDir dir_;
    fixtures::ThreeTrackSong song_ = fixtures::threeTrackSong();
    std::shared_ptr<const playback::Song> loaded_;
    // Declared before out_, which refers to it for the times it records. Both outlive the
    // sequencers, which are locals of the tests.
    playback::VirtualPlayClock clock_;
    playback::RecordingMidiOut out_{clock_};
    CompletionCounter completions_;
};

TEST_F(SequencerTest, EveryMessageArrivesInSongOrderAtItsTimeFromTheTempoMapOfAnotherTrack) {
    playback::MidiSequencer sequencer(out_, clock_);
    sequencer.start(loaded_, completions_.callback());
    clock_.runFree();
    // The record is read only after the completion, when the song has been sent in full.
    completions_.waitForOne();
    EXPECT_EQ(describe(out_.messages()), describe(song_.expected));
}

TEST_F(SequencerTest, TheSongKnowsItsChannelsAndLastsUntilItsLastEndOfTrack) {
    // One bit for each channel: channels 0, 3 and 9 give 1 + 8 + 512 = 521.
    EXPECT_EQ(loaded_->channels, (1u << 0) | (1u << 3) | (1u << 9));
    EXPECT_EQ(loaded_->lengthMs, song_.lengthMs);
}

TEST_F(SequencerTest, NothingIsSentBeforeItsTimeHasCome) {
    playback::MidiSequencer sequencer(out_, clock_);
    sequencer.start(loaded_, completions_.callback());
    // One millisecond before the third message is due, so exactly the first two must be out.
    const uint32_t beforeSecond = song_.expected[2].timeMs - 1;
    clock_.advanceTo(beforeSecond);
    const std::vector<RecordedMessage> firstTwo(song_.expected.begin(), song_.expected.begin() + 2);
    // Reading the record at once relies on advanceTo returning only when the worker has sent what
    // was due.
    EXPECT_EQ(describe(out_.messages()), describe(firstTwo));
    EXPECT_TRUE(sequencer.playing());
}

TEST_F(SequencerTest, StopSilencesExactlyTheChannelsTheSongUsesAndSendsNothingMore) {
    playback::MidiSequencer sequencer(out_, clock_);
    sequencer.start(loaded_, completions_.callback());
    const uint32_t stopAt = song_.expected[5].timeMs;  // the first note off
    clock_.advanceTo(stopAt);
    sequencer.stop();
    // Goes well past the end of the song, so that a worker still playing would show itself in the
    // record.
    clock_.advanceTo(song_.lengthMs + 1000);

    // Messages 0 to 5 were due by stopAt, the note off included; the silencing follows with the
    // same time.
    std::vector<RecordedMessage> expected(song_.expected.begin(), song_.expected.begin() + 6);
    for (const RecordedMessage& message : silence(stopAt, {0, 3, 9})) expected.push_back(message);
    EXPECT_EQ(describe(out_.messages()), describe(expected));
    EXPECT_FALSE(sequencer.playing());
    // A song that was stopped does not count as completed.
    EXPECT_EQ(completions_.count(), 0);
}

TEST_F(SequencerTest, CompletionIsReportedOnceAndAStopAfterwardsOnlySilences) {
    playback::MidiSequencer sequencer(out_, clock_);
    sequencer.start(loaded_, completions_.callback());
    // The last end of track lies later than the last message, so the song is still running a
    // millisecond before its end.
    clock_.advanceTo(song_.lengthMs - 1);
    EXPECT_EQ(completions_.count(), 0);  // the last event is sent, the song not over
    clock_.advanceTo(song_.lengthMs);
    completions_.waitForOne();
    EXPECT_FALSE(sequencer.playing());
    sequencer.stop();
    sequencer.stop();
    EXPECT_EQ(completions_.count(), 1);
    const std::vector<RecordedMessage> messages = out_.messages();
    // The last 12 messages are one silencing of three channels, stamped with the end of the song,
    // where the clock has stayed.
    const std::vector<RecordedMessage> tail(messages.end() - 12, messages.end());
    EXPECT_EQ(describe(tail), describe(silence(song_.lengthMs, {0, 3, 9})));
}

TEST_F(SequencerTest, ANewStartStopsTheOldSongAndPlaysFromTheBeginning) {
    playback::MidiSequencer sequencer(out_, clock_);
    sequencer.start(loaded_, completions_.callback());
    clock_.advanceTo(song_.expected[2].timeMs);
    CompletionCounter second;
    // No stop comes before this: the start itself must end the first song and silence its
    // channels.
    sequencer.start(loaded_, second.callback());
    clock_.runFree();
    second.waitForOne();
    const std::vector<RecordedMessage> messages = out_.messages();
    // Five messages were due by the time of expected[2], since the two after it share its time.
    // Then come 12 for the silencing and the whole song again, which therefore begins at 17.
    ASSERT_EQ(messages.size(), 5 + 12 + song_.expected.size());
    const std::vector<RecordedMessage> replay(messages.begin() + 17, messages.end());
    // The times match the original list too, so the second start has set the clock back to zero.
    EXPECT_EQ(describe(replay), describe(song_.expected));
    // The callback of the interrupted song must not be called, neither by the new start nor by the
    // end of the new song.
    EXPECT_EQ(completions_.count(), 0);
}

// A clock that notes what the sequencer tells it, and on which thread.
class NotingClock : public playback::VirtualPlayClock {
public:
    // Passes the call on, because the virtual clock still has to start; the request for a priority
    // below is merely noted.
    void start() override {
        note("start");
        VirtualPlayClock::start();
    }
    void setWorkerRealtime(bool) override { note("priority"); }
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void note(const char* call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::string(call) +
                         (std::this_thread::get_id() == tester_ ? " tester" : " worker"));
    }
    // Guards the list, as the notes come from two threads.
    std::mutex mutex_;
    std::vector<std::string> calls_;
    // Taken when the clock is made, on the thread of the test, so a call from a different thread
    // is noted as the worker's.
    std::thread::id tester_ = std::this_thread::get_id();
};

// Asking for a priority takes time; spent after time zero, it would make the first notes late.
TEST_F(SequencerTest, TheWorkerHasItsPriorityBeforeTimeZero) {
    NotingClock clock;
    playback::RecordingMidiOut out{clock};
    playback::MidiSequencer sequencer(out, clock);
    // The second run shows that a new start asks for the priority anew and keeps the same order.
    for (int run = 0; run < 2; ++run) {
        CompletionCounter completed;
        sequencer.start(loaded_, completed.callback());
        clock.runFree();
        completed.waitForOne();
    }
    sequencer.stop();
    // Each start after the first, and the stop, silence the channels.
    EXPECT_EQ(out.messages().size(), 2 * (song_.expected.size() + silence(0, {0, 3, 9}).size()));
    // In both runs the worker's request comes before the tester's start of the clock, so start
    // must wait for the worker before it sets time zero.
    const std::vector<std::string> expected = {"priority worker", "start tester", "priority worker",
                                               "start tester"};
    EXPECT_EQ(clock.calls(), expected);
}

// Awake for the last stretch or asleep to the end, as a real-time worker.
TEST(SteadyPlayClock, NeverReturnsBeforeTheTimeAndAStopEndsAnyWait) {
    for (const bool realtime : {false, true}) {
        playback::SteadyPlayClock clock;
        clock.setWorkerRealtime(realtime);
        clock.start();
        // The flag of a stop that does not come, so these waits can end only by reaching their
        // time.
        const std::atomic<bool> going = false;
        // Ten waits, at 1, 4 and so on up to 28 ms after the start.
        for (uint32_t ms = 1; ms <= 30; ms += 3) {
            EXPECT_TRUE(clock.waitUntil(ms, going));
            // Checks the lower bound alone; how late a wait returns depends on the load of the
            // machine.
            EXPECT_GE(std::chrono::steady_clock::now(),
                      clock.origin() + std::chrono::milliseconds(ms))
                << ms << (realtime ? " real time" : "");
        }
        std::atomic<bool> stopped = false;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Set before the wake, so that the woken thread finds the flag already true.
            stopped = true;
            clock.wake();
        });
        // The time is ten minutes away, so a prompt return can come only from the stop, and false
        // tells it from a time reached.
        EXPECT_FALSE(clock.waitUntil(600'000, stopped));
        // The thread uses clock and stopped, which end with this round of the loop.
        stopper.join();
    }
}

// Tempo events in the first track that must not apply; messages of two
// more tracks at ticks between whole milliseconds and frames.
fixtures::ThreeTrackSong framesSong(const SmpteRate& rate) {
    // The ticks of one frame, which differ from rate to rate; the places below are counted in it.
    const uint32_t frame = rate.ticksOfFrames(1);
    SmfBuilder song(1, rate.division);
    song.tempo(612345).delta(frame * 10).tempo(100000).delta(frame * 90).tempo(5000000);
    // Deltas count from the event before, so the added 1, 3 and 7 ticks pile up and move the later
    // events off the frame borders.
    song.track().program(0, 5).noteOn(0, 60, 100).delta(frame * 10 + 1).noteOn(3, 64, 90);
    song.delta(frame * 37 + 3).noteOff(0, 60).delta(7).control(3, 64, 127);
    song.delta(frame * 300).noteOff(3, 64).endOfTrack();
    song.track().delta(frame * 10 + 1).sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7});
    song.delta(1).noteOn(9, 36, 127).delta(frame * 1000).noteOff(9, 36).delta(3).endOfTrack();

    fixtures::ThreeTrackSong result;
    result.bytes = song.bytes();
    // Times come from the rate's own table of real time, not from the loader under test.
    auto add = [&](uint32_t tick, Bytes bytes) {
        result.expected.push_back({rate.msAt(tick), std::move(bytes)});
    };
    // Absolute ticks, where the tracks above have deltas. With 80 ticks to a frame, second would
    // be 801 and third 801 + 2960 + 3 = 3764.
    const uint32_t second = frame * 10 + 1, third = second + frame * 37 + 3;
    add(0, {0xC0, 5});
    add(0, {0x90, 60, 100});
    add(second, {0x93, 64, 90});
    // Falls on the same tick as the note before it; the earlier track goes first.
    add(second, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    add(second + 1, {0x99, 36, 127});
    add(third, {0x80, 60, 0});
    add(third + 7, {0xB3, 64, 127});
    add(third + 7 + frame * 300, {0x83, 64, 0});
    add(second + 1 + frame * 1000, {0x89, 36, 0});
    // The third track ends last, three ticks after its note off at 1000 frames, while the second
    // is over after about 347 frames.
    result.lengthMs = rate.msAt(second + 1 + frame * 1000 + 3);
    return result;
}

TEST(FramesSequencer, EveryMessageOfASongInFramesArrivesAtItsRealTime) {
    for (const SmpteRate& rate : kSmpteRates) {
        SCOPED_TRACE(rate.name);
        const fixtures::ThreeTrackSong song = framesSong(rate);
        TempDir dir;
        writeFile(dir.file("frames.mid"), song.bytes);
        playback::SongLoad load = playback::loadSong(dir.file("frames.mid"));
        ASSERT_TRUE(load.error.empty()) << load.error;
        // Read before the song is moved out of load on the next line.
        EXPECT_EQ(load.song.lengthMs, song.lengthMs);
        const auto loaded = std::make_shared<const playback::Song>(std::move(load.song));

        playback::VirtualPlayClock clock;
        playback::RecordingMidiOut out{clock};
        CompletionCounter completions;
        // Declared last and so destroyed first, while the clock, output and counter it uses still
        // exist.
        playback::MidiSequencer sequencer(out, clock);
        sequencer.start(loaded, completions.callback());
        clock.runFree();
        completions.waitForOne();
        EXPECT_EQ(describe(out.messages()), describe(song.expected));
    }
}

TEST(SongLoad, AFileThatCannotBeOpenedOrReadIsReported) {
    TempDir dir;
    // openErrno tells a file that could not be opened from one that was opened but is damaged,
    // where it stays 0 and error holds the reason.
    EXPECT_EQ(playback::loadSong(dir.file("missing.mid")).openErrno, ENOENT);
    const std::string damaged = dir.file("damaged.mid");
    writeFile(damaged, SmfBuilder(0, 96).track().noteOn(0, 60, 100).raw({0x05}).bytes());
    const playback::SongLoad load = playback::loadSong(damaged);
    EXPECT_EQ(load.openErrno, 0);
    EXPECT_FALSE(load.error.empty());
}

TEST(SongLoad, AnEscapedPacketKeepsItsBytesAndASysexGetsItsStatusBack) {
    TempDir dir;
    const std::string path = dir.file("sysex.mid");
    // The raw bytes are a delta of 0, the escape F7, a length of 3 and the three bytes to send.
    writeFile(path, SmfBuilder(0, 96)
                        .track()
                        .sysex({0x41, 0x10, 0xF7})
                        .raw({0x00, 0xF7, 0x03, 0x10, 0x20, 0xF7})
                        .endOfTrack()
                        .bytes());
    const playback::SongLoad load = playback::loadSong(path);
    ASSERT_TRUE(load.error.empty()) << load.error;
    ASSERT_EQ(load.song.events.size(), 2u);
    // The file stores a system exclusive without its F0 in the data, so the loader puts it in
    // front. An escaped packet is sent as it stands, without an added status.
    EXPECT_EQ(hex(Bytes(load.song.sysex[0])), hex({0xF0, 0x41, 0x10, 0xF7}));
    EXPECT_EQ(hex(Bytes(load.song.sysex[1])), hex({0x10, 0x20, 0xF7}));
    // Neither event belongs to a channel, so no bit is set.
    EXPECT_EQ(load.song.channels, 0);
}

TEST(SongLoad, AStreamedSongHandsOverWhatALoadedOneHolds) {
    // Channel messages of three tracks in song order, a system exclusive
    // and an escaped packet, a damaged file's events up to its damage.
    TempDir dir;
    const std::string song = dir.file("song.mid"), damaged = dir.file("damaged.mid");
    writeFile(song, fixtures::threeTrackSong().bytes);
    // Three whole events, then a delta of 5 with nothing after it. Both ways of reading must hand
    // over the three and report the same error.
    writeFile(damaged, SmfBuilder(0, 96)
                           .track()
                           .sysex({0x41, 0x10, 0xF7})
                           .raw({0x00, 0xF7, 0x03, 0x10, 0x20, 0xF7})
                           .noteOn(0, 60, 100)
                           .delta(10)
                           .raw({0x05})
                           .bytes());
    for (const std::string& path : {song, damaged, dir.file("missing.mid")}) {
        const playback::SongLoad loaded = playback::loadSong(path);
        std::string held, streamed;
        for (const playback::SongEvent& event : loaded.song.events)
            held +=
                std::to_string(event.timeMs) + " " +
                hex(Bytes(loaded.song.message(event).begin(), loaded.song.message(event).end())) +
                "\n";
        // Takes the same steps as loadSong but gives each message to the callback in place of
        // storing it. The bytes are turned into text inside the callback, so the span is not kept.
        const playback::SongLoad stream = playback::streamSong(
            path, [&](const playback::SongEvent& event, std::span<const uint8_t> message) {
                streamed += std::to_string(event.timeMs) + " " +
                            hex(Bytes(message.begin(), message.end())) + "\n";
            });
        EXPECT_EQ(streamed, held) << path;
        // Two empty texts would also be equal, so an empty one is accepted for the missing file
        // alone.
        EXPECT_FALSE(held.empty() && path != dir.file("missing.mid")) << path;
        EXPECT_TRUE(stream.song.events.empty());
        EXPECT_EQ(stream.song.channels, loaded.song.channels) << path;
        EXPECT_EQ(stream.song.lengthMs, loaded.song.lengthMs) << path;
        EXPECT_EQ(stream.error, loaded.error) << path;
        EXPECT_EQ(stream.openErrno, loaded.openErrno) << path;
    }
}

}  // namespace
