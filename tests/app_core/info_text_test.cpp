/*
 * Checks the text shown for an opened document and the lyric highlight that follows playback.
 * Songs are built in memory with SmfBuilder, saved by song(), opened by openDocument() and turned
 * into text by textOf(), so a test covers the path from file to shown text. An item's offset and
 * line count from the start of the highlighted part, and the document's highlightOffset and
 * highlightLine place that part in the whole text. The tests of the highlight's stepping use
 * made-up items and need no document.
 */
#include "app/core/info_text.h"

#include "app/core/commands.h"
#include "app/core/lyric_highlight.h"
#include "tests/app_core/app_fixture.h"
#include "tests/support/smpte_rates.h"

namespace {

using app::Document;
using Id = app::CommandId;

class InfoText : public AppTest {
protected:
    std::string textOf(Document& d, bool verbose = false) {
        return app::informationText(d, verbose, workspace.trackListing);
    }
};

// Milliseconds in three digits: "1:54.40" would read as 400 ms.
TEST(SongTime, ShowsMinutesSecondsAndMillisecondsInThreeDigits) {
    // Minutes are not carried into hours: 3903500 ms are 65 minutes and 3500 ms.
    EXPECT_EQ(app::songTimeText(65 * 60000 + 3500), "65:03.500");
    EXPECT_EQ(app::songTimeText(3 * 60000 + 7), "3:00.007");
    EXPECT_EQ(app::songTimeText(60000 + 54040), "1:54.040");
    EXPECT_EQ(app::songTimeText(0), "0:00.000");
}

TEST_F(InfoText, DescribesASongLineByLine) {
    // The expected facts follow from these events. 500000 microseconds per beat are 120 beats per
    // minute, and the single delta of 96 ticks is one beat, so the song lasts 500 ms. With 96
    // ticks in a quarter note, a tick is 1/384 of a whole note.
    const Bytes bytes = SmfBuilder(0, 96)
                            .text(2, "(c) Me")
                            .tempo(500000)
                            .text(5, "la ")
                            .delta(96)
                            .text(5, "la")
                            .text(6, "End")
                            .text(7, "Cue")
                            .bytes();
    const std::string path = song("song.mid", bytes);
    Document& d = openDocument(path);
    // The size is taken from the built bytes, so a change in SmfBuilder's encoding does not break
    // the comparison. The two lyric events join to "la la" with the first one's own space, and the
    // cue point (type 7) lands under Other Text.
    const std::string expected = "Filename:\t" + path + "\r\n" + "Filesize:\t" +
                                 std::to_string(bytes.size()) +
                                 " bytes\r\n"
                                 "MIDI version:\t0 (single track with multiple channels)\r\n"
                                 "MIDI tracks:\t1\r\n"
                                 "MIDI resolution:\t96 units per beat (1/384)\r\n"
                                 "MIDI song time:\t0:00.500\r\n"
                                 "MIDI initial tempo:\t120 beats per minute\r\n"
                                 "MIDI copyright:\t(c) Me\r\n"
                                 "MIDI lyrics:\twords available\r\n"
                                 "\r\n"
                                 "Track 1 [no channel]: \r\n"
                                 "\r\n\r\nLyrics:\r\nla la"
                                 "\r\n\r\nMarkers:\r\nEnd"
                                 "\r\n\r\nOther Text:\r\nCue\r\n";
    EXPECT_EQ(textOf(d), expected);
}

TEST_F(InfoText, SaysSoWhenThereAreNoLyrics) {
    Document& d = openDocument(song("plain.mid", SmfBuilder(0, 96).bytes()));
    EXPECT_NE(textOf(d).find("MIDI lyrics:\tnot available\r\n"), std::string::npos);
    // Carries both the karaoke mark in a text event and the .kar extension, so a pass does not
    // tell which of the two the wording depends on.
    Document& k = openDocument(
        song("k.kar", SmfBuilder(0, 96).text(1, "@KMIDI KARAOKE FILE").text(5, "x").bytes()));
    EXPECT_NE(textOf(k).find("MIDI lyrics:\tkaraoke words available\r\n"), std::string::npos);
}

TEST_F(InfoText, AnInvalidSongShowsItsErrorInsteadOfTheFacts) {
    const std::string path = song("bad.mid", {'x'});
    Document& d = openDocument(path);
    // rfind() with position 0 can match only at the very start, which makes this a prefix test.
    // The error stands directly between the filename and the lyrics line, so size, version and
    // tempo are left out.
    EXPECT_EQ(
        textOf(d).rfind("Filename:\t" + path + "\r\nNot a valid midi file\r\nMIDI lyrics:", 0), 0u);
}

TEST_F(InfoText, ATextDocumentShowsItsFile) {
    const std::string path = song("t.txt", {'a', '\r', '\n', 'b', 0x01});
    Document& d = openDocument(path);
    EXPECT_EQ(textOf(d), std::string("a\r\nb\x01"));
    // Deleting the file while its document stays open shows that the text is read from disk at
    // each request; a kept copy would still give the old contents.
    std::remove(path.c_str());
    EXPECT_EQ(textOf(d), "cannot open " + path);
}

TEST_F(InfoText, TheHighlightOffsetPointsAtTheFirstItem) {
    const Bytes bytes = SmfBuilder(0, 96)
                            .text(1, "info")
                            .text(5, "Twin")
                            .text(5, "kle\r")
                            .text(5, "little")
                            .bytes();
    Document& d = openDocument(song("twinkle.mid", bytes));
    const std::string text = textOf(d);
    // Ends the test on a negative offset, which would become a huge position in the substr() calls
    // below.
    ASSERT_GE(d.highlightOffset, 0);
    ASSERT_EQ(d.textItems().size(), 3u);
    for (const app::TextItem& item : d.textItems()) {
        // Tells the items apart by place and size. The length of 3 for "kle" also shows that the
        // carriage return is not counted as part of the item.
        const std::string expected = item.offset == 0   ? "Twin"
                                     : item.length == 3 ? "kle"
                                                        : "little";
        EXPECT_EQ(text.substr(size_t(d.highlightOffset + item.offset), size_t(item.length)),
                  expected);
    }
    // The line of "little" counted from the top of the text.
    const app::TextItem& last = d.textItems().back();
    const std::string before = text.substr(0, size_t(d.highlightOffset + last.offset));
    // Lines are counted from 0, so the sum equals the number of line ends in front of the item.
    EXPECT_EQ(app::countLineEnds(before), d.highlightLine + last.line);
}

TEST_F(InfoText, TrackInformationIsCachedPerVerboseSetting) {
    Document& d = openDocument(song("c.mid", SmfBuilder(0, 96).bytes()));
    int listings = 0;
    // Replaces the real listing and counts its runs. It writes plain line feeds, while the results
    // below end in carriage return and line feed, so trackInformation() converts the line ends.
    const app::TrackListing counting = [&](const std::string&, FILE* out, bool verbose) {
        ++listings;
        std::fputs(verbose ? "verbose\n" : "short\n", out);
    };
    EXPECT_EQ(app::trackInformation(d, false, counting), "short\r\n");
    EXPECT_EQ(app::trackInformation(d, false, counting), "short\r\n");
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(app::trackInformation(d, true, counting), "verbose\r\n");
    // Only one result is kept at a time: the verbose text replaced the short one, so the listing
    // has to run again and the count ends at 3.
    EXPECT_EQ(app::trackInformation(d, false, counting), "short\r\n");
    EXPECT_EQ(listings, 3);
}

TEST_F(InfoText, CopyPutsTheTextOnTheClipboardWithTheVerboseSetting) {
    Document& d = openDocument(song("copy.mid", SmfBuilder(0, 96).bytes()));
    app::runDocumentCommand(workspace, d, Id::CopyInformation);
    // The new setting must reach the next copy of the same open document; reusing the earlier
    // track text would fail here.
    app::toggleVerbose(workspace);
    EXPECT_EQ(host.redraws, 1);
    app::runDocumentCommand(workspace, d, Id::CopyInformation);
    ASSERT_EQ(host.clipboard.size(), 2u);
    EXPECT_NE(host.clipboard[0].find("Track 1 [no channel]: \r\n"), std::string::npos);
    EXPECT_NE(host.clipboard[1].find("Track 1:\r\n  channel: no channel\r\n"), std::string::npos);
    Document& bad = openDocument(song("bad.mid", {'x'}));
    EXPECT_FALSE(app::runDocumentCommand(workspace, bad, Id::CopyInformation));
}

TEST_F(InfoText, MidiModesAreSetAndCheckedByTheirCommands) {
    // Asks with no document, since the modes are workspace settings and their commands have to
    // work with nothing open.
    const auto checked = [&](Id id) {
        return app::commandState(id, {workspace, nullptr, {}}).checked;
    };
    EXPECT_TRUE(checked(Id::ModeNone));
    EXPECT_TRUE(app::runCommand(workspace, nullptr, Id::ModeGmReset));
    EXPECT_EQ(workspace.settings.midiMode, app::MidiMode::GmReset);
    EXPECT_TRUE(checked(Id::ModeGmReset));
    EXPECT_FALSE(checked(Id::ModeNone));
    EXPECT_TRUE(app::runCommand(workspace, nullptr, Id::ModeGmOnly));
    EXPECT_EQ(workspace.settings.midiMode, app::MidiMode::GmOnly);
    EXPECT_FALSE(app::runCommand(workspace, nullptr, Id(32812)));  // no command has it
}

TEST(TrackInfoLines, AreShownWithTheViewsWords) {
    // The File, Tempo and Resolution lines are dropped; the information text has lines of its own
    // for these facts. Elsewhere the channel words in brackets are replaced, field names get a
    // capital and the line feed goes. The program case has no line feed, so a line without one
    // must pass too.
    const struct {
        const char* line;
        const char* shown;  // null: skipped
    } cases[] = {
        {"File: x.mid\n", nullptr},
        {"Tempo: 120.00 beats/min\n", nullptr},
        {"Resolution: 1/384\n", nullptr},
        {"Tact: 4/4\n", "Tact: 4/4"},
        {"Track 1 [NOCHANNEL]: tempo track \n", "Track 1 [no channel]:  Tempotrack "},
        {"Track 3: [MULTICHANNEL] \"Band\"\n", "Track 3: [more channels] \"Band\""},
        {"  name: \"Piano\"\n", "  Name: \"Piano\""},
        {"  volume: 100  (0=mute,127=full)\n", "  Volume: 100  (0=mute,127=full)"},
        {"  program: GrandPno", "  Program: GrandPno"},
        {"  balance: 64 (0=left, 64=mid, 127=right)\n",
         "  Balance: 64 (0=left, 64=mid, 127=right)"},
    };
    for (const auto& c : cases) {
        const auto shown = app::polishTrackInfoLine(c.line);
        if (!c.shown) {
            EXPECT_FALSE(shown) << c.line;
        } else {
            ASSERT_TRUE(shown) << c.line;
            EXPECT_EQ(*shown, c.shown);
        }
    }
}

TEST_F(InfoText, TheRealListingNamesTheTracks) {
    Document& d = openDocument(song("real.mid", SmfBuilder(1, 96)
                                                    .track()
                                                    .tempo(500000)
                                                    .track()
                                                    .text(3, "Piano")
                                                    .program(0, 0)
                                                    .noteOn(0, 60, 90)
                                                    .bytes()));
    // Uses the production listing, so the rewording meets real lines. Channel 0 is shown as 1, and
    // the track that holds only a tempo is named Tempotrack.
    const std::string info = app::trackInformation(d, false, app::writeTrackListing);
    EXPECT_EQ(info, "Track 1 [no channel]:  Tempotrack \r\nTrack 2 [1]: \"Piano\" (GrandPno)\r\n");
}

TEST_F(InfoText, ItemTimesFollowTheTempoOfAllTracks) {
    // Tempo halves at tick 96 in track 1; the lyric of track 2 at 192 is
    // 500 + 1000 ms into the song.
    Document& d = openDocument(song("order.mid", SmfBuilder(1, 96)
                                                     .track()
                                                     .delta(96)
                                                     .tempo(1000000)
                                                     .track()
                                                     .delta(192)
                                                     .text(5, "late")
                                                     .bytes()));
    ASSERT_EQ(d.textItems().size(), 1u);
    // The first 96 ticks precede the tempo event and run at the MIDI file default of 120 beats per
    // minute. Timing track 2 by its own events alone would give 1000.
    EXPECT_EQ(d.textItems()[0].time, 1500u);
}

TEST_F(InfoText, ASongTimedInFramesShowsFramesUnitsAndRealTime) {
    // Paired with kSmpteRates by index, so both lists need the same order.
    const char* resolutions[] = {
        "MIDI resolution:\t24 frames per second, 4 units per frame\r\n",
        "MIDI resolution:\t25 frames per second, 40 units per frame\r\n",
        "MIDI resolution:\t29.97 frames per second (drop frame), 80 units per frame\r\n",
        "MIDI resolution:\t30 frames per second, 100 units per frame\r\n"};
    for (size_t i = 0; i < std::size(kSmpteRates); ++i) {
        const SmpteRate& rate = kSmpteRates[i];
        SCOPED_TRACE(rate.name);
        // A lyric 45 frames in and a note of 2000 units from frame 50, under
        // tempo events that do not apply.
        const Bytes bytes = SmfBuilder(1, rate.division)
                                .tempo(250000)
                                .delta(rate.ticksOfFrames(40))
                                .tempo(2000000)
                                .track()
                                .delta(rate.ticksOfFrames(45))
                                .text(5, "sung")
                                .delta(rate.ticksOfFrames(5))
                                .noteOn(0, 60, 100)
                                .delta(2000)
                                .noteOff(0, 60)
                                .bytes();
        Document& d = openDocument(song(std::to_string(i) + ".mid", bytes));
        const std::string text = textOf(d);
        EXPECT_NE(text.find(resolutions[i]), std::string::npos) << text;
        // At 25 frames per second and 40 units per frame a unit lasts 1 ms, so frame 50 plus 2000
        // units is 2000 + 2000 = 4000 ms, whatever the tempo events say.
        const uint32_t length = rate.msAt(rate.ticksOfFrames(50) + 2000);
        EXPECT_NE(text.find("MIDI song time:\t" + app::songTimeText(length) + "\r\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(d.facts().songLengthMs, length);
        ASSERT_EQ(d.textItems().size(), 1u);
        EXPECT_EQ(d.textItems()[0].time, rate.msAt(rate.ticksOfFrames(45)));
    }
}

// Item n gets line n, so indexes and lines can be compared directly.
std::vector<app::TextItem> itemsAt(std::initializer_list<uint32_t> times) {
    std::vector<app::TextItem> items;
    int32_t line = 0;
    for (const uint32_t t : times) items.push_back({t, 5, 0, 1, line++});
    return items;
}

// step() returns true when further items have become due, and the range then holds just these and
// not the earlier ones. An item is due at its exact time, as the one at 0 shows.
TEST(LyricHighlight, StepsOverTheItemsThatAreDue) {
    const auto items = itemsAt({0, 100, 100, 400, 900});
    app::LyricHighlight h;
    EXPECT_TRUE(h.step(items, 0));
    EXPECT_EQ(h.first(), 0);
    EXPECT_EQ(h.last(), 0);
    EXPECT_FALSE(h.step(items, 99));  // nothing new: the range stays
    EXPECT_EQ(h.first(), 0);
    EXPECT_TRUE(h.step(items, 150));
    EXPECT_EQ(h.first(), 1);
    EXPECT_EQ(h.last(), 2);
    EXPECT_TRUE(h.step(items, 1000));  // a late tick passes several at once
    EXPECT_EQ(h.first(), 3);
    EXPECT_EQ(h.last(), 4);
    EXPECT_FALSE(h.step(items, 5000));
    h.clear();
    EXPECT_TRUE(h.empty());
}

TEST(LyricHighlight, RedrawsTheLinesOfBothRanges) {
    const auto items = itemsAt({0, 100, 200, 300});
    app::LyricHighlight before, after;
    before.step(items, 100);
    // The copy keeps its position, so the next step goes on behind item 1.
    after = before;
    after.step(items, 300);
    // The old range is items 0 to 1, the new one 2 to 3. The band covers both, because the old
    // lines lose their highlight while the new ones gain it.
    const app::LineBand band = app::redrawBand(items, before, after);
    EXPECT_EQ(band.firstLine, 0);
    EXPECT_EQ(band.lastLine, 3);
}

TEST_F(InfoText, TheHighlightFollowsOnlyItsOwnInternalPlayback) {
    const std::string path = song("mine.mid", SmfBuilder(0, 96).text(5, "x").bytes());
    uint32_t elapsed = 0;
    EXPECT_FALSE(app::highlightElapsed(playback, path, elapsed));
    // Set before play(), which takes its start time from this clock: 5250 - 5000 gives the 250 ms
    // below.
    clockMs = 5000;
    playback.play(path, 0, false, path);
    clockMs = 5250;
    ASSERT_TRUE(app::highlightElapsed(playback, path, elapsed));
    EXPECT_EQ(elapsed, 250u);
    EXPECT_FALSE(app::highlightElapsed(playback, dir.file("other.mid"), elapsed));
    playback.stop();
    EXPECT_FALSE(app::highlightElapsed(playback, path, elapsed));
}

}  // namespace
