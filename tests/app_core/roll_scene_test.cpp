/*
 * Checks the picture of the piano roll as plain geometry, without a window. A test loads a song,
 * calls fitted() to work out the bands and a viewport, and calls draw(), which fills the fixture's
 * scene from the model, the viewport and the state. That order matters: geometry() and draw() use
 * the bands fitted() leaves behind, and a change of state or viewport shows up only after another
 * draw(). The tests then compare bars, labels, grid lines and legend with positions worked out by
 * hand. Hovering, zooming and scrolling are tried on the same geometry, and random songs are
 * counted against the library's event collector and the SVG output.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "app/core/roll_hover.h"
#include "cli/roll_svg.h"
#include "events/event_collector.h"
#include "smf/names.h"
#include "tests/app_core/roll_fixture.h"
#include "tests/support/random_song.h"

namespace {

using app::RollBar;
using app::RollNote;

// Adds a way to get from a note of the model to its bars in the scene drawn last.
class RollScene : public RollTest {
protected:
    // The bars that stand for the note.
    std::vector<const RollBar*> barsOf(uint32_t note) const {
        // A bar is known by its first note, so a note merged into another's bar yields an empty
        // list. The pointers lead into scene.bars and are good only until the next draw().
        std::vector<const RollBar*> found;
        for (const RollBar& bar : scene.bars)
            if (bar.firstNote == note) found.push_back(&bar);
        return found;
    }
};

// c4 and e4 in track 2, g4 in track 3: 384 ticks in all.
Bytes threeNotes() {
    SmfBuilder song(1, 96);
    song.track().tempo(500000);
    song.track().noteOn(0, 60, 100).delta(96).noteOff(0, 60).noteOn(0, 64, 40).delta(96);
    song.noteOff(0, 64);
    // Counted from the start of its own track, g4 begins at tick 192, just where e4 ends, and
    // lasts twice as long.
    song.track().delta(192).noteOn(1, 67, 127).delta(192).noteOff(1, 67);
    return song.bytes();
}

TEST_F(RollScene, EveryNoteBecomesOneBarAtItsPlaceInTimeAndPitch) {
    load(threeNotes());
    const app::RollViewport viewport = fitted(800, 400);
    draw(viewport);
    ASSERT_EQ(scene.bars.size(), 3u);
    // The gutter is 48 pixels, the ruler 36 and the legend one row of 22; the keys
    // 52..76 are the notes' 60..67, three beyond, widened to two octaves.
    EXPECT_EQ(bands.topKey, 76);
    EXPECT_EQ(bands.bottomKey, 52);
    // What is left for notes is 800 - 48 = 752 pixels across and 400 - 36 - 22 = 342 down, shared
    // by 384 ticks and 25 keys.
    const double perTick = 752.0 / 384, key = 342.0 / 25;
    const struct {
        int key;
        uint32_t start, length;
    } cases[] = {{60, 0, 96}, {64, 96, 96}, {67, 192, 192}};
    // For e4 this means an x of 48 + 188 = 236 and a width of 188. A bar keeps one pixel free
    // above and below in its row, hence + 1 and - 2.
    for (const auto& c : cases) {
        const uint32_t index = noteOf(c.key);
        const std::vector<const RollBar*> bars = barsOf(index);
        ASSERT_EQ(bars.size(), 1u) << c.key;
        const app::RectD& r = bars[0]->rect;
        EXPECT_NEAR(r.x, 48 + c.start * perTick, 1e-9) << c.key;
        EXPECT_NEAR(r.w, c.length * perTick, 1e-9) << c.key;
        EXPECT_NEAR(r.y, 36 + (76 - c.key) * key + 1, 1e-9) << c.key;
        EXPECT_NEAR(r.h, key - 2, 1e-9) << c.key;
        EXPECT_EQ(bars[0]->notes, 1u);
        // Compared exactly, not nearly: the scene and the geometry used for hovering must agree on
        // the rectangle.
        EXPECT_EQ(r, geometry(viewport).noteRect(model->notes()[index]));
    }
    // Colours: the track's, paler for the softer note.
    const RollBar& loud = *barsOf(noteOf(60))[0];
    const RollBar& soft = *barsOf(noteOf(64))[0];
    EXPECT_EQ(loud.track, 2);
    // Velocity 127 gives the track's colour unchanged. Its index is 1 because track 3 is the
    // second track that plays.
    EXPECT_EQ(barsOf(noteOf(67))[0]->fill, app::trackColour(1));
    // A larger sum of the three parts means a paler colour: velocity 40 against 100.
    EXPECT_GT(soft.fill.r + soft.fill.g + soft.fill.b, loud.fill.r + loud.fill.g + loud.fill.b);
}

TEST_F(RollScene, DrumsSitInLanesOfTheirOwnNamedByTheDrum) {
    SmfBuilder song(0, 96);
    song.noteOn(0, 60, 90).noteOn(9, 36, 100).delta(24).noteOff(9, 36).noteOn(9, 38, 100);
    song.delta(24).noteOff(9, 38).delta(48).noteOff(0, 60);
    load(song.bytes());
    const app::RollViewport viewport = fitted(800, 400);
    draw(viewport);
    ASSERT_EQ(scene.drums.size(), 2u);
    // The higher key stands on top, as in the rows of the keyboard.
    EXPECT_EQ(scene.drums[0].name, drumName(38));
    EXPECT_EQ(scene.drums[1].name, drumName(36));
    // The gutter makes room for the longest drum name.
    EXPECT_EQ(bands.gutter, int(textWidth(drumName(38))) + 16);
    // The drum lanes start at least the gap below the lowest key row; the small allowance is for
    // rounding.
    EXPECT_GE(scene.drums[0].rect.y, scene.keys.back().rect.bottom() + app::kDrumGap - 1e-9);
    for (const app::DrumRow& row : scene.drums) {
        const std::vector<const RollBar*> bars = barsOf(noteOf(row.key));
        ASSERT_EQ(bars.size(), 1u) << row.name;
        EXPECT_NEAR(bars[0]->rect.y, row.rect.y + 1, 1e-9) << row.name;
        EXPECT_NEAR(bars[0]->rect.h, row.rect.h - 2, 1e-9) << row.name;
    }
    // The melodic c4 is in its key row, not a lane.
    const app::RectD c4 = barsOf(noteOf(60))[0]->rect;
    EXPECT_LT(c4.bottom(), scene.drums[0].rect.y);
}

TEST_F(RollScene, AHiddenTrackDrawsNothingAndCannotBeHovered) {
    load(threeNotes());
    const app::RollViewport viewport = fitted();
    // Tracks are hidden by their number in the file, not by their place in the legend.
    state.setHidden(2, true);
    draw(viewport);
    ASSERT_EQ(scene.bars.size(), 1u);
    EXPECT_EQ(scene.bars[0].track, 3);
    // The hidden track keeps its entry in the legend, with the flag set.
    ASSERT_EQ(scene.legend.size(), 2u);
    EXPECT_TRUE(scene.legend[0].hidden);
    EXPECT_FALSE(scene.legend[1].hidden);
    // The geometry knows nothing of hidden tracks and still gives the place of the note. It is
    // noteAt() that has to look at the state and pass the note by.
    const app::RectD c4 = geometry(viewport).noteRect(model->notes()[noteOf(60)]);
    EXPECT_FALSE(app::noteAt(*model, geometry(viewport), state, c4.x + 5, c4.y + 2));
    state.setHidden(2, false);
    draw(viewport);
    EXPECT_EQ(scene.bars.size(), 3u);
}

TEST_F(RollScene, TheCursorStandsAtThePlaybackTimeThroughTheTempoChanges) {
    SmfBuilder song(1, 96);
    song.track().tempo(500000).delta(192).tempo(250000);
    song.track().noteOn(0, 60, 90).delta(192).noteOff(0, 60).noteOn(0, 62, 90).delta(96);
    song.noteOff(0, 62).noteOn(0, 64, 90).delta(96).noteOff(0, 64);
    load(song.bytes());
    const app::RollViewport viewport = fitted();
    const double perTick = 752.0 / 384;
    const struct {
        double ms, tick;
    } cases[] = {{0, 0}, {500, 96}, {1000, 192}, {1125, 240}, {1500, 384}};
    // The notes lie evenly in ticks, so the cursor has to go from milliseconds to ticks first.
    // 1125 ms is 192 ticks for the first second plus 48 at the doubled tempo, 240 in all, which
    // puts it at 48 + 470 = 518 pixels.
    for (const auto& c : cases) {
        state.cursorMs = c.ms;
        draw(viewport);
        ASSERT_TRUE(scene.cursorX) << c.ms;
        EXPECT_NEAR(*scene.cursorX, 48 + c.tick * perTick, 1e-6) << c.ms;
    }
    // A note's own start time puts the cursor at its left edge.
    for (const RollNote& note : model->notes()) {
        state.cursorMs = model->clock().msAt(note.startTick);
        draw(viewport);
        EXPECT_NEAR(*scene.cursorX, geometry(viewport).noteRect(note).x, 1e-6) << int(note.key);
    }
    // The song ends at 1500 ms, and the fitted picture ends with it.
    state.cursorMs = 1600;  // after the song, outside the picture
    draw(viewport);
    EXPECT_FALSE(scene.cursorX);
}

TEST_F(RollScene, NotesInOnePixelColumnAreOneBarOfTheTrackOfMostOfThem) {
    SmfBuilder song(1, 96);
    song.track().tempo(500000);
    // Sixty one-tick c4 every 3 ticks, two of three in track 2, then a long pause.
    SmfBuilder& second = song.track();
    for (int i = 0; i < 40; ++i) second.noteOn(0, 60, 50 + i).delta(1).noteOff(0, 60).delta(2);
    // The pause stretches the song to 20130 ticks, so a tick is about 0.04 pixels and the c4,
    // three ticks apart, fall far closer together than one pixel.
    second.delta(20000).noteOn(0, 72, 90).delta(10).noteOff(0, 72);
    SmfBuilder& third = song.track();
    for (int i = 0; i < 20; ++i) third.noteOn(0, 60, 60).delta(1).noteOff(0, 60).delta(5);
    load(song.bytes());
    app::RollViewport viewport = fitted();
    draw(viewport);
    std::vector<const RollBar*> c4;
    for (const RollBar& bar : scene.bars)
        if (model->notes()[bar.firstNote].key == 60) c4.push_back(&bar);
    ASSERT_EQ(c4.size(), 1u);
    EXPECT_EQ(c4[0]->notes, 60u);
    // Forty of the sixty notes are in track 2, and the majority names the bar.
    EXPECT_EQ(c4[0]->track, 2);
    // The velocities of track 2 run from 50 to 50 + 39 = 89, above the 60 of track 3.
    EXPECT_EQ(c4[0]->fill, app::noteFill(0, 89));  // the loudest of them
    EXPECT_NEAR(c4[0]->rect.x, 48, 1e-9);
    // The bar reaches to the end of its last note, which starts at 39 * 3 = 117 and lasts one
    // tick.
    EXPECT_NEAR(c4[0]->rect.right(), 48 + 118 * viewport.pixelsPerTick, 1e-9);
    // Four pixels a tick: each note a bar of its own again.
    viewport.pixelsPerTick = 4;
    draw(viewport);
    size_t apart = 0;
    // Adds 1 for a bar of c4 and 0 for one of c5. Notes of both tracks that start on the same tick
    // are counted apart here.
    for (const RollBar& bar : scene.bars) apart += model->notes()[bar.firstNote].key == 60;
    EXPECT_EQ(apart, 60u);
}

TEST_F(RollScene, WideNotesStayApartWhetherTheyOverlapOrFollowEachOther) {
    SmfBuilder song(1, 96);
    song.track().noteOn(0, 60, 90).delta(400).noteOff(0, 60);
    // The same key repeated with no gap, and one over the long note in another track.
    song.track().delta(100).noteOn(0, 60, 90).delta(100).noteOff(0, 60).noteOn(0, 62, 90);
    song.delta(97).noteOff(0, 62).noteOn(0, 62, 90).delta(97).noteOff(0, 62);
    load(song.bytes());
    // Even at the smallest scale the shortest note, 97 ticks, is some 36 pixels wide, so nothing
    // may be merged: neither the overlapping c4 of two tracks nor the d4 that touch. The uneven
    // scales put the edges between pixels.
    for (const double perTick : {0.37, 1.0, 1.9}) {
        app::RollViewport viewport = fitted();
        viewport.pixelsPerTick = perTick;
        draw(viewport);
        EXPECT_EQ(scene.bars.size(), 4u) << perTick;
    }
}

TEST_F(RollScene, TheRulerCountsMeasuresAndSongTime) {
    SmfBuilder song(1, 96);
    song.track().tempo(500000).timeSignature(3, 2);
    song.track().noteOn(0, 60, 90).delta(288 * 8).noteOff(0, 60);
    load(song.bytes());
    app::RollViewport viewport = fitted(800, 400);
    draw(viewport);
    std::vector<std::string> measures, times;
    std::vector<double> lines;
    // Both rows of the ruler come in one list, and the row decides which of the two it goes to.
    for (const app::RulerLabel& label : scene.rulerLabels)
        (label.row == app::RulerLabel::Row::Measures ? measures : times).push_back(label.text);
    for (const app::GridLine& line : scene.grid)
        if (line.kind == app::GridLine::Kind::Measure) lines.push_back(line.x);
    // Eight measures of 94 pixels: a line and a number each, the beats between.
    EXPECT_EQ(measures, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // Later lines index into the list, so a wrong count has to stop the test here.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_NEAR(lines[3] - lines[2], 752.0 / 8, 1e-9);
    EXPECT_EQ(
        std::count_if(scene.grid.begin(), scene.grid.end(),
                      [](const app::GridLine& l) { return l.kind == app::GridLine::Kind::Beat; }),
        16);
    // 12 seconds over 752 pixels: a label every two seconds; the song ends at the right edge.
    EXPECT_EQ(times, (std::vector<std::string>{"0:00", "0:02", "0:04", "0:06", "0:08", "0:10"}));
    // Zoomed out far, every other measure gets a line and every eighth a number, up to
    // the end of the song.
    viewport.pixelsPerTick /= 12;
    draw(viewport);
    measures.clear();
    for (const app::RulerLabel& label : scene.rulerLabels)
        if (label.row == app::RulerLabel::Row::Measures) measures.push_back(label.text);
    // The ninth measure begins at tick 2304, exactly the end of the song, and still gets its
    // number. The lines checked next are those of 1, 3, 5, 7 and 9.
    EXPECT_EQ(measures, (std::vector<std::string>{"1", "9"}));
    EXPECT_EQ(std::count_if(
                  scene.grid.begin(), scene.grid.end(),
                  [](const app::GridLine& l) { return l.kind == app::GridLine::Kind::Measure; }),
              5);
}

TEST_F(RollScene, ASongTimedInFramesGetsItsGridFromTheClock) {
    SmfBuilder song(0, 0xE728);
    song.noteOn(0, 60, 90).delta(3000).noteOff(0, 60);
    load(song.bytes());
    // Without measures the grid has to come from the time, with one line for each label.
    draw(fitted());
    EXPECT_TRUE(std::none_of(scene.rulerLabels.begin(), scene.rulerLabels.end(), [](const auto& l) {
        return l.row == app::RulerLabel::Row::Measures;
    }));
    const auto timeLines = std::count_if(scene.grid.begin(), scene.grid.end(), [](const auto& l) {
        return l.kind == app::GridLine::Kind::Time;
    });
    EXPECT_EQ(size_t(timeLines), scene.rulerLabels.size());
    // Three seconds of frames over 752 pixels: a label every half second.
    std::vector<std::string> times;
    for (const app::RulerLabel& label : scene.rulerLabels) times.push_back(label.text);
    // The label for 0:03.0 would stand on the right edge and is left out.
    EXPECT_EQ(times, (std::vector<std::string>{"0:00.0", "0:00.5", "0:01.0", "0:01.5", "0:02.0",
                                               "0:02.5"}));
}

TEST_F(RollScene, SyllablesRunAlongTheTopAndTheOneSungIsHighlighted) {
    SmfBuilder song(0, 96);
    const char* words[] = {"Hel", "lo ", "dear ", "world"};
    // No tempo is set, so the standard 500 ms a quarter applies and the syllables start at 0, 500,
    // 1000 and 1500 ms.
    for (const char* word : words) song.text(5, word).noteOn(0, 60, 90).delta(96).noteOff(0, 60);
    song.text(6, "End");
    load(song.bytes());
    app::RollViewport viewport = fitted(800, 400);
    // As the view steps: "Hel" at once, "lo " from 500 ms on.
    state.highlight.step(document->textItems(), 100);
    state.highlight.step(document->textItems(), 600);
    draw(viewport);
    ASSERT_EQ(bands.textRows, 2);  // the syllables, and the markers below them
    std::vector<std::string> shown;
    for (const app::TextLabel& label : scene.textLabels) {
        if (label.marker) continue;
        shown.push_back(label.text);
        // Exactly one label may be highlighted. The blanks at the end of the words are gone from
        // the labels.
        EXPECT_EQ(label.highlighted, label.text == "lo") << label.text;
        EXPECT_NEAR(label.rect.y, app::kRulerHeight, 1e-9);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Hel", "lo", "dear", "world"}));
    EXPECT_NEAR(scene.textLabels[2].rect.x, 48 + 192 * 752.0 / 384, 1e-9);
    // The marker comes after the syllables in the list, so it is the last one.
    const app::TextLabel& marker = scene.textLabels.back();
    EXPECT_TRUE(marker.marker);
    EXPECT_EQ(marker.text, "End");
    EXPECT_NEAR(marker.rect.y, app::kRulerHeight + app::kTextRowHeight, 1e-9);
    // Crowded together, a text waits for a closer zoom; the one sung never does.
    viewport.pixelsPerTick = 0.1;
    draw(viewport);
    shown.clear();
    for (const app::TextLabel& label : scene.textLabels)
        if (!label.marker) shown.push_back(label.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Hel", "lo"}));
}

TEST_F(RollScene, HoveringFindsTheNoteAndDescribesIt) {
    SmfBuilder song(1, 96);
    // The second tempo equals the first, so it leaves the clock's pace alone, but it makes the
    // track 700 ticks long.
    song.track().tempo(500000).timeSignature(3, 2).delta(700).tempo(500000);
    song.track().text(3, "Melody").delta(336).noteOn(0, 67, 90).delta(144).noteOff(0, 67);
    song.delta(1).noteOn(0, 67, 10).delta(1).noteOff(0, 67);
    song.track().noteOn(9, 38, 70).delta(10).noteOff(9, 38);
    load(song.bytes());
    const app::RollViewport viewport = fitted(800, 400);
    const app::RollGeometry g = geometry(viewport);
    const app::RectD g4 = g.noteRect(model->notes()[noteOf(67, 336)]);
    const std::optional<uint32_t> hit = app::noteAt(*model, g, state, g4.x + g4.w / 2, g4.y + 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, noteOf(67, 336));
    // In 3/4 a measure has 288 ticks, so tick 336 is measure 2, beat 1, tick 48. At 96 ticks to
    // half a second it is also 1.75 s, and the 144 ticks of the note last 0.75 s.
    EXPECT_EQ(app::noteDescription(*model, *hit),
              "g4, track 2 \"Melody\", channel 1, velocity 90, start 2:1:48 (0:01.750), length "
              "144 ticks (0:00.750)");
    // Too thin to point at exactly, the short note is found beside it.
    const app::RectD thin = g.noteRect(model->notes()[noteOf(67, 481)]);
    // The pointer is one pixel past the right edge and still hits the note, while the next two
    // checks, 20 pixels off in time or pitch, find nothing.
    EXPECT_EQ(app::noteAt(*model, g, state, thin.right() + 1, thin.y + 2), noteOf(67, 481));
    EXPECT_FALSE(app::noteAt(*model, g, state, g4.x - 20, g4.y + 2));
    EXPECT_FALSE(app::noteAt(*model, g, state, g4.x + 5, g4.y - 20));
    const app::RectD snare = g.noteRect(model->notes()[noteOf(38)]);
    const std::optional<uint32_t> drum = app::noteAt(*model, g, state, snare.x + 1, snare.y + 2);
    ASSERT_TRUE(drum);
    // The places are filled by number, whatever order the pattern has them in: %1 is the note, %2
    // the track and %3 the channel. A drum is named with its key in brackets.
    EXPECT_EQ(app::noteDescription(*model, *drum, "%1 on %3, %2"),
              std::string(drumName(38)) + " (38) on 10, 3");
}

TEST_F(RollScene, TheLegendNamesEachTrackAndAClickFindsIt) {
    load(threeNotes());
    draw(fitted(800, 400));
    ASSERT_EQ(scene.legend.size(), 2u);
    // A track without a name shows its number and its channels, counted from 1.
    EXPECT_EQ(scene.legend[0].text, "2 [1]");
    EXPECT_EQ(scene.legend[1].text, "3 [2]");
    EXPECT_EQ(scene.legend[1].colour, app::trackColour(1));
    // The single legend row takes the bottom 22 pixels, and the box sits 3 pixels into it.
    EXPECT_NEAR(scene.legend[0].box.y, 400 - app::kLegendRowHeight + 3, 1e-9);
    const app::RectD box = scene.legend[1].box;
    // The click gives the track's number in the file, the same number setHidden() takes.
    EXPECT_EQ(app::legendTrackAt(scene, box.x + 2, box.y + 2), 3);
    EXPECT_FALSE(app::legendTrackAt(scene, box.x - 4, box.y + 2));
}

TEST_F(RollScene, ALegendTooLongForOneRowWraps) {
    SmfBuilder song(1, 96);
    // Each entry has 30 letters, 210 pixels with the fixture's measure. Four of them would need
    // 840 of the 800 pixels, so they stand as 3, 3 and 2.
    for (int t = 0; t < 8; ++t)
        song.track()
            .text(3, "A rather long track name")
            .noteOn(t, 60 + t, 90)
            .delta(10)
            .noteOff(t, 60 + t);
    load(song.bytes());
    draw(fitted(800, 400));
    EXPECT_EQ(bands.legendRows, 3);
    // Every further legend row is taken from the height of the notes.
    EXPECT_NEAR(scene.notesArea.bottom(), 400 - 3 * app::kLegendRowHeight, 1e-9);
    for (const app::LegendEntry& entry : scene.legend) EXPECT_LE(entry.box.right(), 800 - 8);
}

TEST_F(RollScene, ZoomKeepsThePointUnderThePointerAndStaysWithinItsLimits) {
    load(threeNotes());
    const app::RollViewport start = fitted(800, 400);
    const app::RollGeometry before = geometry(start);
    // The tick under x = 300 before the zoom, about 128.7, has to be there afterwards as well.
    const double tick = before.tickAt(300);
    const app::RollViewport in = app::zoomTime(*model, bands, start, 1.25, 300);
    // The factor is chosen to stay below the limit: 1.958 * 1.25 is about 2.45 pixels a tick,
    // against at most 240 / 96 = 2.5.
    EXPECT_NEAR(in.pixelsPerTick, start.pixelsPerTick * 1.25, 1e-9);
    EXPECT_NEAR(geometry(in).tickAt(300), tick, 1e-9);
    // Never more than 240 pixels a quarter note, never less than half the whole song.
    EXPECT_NEAR(app::zoomTime(*model, bands, start, 1000, 300).pixelsPerTick, 240.0 / 96, 1e-9);
    const app::RollViewport out = app::zoomTime(*model, bands, start, 0.01, 300);
    EXPECT_NEAR(out.pixelsPerTick, start.pixelsPerTick / 2, 1e-9);
    // Zoomed out this far, the whole song is in sight and there is nothing to scroll, so the view
    // goes back to its start.
    EXPECT_EQ(out.firstTick, 0);
    // In pitch, the row under the pointer stays under it.
    const double y = 200;
    const int key = geometry(in).laneAt(y)->key;
    // Starts from the view already zoomed in time, so the row is found again with both zooms in
    // force.
    const app::RollViewport taller = app::zoomPitch(*model, bands, in, 2, y);
    EXPECT_NEAR(taller.keyHeight, in.keyHeight * 2, 1e-9);
    EXPECT_EQ(geometry(taller).laneAt(y)->key, key);
    EXPECT_EQ(app::zoomPitch(*model, bands, in, 100, y).keyHeight, app::kMaxKeyHeight);
}

TEST_F(RollScene, FittingShowsTheTimesAskedForAndScrollingStaysInTheSong) {
    load(threeNotes());
    app::RollViewport viewport = fitted(800, 400);
    viewport = app::fitToWindow(*model, bands, viewport, std::pair<double, double>{96, 192});
    // The 96 ticks asked for fill all 752 pixels beside the gutter.
    EXPECT_NEAR(viewport.pixelsPerTick, 752.0 / 96, 1e-9);
    EXPECT_EQ(viewport.firstTick, 96);
    draw(viewport);
    EXPECT_NEAR(barsOf(noteOf(64))[0]->rect.x, 48, 1e-9);
    // Both values lie far beyond the song, so clampScroll() has to pull each back to its own
    // limit.
    viewport.firstTick = 5000;
    viewport.top = 5000;
    const app::RollViewport kept = app::clampScroll(*model, bands, viewport);
    // The last view that is still full starts one width of 96 ticks before the end, at tick 288.
    EXPECT_NEAR(kept.firstTick, 384 - 96, 1e-9);
    EXPECT_NEAR(kept.top, geometry(kept).canvasHeight() - geometry(kept).notes().h, 1e-9);
    const app::ScrollRange across = app::horizontalRange(*model, bands, kept);
    // The scroll bar counts in pixels: the song is about 3008 wide, and the 752 in sight are taken
    // off, which leaves about 2256.
    EXPECT_EQ(across.maximum, int(std::ceil(384 * kept.pixelsPerTick - 752)));
    EXPECT_EQ(across.page, 752);
}

TEST_F(RollScene, ThePageTurnsWhenTheCursorNearsTheRightEdge) {
    load(threeNotes());
    app::RollViewport viewport = fitted(800, 400);
    viewport.pixelsPerTick = 752.0 / 100;  // a hundred ticks in sight
    const app::RollGeometry g = geometry(viewport);
    EXPECT_EQ(app::followedFirstTick(g, 50), 0);
    EXPECT_EQ(app::followedFirstTick(g, 91), 0);
    // Somewhere between 91 and 93 percent of the width the page turns. The new one starts 8 ticks,
    // a twelfth of the view, before the cursor, so what was just played stays in sight.
    EXPECT_NEAR(app::followedFirstTick(g, 93), 85, 1e-9);
    viewport.firstTick = 200;
    // A cursor left of the view turns the page as well, with the same 8 ticks before it.
    EXPECT_NEAR(app::followedFirstTick(geometry(viewport), 100), 92, 1e-9);  // after a jump back
}

// Nearly an hour a tick apart, twelve thousand times: a song of five hundred days.
TEST_F(RollScene, ASongOfDaysGetsAFewTimeLabelsAndStaysWithinTheScrollBars) {
    // One tick a quarter and one second a quarter make a tick a second. 12000 * 3599 is about 43.2
    // million seconds.
    SmfBuilder song(0, 1);
    song.tempo(1000000).noteOn(0, 60, 90);
    for (int i = 0; i < 12000; ++i) song.delta(3599).tempo(1000000);
    song.noteOff(0, 60);
    load(song.bytes());
    // Some 43 thousand million milliseconds no longer fit in 32 bits, so the clock must not count
    // in them.
    EXPECT_GT(model->clock().msAt(model->lastTick()), 4e10);
    app::RollViewport viewport = fitted(800, 400);
    draw(viewport);
    const auto times =
        std::count_if(scene.rulerLabels.begin(), scene.rulerLabels.end(),
                      [](const auto& l) { return l.row == app::RulerLabel::Row::Time; });
    // Neither a ruler without times nor one crowded with them will do; the step between the labels
    // has to grow with the song.
    EXPECT_GE(times, 2);
    EXPECT_LE(times, 12);
    viewport = app::zoomTime(*model, bands, viewport, 1e12, 400);
    // The usual limit of 240 pixels a quarter would make this song over ten thousand million
    // pixels wide. A second limit on the whole width holds instead and keeps the scroll range
    // within an int.
    EXPECT_LE(viewport.pixelsPerTick * app::songTicks(*model), 1e9 + 1);
    EXPECT_GT(app::horizontalRange(*model, bands, viewport).maximum, 900'000'000);
}

// The notes the library's collector pairs, as a plain count.
size_t collectedNotes(const Bytes& bytes) {
    struct Counter : EventCollector {
        explicit Counter(std::span<const uint8_t> b) : EventCollector(b, "N") {}
        void handleEvent(Event* event) override {
            // The cast relies on the "N" handed to the base class to let only note events through.
            // Keys of 128 and above are not counted.
            notes += static_cast<NoteEvent*>(event)->note < 128;
        }
        // Both of these do nothing here, so stray note-offs and notes left open raise no complaint
        // while counting.
        void unmatchedNoteOff() override {}
        void openNotesAtEnd() override {}
        size_t notes = 0;
    } counter(bytes);
    counter.readFile();
    return counter.notes;
}

// On songs of every shape: each note in sight is in exactly one bar of the
// window's picture, and is one rect of the SVG.
TEST_F(RollScene, EveryNoteInSightIsDrawnOnceWhateverTheSongZoomAndScroll) {
    // The seed alone decides the song, so a failure can be repeated from the number in its
    // message.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const Bytes bytes = randomSong(seed, randomShape(seed));
        load(bytes, "random" + std::to_string(seed) + ".mid");
        // A song whose notes were paired differently is of no use for the counts below, so the
        // test stops there.
        ASSERT_EQ(model->notes().size(), collectedNotes(bytes)) << seed;
        // The sizes grow in odd steps, from 647 by 305 up to 920 by 500, so rows and ticks seldom
        // fall on whole pixels.
        app::RollViewport viewport = fitted(640 + int(seed) * 7, 300 + int(seed) * 5);
        for (int view = 0; view < 4; ++view) {
            // Clears what the view or song before has hidden; only the third view of each song
            // hides track 2.
            state.hiddenTracks.clear();
            if (view == 2) state.setHidden(2, true);
            draw(viewport);
            size_t inSight = 0;
            // Counts straight from the index what the picture ought to hold: notes that sound
            // within the visible ticks, less those of hidden tracks.
            auto count = [&](const app::RollIndex::Lane& lane) {
                model->index().forEachIn(
                    lane, model->notes(), geometry(viewport).firstVisibleTick(),
                    geometry(viewport).endVisibleTick(),
                    [&](uint32_t i) { inSight += !state.hidden(model->notes()[i].track); });
            };
            // Taking the rows from the scene leaves out keys that are scrolled out of sight.
            for (const app::KeyRow& row : scene.keys) count(model->index().keyLane(row.key));
            for (const app::DrumRow& row : scene.drums)
                count(model->index().drumLane(size_t(model->index().drumLaneOf(row.key))));
            size_t drawn = 0;
            for (const RollBar& bar : scene.bars) {
                // A bar can stand for many notes, so the notes are added up and not the bars. The
                // sum would differ if a note were lost or fell into two bars.
                drawn += bar.notes;
                EXPECT_FALSE(state.hidden(bar.track)) << seed;
            }
            EXPECT_EQ(drawn, inSight) << seed << " view " << view;
            if (view == 0) {
                // The SVG draws the same notes, one rect each.
                const std::string svg = cli::rollSvg(*model, geometry(viewport), state);
                size_t rects = 0;
                for (size_t at = svg.find("class=\"note\""); at != std::string::npos;
                     at = svg.find("class=\"note\"", at + 1))
                    ++rects;
                EXPECT_EQ(rects, inSight) << seed;
            }
            // The zoom grows from 1.9 to 4.9 over the views, around a point that moves to the
            // right.
            viewport = app::zoomTime(*model, bands, viewport, 1.9 + view, 100 + 37.0 * view);
            viewport = app::zoomPitch(*model, bands, viewport, 1.3, 150);
            // Moving on by a third of the view can run past the end of the song, so clampScroll()
            // has to come after it.
            viewport.firstTick += geometry(viewport).visibleTicks() / 3;
            viewport = app::clampScroll(*model, bands, viewport);
        }
    }
}

TEST_F(RollScene, ASongWithoutNotesSaysSo) {
    // One track with a tempo and no note: a roll exists, but there is nothing to fit the keys to.
    load(SmfBuilder(1, 96).track().tempo(500000).delta(96).bytes());
    draw(fitted());
    EXPECT_TRUE(scene.noNotes);
    EXPECT_TRUE(scene.bars.empty());
    EXPECT_TRUE(scene.legend.empty());
    EXPECT_EQ(bands.topKey, 72);  // the middle of the keyboard
    // The two octaves from key 48 up to 72, both ends counted.
    EXPECT_EQ(scene.keys.size(), 25u);
}

}  // namespace
