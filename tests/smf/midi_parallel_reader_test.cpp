/*
 * Checks the song-time reader, which merges the tracks of a file by tick, against the plain
 * reader, which delivers them one after another. Both run over the same bytes with a recorder that
 * writes callbacks as lines of text, and the tests compare the lines: directly for one track,
 * after a stable sort by tick for several. Other tests spell out the expected lines by hand for
 * the clock, progress, stopping and damaged files. Event lines start with track and tick, which
 * the helpers rely on to pick and sort them.
 */
#include "smf/midi_parallel_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

#include "tests/support/event_recorder.h"
#include "tests/support/random_song.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

struct Recorded {
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    bool ok = false;
};

template <class Recorder>
Recorded recordWith(const Bytes& bytes, int32_t options = 0) {
    Recorder recorder(bytes, options);
    Recorded r;
    r.ok = recorder.readFile();
    r.lines = recorder.lines;
    r.messages = recorder.messages;
    return r;
}

Recorded recordParallel(const Bytes& bytes, int32_t options = 0) {
    return recordWith<ParallelEventRecorder>(bytes, options);
}

// rfind with position 0 can match only at the start of the line, so a text event that contains one
// of these words is not taken for a frame.
bool isTrackFrame(const std::string& line) {
    return line.rfind("trackStart", 0) == 0 || line.rfind("trackEnd", 0) == 0;
}

// The plain reader's lines with trackStart/trackEnd moved in front of the
// events, where the song-time reader delivers them without a channel guess.
std::vector<std::string> framesFirst(const std::vector<std::string>& plain) {
    std::vector<std::string> out;
    std::vector<std::string> events;
    for (const std::string& line : plain) {
        // Cuts the last field, the channel guess, and puts -1 there: "trackStart 1 8 3" becomes
        // "trackStart 1 8 -1".
        if (line.rfind("trackStart", 0) == 0)
            out.push_back(line.substr(0, line.rfind(' ')) + " -1");
        else if (line.rfind("header", 0) == 0 || isTrackFrame(line))
            out.push_back(line);
        else
            events.push_back(line);
    }
    // endOfFile was put with the events above; being the plain reader's last line, it stays last.
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

// Takes the second field of an event line, "2 410 noteOn 1 61 100" giving 410. A header or frame
// line would give a wrong number, so callers pass event lines only.
int64_t tickOf(const std::string& line) {
    const size_t first = line.find(' ');
    return std::stoll(line.substr(first + 1, line.find(' ', first + 1) - first - 1));
}

std::vector<std::string> eventLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.rfind("header", 0) != 0 && !isTrackFrame(line) && line != "endOfFile")
            out.push_back(line);
    }
    return out;
}

// A recorder that also writes down deltaTime, progress and the millisecond
// clock at every note.
class TimedRecorder : public ParallelEventRecorder {
public:
    using ParallelEventRecorder::ParallelEventRecorder;
    std::vector<int> percents;
    bool recordDeltas = true;
    bool recordProgress = false;
    void deltaTime(uint32_t ticks) override {
        if (recordDeltas) lines.push_back("delta " + std::to_string(ticks));
    }
    void noteOn(int channel, int note, int velocity) override {
        // The base class must come first: it adds the note's line, and the clock is then appended
        // to that line.
        ParallelEventRecorder::noteOn(channel, note, velocity);
        lines.back() += " ms " + std::to_string(trackTimeMs());
    }
    void progress(int percent) override {
        percents.push_back(percent);
        if (recordProgress) lines.push_back("progress " + std::to_string(percent));
    }
};

std::vector<std::string> recordTimed(const Bytes& bytes, bool* ok = nullptr,
                                     std::vector<int>* percents = nullptr) {
    TimedRecorder recorder(bytes);
    const bool read = recorder.readFile();
    if (ok) *ok = read;
    if (percents) *percents = recorder.percents;
    return recorder.lines;
}

// ---- format 0: the same as the plain reader ------------------------------

struct Format0Case {
    const char* name;
    Bytes song;
};

// Songs of a single track, where merging by tick changes nothing. Besides ordinary events they
// hold what a reader can stumble over: a meta event amid running status, bytes behind the end of
// track, long pauses, a cut track, a data byte without a status.
std::vector<Format0Case> format0Cases() {
    return {
        {"notes, controllers and metas", SmfBuilder(0, 96)
                                             .text(3, "Melody")
                                             .tempo(400000)
                                             .timeSignature(3, 2)
                                             .program(0, 5)
                                             .control(0, 7, 100)
                                             .noteOn(0, 60, 100)
                                             .delta(48)
                                             .pitchBend(0, 8000)
                                             .noteOn(0, 64, 90)
                                             .delta(48)
                                             .noteOff(0, 60)
                                             .noteOff(0, 64, 30)
                                             .delta(10)
                                             .keySignature(-3, 1)
                                             .aftertouch(0, 3)
                                             .polyAftertouch(0, 64, 5)
                                             .bytes()},
        {"running status across a meta event", SmfBuilder(0, 480)
                                                   .runningStatus(true)
                                                   .noteOn(1, 60, 100)
                                                   .delta(10)
                                                   .text(1, "between")
                                                   .noteOn(1, 62, 100)
                                                   .delta(10)
                                                   .noteOn(1, 60, 0)
                                                   .noteOn(1, 62, 0)
                                                   .bytes()},
        {"system exclusive and the pitch bend range group",
         SmfBuilder(0, 480)
             .sysexWithoutLength({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})
             .sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7})
             .control(2, 101, 0)
             .control(2, 100, 0)
             .control(2, 6, 12)
             .delta(5)
             .sysex({0x01, 0x02, 0xF7})
             .bytes()},
        {"garbage behind the end of track",
         SmfBuilder(0, 480).noteOn(0, 60, 1).endOfTrack().raw({0x00, 0xC0, 0x05}).bytes()},
        {"an unrealistic pause",
         SmfBuilder(0, 480).noteOn(0, 60, 1).delta(1u << 24).noteOff(0, 60).bytes()},
        {"a pause of hours by the clock",
         SmfBuilder(0, 480).noteOn(0, 60, 1).delta(4000000).noteOff(0, 60).noteOn(0, 1, 1).bytes()},
        {"a truncated track",
         [] {
             Bytes b = SmfBuilder(0, 480).noteOn(0, 60, 1).delta(5).noteOff(0, 60).bytes();
             // Six bytes are the four of the end-of-track event and the two data bytes of the note
             // off, so the track breaks off right after a status byte.
             b.resize(b.size() - 6);
             return b;
         }()},
        {"a data byte without running status",
         SmfBuilder(0, 480).text(1, "x").raw({0x00, 0x40, 0x00}).bytes()},
        {"an empty track", SmfBuilder(0, 480).track().noEndOfTrack().bytes()},
    };
}

TEST(MidiParallelReader, Format0DeliversWhatThePlainReaderDelivers) {
    for (const Format0Case& c : format0Cases()) {
        SCOPED_TRACE(c.name);
        const Recorded plain = recordWith<EventRecorder>(c.song);
        const Recorded parallel = recordWith<ParallelEventRecorder>(c.song);
        EXPECT_EQ(parallel.ok, plain.ok);
        EXPECT_EQ(eventLines(parallel.lines), eventLines(plain.lines));
        EXPECT_EQ(parallel.messages, plain.messages);
        // A failed track has no trackEnd in the plain reader; here all
        // frames come before the first event.
        if (plain.ok) {
            EXPECT_EQ(parallel.lines, framesFirst(plain.lines));
        }
    }
}

TEST(MidiParallelReader, Format0SongsDamagedAnyhowReadAsByThePlainReader) {
    // The plain reader takes most channel messages on a path of its own; this
    // reader takes every event on the general one. In a file of one track
    // both must see the same events and say the same things.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SongShape shape;
        shape.format = 0;
        shape.eventsPerTrack = 300;
        // Even seeds use running status, where one hit status byte changes the meaning of the data
        // bytes after it.
        shape.runningStatus = seed % 2 == 0;
        const Bytes original = randomSong(seed, shape);
        std::mt19937 dice(seed);
        for (int round = 0; round < 12; ++round) {
            Bytes damaged = original;
            // The first 22 bytes, file header and track header, stay whole, so the damage lands
            // behind them. Rounds 0 and 4 get no hits and no cut and compare the song as it is.
            for (int hits = 0; hits < round % 4; ++hits)
                damaged[22 + dice() % (damaged.size() - 22)] = uint8_t(dice());
            // Rounds 2, 5, 8 and 11 also cut the song, at the earliest right behind the track
            // header.
            if (round % 3 == 2) damaged.resize(22 + dice() % (damaged.size() - 22));
            const Recorded plain = recordWith<EventRecorder>(damaged);
            const Recorded parallel = recordWith<ParallelEventRecorder>(damaged);
            ASSERT_EQ(parallel.ok, plain.ok) << "seed " << seed << " round " << round;
            ASSERT_EQ(eventLines(parallel.lines), eventLines(plain.lines))
                << "seed " << seed << " round " << round;
            ASSERT_EQ(parallel.messages, plain.messages) << "seed " << seed << " round " << round;
        }
    }
}

TEST(MidiParallelReader, Format0KeepsTheOptionsOfTheTool) {
    const Bytes song = SmfBuilder(0, 96)
                           .noteOn(0, 60, 100)
                           .control(0, 7, 100)
                           .text(5, "la")
                           .delta(96)
                           .noteOff(0, 60)
                           .bytes();
    for (int32_t options : {int32_t(OPT_RAW_NOTES | OPT_RAW_CONTROLS), int32_t(OPT_RAW_SYSTEM),
                            int32_t(OPT_GENERIC_META), int32_t(OPT_SKIP_EVENTS)}) {
        SCOPED_TRACE(options);
        const Recorded plain = recordWith<EventRecorder>(song, options);
        const Recorded parallel = recordWith<ParallelEventRecorder>(song, options);
        EXPECT_TRUE(parallel.ok);
        EXPECT_EQ(parallel.lines, framesFirst(plain.lines));
    }
}

// ---- format 1: every event once, in song-time order ----------------------

// A deterministic song of several tracks with deltas of 0 now and then, so
// that many ticks hold events of several tracks.
Bytes generatedSong(uint32_t seed, int tracks, int eventsPerTrack, bool running) {
    uint32_t state = seed;
    auto next = [&state](uint32_t range) {
        // Wrapping at 32 bits is part of this linear congruential generator. Bits 16 to 30 are
        // used because the low ones repeat after short periods.
        state = state * 214013u + 2531011u;
        return (state >> 16 & 0x7FFF) % range;
    };
    SmfBuilder song(1, 96);
    for (int t = 0; t < tracks; ++t) {
        song.track().runningStatus(running);
        if (t == 0) song.tempo(600000);
        for (int e = 0; e < eventsPerTrack; ++e) {
            // About a third of the events follow at delta 0, and a few more where next(200) itself
            // gives 0.
            song.delta(next(3) == 0 ? 0 : next(200));
            const int channel = int(next(16));
            switch (next(6)) {
                case 0:
                    // Velocity starts at 1, because a note on with velocity 0 means a note off.
                    song.noteOn(channel, int(next(128)), 1 + int(next(127)));
                    break;
                case 1:
                    song.noteOff(channel, int(next(128)));
                    break;
                case 2:
                    // Controllers 120 to 127 are channel mode messages and are left out.
                    song.control(channel, int(next(120)), int(next(128)));
                    break;
                case 3:
                    song.program(channel, int(next(128)));
                    break;
                case 4:
                    song.tempo(200000 + next(800000));
                    break;
                default:
                    // The event's index in the text tells a track's text events apart, so a
                    // swapped pair would show in the comparison.
                    song.text(1, "t" + std::to_string(e));
                    break;
            }
        }
    }
    return song.bytes();
}

TEST(MidiParallelReader, Format1DeliversEveryEventOnceInSongTimeOrder) {
    struct Case {
        uint32_t seed;
        int tracks;
        bool running;
    };
    for (const Case c : {Case{1, 2, false}, Case{7, 5, true}, Case{99, 16, true}}) {
        SCOPED_TRACE(c.seed);
        const Bytes song = generatedSong(c.seed, c.tracks, 150, c.running);
        const Recorded plain = recordWith<EventRecorder>(song);
        const Recorded parallel = recordWith<ParallelEventRecorder>(song);
        ASSERT_TRUE(plain.ok);
        ASSERT_TRUE(parallel.ok);
        // The plain reader gives every track in file order; a stable sort by
        // song time is then exactly "by tick, lower track first".
        std::vector<std::string> expected = eventLines(plain.lines);
        std::stable_sort(
            expected.begin(), expected.end(),
            [](const std::string& a, const std::string& b) { return tickOf(a) < tickOf(b); });
        EXPECT_EQ(eventLines(parallel.lines), expected);
        EXPECT_EQ(parallel.lines.back(), "endOfFile");
    }
}

TEST(MidiParallelReader, ReportsTheTrackStructureBeforeTheFirstEvent) {
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .noteOn(3, 60, 100)
                           .track()
                           .noEndOfTrack()
                           .track()
                           .delta(5)
                           .program(3, 1)
                           .bytes();
    const Recorded r = recordParallel(song);
    ASSERT_TRUE(r.ok);
    // The frames of all three tracks come before the first event. Lengths are in bytes: track 1
    // has 4 for the note and 4 for the end of track, track 3 has 3 + 4 = 7, and the empty track 2
    // has 0 and delivers no event at all.
    const std::vector<std::string> expected = {
        "header 1 3 480", "trackStart 1 8 -1", "trackEnd 1",     "trackStart 2 0 -1",
        "trackEnd 2",     "trackStart 3 7 -1", "trackEnd 3",     "1 0 noteOn 3 60 100",
        "1 0 endOfTrack", "3 5 program 3 1",   "3 5 endOfTrack", "endOfFile"};
    EXPECT_EQ(r.lines, expected);
}

TEST(MidiParallelReader, OneDeltaTimePerTickLowerTrackFirst) {
    struct Case {
        const char* name;
        Bytes song;
        std::vector<std::string> expected;
    };
    // A delta line counts from the previous tick of the song, not of the track, and comes once
    // however many tracks have events there. Times are cut to whole milliseconds: 50 ticks at
    // 500000 us and 480 per quarter are 52.08, written as 52, and 100 ticks are 104.
    const Case cases[] = {
        {"both at tick 0",
         SmfBuilder(1, 480).track().noteOn(0, 60, 100).track().program(1, 7).bytes(),
         {"delta 0", "1 0 noteOn 0 60 100 ms 0", "1 0 endOfTrack", "2 0 program 1 7",
          "2 0 endOfTrack"}},
        {"the later track first",
         SmfBuilder(1, 480)
             .track()
             .delta(100)
             .noteOn(0, 60, 100)
             .track()
             .delta(50)
             .noteOn(1, 61, 100)
             .bytes(),
         {"delta 50", "2 50 noteOn 1 61 100 ms 52", "2 50 endOfTrack", "delta 50",
          "1 100 noteOn 0 60 100 ms 104", "1 100 endOfTrack"}},
        {"a track's events of one tick together",
         SmfBuilder(1, 480)
             .track()
             .delta(10)
             .noteOn(0, 1, 1)
             .noteOn(0, 2, 1)
             .delta(5)
             .endOfTrack()
             .track()
             .delta(10)
             .noteOn(1, 3, 1)
             .delta(5)
             .endOfTrack()
             .bytes(),
         {"delta 10", "1 10 noteOn 0 1 1 ms 10", "1 10 noteOn 0 2 1 ms 10",
          "2 10 noteOn 1 3 1 ms 10", "delta 5", "1 15 endOfTrack", "2 15 endOfTrack"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        std::vector<std::string> lines = recordTimed(c.song, &ok);
        EXPECT_TRUE(ok);
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) {
                                       return l.rfind("header", 0) == 0 || isTrackFrame(l) ||
                                              l == "endOfFile";
                                   }),
                    lines.end());
        EXPECT_EQ(lines, c.expected);
    }
}

// ---- the millisecond clock follows the tempo map of all tracks -----------

// Milliseconds at a tick by the tempo map, in exact integer arithmetic.
uint32_t msAt(uint32_t tick, const std::map<uint32_t, uint32_t>& tempoMap, uint32_t division) {
    // The division happens once, at the end. Rounding each segment would add up errors, and the
    // reader's clock is to be right over the whole song.
    uint64_t units = 0;  // microseconds x division
    uint32_t at = 0;
    uint32_t tempo = 500000;
    for (const auto& [changeTick, newTempo] : tempoMap) {
        // The map is sorted by tick, so the first change at or after the tick ends the search. A
        // change at the very tick has not yet taken any time and is left out.
        if (changeTick >= tick) break;
        units += uint64_t(changeTick - at) * tempo;
        at = changeTick;
        tempo = newTempo;
    }
    units += uint64_t(tick - at) * tempo;
    return uint32_t(units / (uint64_t(division) * 1000));
}

TEST(MidiParallelReader, TempoChangeInOneTrackTimesTheNotesOfAnother) {
    // The tempo track, a track without notes and then the note: 480 ticks at 500000 us are 500 ms
    // and 480 more at 250000 are 250, which makes 750.
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .delta(480)
                           .tempo(250000)
                           .track()
                           .track()
                           .delta(960)
                           .noteOn(0, 60, 100)
                           .bytes();
    const std::vector<std::string> lines = recordTimed(song);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "3 960 noteOn 0 60 100 ms 750"), lines.end());
}

TEST(MidiParallelReader, MillisecondsFollowATempoMapAcrossTracks) {
    const uint32_t division = 384;
    // The changes at 100 and 101 leave a segment of a single tick, and values such as 777777 do
    // not divide evenly, so a clock that rounds at each change drifts away from msAt.
    const std::map<uint32_t, uint32_t> tempoMap = {
        {100, 300000}, {101, 777777}, {1000, 1234567}, {1500, 60001}, {4000, 500000}};
    SmfBuilder song(1, int(division));
    song.track();
    uint32_t at = 0;
    for (const auto& [tick, tempo] : tempoMap) {
        song.delta(tick - at).tempo(tempo);
        at = tick;
    }
    std::vector<uint32_t> noteTicks;
    for (int t = 0; t < 3; ++t) {
        song.track();
        uint32_t now = 0;
        // The gaps grow by 21 ticks, 7, 28, 49 and so on in the first track, and t lengthens those
        // of the other two, so the notes fall at many distances from the tempo changes. The limit
        // 5000 lies beyond the last change at 4000.
        for (uint32_t step = 1; now + step * 7 + uint32_t(t) < 5000; step += 3) {
            const uint32_t delta = step * 7 + uint32_t(t);
            now += delta;
            song.delta(delta).noteOn(t, 60, 100);
            noteTicks.push_back(now);
        }
    }
    // A note at the very tick of a tempo change still counts the old tempo.
    song.track().delta(1000).noteOn(9, 36, 100).delta(500).noteOn(9, 36, 100);
    noteTicks.push_back(1000);
    noteTicks.push_back(1500);

    const std::vector<std::string> lines = recordTimed(song.bytes());
    size_t notes = 0;
    for (const std::string& line : lines) {
        if (line.find("noteOn") == std::string::npos) continue;
        ++notes;
        const uint32_t tick = uint32_t(tickOf(line));
        const uint32_t ms = uint32_t(std::stoul(line.substr(line.rfind(' ') + 1)));
        EXPECT_EQ(ms, msAt(tick, tempoMap, division)) << line;
    }
    // Without this count the test would pass even if notes were lost, since the loop checks only
    // the lines that came.
    EXPECT_EQ(notes, noteTicks.size());
}

// ---- progress -------------------------------------------------------------

TEST(MidiParallelReader, ProgressFollowsTheLongestTrackAndNeverFalls) {
    // The long track ends at tick 400, the short one goes on to tick 500.
    SmfBuilder song(1, 96);
    song.track();
    // 400 notes of 4 bytes make this track 1600 bytes long against 200 for the other, although it
    // ends earlier in song time. Progress is expected to follow this one.
    for (int i = 0; i < 400; ++i) song.delta(1).noteOn(0, 60, 100);
    song.track();
    for (int i = 0; i < 50; ++i) song.delta(10).noteOn(1, 61, 100);
    const Bytes bytes = song.bytes();
    TimedRecorder recorder(bytes);
    recorder.recordDeltas = false;
    recorder.recordProgress = true;
    ASSERT_TRUE(recorder.readFile());
    const std::vector<int>& percents = recorder.percents;
    ASSERT_GE(percents.size(), 90u);
    // Looks for a neighbour pair that does not rise. Finding none means that no percentage is
    // reported twice and none goes down.
    EXPECT_EQ(
        std::adjacent_find(percents.begin(), percents.end(), [](int a, int b) { return a >= b; }),
        percents.end());
    EXPECT_EQ(percents.back(), 100);
    // While only the short track is left, nothing moves until the end.
    const auto& lines = recorder.lines;
    const auto at99 = std::find(lines.begin(), lines.end(), "progress 99");
    // The short track's first note after the long track ended: 410 * 500000 / 96000 = 2135.4, cut
    // to 2135.
    const auto tail = std::find(lines.begin(), lines.end(), "2 410 noteOn 1 61 100 ms 2135");
    ASSERT_NE(tail, lines.end());
    // If 99 were missing, at99 would be the end of the list and this would fail too. With 99
    // already reported, the single progress line counted from tail on is the final 100.
    EXPECT_LT(at99, tail);
    EXPECT_EQ(std::count_if(tail, lines.end(),
                            [](const std::string& l) { return l.rfind("progress", 0) == 0; }),
              1);
}

// ---- stop and abort from a callback --------------------------------------

class StoppingRecorder : public ParallelEventRecorder {
public:
    StoppingRecorder(const Bytes& song, bool abortInstead)
        : ParallelEventRecorder(song), abortInstead_(abortInstead) {}
    void program(int channel, int p) override {
        // The program change is recorded before the stop, so the line of the event that caused it
        // is there in both modes.
        ParallelEventRecorder::program(channel, p);
        if (abortInstead_)
            setAbort();
        else
            setStopTrack();
    }

private:
    bool abortInstead_;
};

TEST(MidiParallelReader, StopEndsTheReadingAfterTheTickAndAbortWithoutTheEnd) {
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .delta(10)
                           .program(0, 1)
                           .delta(10)
                           .noteOn(0, 60, 1)
                           .track()
                           .delta(10)
                           .noteOn(1, 61, 1)
                           .delta(10)
                           .noteOn(1, 62, 1)
                           .bytes();

    StoppingRecorder stopped(song, false);
    EXPECT_TRUE(stopped.readFile());
    // The program change stops its own track, so the note at tick 20 in track 1 does not come.
    // Track 2 still delivers its note of tick 10, but not that of tick 20: the reading ends with
    // the tick and counts as a success.
    const std::vector<std::string> afterStop(stopped.lines.end() - 3, stopped.lines.end());
    EXPECT_EQ(afterStop,
              (std::vector<std::string>{"1 10 program 0 1", "2 10 noteOn 1 61 1", "endOfFile"}));

    StoppingRecorder aborted(song, true);
    // An abort takes effect at once. Track 2's note at the same tick is missing, endOfFile does
    // not come, and readFile returns false.
    EXPECT_FALSE(aborted.readFile());
    EXPECT_EQ(aborted.lines.back(), "1 10 program 0 1");
}

// ---- step by step ----------------------------------------------------------

TEST(MidiParallelReader, CanBeDrivenStepByStep) {
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .delta(5)
                           .noteOn(0, 60, 1)
                           .track()
                           .delta(7)
                           .noteOn(1, 1, 1)
                           .bytes();
    ParallelEventRecorder reader(song);
    // The order of calls is prepare, then step until it returns false, then finish. Each step
    // covers one tick, so two steps are seen here, at ticks 5 and 7, and finish delivers
    // endOfFile.
    ASSERT_TRUE(reader.prepare());
    std::vector<uint32_t> ticks;
    while (reader.step()) ticks.push_back(reader.trackTime());
    EXPECT_EQ(ticks, (std::vector<uint32_t>{5, 7}));
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(reader.lines.back(), "endOfFile");
}

// ---- the file around the tracks ------------------------------------------

TEST(MidiParallelReader, HeaderVariantsReadLikeThePlainFile) {
    // Returns a fresh builder each time, so the prefix of one variant does not reach the next.
    auto song = [] {
        return SmfBuilder(1, 96)
            .track()
            .tempo(300000)
            .delta(30)
            .noteOn(0, 60, 1)
            .track()
            .delta(20)
            .noteOn(1, 61, 1);
    };
    const Recorded bare = recordParallel(song().bytes());
    ASSERT_TRUE(bare.ok);
    const Bytes riff = {'R', 'I', 'F', 'F', 0x40, 0,   0,    0, 'R', 'M',
                        'I', 'D', 'd', 'a', 't',  'a', 0x34, 0, 0,   0};
    const Recorded wrapped = recordParallel(song().prefix(riff).bytes());
    EXPECT_TRUE(wrapped.ok);
    EXPECT_EQ(wrapped.lines, bare.lines);
    // Two more bytes in the header push the first track back, so the reader has to go by the
    // header's own length instead of assuming the usual 6.
    const Recorded longHeader = recordParallel(song().headerExtra({0, 0}).bytes());
    EXPECT_TRUE(longHeader.ok);
    EXPECT_EQ(longHeader.lines, bare.lines);
}

TEST(MidiParallelReader, ReadsASharedStreamAndCanReadAgain) {
    const Bytes song = SmfBuilder(1, 96)
                           .track()
                           .delta(96)
                           .tempo(250000)
                           .track()
                           .delta(192)
                           .noteOn(0, 60, 1)
                           .bytes();
    TempDir dir;
    const std::string path = dir.file("song.mid");
    writeFile(path, song);
    FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    {
        // The inner scope ends before the stream is tested again, so the reader's destructor has
        // run by then.
        TimedRecorder reader(path);
        reader.open(nullptr, stream, MidiFileBuffer::kReadWindow);
        ASSERT_TRUE(reader.readFile());
        const std::vector<std::string> first = reader.lines;
        // The recorder adds to lines, so they are emptied to hold the second reading alone.
        reader.lines.clear();
        // Tempo, clock and track positions start over.
        ASSERT_TRUE(reader.readFile());
        EXPECT_EQ(reader.lines, first);
        // 96 ticks at 500000 us are 500 ms and 96 more at 250000 are 250. A second reading that
        // kept the tempo of the first would give 500 in all.
        EXPECT_NE(std::find(first.begin(), first.end(), "2 192 noteOn 0 60 1 ms 750"), first.end());
    }
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);  // still open: the reader did not own it
    std::fclose(stream);
}

// ---- damaged input ---------------------------------------------------------

TEST(MidiParallelReader, DamagedFilesEndTheReadingCleanly) {
    struct Case {
        const char* name;
        Bytes song;
        bool ok;
        const char* message;  // expected among the messages, or null
    };
    auto healthy = [] {
        return SmfBuilder(1, 480)
            .track()
            .noteOn(0, 60, 100)
            .delta(480)
            .noteOff(0, 60)
            .track()
            .delta(10)
            .program(1, 1);
    };
    Bytes truncated = healthy().bytes();
    // Takes the four bytes of the end-of-track event and the program number, leaving a program
    // change without its data byte.
    truncated.resize(truncated.size() - 5);
    // A structural defect makes readFile return false, while an unrealistic pause only gives a
    // warning, with ok still true. The two huge lengths try 32-bit arithmetic: 0x7FFFFFF0 added to
    // the track's position exceeds a signed 32-bit number, and 0xFFFFFFFF would be -1 in one.
    const Case cases[] = {
        {"no header", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, false,
         "error: missing midi header MThd"},
        {"a header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, false, nullptr},
        {"thousands of tracks announced", healthy().announceTracks(5000).bytes(), false,
         "error: missing midi track MTrk"},
        {"the last track truncated", truncated, false, "error: unexpected end of file"},
        {"a track length beyond the file",
         SmfBuilder(1, 480).track().noteOn(0, 60, 1).trackLength(0x7FFFFFF0).bytes(), false,
         "error: unexpected end of file"},
        {"the largest length field",
         SmfBuilder(1, 480).track().noteOn(0, 60, 1).track().trackLength(0xFFFFFFFF).bytes(), false,
         "error: unexpected end of file"},
        {"a first delta of 2^24 in one track",
         SmfBuilder(1, 480).track().delta(1u << 24).noteOn(0, 60, 1).track().program(1, 1).bytes(),
         true, "warning: Unrealistic large pause found"},
        {"the largest delta time later in a track",
         SmfBuilder(1, 480).track().noteOn(0, 1, 1).delta(0x0FFFFFFF).noteOn(0, 2, 1).bytes(), true,
         "warning: Unrealistic large pause found"},
        {"a truncated meta event",
         SmfBuilder(1, 480).track().noEndOfTrack().raw({0x00, 0xFF, 0x01, 0x40, 'a'}).bytes(),
         false, "error: unexpected end of file"},
        {"zero-length tracks only",
         SmfBuilder(1, 480).track().noEndOfTrack().track().noEndOfTrack().bytes(), true, nullptr},
        {"no tracks at all", SmfBuilder(1, 480).bytes(), true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recorded r = recordParallel(c.song);
        EXPECT_EQ(r.ok, c.ok);
        if (c.message) {
            EXPECT_NE(std::find(r.messages.begin(), r.messages.end(), c.message), r.messages.end());
        }
        // endOfFile must be the last line exactly when the reading succeeded; a failed one must
        // not end with it.
        EXPECT_EQ(!r.lines.empty() && r.lines.back() == "endOfFile", c.ok);
    }
}

TEST(MidiParallelReader, ALargePauseEndsOnlyItsOwnTrack) {
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .noteOn(0, 1, 1)
                           .delta(1u << 24)
                           .noteOn(0, 2, 1)
                           .track()
                           .delta(10)
                           .noteOn(1, 3, 1)
                           .bytes();
    const Recorded r = recordParallel(song);
    ASSERT_TRUE(r.ok);
    const std::vector<std::string> events = eventLines(r.lines);
    // 16777216 is 2^24. The pause is reported at tick 0, the last one reached in track 1, whose
    // second note and end of track then do not come; track 2 plays to its end.
    EXPECT_EQ(events, (std::vector<std::string>{"1 0 noteOn 0 1 1", "1 0 largePause 16777216",
                                                "2 10 noteOn 1 3 1", "2 10 endOfTrack"}));
}

TEST(MidiParallelReader, APauseOfHoursInSongTimeEndsTheWholeSong) {
    // 4000000 ticks at 500000 us per 480 ticks are more than an hour.
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .noteOn(0, 1, 1)
                           .delta(4000000)
                           .noteOn(0, 2, 1)
                           .noteOn(0, 3, 1)
                           .track()
                           .delta(4000000)
                           .noteOn(1, 4, 1)
                           .delta(1)
                           .noteOn(1, 5, 1)
                           .bytes();
    // The pause lasts about 4167 seconds but is below 2^24 ticks, so it is the clock that finds
    // it. It is reported at the tick behind the pause, and note 3 in track 1 is dropped although
    // it lies on that same tick, as is note 5 one tick later in track 2.
    const Recorded r = recordParallel(song);
    ASSERT_TRUE(r.ok);
    // The events of the tick after the pause still come, one per track.
    EXPECT_EQ(eventLines(r.lines),
              (std::vector<std::string>{"1 0 noteOn 0 1 1", "1 4000000 largePause 4000000",
                                        "1 4000000 noteOn 0 2 1", "2 4000000 noteOn 1 4 1"}));
    EXPECT_EQ(r.lines.back(), "endOfFile");
}

TEST(MidiParallelReader, SongTimeThatWouldOverflowEndsTheTrack) {
    // At a short tempo no pause counts as unrealistic by the clock, so only
    // the tick counter could overflow.
    SmfBuilder song(1, 30000);
    // At 1000 us per 30000 ticks each delta lasts about 0.56 seconds, and with 2^24 - 1 ticks it
    // stays just below the tick limit too.
    song.track().tempo(1000);
    for (int i = 0; i < 300; ++i) song.delta((1u << 24) - 1).noteOn(0, 60, 1);
    const Recorded r = recordParallel(song.bytes());
    ASSERT_TRUE(r.ok);
    uint32_t last = 0;
    size_t notes = 0;
    for (const std::string& line : eventLines(r.lines)) {
        const int64_t tick = tickOf(line);
        // A tick counter that wrapped past 32 bits would show here as a tick smaller than the one
        // before.
        EXPECT_GE(tick, last) << line;
        last = uint32_t(tick);
        notes += line.find("noteOn") != std::string::npos;
    }
    EXPECT_EQ(notes, 256u);  // (2^24 - 1) x 256 still fits 32 bits, one more does not
}

TEST(MidiParallelReader, SurvivesCorruptedBytes) {
    const Bytes original = generatedSong(5, 4, 60, true);
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return state >> 16 & 0x7FFF;
    };
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = original;
        // One to eight hits, all behind the 14 bytes of the file header, which stays whole; track
        // headers and their lengths can be hit.
        for (int hits = 0; hits < 1 + round % 8; ++hits)
            damaged[14 + next() % (damaged.size() - 14)] = uint8_t(next());
        // Every fifth round also cuts the song, down to the bare file header at the most.
        if (round % 5 == 0) damaged.resize(14 + next() % (damaged.size() - 14));
        ParallelEventRecorder reader(damaged);
        const bool ok = reader.readFile();
        // Which events come out is left open. What must hold is that endOfFile ends the lines
        // exactly when readFile returned true.
        EXPECT_EQ(!reader.lines.empty() && reader.lines.back() == "endOfFile", ok) << round;
    }
}

TEST(MidiParallelReader, ManyTracksInOneFile) {
    SmfBuilder song(1, 96);
    const int tracks = 3000;
    // The deltas fall from 3000 to 1, so the last track plays first and track 1 last, the reverse
    // of the file's order.
    for (int t = 0; t < tracks; ++t) song.track().delta(uint32_t(tracks - t)).noteOn(t % 16, 60, 1);
    const Recorded r = recordParallel(song.bytes());
    ASSERT_TRUE(r.ok);
    const std::vector<std::string> events = eventLines(r.lines);
    ASSERT_EQ(events.size(), size_t(2 * tracks));
    // Track 3000 has index 2999, hence tick 3000 - 2999 = 1 and channel 2999 % 16 = 7.
    EXPECT_EQ(events.front(), "3000 1 noteOn 7 60 1");
    EXPECT_EQ(events.back(), "1 3000 endOfTrack");
}

TEST(MidiParallelReader, MissingFileFailsQuietly) {
    // A reader can be built on a path that does not exist; the test sees the failure from
    // readFile, and no callback line is recorded.
    ParallelEventRecorder reader("/nonexistent/dir/song.mid");
    EXPECT_FALSE(reader.readFile());
    EXPECT_TRUE(reader.lines.empty());
}

}  // namespace
