/*
 * Checks the work done on a document apart from playing it: tempo from taps, compression, the
 * highest number of notes sounding at once, and editing. The tempo calculator is fed with made-up
 * clock times and needs no document. The other file-based tests either call a function on a song
 * file or run a document command, whose effect is then read from the host's messages, the
 * workspace's documents or the paths given to the shell.
 */
#include "app/core/commands.h"
#include "app/core/document_operations.h"
#include "app/core/messages.h"
#include "app/core/paths.h"
#include "app/core/tempo_calculator.h"
#include "tests/app_core/app_fixture.h"

namespace {

using app::Document;
using Id = app::CommandId;
using Lines = std::vector<std::string>;

// ---- tempo calculator -------------------------------------------------------

struct Taps {
    app::TempoCalculator calculator;
    uint32_t now = 10000;
    Lines entries;
    std::string result;
    // Taps the given number of milliseconds after the previous tap. The first call only sets the
    // starting point, which is why the tests begin with after(0). Entries pile up, while result
    // holds just what the latest tap gave.
    void after(uint32_t interval, bool mayChange = false) {
        now += interval;
        const auto tap = calculator.tap(now, mayChange);
        if (tap.entry) entries.push_back(*tap.entry);
        result = tap.result;
    }
};

TEST(TempoCalculator, SteadyTapsGiveTheirTempo) {
    Taps taps;
    taps.after(0);
    EXPECT_TRUE(taps.entries.empty());
    EXPECT_EQ(taps.result, "");
    taps.after(500);
    // 60000 / 500 = 120. An entry shows the last interval with two decimals, the result shows the
    // average as a whole number.
    EXPECT_EQ(taps.entries, Lines{"120.00 bpm"});
    EXPECT_EQ(taps.result, "120 bpm");
    taps.after(500);
    EXPECT_EQ(taps.result, "120 bpm");
}

TEST(TempoCalculator, AveragesToTheNearestBeat) {
    Taps taps;
    taps.after(0);
    taps.after(500);
    taps.after(500);
    taps.after(512);
    // The last interval alone gives 60000 / 512 = 117.1875, the average of all three 3 * 60000 /
    // 1512 = 119.05.
    EXPECT_EQ(taps.entries.back(), "117.19 bpm");
    EXPECT_EQ(taps.result, "119 bpm");
}

TEST(TempoCalculator, ALongPauseStartsANewIntervalUncounted) {
    Taps taps;
    taps.after(0);
    taps.after(500);
    // Taken as a break: no entry, and the average stays. Counted in, it would give 2 * 60000 /
    // 4500, about 27.
    taps.after(4000);
    EXPECT_EQ(taps.entries.size(), 1u);
    EXPECT_EQ(taps.result, "120 bpm");
    taps.after(400);  // counted from the tap after the pause
    EXPECT_EQ(taps.entries.back(), "150.00 bpm");
    EXPECT_EQ(taps.result, "133 bpm");  // 2 * 60000 / 900
}

TEST(TempoCalculator, AClockThatDidNotAdvanceOnlyMovesTheLastTap) {
    Taps taps;
    taps.after(0);
    taps.after(500);
    // An interval of 0 has no tempo, as 60000 cannot be divided by it, so no entry is added and
    // the result stands.
    taps.after(0);
    EXPECT_EQ(taps.entries.size(), 1u);
    EXPECT_EQ(taps.result, "120 bpm");
}

TEST(TempoCalculator, AChangingTempoRestartsTheAverageOnlyForLargeSteps) {
    // Each case follows two intervals of 500 ms. 600 is still averaged: 3 * 60000 / 1600 = 112.5,
    // rounded up to 113. 606 and 458 restart the average and count alone: 60000 / 606 = 99.01 and
    // 60000 / 458 = 131.004.
    const struct {
        uint32_t interval;
        const char* result;
    } cases[] = {{600, "113 bpm"}, {606, "99 bpm"}, {458, "131 bpm"}};
    for (const auto& c : cases) {
        Taps taps;
        taps.after(0, true);
        taps.after(500, true);
        taps.after(500, true);
        taps.after(c.interval, true);
        EXPECT_EQ(taps.result, c.result) << c.interval;
    }
    Taps fixed;  // without the check box everything is averaged
    fixed.after(0);
    fixed.after(500);
    fixed.after(500);
    fixed.after(458);
    // 3 * 60000 / 1458 = 123.46, where the same taps gave 131 with changes allowed.
    EXPECT_EQ(fixed.result, "123 bpm");
}

// ---- compress ----------------------------------------------------------------

class Operations : public AppTest {};

// Running status off: the compact writer saves a byte per repeated note.
Bytes wastefulSong(int notes) {
    SmfBuilder b(0, 96);
    // The note ends by a note-on with velocity 0, so start and end share one status byte, which
    // 200 notes repeat 400 times.
    for (int i = 0; i < notes; ++i) b.noteOn(0, 60, 90).delta(10).noteOn(0, 60, 0).delta(10);
    return b.bytes();
}

TEST_F(Operations, CompressOpensTheSmallerCopyOnceAndReportsTheRatio) {
    const std::string path = song("big.mid", wastefulSong(200));
    Document& d = openDocument(path);
    ASSERT_TRUE(app::runDocumentCommand(workspace, d, Id::Compress));
    ASSERT_EQ(workspace.documents().size(), 2u);
    Document& copy = *workspace.documents().back();
    const long before = long(readFileBytes(path).size());
    const long after = long(readFileBytes(copy.path()).size());
    EXPECT_LT(after, before);
    EXPECT_EQ(host.messages, Lines{app::compressionReport(before, after)});
    // The copy counts as modified from the start and cannot be compressed again, while the
    // original still can.
    EXPECT_TRUE(copy.modified());
    EXPECT_FALSE(app::commandEnabled(*app::findDocumentCommand(Id::Compress), workspace, copy));
    EXPECT_TRUE(app::commandEnabled(*app::findDocumentCommand(Id::Compress), workspace, d));
}

TEST_F(Operations, CompressingACompactFileIsNotNecessaryAndOnlyOnce) {
    SmfBuilder b(0, 96);
    b.runningStatus(true).noteOn(0, 60, 90).delta(10).noteOn(0, 60, 0);
    Document& d = openDocument(song("small.mid", b.bytes()));
    app::runDocumentCommand(workspace, d, Id::Compress);
    EXPECT_EQ(host.messages, Lines{"Compression not necessary"});
    EXPECT_EQ(workspace.documents().size(), 1u);
    // The first run used the command up for this document, even though it opened no copy.
    EXPECT_FALSE(app::runDocumentCommand(workspace, d, Id::Compress));
}

TEST(CompressReport, ShowsSizesAndTheRatio) {
    // The ratio is the share saved, (1000 - 900) / 1000, not the remaining 90 percent.
    EXPECT_EQ(app::compressionReport(1000, 900),
              "original file:     1000 Bytes\ncompressed file:    900 Bytes\n"
              "compression ratio: 10%");
}

TEST_F(Operations, ADamagedSongCannotBeCompressed) {
    const std::string output = dir.file("out.mid");
    // The track claims 500 bytes but the file ends long before, so reading fails.
    const Bytes damaged = SmfBuilder(0, 96).noteOn(0, 60, 90).trackLength(500).bytes();
    EXPECT_EQ(app::compressFile(song("d.mid", damaged), output), app::CompressStatus::ReadFailed);
    EXPECT_FALSE(fileExists(output));
    EXPECT_EQ(app::compressFile(dir.file("none.mid"), output), app::CompressStatus::CannotOpen);
}

// ---- polyphony -------------------------------------------------------------

struct PolyCase {
    const char* name;
    Bytes song;
    int maximum;
    // The first tick at which the maximum is reached; a later equal count does not replace it. The
    // released pedal case has four notes at tick 0 and again at 40, and expects 0.
    uint32_t tick;
};

// A note counts until its note-off, or longer while a pedal holds it. Controller 64 is the hold
// pedal, 66 the sostenuto pedal and 123 all notes off; for the pedals 127 is down and 0 is up.
TEST_F(Operations, PolyphonyCountsSoundingNotesAndPedals) {
    SmfBuilder sameKey(0, 96);
    sameKey.noteOn(0, 60, 90).delta(10).noteOn(0, 60, 90).delta(10).noteOff(0, 60).noteOn(0, 62, 1);

    // The pedal is down from tick 10, so the note-offs at 20 end nothing and the four new notes at
    // 30 make 8.
    SmfBuilder held(0, 96);
    for (int k = 0; k < 4; ++k) held.noteOn(0, 60 + k, 90);
    held.delta(10).control(0, 64, 127).delta(10);
    for (int k = 0; k < 4; ++k) held.noteOff(0, 60 + k);
    held.delta(10);
    for (int k = 0; k < 4; ++k) held.noteOn(0, 70 + k, 90);

    SmfBuilder released(0, 96);
    for (int k = 0; k < 4; ++k) released.noteOn(0, 60 + k, 90);
    released.delta(10).control(0, 64, 127).delta(10);
    for (int k = 0; k < 4; ++k) released.noteOff(0, 60 + k);
    released.delta(10).control(0, 64, 0).delta(10);
    for (int k = 0; k < 4; ++k) released.noteOn(0, 70 + k, 90);

    SmfBuilder struckWhileDown(0, 96);  // the pedal holds notes struck after it went down
    struckWhileDown.control(0, 64, 127);
    for (int k = 0; k < 4; ++k) struckWhileDown.noteOn(0, 60 + k, 90);
    struckWhileDown.delta(10);
    for (int k = 0; k < 4; ++k) struckWhileDown.noteOff(0, 60 + k);
    struckWhileDown.delta(10);
    for (int k = 0; k < 4; ++k) struckWhileDown.noteOn(0, 70 + k, 90);

    // Sostenuto catches 60..63; the hold pedal holds them and 64..67. When
    // it comes up, 60..63 go on sounding under five new notes.
    SmfBuilder bothPedals(0, 96);
    for (int k = 0; k < 4; ++k) bothPedals.noteOn(0, 60 + k, 90);
    bothPedals.delta(10).control(0, 66, 127).control(0, 64, 127);
    for (int k = 4; k < 8; ++k) bothPedals.noteOn(0, 60 + k, 90);
    bothPedals.delta(10);
    for (int k = 0; k < 8; ++k) bothPedals.noteOff(0, 60 + k);
    bothPedals.delta(10).control(0, 64, 0).delta(10);
    // Five notes and not four, because 8 notes already sound at tick 10: only 4 held plus 5 new
    // give a higher count, 9 at tick 40.
    for (int k = 0; k < 5; ++k) bothPedals.noteOn(0, 70 + k, 90);

    // Sostenuto holds 60, which sounded when it went down, and not 61; 60
    // ends when it comes up.
    SmfBuilder sostenuto(0, 96);
    sostenuto.noteOn(0, 60, 90).delta(10).control(0, 66, 127).noteOn(0, 61, 90).delta(10);
    sostenuto.noteOff(0, 60).noteOff(0, 61).delta(10).noteOn(0, 62, 90).noteOn(0, 63, 90);
    // 60, 62 and 63 make 3 at tick 30. At 50 there are 62, 63 and 64, again 3; it would be 4 if 60
    // still sounded.
    sostenuto.delta(10).control(0, 66, 0).delta(10).noteOn(0, 64, 90);

    SmfBuilder otherChannel(0, 96);  // a pedal on channel 2 holds nothing of channel 1
    otherChannel.noteOn(0, 60, 90)
        .control(1, 64, 127)
        .delta(10)
        .noteOff(0, 60)
        .delta(10)
        .noteOn(0, 61, 90);

    SmfBuilder allOff(0, 96);
    // Controller 123 ends 60 and 61 at tick 5, so 62, 63 and 64 make 3 at tick 10. If it were
    // ignored, the maximum would be 5.
    allOff.noteOn(0, 60, 90)
        .noteOn(0, 61, 90)
        .noteOn(1, 62, 90)
        .delta(5)
        .control(0, 123, 0)
        .delta(5)
        .noteOn(1, 63, 90)
        .noteOn(1, 64, 90);

    // Two notes of a key start at one tick, the sostenuto pedal goes down
    // between them: the note-off ends the first, which the pedal holds.
    SmfBuilder sostenutoBetween(1, 96);
    sostenutoBetween.track().noteOn(0, 60, 90).delta(10).noteOff(0, 60).delta(10);
    // Events of one tick are taken in track order: note, pedal, note. At tick 10 the pedal keeps
    // the first note while the second is still down, so 70 makes 3 at tick 20. Were the second
    // note ended instead, there would be 2.
    sostenutoBetween.noteOn(0, 70, 90).track().control(0, 66, 127).track().noteOn(0, 60, 90);

    const PolyCase cases[] = {
        {"same key twice", sameKey.bytes(), 2, 10},
        {"sostenuto between two notes of a key", sostenutoBetween.bytes(), 3, 20},
        {"hold pedal", held.bytes(), 8, 30},
        {"released pedal", released.bytes(), 4, 0},
        {"notes struck while the hold pedal is down", struckWhileDown.bytes(), 8, 20},
        {"hold pedal up while sostenuto is down", bothPedals.bytes(), 9, 40},
        {"sostenuto", sostenuto.bytes(), 3, 30},
        {"other channel's pedal", otherChannel.bytes(), 1, 0},
        {"all notes off", allOff.bytes(), 3, 0},
    };
    for (const PolyCase& c : cases) {
        const app::PolyphonyResult r = app::maximumPolyphony(song("poly.mid", c.song));
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.maximum, c.maximum) << c.name;
        EXPECT_EQ(r.tick, c.tick) << c.name;
    }
}

TEST_F(Operations, PolyphonyCountsAcrossTracksInSongOrder) {
    const Bytes bytes = SmfBuilder(1, 96)
                            .track()
                            .noteOn(0, 60, 90)
                            .delta(100)
                            .noteOff(0, 60)
                            .track()
                            .delta(50)
                            .noteOn(1, 60, 90)
                            .delta(100)
                            .noteOff(1, 60)
                            .bytes();
    // The notes overlap from tick 50 to 100, which shows only when the tracks are merged by time.
    // The same key on two channels counts twice.
    const app::PolyphonyResult r = app::maximumPolyphony(song("tracks.mid", bytes));
    EXPECT_EQ(r.maximum, 2);
    EXPECT_EQ(r.tick, 50u);
}

TEST(PolyphonyReport, ShowsHoursMinutesSecondsAndMilliseconds) {
    app::PolyphonyResult r;
    r.ok = true;
    r.maximum = 12;
    r.ms = 3600000 + 2 * 60000 + 3004;
    r.tick = 123456;
    EXPECT_EQ(app::polyphonyReport(r),
              "Maximum Note Polyphony:\n\n12 notes are playing at 1:02:03.004 (midi unit 123456)");
}

TEST_F(Operations, PolyphonyOfADocumentIsShown) {
    Document& d = openDocument(song("p.mid", SmfBuilder(0, 96).noteOn(0, 60, 90).bytes()));
    app::runDocumentCommand(workspace, d, Id::Polyphony);
    EXPECT_EQ(host.messages,
              Lines{"Maximum Note Polyphony:\n\n1 notes are playing at 0:00:00.000 (midi unit 0)"});
}

// ---- edit -------------------------------------------------------------------

TEST_F(Operations, EditOpensTheInformationTextInThePrivateFolder) {
    Document& d = openDocument(song("e.mid", SmfBuilder(0, 96).bytes()));
    app::runDocumentCommand(workspace, d, Id::Edit);
    // The command writes the song's information text to a temporary file and hands that file to
    // the shell.
    ASSERT_EQ(shellOpened, Lines{app::tempFile("sqinfo$.txt")});
    const Bytes written = readFileBytes(shellOpened[0]);
    EXPECT_EQ(std::string(written.begin(), written.end()).rfind("Filename:\t" + d.path(), 0), 0u);

    Document& t = openDocument(song("e.txt", {'x'}));
    shellResult = 2;
    app::runDocumentCommand(workspace, t, Id::Edit);
    // A text document is opened itself, without a temporary file.
    EXPECT_EQ(shellOpened.back(), t.path());
    EXPECT_EQ(host.messages, Lines{"The file " + t.path() + " was not found."});
}

}  // namespace
