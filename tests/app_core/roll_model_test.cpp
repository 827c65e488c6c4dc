/*
 * Checks the model behind the piano roll: notes, clock, measures, lane index, tracks and texts.
 * Each test builds the bytes of a song with SmfBuilder, and most hand them to load(), which opens
 * them as a document and keeps the result in the fixture's model. Notes are then looked up by key
 * with noteOf(), so the tests don't depend on the order the model stores them in. load() has to
 * run before model or document is used, and it throws when a file gives no roll, so the test of
 * unreadable files calls the loader itself.
 */
#include <set>

#include "app/core/roll_range.h"
#include "app/core/text_encoding.h"
#include "tests/app_core/roll_fixture.h"

namespace {

using app::RollNote;

// Bears the same name as the class under test, which is why that one is written app::RollModel
// here.
class RollModel : public RollTest {};

// Track 2 plays c4 and e4, track 3 a bass drum; 96 ticks are 500 ms.
Bytes twoTracks() {
    SmfBuilder song(1, 96);
    // Track 1 holds the tempo and no note, so the playing tracks are numbers 2 and 3.
    song.track().tempo(500000);
    song.track()
        .text(3, "Piano")
        .noteOn(0, 60, 100)
        .delta(96)
        .noteOff(0, 60)
        .noteOn(0, 64, 90)
        .delta(48)
        .noteOff(0, 64);
    // Each track counts its deltas from tick 0 again: the drum sounds from 24 to 48, under the c4.
    song.track().text(3, "Drums").delta(24).noteOn(9, 36, 120).delta(24).noteOff(9, 36);
    return song.bytes();
}

TEST_F(RollModel, ReadsEveryNoteWithItsStartAndEndInTicksAndMilliseconds) {
    load(twoTracks());
    ASSERT_EQ(model->notes().size(), 3u);
    struct Expected {
        int key;
        uint32_t startTick, endTick, startMs, endMs;
        int track, channel, velocity;
    } cases[] = {{60, 0, 96, 0, 500, 2, 0, 100},
                 {64, 96, 144, 500, 750, 2, 0, 90},
                 {36, 24, 48, 125, 250, 3, 9, 120}};
    for (const Expected& e : cases) {
        const RollNote& n = model->notes()[noteOf(e.key)];
        EXPECT_EQ(n.startTick, e.startTick) << e.key;
        EXPECT_EQ(n.endTick, e.endTick) << e.key;
        EXPECT_NEAR(model->clock().msAt(n.startTick), e.startMs, 1e-9) << e.key;
        EXPECT_NEAR(model->clock().msAt(n.endTick), e.endMs, 1e-9) << e.key;
        EXPECT_EQ(n.track, e.track) << e.key;
        EXPECT_EQ(n.channel, e.channel) << e.key;
        EXPECT_EQ(n.velocity, e.velocity) << e.key;
    }
    EXPECT_TRUE(model->notes()[noteOf(36)].drum());
    // The last note-off, that of e4, comes at 96 + 48.
    EXPECT_EQ(model->lastTick(), 144u);
}

TEST_F(RollModel, PairsNotesAsTheEventCollectorDoesAndEndsTheOpenOnesWithTheSong) {
    SmfBuilder song(0, 96);
    // Two c4 at once: the first note-off ends the first; a note-off of no note is passed by.
    song.noteOn(0, 60, 80).delta(10).noteOn(0, 60, 81).delta(10).noteOff(0, 60);
    // The note-on with velocity 0 counts as a note-off. No e4 is sounding, so it adds no note, but
    // it moves the end of the song to tick 80.
    song.delta(10).noteOff(0, 60).noteOff(0, 70).noteOn(0, 62, 70).delta(50).noteOn(0, 64, 0);
    load(song.bytes());
    ASSERT_EQ(model->notes().size(), 3u);
    // Both notes have key 60, so the start tick has to tell them apart.
    const RollNote& first = model->notes()[noteOf(60, 0)];
    const RollNote& second = model->notes()[noteOf(60, 10)];
    EXPECT_EQ(first.endTick, 20u);
    EXPECT_EQ(second.endTick, 30u);
    // d4 never stops: it lasts to the end of the song.
    EXPECT_EQ(model->notes()[noteOf(62)].endTick, 80u);
}

TEST_F(RollModel, TheClockFollowsTheTempoChangesAndRunsOnPastTheEnd) {
    SmfBuilder song(1, 96);
    song.track().tempo(500000).delta(192).tempo(250000).delta(96).tempo(1000000);
    song.track().noteOn(0, 60, 90).delta(384).noteOff(0, 60);
    load(song.bytes());
    const app::SongClock& clock = model->clock();
    const struct {
        // Each stretch runs at its own tempo: 192 ticks take 1000 ms, the next 96 take 250 ms, and
        // from 288 on 96 ticks take a full second. Tick 240 is therefore 1000 + 125 ms, and 384 is
        // 1250 + 1000.
        double tick, ms;
    } cases[] = {{0, 0},      {96, 500},   {192, 1000}, {240, 1125},
                 {288, 1250}, {384, 2250}, {480, 3250}};  // past the end at the last tempo
    // Both directions are tried on each pair, since tickAt() has to undo msAt().
    for (const auto& c : cases) {
        EXPECT_NEAR(clock.msAt(c.tick), c.ms, 1e-9) << c.tick;
        EXPECT_NEAR(clock.tickAt(c.ms), c.tick, 1e-9) << c.ms;
    }
    // The reader's own time of the song's end: the clock agrees with it.
    EXPECT_EQ(model->song().endMs, 2250u);
}

// A song timed in frames: 25 frames a second of 40 units, a thousand units a
// second. Its times are the reader's milliseconds: real time.
TEST_F(RollModel, ASongTimedInFramesHasNoMeasuresAndItsClockIsTheReaders) {
    // The high byte E7 is -25 in two's complement, the frame rate, and the low byte 28 is 40 units
    // a frame. One tick is then one millisecond.
    SmfBuilder song(0, 0xE728);
    song.noteOn(0, 60, 90).delta(2000).noteOff(0, 60).noteOn(0, 62, 90).delta(1000).noteOff(0, 62);
    load(song.bytes());
    EXPECT_TRUE(model->song().smpte());
    EXPECT_FALSE(model->meters().hasMeasures());
    const RollNote& second = model->notes()[noteOf(62)];
    EXPECT_NEAR(model->clock().msAt(second.startTick), 2000, 1e-9);
    EXPECT_NEAR(model->clock().msAt(second.endTick), 3000, 1e-9);
    EXPECT_NEAR(model->clock().tickAt(3000), second.endTick, 1e-9);
    // Past the end the clock runs on in real time too.
    EXPECT_NEAR(model->clock().msAt(4000), 4000, 1.0);
}

TEST_F(RollModel, CountsMeasuresAndBeatsFromTheTimeSignatures) {
    SmfBuilder song(1, 96);
    // 3/4 for two measures, then 6/8; a 2/4 in the middle of a measure starts a new one.
    song.track().timeSignature(3, 2).delta(576).timeSignature(6, 3).delta(288 + 100);
    song.timeSignature(2, 2);
    song.track().noteOn(0, 60, 90).delta(2000).noteOff(0, 60);
    load(song.bytes());
    const app::MeterMap& meters = model->meters();
    const struct {
        // Measures and beats count from 1, the ticks within a beat from 0. Tick 863 is 287 ticks
        // into measure 3; with beats of 48 that is five whole beats and 47 ticks, so beat 6. Tick
        // 963 is still in the cut measure 4, and 964 opens measure 5.
        uint32_t tick, measure, beat, inBeat;
    } cases[] = {{0, 1, 1, 0},    {287, 1, 3, 95}, {288, 2, 1, 0}, {576, 3, 1, 0}, {624, 3, 2, 0},
                 {863, 3, 6, 47}, {864, 4, 1, 0},  {963, 4, 3, 3}, {964, 5, 1, 0}, {1156, 6, 1, 0}};
    for (const auto& c : cases) {
        const app::MusicalTime t = meters.at(c.tick);
        EXPECT_EQ(t.measure, c.measure) << c.tick;
        EXPECT_EQ(t.beat, c.beat) << c.tick;
        EXPECT_EQ(t.tick, c.inBeat) << c.tick;
    }
    std::vector<uint32_t> starts;
    for (const app::MeasureMark& mark : meters.measuresIn(0, 1200)) starts.push_back(mark.tick);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0, 288, 576, 864, 964, 1156}));
    std::vector<uint32_t> odd;
    for (const app::MeasureMark& mark : meters.measuresIn(200, 1200, 2)) odd.push_back(mark.number);
    // The step goes by the measure's number, not by the first one in the range: of 1, 3 and 5,
    // measure 1 starts before tick 200 and drops out. Stepping from the first in range would give
    // 2, 4 and 6.
    EXPECT_EQ(odd, (std::vector<uint32_t>{3, 5}));
    // Ticks 0 and 288 are missing because they begin measures.
    EXPECT_EQ(meters.beatsIn(0, 300), (std::vector<uint32_t>{96, 192}));
}

TEST_F(RollModel, IndexesTheNotesOfEachLaneByTime) {
    SmfBuilder song(0, 96);
    // One long c4 under many short ones, a note of no length, and a c4 far later.
    song.noteOn(0, 60, 90);
    for (int i = 0; i < 50; ++i) song.noteOn(0, 72, 90).delta(10).noteOff(0, 72);
    // The long c4 ends at tick 500, where the g4 starts and stops at once. The second c4 lasts
    // from 1500 to 1510.
    song.noteOff(0, 60).noteOn(0, 67, 90).noteOff(0, 67).delta(1000).noteOn(0, 60, 90).delta(10);
    song.noteOff(0, 60);
    load(song.bytes());
    // Gives the start ticks in the order the index visits them, so the comparisons below check the
    // order as well as the choice.
    auto sounding = [&](int key, uint64_t from, uint64_t to) {
        std::vector<uint32_t> starts;
        model->index().forEachIn(
            model->index().keyLane(key), model->notes(), from, to,
            [&](uint32_t i) { starts.push_back(model->notes()[i].startTick); });
        return starts;
    };
    EXPECT_EQ(sounding(60, 400, 450), (std::vector<uint32_t>{0}));
    // The range takes in its first tick and leaves out its last. The long c4 ends at 500 and no
    // longer counts; the one starting at 1500 does, as the range stops before 1501.
    EXPECT_EQ(sounding(60, 500, 1501), (std::vector<uint32_t>{1500}));
    EXPECT_EQ(sounding(72, 95, 121), (std::vector<uint32_t>{90, 100, 110, 120}));
    // A note of no length would overlap nothing by its end alone, yet it has to be found at its
    // own tick.
    EXPECT_EQ(sounding(67, 500, 501), (std::vector<uint32_t>{500}));
    EXPECT_TRUE(sounding(67, 501, 900).empty());
    EXPECT_EQ(model->index().lowestKey(), 60);
    EXPECT_EQ(model->index().highestKey(), 72);
}

TEST_F(RollModel, TheDrumsGetLanesOfTheirOwnHighestKeyFirst) {
    SmfBuilder song(0, 96);
    song.noteOn(9, 36, 90).noteOn(9, 42, 90).noteOn(9, 38, 90).delta(10);
    song.noteOff(9, 36).noteOff(9, 42).noteOff(9, 38).noteOn(0, 36, 90).delta(10).noteOff(0, 36);
    load(song.bytes());
    EXPECT_EQ(model->index().drumKeys(), (std::vector<uint8_t>{42, 38, 36}));
    EXPECT_EQ(model->index().drumLaneOf(38), 1);
    // A key that no drum note uses has no lane, told by -1.
    EXPECT_EQ(model->index().drumLaneOf(40), -1);
    // Key 36 on channel 1 is a melodic c2, not the bass drum.
    EXPECT_EQ(model->index().lowestKey(), 36);
    // The size of the lane is 1, so the drum with the same key was not put in it.
    EXPECT_EQ(model->index().keyLane(36).end - model->index().keyLane(36).first, 1u);
}

TEST_F(RollModel, ListsTheTracksThatPlayWithNamesChannelsAndColoursInFileOrder) {
    SmfBuilder song(1, 96);
    song.track().text(3, "Conductor").tempo(500000);
    song.track().text(3, " Strings & <Pads> ").delta(50).noteOn(1, 60, 90).noteOn(2, 64, 90);
    // Calls on the builder go to the track begun last, here the strings.
    song.delta(10).noteOff(1, 60).noteOff(2, 64);
    song.track().text(3, "Bass").noteOn(3, 40, 90).delta(10).noteOff(3, 40);
    load(song.bytes());
    ASSERT_EQ(model->tracks().size(), 2u);
    const app::RollTrack& strings = model->tracks()[0];
    EXPECT_EQ(strings.number, 2);
    EXPECT_EQ(strings.name, "Strings & <Pads>");
    // Channels are stored from 0 and shown from 1.
    EXPECT_EQ(app::channelsText(strings.channels), "2,3");
    EXPECT_EQ(strings.notes, 2u);
    // The colour follows the place in this list, not the track number: track 2 gets 0 and track 3
    // gets 1.
    EXPECT_EQ(strings.colour, 0);
    EXPECT_EQ(model->tracks()[1].colour, 1);
    EXPECT_EQ(app::legendText(model->tracks()[1]), "3 [4] Bass");
    // The conductor track has no notes, so asking for it by number gives null.
    EXPECT_EQ(model->track(1), nullptr);
}

TEST_F(RollModel, TakesTheSyllablesAndMarkersAsTheInformationTextShowsThem) {
    SmfBuilder song(1, 96);
    song.track().tempo(500000).text(6, "Verse").delta(192).text(6, "Chorus");
    // "Gr\xfc\xdf" is Windows-1252, as the document decides for it.
    song.track().text(5, "A").noteOn(0, 60, 90).delta(48).noteOff(0, 60).text(5, "ma");
    // The line break is cut from "zing", and the lone "\n" is left with no text. It still uses up
    // item 3, so the next syllable is item 4.
    song.noteOn(0, 62, 90).delta(48).noteOff(0, 62).text(5, "zing\r").text(5, "\n");
    song.text(5, "Gr\xfc\xdf ").noteOn(0, 64, 90).delta(96).noteOff(0, 64);
    load(song.bytes());
    std::vector<std::string> texts;
    std::vector<uint32_t> ticks;
    std::vector<int32_t> items;
    for (const app::RollTextMark& mark : model->syllables()) {
        texts.push_back(mark.text);
        ticks.push_back(mark.tick);
        items.push_back(mark.item);
    }
    // Blanks at the end are gone and the two Windows-1252 letters have become UTF-8.
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "ma", "zing", "Gr\xc3\xbc\xc3\x9f"}));
    EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 48, 96, 96}));
    // The empty line is no syllable, but the items keep the numbers the highlight counts.
    EXPECT_EQ(items, (std::vector<int32_t>{0, 1, 2, 4}));
    ASSERT_EQ(model->markers().size(), 2u);
    EXPECT_EQ(model->markers()[1].text, "Chorus");
    EXPECT_EQ(model->markers()[1].tick, 192u);
}

// "Privet" in Cyrillic letters of Windows-1251, and a track named in them.
TEST_F(RollModel, ShowsTheTextsInTheEncodingTheDocumentShowsThem) {
    SmfBuilder song(0, 96);
    song.text(3, "\xc1\xe0\xf1").text(5, "\xcf\xf0\xe8\xe2\xe5\xf2").noteOn(0, 60, 90);
    song.delta(96).noteOff(0, 60);
    workspace.useTextEncoding(app::findTextEncoding("Windows-1251"));
    load(song.bytes());
    ASSERT_EQ(model->syllables().size(), 1u);
    EXPECT_EQ(model->syllables()[0].text, "\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(model->tracks()[0].name, "\u0411\u0430\u0441");
    // Another encoding chosen: the same bytes, other letters.
    workspace.useTextEncoding(app::findTextEncoding("Windows-1252"));
    // A change of encoding is brought into a loaded model by this call, which renews the texts and
    // keeps the notes.
    model->showTexts(*document);
    EXPECT_EQ(model->syllables()[0].text, "\u00cf\u00f0\u00e8\u00e2\u00e5\u00f2");
    EXPECT_EQ(model->tracks()[0].name, "\u00c1\u00e0\u00f1");
    EXPECT_EQ(model->notes().size(), 1u);
}

TEST_F(RollModel, MarkersThatAreSungGetNoSecondRow) {
    SmfBuilder song(0, 96);
    // With no lyric events in the song, the marker texts serve as syllables. In the earlier test
    // with lyrics they stay markers.
    song.text(6, "one ").noteOn(0, 60, 90).delta(96).noteOff(0, 60).text(6, "two ");
    load(song.bytes());
    EXPECT_EQ(model->syllables().size(), 2u);
    EXPECT_TRUE(model->markers().empty());
}

TEST_F(RollModel, NoRollForATextDocumentOrASongThatCannotBeRead) {
    for (app::Document* none :
         {&openDocument(song("notes.txt", {'h', 'i'})),
          &openDocument(song("bad.mid", {'M', 'T', 'h', 'd'})), workspace.openNew()}) {
        EXPECT_FALSE(app::hasRoll(*none)) << none->path();
        EXPECT_FALSE(app::loadRollModel(*none)) << none->path();
    }
    // A readable song without a single note still has a roll; only the failures above have none.
    EXPECT_TRUE(app::hasRoll(openDocument(song("empty.mid", SmfBuilder(0, 96).bytes()))));
}

// The forms of the fade tool and of the cut tool name the same points of the song.
TEST_F(RollModel, TakesTimesInTheFormsOfTheFadeAndCutTools) {
    SmfBuilder song(1, 96);
    song.track().tempo(500000).delta(192).tempo(250000);
    song.track().noteOn(0, 60, 90).delta(960).noteOff(0, 60);
    load(song.bytes());
    const struct {
        // Plain numbers are seconds, "u" marks ticks and "b" beats of 96 ticks. 1.25 s is 192
        // ticks for the first second plus 96 at the faster tempo. "1.2509" gives the same 288,
        // since digits past the milliseconds are dropped.
        const char* text;
        double tick;
    } cases[] = {{"0.5", 96},          {"1", 192},       {"1.25", 288}, {"1.2509", 288},
                 {"0:01.250000", 288}, {"0:01.25", 192},  // ".25" is 25 microseconds
                 {"288u", 288},        {"3b", 288},      {"0:00", 0}};
    for (const auto& c : cases) {
        const std::optional<double> tick = app::rollTimeTick(*model, c.text, stderr);
        ASSERT_TRUE(tick) << c.text;
        // The tolerance leaves room for the 25 microseconds of "0:01.25", which come to 0.0096
        // ticks.
        EXPECT_NEAR(*tick, c.tick, 0.01) << c.text;
    }
    TempDir messages;
    FILE* out = std::fopen(messages.file("m").c_str(), "w+");
    for (const char* bad : {"soon", "1,5", "-3", "1.5s"})
        EXPECT_FALSE(app::rollTimeTick(*model, bad, out)) << bad;
    // Closing writes out the buffered messages, so this has to come before the file is read.
    std::fclose(out);
    const Bytes written = readFileBytes(messages.file("m"));
    EXPECT_EQ(std::string(written.begin(), written.end()),
              "invalid time format soon\ninvalid time format 1,5\ninvalid time format -3\n"
              "invalid time format 1.5s\n");
}

}  // namespace
