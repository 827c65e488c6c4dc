/*
 * Builds songs as bytes, reads them through an EventCollector and compares what it hands over,
 * written as text, with expected lines. RecordingCollector overrides the collector's callbacks:
 * handleEvent turns an event into a line through describe and notes the song time, while the
 * others append to one call log. collect runs readFile on such a collector and copies its records
 * out, so many tests are just a song, a call to collect and a comparison. Later tests read
 * generated songs, check counts and order against a plain recording of the same bytes, and look at
 * readings that end early.
 */
#include "events/event_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

std::string n(long value) {
    return " " + std::to_string(value);
}

// One line per event: kind, track, channel, start tick/ms, then its fields.
std::string describe(const Event& e) {
    // Tick and millisecond are joined by a slash without a space, so they count as one word: a
    // control change can read "C 2 3 480/400 7 99". Tests below rely on this layout when they take
    // the first character as the kind or cut out the second word, the track.
    std::string s = std::string(1, e.kind()) + n(e.track) + n(e.channel) + n(e.startTick) + "/" +
                    std::to_string(e.startMs);
    // The kind letter alone decides which class the event is cast to. The casts are unchecked, so
    // a kind() that did not match its class would make this code read fields that are not there.
    switch (e.kind()) {
        case 'H': {
            const auto& h = static_cast<const HeaderEvent&>(e);
            return s + n(h.division) + n(h.format) + n(h.tracks);
        }
        case 'T':
            return s + n(static_cast<const TempoEvent&>(e).microsPerQuarter);
        case 'B': {
            const auto& b = static_cast<const BarEvent&>(e);
            return s + n(b.numerator) + n(b.denominator);
        }
        case 'N': {
            const auto& note = static_cast<const NoteEvent&>(e);
            return s + n(note.note) + n(note.velocity) + " to" + n(note.stopTick) + "/" +
                   std::to_string(note.stopMs);
        }
        case 'P':
            return s + n(static_cast<const ProgramEvent&>(e).program);
        case 'C': {
            const auto& c = static_cast<const ControlEvent&>(e);
            return s + n(c.controller) + n(c.value);
        }
        case 't': {
            const auto& t = static_cast<const TextMetaEvent&>(e);
            // c_str ends the shown text at its first zero byte. Texts with zeros inside are
            // compared byte by byte in CopiesTextWithItsBytesAndAZero.
            return s + n(t.metaType) + " '" + t.text.c_str() + "'";
        }
        case 'p':
            return s + n(static_cast<const PitchEvent&>(e).bend);
        case 'a':
            return s + n(static_cast<const AftertouchEvent&>(e).pressure);
        case 'A': {
            const auto& a = static_cast<const PolyaftertouchEvent&>(e);
            return s + n(a.note) + n(a.pressure);
        }
        case 'k': {
            const auto& k = static_cast<const KeyEvent&>(e);
            return s + n(k.sharpsFlats) + n(k.minor);
        }
        default:
            return s;
    }
}

// Writes down what is handed over, when (the reader's song time), and the
// collector's other operations.
class RecordingCollector : public EventCollector {
public:
    explicit RecordingCollector(const std::string& path, const char* kinds = nullptr)
        : EventCollector(path.c_str(), kinds) {}
    explicit RecordingCollector(const Bytes& song, const char* kinds = nullptr)
        : EventCollector(song, kinds) {}

    std::vector<std::string> handed;
    std::vector<uint32_t> handedAt;
    // Begin, end and the two warnings share one log, so a test can check their order as well as
    // their presence.
    std::vector<std::string> calls;
    int32_t abortAfter = -1;  // sets abort once this many events were handed

    void beginEvents() override { calls.push_back("begin"); }
    void handleEvent(Event* event) override {
        // The event is put into words at once, because the collector deletes it after this call
        // unless told otherwise. A stored pointer would dangle.
        handed.push_back(describe(*event));
        handedAt.push_back(trackTime());
        // The count is at least 1 here, so the default of -1 never matches. The event that reaches
        // the limit is recorded before the abort is set.
        if (int32_t(handed.size()) == abortAfter) setAbort();
    }
    void unmatchedNoteOff() override { calls.push_back("unmatched at" + n(trackTime())); }
    void openNotesAtEnd() override { calls.push_back("open at end" + n(incompleteCount())); }
    void endEvents() override { calls.push_back("end" + n(handedOver())); }
};

struct Collected {
    bool ok = false;
    std::vector<std::string> handed;
    std::vector<uint32_t> handedAt;
    std::vector<std::string> calls;
    int32_t ticksPerBar = 0;
};

// The collector is local, so its records are copied into the result. abortAfter has to be set
// before readFile, during which the callbacks run. ticksPerBar is read afterwards and so shows the
// bar length in force at the end of the reading.
Collected collect(const Bytes& song, const char* kinds = nullptr, int32_t abortAfter = -1) {
    RecordingCollector collector(song, kinds);
    collector.abortAfter = abortAfter;
    Collected c;
    c.ok = collector.readFile();
    c.handed = collector.handed;
    c.handedAt = collector.handedAt;
    c.calls = collector.calls;
    c.ticksPerBar = collector.ticksPerBar();
    return c;
}

using Lines = std::vector<std::string>;

// ---- what each reader callback becomes --------------------------------------

TEST(EventCollector, MakesOneEventOfEachKindWithItsFields) {
    // Channels are written from 0 and reported from 1, so channel 2 appears as 3, while meta
    // events get channel 0. Bends are reported relative to 8192: 0 becomes -8192 and 16383 becomes
    // 8191. The time signature gives its denominator as a power of two, 3 for 8. With 400000
    // microseconds to a quarter of 480 ticks, tick 480 is 400 ms and tick 720 is 600 ms.
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .tempo(400000)
                           .timeSignature(6, 3)
                           .keySignature(-2, 1)
                           .text(3, "Bass")
                           .track()
                           .delta(480)
                           .program(2, 33)
                           .control(2, 7, 99)
                           .control(2, 0, 1)
                           .pitchBend(2, 0)
                           .pitchBend(2, 16383)
                           .aftertouch(2, 44)
                           .polyAftertouch(2, 60, 55)
                           .noteOn(2, 60, 100)
                           .delta(240)
                           .noteOff(2, 60, 64)
                           .bytes();
    const Collected c = collect(song);
    ASSERT_TRUE(c.ok);
    const Lines expected = {"H 0 0 0/0 480 1 2",
                            "T 1 0 0/0 400000",
                            "B 1 0 0/0 6 8",
                            "k 1 0 0/0 -2 1",
                            "t 1 0 0/0 3 'Bass'",
                            "P 2 3 480/400 33",
                            "C 2 3 480/400 7 99",
                            "C 2 3 480/400 0 1",
                            "p 2 3 480/400 -8192",
                            "p 2 3 480/400 8191",
                            "a 2 3 480/400 44",
                            "A 2 3 480/400 60 55",
                            "N 2 3 480/400 60 100 to 720/600"};
    EXPECT_EQ(c.handed, expected);
    EXPECT_EQ(c.calls, (Lines{"begin", "end 13"}));
    // Six eighths in ticks: an eighth has 480 * 4 / 8 = 240, the bar 1440.
    EXPECT_EQ(c.ticksPerBar, 6 * 480 * 4 / 8);
}

TEST(EventCollector, KindLettersAndNames) {
    uint8_t bytes[] = {'x'};
    const std::unique_ptr<Event> events[] = {
        std::make_unique<HeaderEvent>(96, 1, 2),
        std::make_unique<TempoEvent>(1, 0, 0, 500000),
        std::make_unique<BarEvent>(1, 0, 0, 4, 4),
        std::make_unique<NoteEvent>(1, 1, 0, 0, 60, 100),
        std::make_unique<ProgramEvent>(1, 1, 0, 0, 1),
        std::make_unique<ControlEvent>(1, 1, 0, 0, 7, 100),
        std::make_unique<TextMetaEvent>(1, 0, 0, 1, bytes, 1),
        std::make_unique<PitchEvent>(1, 1, 0, 0, 0),
        std::make_unique<AftertouchEvent>(1, 1, 0, 0, 0),
        std::make_unique<PolyaftertouchEvent>(1, 1, 0, 0, 60, 0),
        std::make_unique<KeyEvent>(1, 0, 0, 0, 0),
    };
    std::string kinds, names;
    for (const auto& e : events) {
        kinds += e->kind();
        names += std::string(e->name()) + " ";
        // A note is the one kind here that lasts. It has a start from its constructor but is
        // complete only after stop, and until then the collector keeps it and the events behind
        // it. The other kinds are complete as soon as they are made.
        if (e->kind() != 'N') {
            EXPECT_TRUE(e->isComplete() && e->hasStart() && e->hasStop());
        }
    }
    EXPECT_EQ(kinds, "HTBNPCtpaAk");
    EXPECT_EQ(names,
              "Header Tempo Bar Note Program Control Text Pitch Aftertouch Polyaftertouch Key ");
    Event base(1, 0, 0, 0);
    EXPECT_EQ(base.kind(), 0);
    EXPECT_EQ(base.name(), nullptr);
    EXPECT_TRUE(base.isComplete());
    NoteEvent note(1, 1, 0, 0, 60, 100);
    EXPECT_TRUE(note.hasStart());
    EXPECT_FALSE(note.hasStop());
    EXPECT_FALSE(note.isComplete());
    note.stop(10, 5);
    EXPECT_TRUE(note.isComplete());
}

TEST(EventCollector, CopiesTextWithItsBytesAndAZero) {
    const Bytes song = SmfBuilder(1, 480).track().meta(5, {'l', 0, 'a'}).text(1, "").bytes();
    struct TextKeeper : EventCollector {
        using EventCollector::EventCollector;
        std::vector<std::string> texts;
        void handleEvent(Event* e) override {
            const auto* t = dynamic_cast<TextMetaEvent*>(e);
            // The length is size() + 1 to take in the zero that follows the text. Without an
            // explicit length the string would end at the zero inside the data, and the first text
            // would come back as "l".
            if (t) texts.push_back(std::string(t->text.c_str(), t->text.size() + 1));
        }
    } keeper(song, "t");
    ASSERT_TRUE(keeper.readFile());
    EXPECT_EQ(keeper.texts,
              (std::vector<std::string>{std::string("l\0a\0", 4), std::string(1, '\0')}));
}

// ---- note pairing -------------------------------------------------------------

TEST(EventCollector, PairsNotesAndHandsOverOldestFirst) {
    // Songs that set no tempo run at 500 ms a quarter. Times in ms are cut off, not rounded: 20
    // ticks of 480 are 20.83 ms and appear as 20.
    struct Case {
        const char* name;
        Bytes song;
        Lines handed;
        Lines calls;
    };
    // A note-off looks for an open note of its channel and key, first in its own track, then in
    // the others. Among the candidates the earliest start wins, and among equal starts the one
    // read last: with velocities 1 and 2 both at tick 0, the note-off at tick 10 closes velocity
    // 2. Events still leave in the order they were read, so velocity 1 is handed over first
    // although it stops only at 20.
    const Case cases[] = {
        {"a sounding note holds back what came after it",
         SmfBuilder(1, 480)
             .track()
             .noteOn(0, 60, 100)
             .delta(100)
             .program(0, 5)
             .delta(380)
             .noteOff(0, 60)
             .bytes(),
         {"N 1 1 0/0 60 100 to 480/500", "P 1 1 100/104 5"},
         {"begin", "end 2"}},
        {"overlapping notes of one key close the oldest first",
         SmfBuilder(1, 480)
             .track()
             .noteOn(0, 60, 1)
             .delta(10)
             .noteOn(0, 60, 2)
             .delta(10)
             .noteOff(0, 60)
             .delta(10)
             .noteOff(0, 60)
             .bytes(),
         {"N 1 1 0/0 60 1 to 20/20", "N 1 1 10/10 60 2 to 30/31"},
         {"begin", "end 2"}},
        {"of notes with the same start the last is closed first",
         SmfBuilder(1, 480)
             .track()
             .noteOn(0, 60, 1)
             .noteOn(0, 60, 2)
             .delta(10)
             .noteOff(0, 60)
             .delta(10)
             .noteOff(0, 60)
             .bytes(),
         {"N 1 1 0/0 60 1 to 20/20", "N 1 1 0/0 60 2 to 10/10"},
         {"begin", "end 2"}},
        {"a note-off closes a note open only in another track",
         SmfBuilder(1, 480).track().noteOn(0, 60, 1).track().delta(10).noteOff(0, 60).bytes(),
         {"N 1 1 0/0 60 1 to 10/10"},
         {"begin", "end 1"}},
        {"a note of the own track wins over an older one of another track",
         SmfBuilder(1, 480)
             .track()
             .noteOn(0, 60, 1)
             .delta(100)
             .noteOff(0, 60)
             .track()
             .delta(10)
             .noteOn(0, 60, 2)
             .delta(10)
             .noteOff(0, 60)
             .bytes(),
         {"N 1 1 0/0 60 1 to 100/104", "N 2 1 10/10 60 2 to 20/20"},
         {"begin", "end 2"}},
        {"from other tracks the last of the earliest starts",
         SmfBuilder(1, 480)
             .track()
             .noteOn(0, 60, 1)
             .delta(20)
             .noteOff(0, 60)
             .track()
             .noteOn(0, 60, 2)
             .track()
             .delta(10)
             .noteOff(0, 60)
             .bytes(),
         {"N 1 1 0/0 60 1 to 20/20", "N 2 1 0/0 60 2 to 10/10"},
         {"begin", "end 2"}},
        {"channel and key must both match",
         SmfBuilder(1, 480)
             .track()
             .noteOn(0, 60, 1)
             .noteOn(1, 61, 1)
             .delta(10)
             .noteOff(1, 60)
             .noteOff(0, 61)
             .delta(10)
             .noteOff(1, 61)
             .noteOff(0, 60)
             .bytes(),
         {"N 1 1 0/0 60 1 to 20/20", "N 1 2 0/0 61 1 to 20/20"},
         {"unmatched at 10", "unmatched at 10", "begin", "end 2"}},
        {"a note-on with velocity 0 is a note-off",
         SmfBuilder(1, 480).track().noteOn(9, 36, 90).delta(5).noteOn(9, 36, 0).bytes(),
         {"N 1 10 0/0 36 90 to 5/5"},
         {"begin", "end 1"}},
        {"a note-off with no open note changes nothing",
         SmfBuilder(1, 480).track().delta(10).noteOff(0, 60).program(0, 1).bytes(),
         {"P 1 1 10/10 1"},
         {"unmatched at 10", "begin", "end 1"}},
        {"notes still sounding at the end stop at the song's end",
         SmfBuilder(1, 480)
             .track()
             .noteOn(0, 60, 1)
             .delta(10)
             .noteOn(0, 62, 1)
             .delta(10)
             .control(0, 7, 1)
             .track()
             .delta(960)
             .text(1, "end")
             .bytes(),
         {"N 1 1 0/0 60 1 to 960/1000", "N 1 1 10/10 62 1 to 960/1000", "C 1 1 20/20 7 1",
          "t 2 0 960/1000 1 'end'"},
         {"open at end 2", "begin", "end 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter leaves out the header, which would otherwise be handed over at once and start
        // each list. With it gone, "begin" comes with the first event of the kinds asked for, so
        // an earlier unmatched note-off, or the notice of notes open at the end, is logged in
        // front of it.
        const Collected got = collect(c.song, "NPCt");
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.handed, c.handed);
        EXPECT_EQ(got.calls, c.calls);
    }
}

TEST(EventCollector, HandsOverAsSoonAsTheOldestIsComplete) {
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .program(0, 1)
                           .noteOn(0, 60, 100)
                           .delta(100)
                           .program(0, 2)
                           .delta(380)
                           .noteOff(0, 60)
                           .delta(20)
                           .program(0, 3)
                           .bytes();
    // handedAt holds the tick being read at the hand-over, not the event's own start: the program
    // at tick 100 arrives at 480, because the note in front of it was open until then.
    const Collected c = collect(song, "NP");
    ASSERT_EQ(c.handed.size(), 4u);
    // The first program before the note at once, the note and what it held
    // back at its note-off, the last program when it is read.
    EXPECT_EQ(c.handedAt, (std::vector<uint32_t>{0, 480, 480, 500}));
}

TEST(EventCollector, DefaultWarningsGoToStandardError) {
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .noteOff(0, 60)
                           .noteOn(0, 60, 1)
                           .noteOn(0, 61, 1)
                           .delta(10)
                           .program(0, 1)
                           .bytes();
    std::string out, err;
    {
        // The collector lives inside the capture's block, so what it prints is caught. finish has
        // to fill out and err before they are compared.
        StreamCapture capture;
        EventCollector collector(song, nullptr);
        EXPECT_TRUE(collector.readFile());
        EXPECT_EQ(collector.handedOver(), 4);  // header, two notes, program
        capture.finish(out, err);
    }
    EXPECT_EQ(out, "");
    EXPECT_EQ(err,
              "Warning: stopped note that was not started\n"
              "Warning: 2 notes were not stopped:\n");
}

// ---- the kinds filter ---------------------------------------------------------

TEST(EventCollector, CollectsOnlyTheKindsAsked) {
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .tempo(600000)
                           .timeSignature(3, 2)
                           .text(1, "x")
                           .program(0, 1)
                           .noteOn(0, 60, 1)
                           .delta(10)
                           .noteOff(0, 60)
                           .bytes();
    struct Case {
        const char* kinds;
        std::string letters;  // kinds handed over, in order
        int32_t ticksPerBar;
    };
    // Null asks for every kind. Events come in song order whatever the order of the letters, so
    // "NBT" gives "TBN". A bar that is filtered out does not reach ticksPerBar either: with "N" it
    // stays at four quarters, 1920 ticks, although the song is in 3/4, which has 1440.
    const Case cases[] = {
        {nullptr, "HTBtPN", 3 * 480}, {"N", "N", 4 * 480}, {"NBT", "TBN", 3 * 480},
        {"B", "B", 3 * 480},          {"", "", 4 * 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds ? c.kinds : "null");
        const Collected got = collect(song, c.kinds);
        EXPECT_TRUE(got.ok);
        std::string letters;
        for (const std::string& line : got.handed) letters += line[0];
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(got.ticksPerBar, c.ticksPerBar);
    }
}

TEST(EventCollector, ABarOfNoNoteValueKeepsTheBarLength) {
    // The second byte of a time signature is a power of two, and 40 is too large to give a note
    // value, so that event arrives with denominator 0. A bar length cannot be divided by it and
    // stays at that of the 7/8 before: 7 * 96 * 4 / 8 = 336 ticks.
    const Bytes song =
        SmfBuilder(1, 96).track().timeSignature(7, 3).delta(10).meta(0x58, {5, 40, 24, 8}).bytes();
    const Collected c = collect(song, "B");
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.handed, (Lines{"B 1 0 0/0 7 8", "B 1 0 10/52 5 0"}));
    EXPECT_EQ(c.ticksPerBar, 7 * 96 * 4 / 8);
}

// ---- whole songs ----------------------------------------------------------------

// Several tracks sharing channels and keys, notes overlapping, note-offs
// without a note and notes that never end.
Bytes busySong(uint32_t seed, int tracks, int eventsPerTrack) {
    uint32_t state = seed;
    // Fixed arithmetic instead of a library generator gives the same song for the same seed on
    // each run, so a failing seed can be repeated. The state wraps in 32 bits, and a result is
    // below range and at most 32767.
    auto next = [&state](uint32_t range) {
        state = state * 214013u + 2531011u;
        return (state >> 16 & 0x7FFF) % range;
    };
    SmfBuilder song(1, 120);
    for (int t = 0; t < tracks; ++t) {
        song.track().runningStatus(next(2) == 0);
        for (int e = 0; e < eventsPerTrack; ++e) {
            // About a quarter of the events share the tick of the one before, which brings up
            // notes with equal starts.
            song.delta(next(4) == 0 ? 0 : next(60));
            const int channel = int(next(3));
            const int key = 60 + int(next(5));
            switch (next(5)) {
                case 0:
                case 1:
                    // The velocity is 1 to 127, since 0 would turn this into a note-off; case 3
                    // does that on purpose.
                    song.noteOn(channel, key, 1 + int(next(127)));
                    break;
                case 2:
                    song.noteOff(channel, key);
                    break;
                case 3:
                    song.noteOn(channel, key, 0);
                    break;
                default:
                    song.control(channel, 7, int(next(128)));
                    break;
            }
        }
    }
    return song.bytes();
}

// Keeps every event it is handed, to check each arrives once.
class KeepingCollector : public RecordingCollector {
public:
    using RecordingCollector::RecordingCollector;
    // These pointers own the events. Without setDeleteAfterHandling(false) in the handler, the
    // collector would delete each event too, and it would be freed twice.
    std::vector<std::unique_ptr<Event>> kept;
    void handleEvent(Event* event) override {
        RecordingCollector::handleEvent(event);
        setDeleteAfterHandling(false);
        kept.emplace_back(event);
    }
};

TEST(EventCollector, RealSongsPairEveryNoteAndLoseNothing) {
    for (uint32_t seed : {3u, 17u, 2024u}) {
        SCOPED_TRACE(seed);
        const Bytes song = busySong(seed, 4, 400);
        // A plain recording of the same bytes, in which nothing is paired, supplies the expected
        // counts. In its lines the second word is the tick and the third the name of the event;
        // lines with fewer words, or starting with "track", are passed over. lastTick ends up as
        // the largest tick, where notes left open are stopped.
        const std::vector<std::string> plain = recordEvents(song);
        std::map<std::string, int> count;
        uint32_t lastTick = 0;
        for (const std::string& line : plain) {
            const size_t a = line.find(' '), b = line.find(' ', a + 1);
            if (b == std::string::npos || line.rfind("track", 0) == 0) continue;
            ++count[line.substr(b + 1, line.find(' ', b + 1) - b - 1)];
            lastTick = std::max(lastTick, uint32_t(std::stoul(line.substr(a + 1, b - a - 1))));
        }
        KeepingCollector collector(song);
        ASSERT_TRUE(collector.readFile());

        std::set<const Event*> distinct;
        int notes = 0, controls = 0, stoppedAtEnd = 0;
        const Event* previous = nullptr;
        for (const auto& event : collector.kept) {
            distinct.insert(event.get());
            ASSERT_TRUE(event->isComplete());
            if (previous) {
                // Song time, then track: the order of reading.
                EXPECT_LE(std::make_pair(previous->startTick, previous->track),
                          std::make_pair(event->startTick, event->track));
            }
            previous = event.get();
            if (const auto* note = dynamic_cast<const NoteEvent*>(event.get())) {
                ++notes;
                EXPECT_GE(note->stopTick, note->startTick);
                EXPECT_GE(note->stopMs, note->startMs);
                // A real note-off can also fall on the last tick, so this count may exceed the
                // number of notes left open. That is why it is compared with >= below.
                stoppedAtEnd += note->stopTick == lastTick;
            }
            controls += event->kind() == 'C';
        }
        EXPECT_EQ(distinct.size(), collector.kept.size());
        EXPECT_EQ(collector.handedOver(), int32_t(collector.kept.size()));
        EXPECT_EQ(notes, count["noteOn"]);
        EXPECT_EQ(controls, count["control"]);
        // The 1 is the header. Note-offs add no events of their own, they only fill in the stop of
        // a note.
        EXPECT_EQ(int(collector.kept.size()), 1 + count["noteOn"] + count["control"]);
        EXPECT_TRUE(collector.events().empty());

        // Every note-off closed a note or was reported; the rest ended with the song.
        const int unmatched = int(
            std::count_if(collector.calls.begin(), collector.calls.end(),
                          [](const std::string& call) { return call.rfind("unmatched", 0) == 0; }));
        int openAtEnd = 0;
        for (const std::string& call : collector.calls) {
            if (call.rfind("open at end", 0) == 0) openAtEnd = std::stoi(call.substr(12));
        }
        // These two checks make sure that the songs contain both situations, or the balance below
        // would prove little. It says, for instance, that 10 notes with 3 open at the end and 2
        // unmatched note-offs need 10 - 3 + 2 = 9 note-offs in the song.
        EXPECT_GT(openAtEnd, 0);
        EXPECT_GT(unmatched, 0);
        EXPECT_EQ(count["noteOff"], notes - openAtEnd + unmatched);
        EXPECT_GE(stoppedAtEnd, openAtEnd);
    }
}

TEST(EventCollector, ANoteHeldThroughTheWholeSongHoldsBackEverything) {
    // The note at tick 0 is never closed, so 100000 control changes wait behind it and are all
    // handed over at the last tick. At 96 ticks to a quarter of 500 ms, tick 100000 is 520833 ms.
    // The product 100000 * 500000 does not fit in 32 bits, so the conversion needs a wider type or
    // smaller steps.
    SmfBuilder song(0, 96);
    song.noteOn(0, 40, 1);
    const int others = 100000;
    for (int i = 0; i < others; ++i) song.delta(1).control(1, 7, i % 128);
    const Collected c = collect(song.bytes(), "NC");
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.handed.size(), size_t(1 + others));
    EXPECT_EQ(c.handed.front(), "N 1 1 0/0 40 1 to 100000/520833");
    EXPECT_EQ(std::count(c.handedAt.begin(), c.handedAt.end(), uint32_t(others)), 1 + others);
    EXPECT_EQ(c.calls, (Lines{"open at end 1", "begin", "end 100001"}));
}

// The same song as one merged track gives the same notes at the same times.
TEST(EventCollector, AMergedSongGivesTheSameEvents) {
    uint32_t state = 5;
    auto next = [&state](uint32_t range) {
        state = state * 214013u + 2531011u;
        return (state >> 16 & 0x7FFF) % range;
    };
    SmfBuilder song(1, 192);
    song.track().tempo(450000).timeSignature(3, 2);
    for (int t = 0; t < 4; ++t) {
        // Each note track uses a channel of its own. Pairing prefers a note of the note-off's own
        // track, and a merged file has lost that distinction, so shared channels could pair
        // differently in the two files.
        song.track();
        for (int e = 0; e < 300; ++e) {
            song.delta(next(3) == 0 ? 0 : next(100));
            const int key = 50 + int(next(6));
            if (next(2))
                song.noteOn(t, key, 1 + int(next(127)));
            else
                song.noteOff(t, key);
            // Tempo changes inside the note tracks make the times in ms depend on events of all
            // tracks being taken in tick order. As next gives at most 32767, the values lie
            // between 300000 and 332767.
            if (next(40) == 0) song.tempo(300000 + next(400000));
        }
    }
    TempDir dir;
    const std::string split = dir.file("split.mid"), merged = dir.file("merged.mid");
    writeFile(split, song.bytes());
    const ToolResult merge = runTool({"sqmerge", "-q", split, merged});
    ASSERT_EQ(merge.status, 0) << merge.err;

    auto withoutTracks = [](const std::string& path) {
        RecordingCollector collector(path, "NTB");
        EXPECT_TRUE(collector.readFile());
        std::vector<std::string> lines;
        for (std::string line : collector.handed) {
            const size_t a = line.find(' '), b = line.find(' ', a + 1);
            // Cuts out the second word, the track, which merging changes: "N 2 1 0/0" becomes "N 1
            // 0/0". The loop copies each line because of this edit.
            lines.push_back(line.erase(a, b - a));
        }
        return std::make_pair(lines, collector.calls);
    };
    const auto fromSplit = withoutTracks(split);
    const auto fromMerged = withoutTracks(merged);
    EXPECT_GT(fromSplit.first.size(), 500u);
    EXPECT_EQ(fromMerged.first, fromSplit.first);
    EXPECT_EQ(fromMerged.second, fromSplit.second);
}

// ---- ending early -----------------------------------------------------------------

TEST(EventCollector, AbortFromTheHandlerStopsTheHandOver) {
    const Bytes song = SmfBuilder(1, 480)
                           .track()
                           .noteOn(0, 60, 1)
                           .program(0, 1)
                           .program(0, 2)
                           .delta(10)
                           .noteOff(0, 60)
                           .delta(10)
                           .program(0, 3)
                           .bytes();
    // The note-off at tick 10 completes the note and so frees three events. The abort after the
    // second keeps back the third although it was ready, ends the reading before the program at
    // tick 20, and leaves out endEvents.
    const Collected c = collect(song, "NP", 2);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.handed, (Lines{"N 1 1 0/0 60 1 to 10/10", "P 1 1 0/0 1"}));
    EXPECT_EQ(c.calls, (Lines{"begin"}));
}

TEST(EventCollector, OutOfMemoryAbortsTheReading) {
    const Bytes song = SmfBuilder(1, 480).track().program(0, 1).delta(10).program(0, 2).bytes();
    struct Starved : RecordingCollector {
        using RecordingCollector::RecordingCollector;
        // The base call collects the program as usual, then outOfMemory breaks off the reading.
        // The program at tick 0 has been handed over by then, and the one at tick 10 never is.
        void program(int channel, int p) override {
            RecordingCollector::program(channel, p);
            outOfMemory();
        }
    } starved(song, "P");
    EXPECT_FALSE(starved.readFile());
    EXPECT_EQ(starved.handed, (Lines{"P 1 1 0/0 1"}));
}

TEST(EventCollector, DamagedFilesNeitherCrashNorLeak) {
    const Bytes original = busySong(77, 3, 80);
    uint32_t state = 99;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return state >> 16 & 0x7FFF;
    };
    // Each round overwrites bytes at 1 to 6 random places, and every fourth round also cuts the
    // data short. The first 14 bytes, the header chunk of a MIDI file, stay as they are, so the
    // damage falls on the tracks.
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = original;
        for (int hits = 0; hits < 1 + round % 6; ++hits)
            damaged[14 + next() % (damaged.size() - 14)] = uint8_t(next());
        if (round % 4 == 0) damaged.resize(14 + next() % (damaged.size() - 14));
        std::string out, err;
        StreamCapture capture;
        RecordingCollector collector(damaged);
        const bool ok = collector.readFile();
        capture.finish(out, err);
        // A complete reading ends with endEvents, having handed over everything.
        EXPECT_EQ(!collector.calls.empty() && collector.calls.back().rfind("end ", 0) == 0, ok)
            << round;
        if (ok) {
            EXPECT_TRUE(collector.events().empty()) << round;
        }
    }
}

TEST(EventCollector, MissingFileReadsNothing) {
    // Neither beginEvents nor endEvents is called here, so a subclass cannot count on endEvents to
    // clean up after a failed reading.
    RecordingCollector collector("/nonexistent/dir/song.mid");
    EXPECT_FALSE(collector.readFile());
    EXPECT_TRUE(collector.handed.empty());
    EXPECT_TRUE(collector.calls.empty());
}

}  // namespace
